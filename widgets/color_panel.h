#pragma once
// A panel filled with one colour.

#include <QColor>
#include <QWidget>

namespace widgets {

class ColorPanel : public QWidget {
    Q_OBJECT
public:
    ColorPanel(QWidget* parent, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FColor;
};

} // namespace widgets
