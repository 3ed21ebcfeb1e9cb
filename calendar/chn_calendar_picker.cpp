#include "calendar/chn_calendar_picker.h"

#include "calendar/cal_geometry.h"
#include "calendar/cal_paint.h"
#include "calendar/calendar_accessible.h"
#include "calendar/draw_grid.h"
#include "calendar/title_parts.h"
#include "lunar/date_time.h"
#include "platform/fonts.h"
#include "widgets/button_role.h"

#include <QCursor>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QStringList>
#include <QTime>

#include <cmath>
#include <utility>

namespace calendar {

// Where the slots lie in the grid: a 31-day month that begins in the last
// column (a Saturday, or a Sunday when the week starts on Monday) ends in the
// last day slot; the texts about the selected day fill
// columns 5 to 7 of row 6.
static_assert(TChnCalendar::LastDaySlot == SlotOf(7, 1) + 31 - 1);
static_assert(SlotOf(5, 6) == TChnCalendar::ConstellationSlot && SlotOf(6, 6) == TChnCalendar::YearNameSlot &&
              SlotOf(7, 6) == TChnCalendar::AnimalSlot);

namespace {

const QColor WeekendDayColor(0xFF, 0x00, 0x00);
const QColor FirstLunarDayColor(0xFF, 0x00, 0x00);

// Sets a flag for the lifetime of the guard, so that an exception thrown while
// the control moves the grid's cell itself cannot leave the flag standing.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : FFlag(flag) { FFlag = true; }
    ~FlagGuard() { FFlag = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& FFlag;
};

} // namespace

void TChnCalendar::SetClock(Clock clock)
{
    FClock = clock ? std::move(clock) : Clock(&QDateTime::currentDateTime);
}

double TChnCalendar::Now() const
{
    return ToDateTimeValue(FClock());
}

TChnCalendar::TChnCalendar(QWidget* parent)
    : QWidget(parent)
{
    platform::InstallFontSubstitutions();
    InstallAccessibleFactory();
    widgets::SetAccessibleRole(this, QAccessible::Pane, QStringLiteral("日历"));
    resize(313, 253);

    FFontDate = platform::MakeFont(QStringLiteral("黑体"), 9);
    FFontDate.setBold(true);
    FFontCnDate = platform::MakeFont(QStringLiteral("宋体"), 9);
    FInfoFont = platform::MakeFont(QStringLiteral("宋体"), 9);
    FMarkFont = platform::MakePixelFont("黑体", 9, true);
    // Unhinted, the small mark's ink keeps to its size (hinting adds a row above
    // and below), so that it fits beside the day number of a low cell.
    FMarkFont.setHintingPreference(QFont::PreferNoHinting);
    FBackYearFont = platform::MakeFont(QStringLiteral("Arial Black"), 48);
    FBackMonthFont = platform::MakeFont(QStringLiteral("Arial Black"), 90);
    FFontDateColor = palette().color(QPalette::WindowText);

    // Labels first, so that the grid covers them while the title is hidden.
    CreateTitleParts();

    FGrid = new DrawGrid(GridColCount, GridRowCount, this);
    FGrid->setObjectName(QStringLiteral("FGrid"));
    FGrid->setGeometry(GridRectFor(size(), true));
    FGrid->SetColWidth(0, NarrowFirstColWidth);
    FGrid->SetRowHeight(0, HeaderRowHeight);
    FGrid->OnDrawCell = [this](QObject*, QPainter& canvas, int c, int r, QRect rect, GridDrawState state) {
        GridDrawCell(canvas, c, r, rect, state);
    };
    FGrid->OnSelectCell = [this](QObject*, int c, int r, bool& canSelect) { GridSelectCell(c, r, canSelect); };
    FGrid->OnClick = [this](QObject*) { GridClick(); };
    FGrid->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { GridMouseDown(); };
    FGrid->installEventFilter(this);
    setFocusProxy(FGrid);
    // The keyboard goes through the title as it reads, left to right, then into the grid.
    setTabOrder(FMonthLabel, FMonthUpDown);
    setTabOrder(FMonthUpDown, FYearLabel);
    setTabOrder(FYearLabel, FYearUpDown);
    setTabOrder(FYearUpDown, FTodayLabel);
    setTabOrder(FTodayLabel, FGrid);
    // The control starts with the grid focused, not the first title part the
    // keyboard reaches.
    FGrid->setFocus();

    // The up-downs lie on top of everything; they are hidden with the title.
    FMonthUpDown->raise();
    FYearUpDown->raise();

    LayoutGrid();
    RebuildBackground();
}

TChnCalendar::~TChnCalendar() = default;

const TcnDateInf& TChnCalendar::DaySlot(int slot) const
{
    static const TcnDateInf empty;
    return (slot >= 1 && slot <= SlotCount) ? FDays[slot] : empty;
}

QString TChnCalendar::WeekNum(int row) const
{
    return (row >= 1 && row <= 6) ? FWeekNums[row] : QString();
}

// ---- Properties -----------------------------------------------------------

void TChnCalendar::SetShowWeekNum(bool Value)
{
    if (Value == FShowWeekNum)
        return;
    FShowWeekNum = Value;
    // Only column 0 changes; the other columns keep their widths until the
    // next layout pass, which the filler column absorbs meanwhile.
    FGrid->SetColWidth(0, Value ? WeekNumColWidth : NarrowFirstColWidth);
    FGrid->Repaint();
}

void TChnCalendar::SetShowFrame(bool Value)
{
    SetBackFlag(FShowFrame, Value);
}

void TChnCalendar::SetShowBackYearMonth(bool Value)
{
    SetBackFlag(FShowBackYearMonth, Value);
}

void TChnCalendar::SetShowWeekNumLine(bool Value)
{
    if (Value == FShowWeekNumLine)
        return;
    FShowWeekNumLine = Value;
    FGrid->Repaint();
}

void TChnCalendar::SetFontDate(const QFont& Value)
{
    if (Value == FFontDate)
        return;
    FFontDate = Value;
    FGrid->Repaint();
}

void TChnCalendar::SetFontCnDate(const QFont& Value)
{
    if (Value == FFontCnDate)
        return;
    FFontCnDate = Value;
    FGrid->Repaint();
}

void TChnCalendar::SetGridColor(QColor& field, const QColor& value)
{
    if (value == field)
        return;
    field = value;
    FGrid->Repaint();
}

void TChnCalendar::SetColorWeekNum(const QColor& Value)
{
    if (Value == FColorWeekNum)
        return;
    FColorWeekNum = Value;
    if (FShowWeekNum)
        FGrid->Repaint();
}

void TChnCalendar::SetSlotColor(QColor& field, const QColor& value)
{
    if (value == field)
        return;
    field = value;
    FillMonth(); // the slots carry their colours: fill again for the same date
}

void TChnCalendar::RebuildAndInvalidate()
{
    RebuildBackground();
    update();
}

void TChnCalendar::SetBackColor(QColor& field, const QColor& value)
{
    if (value == field)
        return;
    field = value;
    RebuildAndInvalidate();
}

void TChnCalendar::SetBackFlag(bool& field, bool value)
{
    if (value == field)
        return;
    field = value;
    RebuildAndInvalidate();
}

void TChnCalendar::SetColorShowFrame(const QColor& Value)
{
    if (Value == FColorShowFrame)
        return;
    FColorShowFrame = Value;
    if (FShowFrame)
        RebuildAndInvalidate();
}

void TChnCalendar::SetBackGround(const QImage& Value)
{
    if (Value.isNull() && FBackGround.isNull())
        return;
    FBackGround = Value; // implicitly shared: the copy detaches only if either side changes
    RebuildAndInvalidate();
}

void TChnCalendar::SetAlphaBlend(unsigned char Value)
{
    if (Value == FAlphaBlend)
        return;
    FAlphaBlend = Value;
    RebuildAndInvalidate();
}

void TChnCalendar::SetMondayFirst(bool Value)
{
    if (Value == FMondayFirst)
        return;
    FMondayFirst = Value;
    ++FReadingVersion;
    if (FDays[ConstellationSlot].Valid) // a month is shown: every day moves to another column
        FillMonth();
}

void TChnCalendar::SetAnniversaries(const lunar::Anniversaries& Value)
{
    FAnniversaries = Value;
    ++FReadingVersion;
    if (FDays[ConstellationSlot].Valid) // a month is shown
        FillMonth();
}

QStringList TChnCalendar::AnniversaryNames(int year, int month, int day) const
{
    QStringList names;
    if (FAnniversaries.Empty())
        return names;
    for (const int i : FAnniversaries.On(year, month, day))
        names.append(QString::fromStdString(FAnniversaries.Items()[size_t(i)].Name));
    return names;
}

void TChnCalendar::SetShowOffDays(bool Value)
{
    if (Value == FShowOffDays)
        return;
    FShowOffDays = Value;
    ++FReadingVersion;
    FGrid->Repaint();
    NotifyAccessibleDay(this);
}

void TChnCalendar::SetOffDays(const lunar::OffDays& Value)
{
    FOffDays = Value;
    ++FReadingVersion;
    int year = 0, month = 0, day = 0;
    if (lunar::DecodeDate(FDateTime, year, month, day)) {
        const std::array<lunar::OffDay, 32> kinds = FOffDays.OfMonth(year, month);
        for (int slot = 1; slot <= LastDaySlot; ++slot)
            if (FDays[slot].Valid)
                FDays[slot].OffDay = kinds[unsigned(FDays[slot].Day)];
    }
    if (FShowOffDays)
        FGrid->Repaint();
    NotifyAccessibleDay(this);
}

QSet<int> TChnCalendar::MarkedDays() const { return DaysOfBits(FMarkedDays); }
void TChnCalendar::SetMarkedDays(const QSet<int>& Value) { SetDayBits(FMarkedDays, Value); }
QSet<int> TChnCalendar::FlaggedDays() const { return DaysOfBits(FFlaggedDays); }
void TChnCalendar::SetFlaggedDays(const QSet<int>& Value) { SetDayBits(FFlaggedDays, Value); }

QSet<int> TChnCalendar::DaysOfBits(quint32 bits)
{
    QSet<int> days;
    for (int d = 1; d <= 31; ++d)
        if (bits & (1u << d))
            days.insert(d);
    return days;
}

void TChnCalendar::SetDayBits(quint32& bits, const QSet<int>& Value)
{
    quint32 mask = 0;
    for (const int d : Value)
        if (d >= 1 && d <= 31)
            mask |= 1u << d;
    const quint32 changed = mask ^ bits;
    if (changed == 0)
        return;
    bits = mask;
    ++FReadingVersion;
    NotifyAccessibleDay(this); // the days' names tell their marks
    // Only the cells whose mark came or went are painted again.
    for (int slot = 1; slot <= LastDaySlot; ++slot) {
        const TcnDateInf& s = FDays[slot];
        if (s.Valid && s.Day >= 1 && s.Day <= 31 && (changed & (1u << s.Day))) {
            const Cell cell = CellOfSlot(slot);
            FGrid->InvalidateCell(cell.Col, cell.Row);
        }
    }
}

QColor TChnCalendar::ColorTitleToday() const { return FTodayLabel->FontColor(); }
void TChnCalendar::SetColorTitleToday(const QColor& Value) { FTodayLabel->SetFontColor(Value); }
QColor TChnCalendar::ColorTitleMonth() const { return FMonthLabel->FontColor(); }
void TChnCalendar::SetColorTitleMonth(const QColor& Value) { FMonthLabel->SetFontColor(Value); }
QColor TChnCalendar::ColorTitleYear() const { return FYearLabel->FontColor(); }
void TChnCalendar::SetColorTitleYear(const QColor& Value) { FYearLabel->SetFontColor(Value); }
QColor TChnCalendar::ColorTitleSelected() const { return FDateLineLabel->FontColor(); }
void TChnCalendar::SetColorTitleSelected(const QColor& Value) { FDateLineLabel->SetFontColor(Value); }

// ---- Month fill -----------------------------------------------------------

void TChnCalendar::SetDateTime(double Value)
{
    // Compared exactly, time of day included.
    if (Value == FDateTime || !std::isfinite(Value))
        return;
    int year = 0, month = 0, day = 0;
    if (!lunar::DecodeDate(Value, year, month, day) || year < YearMin || year > YearMax)
        return;
    FDateTime = Value;
    FillMonth();
}

void TChnCalendar::FillMonth()
{
    int year = 0, month = 0, day = 0;
    if (!lunar::DecodeDate(FDateTime, year, month, day))
        return;
    FYearUpDown->SetPosition(year);
    FMonthUpDown->SetPosition(month);
    // The owner's marks belong to the month they were set for.
    if (year * 12 + month - 1 != FShownMonth) {
        FShownMonth = year * 12 + month - 1;
        ++FReadingVersion;
        FMarkedDays = 0;
        FFlaggedDays = 0;
    }

    // Nothing raised while filling may escape to the event loop: a failure ends
    // the fill where it happened, keeping the slots filled so far.
    try {
        FChnCal.SetDate(FDateTime);
        FCnMonth = QString::fromUtf8(FChnCal.FCnMonth);
        FCnDay = QString::fromUtf8(FChnCal.FCnDay);
        FCnDate = QString::fromUtf8(FChnCal.CnDateText()); // a leap month with its 月: 闰二月初一

        FYearLabel->SetCaption(QString::number(year));
        SetMonthLabelText(QString::number(month));

        for (int slot = ConstellationSlot; slot <= AnimalSlot; ++slot)
            FDays[slot].Valid = true;
        // The two cells read as one phrase, 甲辰龙年: both name the lunar year
        // (the solar-term year of FYearGanZhi turns at 立春, not at 春节).
        FDays[YearNameSlot].DayText = QString::fromUtf8(FChnCal.FCnYearGanZhi);
        FDays[AnimalSlot].DayText = QString::fromUtf8(FChnCal.FAnimal) + QStringLiteral("年");

        const QString datePart = year >= 1949
            ? QStringLiteral("%1-%2-%3").arg(year, 4, 10, QLatin1Char('0'))
                  .arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'))
            : QString::fromUtf8(FChnCal.FEraText);
        QString dateLine = datePart + QStringLiteral(" 农历") + FCnDate;
        if (const QStringList names = AnniversaryNames(year, month, day); !names.isEmpty())
            dateLine += QStringLiteral(" 纪念日：") + names.join(QStringLiteral("、"));
        FDateLineLabel->SetCaption(dateLine);
        PlaceDateLineLabel();

        FillDays(year, month);

        RebuildBackground();
        FGrid->Repaint();
        NotifyAccessibleDay(this);
        if (OnChange)
            OnChange(this);
    } catch (...) {
        // Discarded on purpose; see above.
    }
}

void TChnCalendar::FillDays(int year, int month)
{
    for (QString& w : FWeekNums)
        w.clear();
    for (int slot = 1; slot <= LastDaySlot; ++slot) {
        TcnDateInf& s = FDays[slot];
        s.Valid = false;
        s.CnMonth.clear();
        s.CnDay.clear();
        s.CnText.clear();
        s.OffDay = lunar::OffDay::None;
        s.Anniversary.clear();
        s.AnniversaryMark = false;
        s.DayColor = IsWeekendColumn(CellOfSlot(slot).Col, FMondayFirst) ? WeekendDayColor : FColorDate;
    }

    double first = 0;
    if (!lunar::EncodeDate(year, month, 1, first))
        return;
    // The column of the 1st: its weekday, counted from the week's first day.
    const int start = ColumnOfWeekday(lunar::DayOfWeek(first), FMondayFirst); // [1, 7]
    const int daysInMonth = lunar::GregorianMonthDays(year, month);
    int selectedDay = 0;
    {
        int y = 0, m = 0;
        lunar::DecodeDate(FDateTime, y, m, selectedDay);
    }

    const std::array<lunar::OffDay, 32> offDays = FOffDays.OfMonth(year, month);

    int lastWeek = -1;
    int row = 1;
    for (int d = 1; d <= daysInMonth; ++d) {
        const int i = start + d - 1; // [1, LastDaySlot]
        double date = 0;
        lunar::EncodeDate(year, month, d, date);
        FChnCal.SetDate(date);

        const int week = QDate(year, month, d).weekNumber(); // ISO 8601
        if (week != lastWeek && row <= 6) {
            lastWeek = week;
            FWeekNums[row++] = QString::number(week);
        }

        TcnDateInf& s = FDays[i];
        s.DayText = QString::number(d);
        s.Day = d;
        s.CnMonth = QString::fromUtf8(FChnCal.FCnMonth);
        s.CnDay = QString::fromUtf8(FChnCal.FCnDay);
        s.OffDay = offDays[unsigned(d)];
        // Rising precedence: lunar day (month name on the first of a lunar
        // month), Gregorian festival, solar term, lunar festival.
        if (s.CnDay != QStringLiteral("初一")) {
            s.CnText = s.CnDay;
            s.CnColor = FColorCnDate;
        } else {
            s.CnText = s.CnMonth;
            s.CnColor = FirstLunarDayColor;
        }
        if (!FChnCal.FHoliday.empty()) {
            s.CnText = QString::fromUtf8(FChnCal.FHoliday);
            s.CnColor = FColorHoliday;
        }
        if (!FChnCal.FSolarTerm.empty()) {
            s.CnText = QString::fromUtf8(FChnCal.FSolarTerm);
            s.CnColor = FColorLunarHolDay;
        }
        if (!FChnCal.FCnHolDay.empty()) {
            s.CnText = QString::fromUtf8(FChnCal.FCnHolDay);
            s.CnColor = FColorCnHolDay;
        }
        // The user's own date: over the lunar day and the Gregorian festival;
        // a solar term or lunar festival keeps the line and the cell is marked.
        if (const QStringList names = AnniversaryNames(year, month, d); !names.isEmpty()) {
            s.Anniversary = names.join(QStringLiteral("、"));
            if (!FChnCal.FSolarTerm.empty() || !FChnCal.FCnHolDay.empty()) {
                s.AnniversaryMark = true;
            } else {
                s.CnText = s.Anniversary;
                s.CnColor = FColorAnniversary;
            }
        }

        if (d == selectedDay) {
            FDays[ConstellationSlot].DayText = QString::fromUtf8(FChnCal.FConstellation);
            FlagGuard selecting(FSelecting);
            const Cell cell = CellOfSlot(i);
            FGrid->SetRow(cell.Row);
            FGrid->SetCol(cell.Col);
        }
        s.Valid = true;
    }
}

// ---- The user's choice of a day -------------------------------------------

void TChnCalendar::GridSelectCell(int col, int row, bool& canSelect)
{
    if (FSelecting)
        return; // the control moves the cell itself
    canSelect = false;
    const int slot = SlotOf(col, row);
    if (slot < 1 || slot > LastDaySlot || !FDays[slot].Valid)
        return;
    canSelect = true;
    try {
        int year = 0, month = 0, day = 0;
        double date = 0;
        if (lunar::DecodeDate(FDateTime, year, month, day) &&
            lunar::EncodeDate(year, month, FDays[slot].Day, date))
            SetDateTime(date);
        if (FMouseClicked && OnDateClick)
            OnDateClick(this);
    } catch (...) {
        // A failing handler must not take the grid's event down with it.
    }
}

void TChnCalendar::GridClick()
{
    // The click notifications that the fill's own moves of the current cell
    // cause are no choice of the user; only the others may report a selection.
    if (FSelecting || !OnDateSelect)
        return;
    int col = -1, row = -1;
    if (FGrid->MouseToCell(FGrid->mapFromGlobal(QCursor::pos()), col, row) &&
        col == FGrid->Col() && row == FGrid->Row())
        OnDateSelect(this);
}

void TChnCalendar::GridMouseDown()
{
    FMouseClicked = true;
}

void TChnCalendar::leaveEvent(QEvent* event)
{
    FMouseClicked = false;
    QWidget::leaveEvent(event);
}

bool TChnCalendar::eventFilter(QObject* watched, QEvent* event)
{
    // The pointer leaving any part of the control ends a run of clicks.
    if (event->type() == QEvent::Leave)
        FMouseClicked = false;
    else if (event->type() == QEvent::FocusIn && watched == FGrid)
        NotifyAccessibleGridFocus(this);
    return QWidget::eventFilter(watched, event);
}

void TChnCalendar::SelectDay(int day)
{
    int year = 0, month = 0, d = 0;
    double date = 0;
    if (lunar::DecodeDate(FDateTime, year, month, d) && lunar::EncodeDate(year, month, day, date))
        SetDateTime(date);
}

void TChnCalendar::keyPressEvent(QKeyEvent* event)
{
    // Keys the grid leaves to its owner come here.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    int year = 0, month = 0, day = 0;
    lunar::DecodeDate(FDateTime, year, month, day);
    switch (event->key()) {
    case Qt::Key_PageUp:
        (ctrl ? FYearUpDown : FMonthUpDown)->Step(UpDownButton::Previous);
        break;
    case Qt::Key_PageDown:
        (ctrl ? FYearUpDown : FMonthUpDown)->Step(UpDownButton::Next);
        break;
    case Qt::Key_Home:
        SelectDay(1);
        break;
    case Qt::Key_End:
        if (year >= YearMin)
            SelectDay(lunar::GregorianMonthDays(year, month));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (OnDateEnter)
            OnDateEnter(this);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// ---- Reading a day --------------------------------------------------------

int TChnCalendar::WeekdayOfColumn(int col) const
{
    // Every month has a day in every column.
    for (int row = 1; row <= 6; ++row) {
        const int slot = SlotOf(col, row);
        if (slot < 1 || slot > LastDaySlot || !FDays[slot].Valid)
            continue;
        int year = 0, month = 0, day = 0;
        double date = 0;
        if (lunar::DecodeDate(FDateTime, year, month, day) && lunar::EncodeDate(year, month, FDays[slot].Day, date))
            return lunar::DayOfWeek(date);
    }
    return 0;
}

QString TChnCalendar::DayReading(int day) const
{
    int year = 0, month = 0, selected = 0;
    double date = 0;
    if (!lunar::DecodeDate(FDateTime, year, month, selected) || !lunar::EncodeDate(year, month, day, date))
        return {};
    lunar::TChnCal record; // its own: the control's record stays as the fill left it
    record.SetDate(date);
    QStringList parts{QStringLiteral("%1年%2月%3日").arg(year).arg(month).arg(day),
                      WeekDayName(lunar::DayOfWeek(date), true),
                      QStringLiteral("农历") + QString::fromUtf8(record.CnDateText())};
    for (const std::string* text : {&record.FHoliday, &record.FCnHolDay, &record.FSolarTerm})
        if (!text->empty())
            parts << QString::fromStdString(*text);
    parts << AnniversaryNames(year, month, day); // the user's own dates
    if (FShowOffDays) {
        const std::string_view mark = lunar::OffDayMark(FOffDays.Of(year, month, day));
        if (!mark.empty())
            parts << QString::fromUtf8(mark.data(), qsizetype(mark.size()));
    }
    if (day >= 1 && day <= 31 && (FMarkedDays & (1u << day)) && !FMarkedDaysText.isEmpty())
        parts << FMarkedDaysText;
    if (day >= 1 && day <= 31 && (FFlaggedDays & (1u << day)) && !FFlaggedDaysText.isEmpty())
        parts << FFlaggedDaysText;
    return parts.join(QLatin1Char(' '));
}

void TChnCalendar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        update();
        FGrid->update();
    }
    QWidget::changeEvent(event);
}

} // namespace calendar
