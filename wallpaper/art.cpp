/*
 * Draws the program's small pictures in code: a round question-mark badge, the logo, a list
 * background and a close button in three looks. Each begins from Canvas, which sizes the pixmap in
 * device pixels and sets the ratio, so every drawing after it uses logical coordinates and keeps
 * its logical size on any screen.
 */
#include "wallpaper/art.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace wallpaper::art {

namespace {

// A pixmap of w x h logical pixels at the highest device pixel ratio of the
// screens, so that the pictures stay sharp on a high-density screen.
QPixmap Canvas(int w, int h)
{
    // Without an application object the ratio is 1, and any ratio below 1 is raised to 1.
    const qreal dpr = std::max<qreal>(1, qApp ? qApp->devicePixelRatio() : 1);
    // Device size is rounded up: a 39-pixel-wide canvas at ratio 1.5 gets ceil(58.5) = 59 device
    // pixels.
    QPixmap pm(int(std::ceil(w * dpr)), int(std::ceil(h * dpr)));
    pm.setDevicePixelRatio(dpr);
    return pm;
}

} // namespace

QPixmap Question(int w, int h)
{
    QPixmap pm = Canvas(w, h);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0x6f, 0xa8, 0xe8));
    g.setColorAt(1, QColor(0x1f, 0x5f, 0xb0));
    p.setPen(QPen(QColor(0x1a, 0x4f, 0x96), 1));
    p.setBrush(g);
    // Inset by 1.5, the 1-pixel pen centred on the outline stays one logical pixel inside the
    // canvas edge.
    p.drawEllipse(QRectF(1.5, 1.5, w - 3, h - 3));
    QFont f(QStringLiteral("Arial"));
    // Integer two thirds of the height: h = 30 gives a 20-pixel question mark.
    f.setPixelSize(h * 2 / 3);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, QStringLiteral("?"));
    return pm;
}

QPixmap Logo()
{
    QPixmap pm = Canvas(160, 40);
    // A transparent ground lets the logo show over whatever it is drawn on.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("Arial Black"));
    f.setPixelSize(22);
    f.setWeight(QFont::Black);
    p.setFont(f);
    p.setPen(QColor(0x40, 0x80, 0x80));
    p.drawText(QRect(4, 0, 156, 40), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Dorvel"));
    return pm;
}

QPixmap ListBackground(int w, int h)
{
    QPixmap pm = Canvas(w, h);
    // No fill first: the gradient rectangle below covers the whole canvas.
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0xe4, 0xf1, 0xf1));
    g.setColorAt(0.18, QColor(0xf7, 0xfb, 0xfb));
    g.setColorAt(1, QColor(0xff, 0xff, 0xff));
    p.fillRect(QRect(0, 0, w, h), g);
    p.setPen(QColor(0x40, 0x80, 0x80));
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1)); // one logical pixel wide at any ratio
    return pm;
}

QPixmap CloseButton(CloseLook look)
{
    QPixmap pm = Canvas(39, 20);
    // Normal and Highlight have their own colours; any other look gets the dark red.
    const QColor ground = look == CloseLook::Normal ? QColor(0xc8, 0xd8, 0xd8)
                          : look == CloseLook::Highlight ? QColor(0xe0, 0x50, 0x40)
                                                         : QColor(0xa0, 0x30, 0x28);
    pm.fill(ground);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(look == CloseLook::Normal ? QColor(0x30, 0x50, 0x50) : Qt::white, 2));
    p.drawLine(QPointF(15, 6), QPointF(24, 14));
    p.drawLine(QPointF(24, 6), QPointF(15, 14));
    return pm;
}

} // namespace wallpaper::art
