/*
 * Makes the three look pictures of a caption button and passes each picture's mouse events on to
 * the button's handlers, tagged with that picture's look. Show and ShowDownOver decide which
 * pictures show and then refresh the mask, so the button takes the mouse only over the pictures
 * that show.
 */
#include "widgets/caption_button.h"

#include <QRegion>

namespace widgets {

CaptionButton::CaptionButton(QWidget* parent, const QString& name, const QSize& size) : QWidget(parent)
{
    setObjectName(name);
    resize(size);
    static constexpr const char* Suffixes[] = {"_normal", "_highlight", "_down"};
    for (const Look look : {Look::Normal, Look::Highlight, Look::Down}) {
        auto* picture = new Picture(this, name + QLatin1String(Suffixes[std::size_t(look)]));
        picture->setGeometry(rect());
        // The button's handler is looked up at each event, so the owner may set or replace it
        // after construction.
        picture->OnMouseMove = [this, look](QMouseEvent*) {
            if (OnMouseMove)
                OnMouseMove(look);
        };
        picture->OnMouseDown = [this, look](QMouseEvent* event) {
            if (OnMouseDown)
                OnMouseDown(look, event);
        };
        picture->OnMouseUp = [this, look](QMouseEvent* event) {
            if (OnMouseUp)
                OnMouseUp(look, event);
        };
        picture->OnClick = [this, look] {
            if (OnClick)
                OnClick(look);
        };
        FPictures[std::size_t(look)] = picture;
    }
    Show(Look::Normal);
}

void CaptionButton::Show(Look look)
{
    FShown = look;
    for (Picture* picture : FPictures)
        picture->setVisible(picture == PictureOf(look));
    PictureOf(look)->raise();
    UpdateMask();
}

void CaptionButton::ShowDownOver(Look pressed)
{
    FShown = Look::Down;
    for (Picture* picture : FPictures)
        picture->setVisible(picture == PictureOf(Look::Down) || picture == PictureOf(pressed));
    // Raised so the down picture covers the pressed one, which stays visible and keeps the mouse.
    PictureOf(Look::Down)->raise();
    UpdateMask();
}

void CaptionButton::UpdateMask()
{
    QRegion shown;
    for (const Picture* picture : FPictures)
        if (!picture->isHidden())
            shown += picture->geometry();
    // The mask is the union of the places of the shown pictures, each of which may lie anywhere
    // inside the button.
    setMask(shown);
}

void CaptionButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave();
}

} // namespace widgets
