/*
 * Fills its whole area with the one colour given at construction, which never changes.
 */
#include "widgets/color_panel.h"

#include <QPainter>

namespace widgets {

ColorPanel::ColorPanel(QWidget* parent, const QColor& color) : QWidget(parent), FColor(color) {}

void ColorPanel::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), FColor);
}

} // namespace widgets
