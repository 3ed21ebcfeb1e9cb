/*
 * Fills the panel white, then draws an outer bevel (white top and left, grey bottom and right) and
 * inside it a second one (grey top and left, near-white bottom and right).
 */
#include "widgets/bevel_panel.h"

#include <QPainter>

namespace widgets {

BevelPanel::BevelPanel(QWidget* parent) : QFrame(parent)
{
    // Keeps children clear of the two one-pixel bevel lines.
    setContentsMargins(2, 2, 2, 2);
}

void BevelPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, Qt::white);
    auto bevel = [&](QRect b, QColor light, QColor dark) {
        p.setPen(light);
        p.drawLine(b.topLeft(), b.topRight());
        p.drawLine(b.topLeft(), b.bottomLeft());
        p.setPen(dark);
        p.drawLine(b.bottomLeft(), b.bottomRight());
        p.drawLine(b.topRight(), b.bottomRight());
    };
    bevel(r, QColor(0xff, 0xff, 0xff), QColor(0xa0, 0xa0, 0xa0));
    bevel(r.adjusted(1, 1, -1, -1), QColor(0xa0, 0xa0, 0xa0), QColor(0xf0, 0xf0, 0xf0));
}

} // namespace widgets
