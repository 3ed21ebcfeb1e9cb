#pragma once
// Where a top-level window comes back on the screen.

#include <QList>
#include <QRect>
#include <QSize>

namespace platform {

// Whether the program can learn and set the position of its windows. Not under
// Wayland: there the compositor places every window and tells no client where.
bool WindowPositionsKnown();

// The bounds at which a window saved at `saved` comes back, given the available
// areas of the screens (the primary one first). The window goes to the area
// that holds the largest part of it, or, when it lies on none, is centred on
// the first. It keeps its size, at least `minimum`, where that fits the area;
// otherwise it is shrunk to the area, but never below `smallest`, the size
// under which its layout no longer works. Then it is moved wholly onto the area
// (where it is larger than the area, onto its top-left corner). Without areas
// the saved bounds are kept, grown to `minimum`.
QRect FitOnScreen(const QRect& saved, const QList<QRect>& areas, const QSize& minimum, const QSize& smallest);

// The available areas of the screens, the primary one first.
QList<QRect> AvailableScreenAreas();

} // namespace platform
