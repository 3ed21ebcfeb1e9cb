#pragma once
// A picture on a window: shows a pixmap at its own size or stretched over the
// control, reports clicks, presses, releases and mouse moves, and never takes
// the focus. A picture loaded from a resource "name.png" that has a
// "name@2x.png" beside it shows that one on screens of a device pixel ratio
// above 1.

#include <QPixmap>
#include <QWidget>

#include <functional>

namespace widgets {

class Picture : public QWidget {
    Q_OBJECT
public:
    explicit Picture(QWidget* parent, const QString& name, const QString& resource = {});

    // Shows the resource's picture (and its "@2x" one where there is one).
    void Load(const QString& resource);
    void SetPicture(const QPixmap& picture);
    void SetStretch(bool stretch);

    // Handlers of the owner; each runs only when set.
    std::function<void(QMouseEvent*)> OnMouseDown;
    std::function<void(QMouseEvent*)> OnMouseMove;
    std::function<void(QMouseEvent*)> OnMouseUp;
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap FPicture;
    QPixmap FPicture2x; // twice the size, device pixel ratio 2; may be empty
    bool FStretch = false;
    bool FPressed = false;
};

} // namespace widgets
