/*
 * Paints one pixmap, either at the widget's top-left corner or stretched over the whole widget,
 * and passes mouse presses, moves and left-button clicks to callbacks. The constructor loads the
 * picture from a path. For a .png it also loads an "@2x" file beside it, which paintEvent prefers
 * on screens whose device pixel ratio is above 1. FPressed ties a press to its release, so OnClick
 * fires only for a left press that is released inside the widget.
 */
#include "app/picture_control.h"

#include <QMouseEvent>
#include <QPainter>

TImage::TImage(QWidget* parent, const QString& name, const QString& resource) : QWidget(parent)
{
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    if (resource.isEmpty())
        return;
    // SetPicture clears FPicture2x, so the 2x picture can only be loaded after this call.
    SetPicture(QPixmap(resource));
    QString large = resource;
    if (large.endsWith(QLatin1String(".png"))) {
        large.insert(large.size() - 4, QLatin1String("@2x"));
        if (FPicture2x.load(large))
            FPicture2x.setDevicePixelRatio(2);
    }
}

void TImage::SetPicture(const QPixmap& picture)
{
    FPicture = picture;
    // A picture set later has no 2x partner, so the old one must not be painted in its place.
    FPicture2x = QPixmap();
    update();
}

void TImage::SetStretch(bool stretch)
{
    if (FStretch == stretch)
        return;
    FStretch = stretch;
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (FPicture.isNull())
        return;
    const QPixmap& shown = devicePixelRatioF() > 1 && !FPicture2x.isNull() ? FPicture2x : FPicture;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (FStretch)
        p.drawPixmap(rect(), shown);
    else
        p.drawPixmap(QPointF(0, 0), shown);
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    // A press of any other button clears the flag, so a release after it is not a click.
    FPressed = event->button() == Qt::LeftButton;
    if (OnMouseDown)
        OnMouseDown(event);
}

void TImage::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove)
        OnMouseMove(event);
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    // A click is a press and a release of the left button over the picture.
    const bool click = FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    FPressed = false;
    if (click && OnClick)
        OnClick();
}
