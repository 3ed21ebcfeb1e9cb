#pragma once
// A white panel inside a raised outer and a lowered inner bevel, 2 pixels in all.

#include <QFrame>

namespace widgets {

class BevelPanel : public QFrame {
    Q_OBJECT
public:
    explicit BevelPanel(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace widgets
