/*
 * Works out where a saved top-level window reappears. AvailableScreenAreas lists each screen's
 * usable rectangle, primary first. FitOnScreen picks one area, clamps the size and slides the
 * window onto it. WindowPositionsKnown tells whether saved positions apply on this platform.
 */
#include "platform/window_placement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace platform {

bool WindowPositionsKnown()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QRect FitOnScreen(const QRect& saved, const QList<QRect>& areas, const QSize& minimum, const QSize& smallest)
{
    const QSize wanted = saved.size().expandedTo(minimum);
    if (areas.isEmpty())
        return QRect(saved.topLeft(), wanted);

    const QRect* area = nullptr;
    qint64 largest = 0;
    for (const QRect& a : areas) {
        // Overlap is measured with the window already grown to minimum. Only a strictly larger
        // part replaces the choice, so on a tie the earlier area, the primary, wins.
        const QRect common = a.intersected(QRect(saved.topLeft(), wanted));
        const qint64 part = qint64(common.width()) * common.height();
        if (part > largest) {
            largest = part;
            area = &a;
        }
    }
    const bool onNone = !area;
    if (onNone)
        area = &areas.front();
    QRect fitted(saved.topLeft(), wanted.boundedTo(area->size()).expandedTo(smallest));
    if (onNone)
        fitted.moveCenter(area->center());
    // Wholly on the area; a window larger than the area keeps its top-left corner on it.
    fitted.moveLeft(std::max(area->left(), std::min(fitted.left(), area->right() + 1 - fitted.width())));
    fitted.moveTop(std::max(area->top(), std::min(fitted.top(), area->bottom() + 1 - fitted.height())));
    return fitted;
}

QList<QRect> AvailableScreenAreas()
{
    QList<QRect> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        areas.append(primary->availableGeometry());
    for (const QScreen* s : QGuiApplication::screens())
        if (s != primary)
            areas.append(s->availableGeometry());
    return areas;
}

} // namespace platform
