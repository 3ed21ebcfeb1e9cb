/*
 * Two small widgets for the title strip. TitleLabel is a transparent label fitted to one line of
 * its text; it raises OnClick when a left press and release both land on it, and opens PopupMenu
 * on a context-menu request. UpDown keeps FPosition within FMin..FMax. Every change goes through
 * Moved, which repaints and informs assistive technology. Mouse presses, held arrows (driven by
 * FRepeatTimer) and the Up and Down keys all move through Step, one unit at a time.
 */
#include "calendar/title_parts.h"

#include "widgets/button_role.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>

namespace calendar {

namespace {
// A press steps once at once. The first timeout comes after RepeatDelayMs, and Repeat then
// shortens the interval, so a held arrow steps again at 400 ms and then every 80 ms.
constexpr int RepeatDelayMs = 400;    // hold an arrow this long before it repeats
constexpr int RepeatIntervalMs = 80;
} // namespace

TitleLabel::TitleLabel(QWidget* parent)
    : QLabel(parent)
{
    // No background is filled and there is no margin or indent, so the widget is just the text
    // drawn over whatever the title strip paints beneath it.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setMargin(0);
    setIndent(0);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A starting size, kept until SetCaption or AutoSize fits the label to its text.
    resize(65, 17);
}

void TitleLabel::SetCaption(const QString& caption)
{
    setText(caption);
    AutoSize();
}

void TitleLabel::AutoSize()
{
    const QFontMetrics fm(font());
    // Call this again after changing the font, since the size comes from the font current at the
    // call.
    resize(fm.horizontalAdvance(text()), fm.height());
}

QColor TitleLabel::FontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TitleLabel::SetFontColor(const QColor& color)
{
    // QLabel draws its text in the WindowText role, and FontColor reads that same role back.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

void TitleLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FPressed = true;
    QLabel::mousePressEvent(event);
}

void TitleLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Computed before FPressed is cleared. A press that is dragged off the label and released
    // elsewhere gives no OnClick.
    const bool click = FPressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        FPressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click && OnClick)
        OnClick(this);
}

void TitleLabel::contextMenuEvent(QContextMenuEvent* event)
{
    if (!PopupMenu) {
        // Ignored, the request passes on to the parent widget.
        event->ignore();
        return;
    }
    PopupMenu->popup(event->globalPos());
    event->accept();
}

UpDown::UpDown(int min, int max, QWidget* parent)
    : QWidget(parent)
    , FMin(min)
    , FMax(std::max(min, max))
    , FPosition(min)
    , FRepeatTimer(new QTimer(this))
{
    // Tab reaches it; a click on an arrow leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    widgets::AddFocusFrame(this);
    connect(FRepeatTimer, &QTimer::timeout, this, &UpDown::Repeat);
    resize(sizeHint());
}

QSize UpDown::sizeHint() const
{
    // As wide as a vertical scroll bar's arrow button, one and a half arrows high.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // For example, an extent of 16 gives 16 x 24, each arrow half 12 high.
    return {extent, extent * 3 / 2};
}

void UpDown::SetPosition(int value)
{
    // Clamps without OnClick: with range 1..12, SetPosition(20) gives 12.
    const int v = std::clamp(value, FMin, FMax);
    if (v == FPosition)
        return;
    FPosition = v;
    Moved();
}

void UpDown::SetPositionByUser(int value)
{
    // Refuses instead of clamping. A jump of several units raises a single OnClick, with the
    // direction taken from the comparison.
    if (value == FPosition || value < FMin || value > FMax)
        return;
    const UpDownButton button = value > FPosition ? UpDownButton::Next : UpDownButton::Previous;
    FPosition = value;
    Moved();
    if (OnClick)
        OnClick(this, button);
}

bool UpDown::Step(UpDownButton button)
{
    const int target = FPosition + (button == UpDownButton::Next ? 1 : -1);
    // At either end a held arrow keeps its timer running, but each step is refused.
    if (target < FMin || target > FMax)
        return false;
    FPosition = target;
    Moved();
    if (OnClick)
        OnClick(this, button);
    return true;
}

void UpDown::Moved()
{
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, FPosition);
        QAccessible::updateAccessibility(&event);
    }
}

void UpDown::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up)
        Step(UpDownButton::Next);
    else if (event->key() == Qt::Key_Down)
        Step(UpDownButton::Previous);
    else
        QWidget::keyPressEvent(event);
}

void UpDown::Repeat()
{
    FRepeatTimer->setInterval(RepeatIntervalMs);
    // Guards against a timeout that arrives when no button is held.
    if (FPressedButton >= 0)
        Step(FPressedButton == 0 ? UpDownButton::Next : UpDownButton::Previous);
}

void UpDown::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The upper half is 0 (Next). With a height of 24, y = 11.9 is upper and y = 12 is lower.
    // Focus stays where it was because the focus policy is TabFocus.
    FPressedButton = event->position().y() < height() / 2.0 ? 0 : 1;
    update();
    // The timer starts before the first step, so the repeat delay is measured from the press.
    FRepeatTimer->start(RepeatDelayMs);
    Step(FPressedButton == 0 ? UpDownButton::Next : UpDownButton::Previous);
}

void UpDown::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left button ends a repeat. Releases of other buttons change nothing.
    if (event->button() != Qt::LeftButton)
        return;
    FRepeatTimer->stop();
    FPressedButton = -1;
    update();
}

void UpDown::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int half = height() / 2;
    // An odd height gives the remainder to the lower half: 25 splits into 12 and 13.
    const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = halves[i];
        button.state |= (FPressedButton == i) ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &p, this);

        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = halves[i].adjusted(2, 1, -2, -1);
        // An arrow is greyed at its end of the range: the upper one at FMax, the lower one at
        // FMin.
        const bool atEnd = i == 0 ? FPosition >= FMax : FPosition <= FMin;
        if (atEnd || !isEnabled())
            arrow.state &= ~QStyle::State_Enabled;
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                               &arrow, &p, this);
    }
}

} // namespace calendar
