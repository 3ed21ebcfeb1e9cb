#pragma once
// A caption button of a frameless window (close, minimise): three pictures in
// one place, normal, highlight and down, of which one shows at a time. The
// pictures are children named name + "_normal", "_highlight" and "_down"; each
// may have a place of its own inside the button. The button reports what the
// mouse does on each picture, and its owner decides which picture shows: the
// main window's two buttons answer each other, the list window's one answers
// alone.

#include "widgets/picture.h"

#include <array>
#include <functional>

namespace widgets {

class CaptionButton : public QWidget {
    Q_OBJECT
public:
    enum class Look { Normal, Highlight, Down };

    // The three pictures, empty, each over the whole button of the given size;
    // the normal one shows.
    CaptionButton(QWidget* parent, const QString& name, const QSize& size);

    Picture* PictureOf(Look look) const { return FPictures[std::size_t(look)]; }
    Look Shown() const { return FShown; }

    // Shows the picture of the look and hides the other two.
    void Show(Look look);
    // Shows the down picture over the pressed one, which stays beneath: a
    // picture that is hidden loses the mouse, and the click that began on it
    // must still complete on release.
    void ShowDownOver(Look pressed);

    // What the mouse does on the picture of a look; each runs only when set.
    std::function<void(Look)> OnMouseMove;
    std::function<void(Look, QMouseEvent*)> OnMouseDown;
    std::function<void(Look, QMouseEvent*)> OnMouseUp;
    std::function<void(Look)> OnClick;
    // The mouse left the button.
    std::function<void()> OnMouseLeave;

protected:
    void leaveEvent(QEvent* event) override;

private:
    // Only the pictures that show take the mouse: elsewhere in the button it
    // reaches whatever lies below.
    void UpdateMask();

    std::array<Picture*, 3> FPictures{};
    Look FShown = Look::Normal;
};

} // namespace widgets
