/*
 * Exposes the calendar's day grid to assistive technology as a table, and its up-downs as spin
 * boxes. Qt calls Factory when it first needs an interface for one of these widgets.
 * GridAccessible then builds and registers all of its header and cell children at once, and
 * deletes them when it is destroyed. The children keep only their row and column; they read every
 * value through the table, which reads the calendar and the grid. NotifyAccessibleDay drives
 * GridAccessible::DayChanged, which compares the month name, the cell names and the selected cell
 * with what it last sent, and sends events only for what differs.
 */
#include "calendar/calendar_accessible.h"

#include "calendar/cal_geometry.h"
#include "calendar/cal_paint.h"
#include "calendar/chn_calendar_picker.h"
#include "calendar/draw_grid.h"
#include "calendar/title_parts.h"
#include "lunar/date_time.h"
#include "widgets/accessible_part.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <array>
#include <memory>

namespace calendar {

namespace {

// The table: rows 0..5 are the grid's week rows 1..6, columns 0..6 its day
// columns 1..7. Its children, in this order: the seven column headers, the 42
// cells row by row, the six row headers (week numbers).
constexpr int TableRows = 6;
constexpr int TableColumns = 7;
constexpr int CellCount = TableRows * TableColumns;
// Child indices: 0..6 are column headers, 7..48 are cells (FirstCellChild = 7), 49..54 are row
// headers (FirstRowHeaderChild = 49), so ChildCount is 55.
constexpr int FirstCellChild = TableColumns;
constexpr int FirstRowHeaderChild = FirstCellChild + CellCount;
constexpr int ChildCount = FirstRowHeaderChild + TableRows;

// Table rows and columns count from 0, while the grid keeps its headers in row 0 and column 0;
// hence the +1. SlotOf takes the column first, so table cell (0, 0) becomes SlotOf(1, 1).
int SlotOfCell(int row, int column)
{
    return SlotOf(column + 1, row + 1);
}

class GridAccessible;

// A part of the table that is no widget of its own: a cell or a header.
class TablePart : public widgets::AccessiblePart {
public:
    TablePart(GridAccessible* table, int row, int column);

protected:
    const TChnCalendar* Calendar() const;
    DrawGrid* Grid() const;
    // Screen rectangle of the grid cell (column, row) of the DrawGrid.
    QRect GridCellRect(int gridColumn, int gridRow) const;

    // The part is registered and deleted by this table, so the pointer is valid for the part's
    // whole life.
    GridAccessible* FTable;
    int FRow;    // -1 for a column header
    int FColumn; // -1 for a row header
};

// A day cell, an information cell (constellation, year name) or an empty cell.
class CellAccessible : public TablePart, public QAccessibleTableCellInterface, public QAccessibleActionInterface {
public:
    using TablePart::TablePart;

    QString text(QAccessible::Text t) const override;
    QRect rect() const override { return GridCellRect(FColumn + 1, FRow + 1); }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    // Only the cell and action interfaces are offered; any other type gives nullptr.
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return FColumn; }
    int rowIndex() const override { return FRow; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

    // A day cell is chosen by its press action, as by a click.
    QStringList actionNames() const override { return Day() > 0 ? QStringList{pressAction()} : QStringList{}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& action) override;

private:
    // The day of the month the cell shows; 0 for any other cell.
    int Day() const;
};

// A column header (a weekday) or a row header (a week number).
class HeaderAccessible : public TablePart {
public:
    using TablePart::TablePart;

    QString text(QAccessible::Text t) const override;
    // Column headers lie in grid row 0 and row headers in grid column 0, one past the table's own
    // index.
    QRect rect() const override
    {
        return FRow < 0 ? GridCellRect(FColumn + 1, 0) : GridCellRect(0, FRow + 1);
    }
    QAccessible::Role role() const override
    {
        return FRow < 0 ? QAccessible::ColumnHeader : QAccessible::RowHeader;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        s.invisible = !Grid()->isVisible();
        return s;
    }
};

class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // Child i's pointer and id go into slot i of FChildren and FIds, so a child index is also an
    // array index. For example, i = 20 is the cell at row (20 - 7) / 7 = 1, column 13 % 7 = 6.
    explicit GridAccessible(DrawGrid* grid) : QAccessibleWidget(grid, QAccessible::Table)
    {
        for (int i = 0; i < ChildCount; ++i) {
            QAccessibleInterface* part = nullptr;
            if (i < FirstCellChild)
                part = new HeaderAccessible(this, -1, i);
            else if (i < FirstRowHeaderChild)
                part = new CellAccessible(this, (i - FirstCellChild) / TableColumns, (i - FirstCellChild) % TableColumns);
            else
                part = new HeaderAccessible(this, i - FirstRowHeaderChild, -1);
            FChildren[std::size_t(i)] = part;
            FIds[std::size_t(i)] = QAccessible::registerAccessibleInterface(part);
        }
    }
    // The parts were registered, so they are removed through Qt's registry rather than with
    // delete.
    ~GridAccessible() override
    {
        for (const QAccessible::Id id : FIds)
            QAccessible::deleteAccessibleInterface(id);
    }

    DrawGrid* Grid() const { return static_cast<DrawGrid*>(widget()); }
    // The static_cast depends on Factory, which makes a GridAccessible only for a grid whose
    // parent is a TChnCalendar.
    const TChnCalendar* Calendar() const { return static_cast<const TChnCalendar*>(Grid()->parentWidget()); }
    TChnCalendar* Calendar() { return static_cast<TChnCalendar*>(Grid()->parentWidget()); }

    // Out-of-range indices give nullptr; childAt and cellAt both depend on this.
    QAccessibleInterface* Cell(int row, int column) const
    {
        if (row < 0 || row >= TableRows || column < 0 || column >= TableColumns)
            return nullptr;
        return FChildren[std::size_t(FirstCellChild + row * TableColumns + column)];
    }
    QAccessibleInterface* ColumnHeader(int column) const
    {
        return column >= 0 && column < TableColumns ? FChildren[std::size_t(column)] : nullptr;
    }
    QAccessibleInterface* RowHeader(int row) const
    {
        return row >= 0 && row < TableRows ? FChildren[std::size_t(FirstRowHeaderChild + row)] : nullptr;
    }
    // The cell of the selected day; none while the grid's current cell holds no day.
    QAccessibleInterface* SelectedCell() const
    {
        // The grid's current Col and Row include the header row and column, so the table cell is
        // (Row - 1, Col - 1). Slots past LastDaySlot (information cells) and invalid slots give no
        // selection.
        const int slot = SlotOf(Grid()->Col(), Grid()->Row());
        if (slot < 1 || slot > TChnCalendar::LastDaySlot || !Calendar()->DaySlot(slot).Valid)
            return nullptr;
        return Cell(Grid()->Row() - 1, Grid()->Col() - 1);
    }

    // The month the table shows: 2024年2月.
    QString MonthName() const
    {
        int y = 0, m = 0, d = 0;
        // When the calendar's date cannot be decoded, the table has an empty name.
        if (!lunar::DecodeDate(Calendar()->DateTime(), y, m, d))
            return {};
        return QStringLiteral("%1年%2月").arg(y).arg(m);
    }

    // The reading of the day cell at child index FirstCellChild + i; the 42
    // readings are made again only when the calendar says they may have changed.
    const QString& DayName(int i) const
    {
        // All 42 readings are rebuilt together on first use, or whenever ReadingVersion differs
        // from the one they were built at. The cache fields are mutable so that const text() calls
        // can fill it. Slots past LastDaySlot are stored empty, because CellAccessible::text names
        // those cells from DayText instead.
        if (!FNamesValid || FNamesVersion != Calendar()->ReadingVersion()) {
            for (int k = 0; k < CellCount; ++k) {
                const TcnDateInf& s = Calendar()->DaySlot(k + 1); // cells are slots 1..42 in order
                FNames[std::size_t(k)] = k + 1 <= TChnCalendar::LastDaySlot && s.Valid
                                             ? Calendar()->DayReading(s.Day) : QString();
            }
            FNamesVersion = Calendar()->ReadingVersion();
            FNamesValid = true;
        }
        return FNames[std::size_t(i)];
    }

    // Sends what changed since the last call: the table's name, the names of
    // the cells that changed, and the selected cell.
    void DayChanged()
    {
        // Each check compares with the value last sent, so a repeated call with nothing changed
        // sends no events. FLastNames starts empty, so the first call sends NameChanged for every
        // cell that has a name.
        const QString month = MonthName();
        if (month != FLastMonth) {
            FLastMonth = month;
            QAccessibleEvent event(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
        for (int i = 0; i < CellCount; ++i) {
            QAccessibleInterface* cell = FChildren[std::size_t(FirstCellChild + i)];
            const QString name = cell->text(QAccessible::Name);
            if (name != FLastNames[std::size_t(i)]) {
                FLastNames[std::size_t(i)] = name;
                QAccessibleEvent event(cell, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&event);
            }
        }
        // The order is: SelectionRemove on the old cell, then Selection on the new cell,
        // SelectionWithin on the table, and Focus when the grid holds the focus. When the new
        // selection is none, only the removal is sent.
        QAccessibleInterface* selected = SelectedCell();
        if (selected == FLastSelected)
            return;
        if (FLastSelected) {
            QAccessibleEvent removed(FLastSelected, QAccessible::SelectionRemove);
            QAccessible::updateAccessibility(&removed);
        }
        FLastSelected = selected;
        if (!selected)
            return;
        QAccessibleEvent added(selected, QAccessible::Selection);
        QAccessible::updateAccessibility(&added);
        QAccessibleEvent within(this, QAccessible::SelectionWithin);
        QAccessible::updateAccessibility(&within);
        if (Grid()->hasFocus())
            FocusSelected();
    }
    void FocusSelected()
    {
        // No event is sent while the grid's current cell holds no day.
        if (QAccessibleInterface* selected = SelectedCell()) {
            QAccessibleEvent focus(selected, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }

    // QAccessibleInterface
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return MonthName();
        // The fixed description is used only while the grid has no accessible description of its
        // own.
        if (t == QAccessible::Description && Grid()->accessibleDescription().isEmpty())
            return QStringLiteral("日历");
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return ChildCount; }
    QAccessibleInterface* child(int index) const override
    {
        return index >= 0 && index < ChildCount ? FChildren[std::size_t(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < ChildCount; ++i)
            if (FChildren[std::size_t(i)] == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        int col = -1, row = -1;
        // x and y are screen coordinates. Grid row 0 maps to the column headers and grid column 0
        // to the row headers. The corner at grid (0, 0) reaches ColumnHeader(-1), which gives
        // nullptr, and grid columns past 7 reach a Cell out of range, which also gives nullptr.
        if (!Grid()->MouseToCell(Grid()->mapFromGlobal(QPoint(x, y)), col, row))
            return nullptr;
        if (row == 0)
            return ColumnHeader(col - 1);
        if (col == 0)
            return RowHeader(row - 1);
        return Cell(row - 1, col - 1);
    }
    QAccessibleInterface* focusChild() const override
    {
        return Grid()->hasFocus() ? SelectedCell() : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override { return Cell(row, column); }
    // At most one cell, the selected day's, is ever selected.
    int selectedCellCount() const override { return SelectedCell() ? 1 : 0; }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        if (QAccessibleInterface* cell = SelectedCell())
            return {cell};
        return {};
    }
    QString columnDescription(int column) const override
    {
        // The grid's day columns start at 1. WeekDayName gives empty text for a weekday outside
        // 1..7.
        return WeekDayName(Calendar()->WeekdayOfColumn(column + 1), true);
    }
    QString rowDescription(int row) const override
    {
        const QString week = Calendar()->WeekNum(row + 1);
        // For example, week "6" gives "第6周"; a row without a week number gives empty text.
        return week.isEmpty() ? QString() : QStringLiteral("第%1周").arg(week);
    }
    // Rows and columns are never selected as a whole: only a single day cell is, so these report
    // nothing and refuse every request.
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return TableColumns; }
    int rowCount() const override { return TableRows; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    std::array<QAccessibleInterface*, ChildCount> FChildren{};
    std::array<QAccessible::Id, ChildCount> FIds{};
    // The names last sent by DayChanged, indexed like the cells, 0..41.
    std::array<QString, CellCount> FLastNames; // as last told
    mutable std::array<QString, CellCount> FNames; // the day cells' readings
    mutable quint64 FNamesVersion = 0;
    mutable bool FNamesValid = false;
    QString FLastMonth;
    // Compared by pointer with SelectedCell; it stays valid because the children live as long as
    // the table.
    QAccessibleInterface* FLastSelected = nullptr;
};

TablePart::TablePart(GridAccessible* table, int row, int column)
    : AccessiblePart(table), FTable(table), FRow(row), FColumn(column)
{
}

const TChnCalendar* TablePart::Calendar() const
{
    return FTable->Calendar();
}

DrawGrid* TablePart::Grid() const
{
    return FTable->Grid();
}

// CellRect is in the grid's own coordinates, so its top-left corner is mapped to the screen. An
// empty rectangle gives a null QRect.
QRect TablePart::GridCellRect(int gridColumn, int gridRow) const
{
    const QRect r = Grid()->CellRect(gridColumn, gridRow);
    return r.isEmpty() ? QRect() : QRect(Grid()->mapToGlobal(r.topLeft()), r.size());
}

// Information cells (slots past LastDaySlot) count as holding no day, even when their slot is
// valid.
int CellAccessible::Day() const
{
    const int slot = SlotOfCell(FRow, FColumn);
    const TcnDateInf& s = Calendar()->DaySlot(slot);
    return slot <= TChnCalendar::LastDaySlot && s.Valid ? s.Day : 0;
}

// Day cells have only a name, which is taken from the table's cached readings; slot k is cached at
// index k - 1. Information cells are named by their DayText and described by a fixed text chosen
// by slot. Every other kind of text is empty.
QString CellAccessible::text(QAccessible::Text t) const
{
    const int slot = SlotOfCell(FRow, FColumn);
    const TcnDateInf& s = Calendar()->DaySlot(slot);
    if (!s.Valid)
        return {};
    if (slot <= TChnCalendar::LastDaySlot)
        return t == QAccessible::Name ? FTable->DayName(slot - 1) : QString();
    if (t == QAccessible::Name)
        return s.DayText;
    if (t == QAccessible::Description) {
        switch (slot) {
        case TChnCalendar::ConstellationSlot: return QStringLiteral("所选日期的星座");
        case TChnCalendar::YearNameSlot: return QStringLiteral("农历年的干支");
        case TChnCalendar::AnimalSlot: return QStringLiteral("农历年的生肖");
        default: break;
        }
    }
    return {};
}

// Only a day cell is selectable and focusable. It is focused only while it is the selected cell
// and the grid has the keyboard focus.
QAccessible::State CellAccessible::state() const
{
    QAccessible::State s;
    s.readOnly = true;
    s.invisible = !Grid()->isVisible();
    if (Day() > 0) {
        s.selectable = true;
        s.focusable = true;
        s.selected = isSelected();
        s.focused = s.selected && Grid()->hasFocus();
    }
    return s;
}

bool CellAccessible::isSelected() const
{
    // Pointer identity works because the table hands out the same child objects each time.
    return FTable->SelectedCell() == this;
}

QList<QAccessibleInterface*> CellAccessible::columnHeaderCells() const
{
    return {FTable->ColumnHeader(FColumn)};
}

QList<QAccessibleInterface*> CellAccessible::rowHeaderCells() const
{
    return {FTable->RowHeader(FRow)};
}

QAccessibleInterface* CellAccessible::table() const
{
    return FTable;
}

// The year and month of the calendar's current date are kept and the day is replaced by this
// cell's. For example, with 2024-02-10 current, pressing the cell of day 25 sets 2024-02-25. If
// decoding or encoding fails, the date is left unchanged.
void CellAccessible::doAction(const QString& action)
{
    const int day = Day();
    if (action != pressAction() || day <= 0)
        return;
    int y = 0, m = 0, d = 0;
    double date = 0;
    TChnCalendar* calendar = FTable->Calendar();
    if (lunar::DecodeDate(calendar->DateTime(), y, m, d) && lunar::EncodeDate(y, m, day, date))
        calendar->SetDateTime(date);
}

QString HeaderAccessible::text(QAccessible::Text t) const
{
    // Headers have only a name, taken from the table's column or row description.
    if (t != QAccessible::Name)
        return {};
    return FRow < 0 ? FTable->columnDescription(FColumn) : FTable->rowDescription(FRow);
}

// The up-downs of the title: spin boxes with the year or the month as value.
class UpDownAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit UpDownAccessible(UpDown* upDown) : QAccessibleWidget(upDown, QAccessible::SpinBox) {}

    UpDown* Control() const { return static_cast<UpDown*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // The value is reported as the up-down's Position in decimal.
        if (t == QAccessible::Value)
            return QString::number(Control()->Position());
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return Control()->Position(); }
    // The value goes through SetPositionByUser, the same call the user's own change uses.
    void setCurrentValue(const QVariant& value) override { Control()->SetPositionByUser(value.toInt()); }
    QVariant maximumValue() const override { return Control()->Max(); }
    QVariant minimumValue() const override { return Control()->Min(); }
    QVariant minimumStepSize() const override { return 1; }

    QStringList actionNames() const override
    {
        // Increase and decrease come first, followed by the widget's own actions.
        return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == increaseAction())
            Control()->Step(UpDownButton::Next);
        else if (action == decreaseAction())
            Control()->Step(UpDownButton::Previous);
        else
            QAccessibleWidget::doAction(action);
    }
};

// The key is the widget's class name, namespace included. A DrawGrid outside a TChnCalendar gets
// nullptr here, so Qt falls back to its other factories.
QAccessibleInterface* Factory(const QString& key, QObject* object)
{
    if (key == QLatin1String("calendar::DrawGrid")) {
        auto* grid = static_cast<DrawGrid*>(object);
        // Only the grid of a calendar is a table of days.
        if (qobject_cast<TChnCalendar*>(grid->parentWidget()))
            return new GridAccessible(grid);
    } else if (key == QLatin1String("calendar::UpDown")) {
        return new UpDownAccessible(static_cast<UpDown*>(object));
    }
    return nullptr;
}

} // namespace

void InstallAccessibleFactory()
{
    // The function-local static is initialised only once, so the factory is installed once however
    // often this is called.
    static const bool installed = (QAccessible::installFactory(&Factory), true);
    (void)installed;
}

void NotifyAccessibleDay(TChnCalendar* calendar)
{
    // Returning early while accessibility is off means no interface is created just to be told of
    // a change. The dynamic_cast skips a grid whose interface did not come from Factory.
    if (!QAccessible::isActive() || !calendar->Grid())
        return;
    if (auto* table = dynamic_cast<GridAccessible*>(QAccessible::queryAccessibleInterface(calendar->Grid())))
        table->DayChanged();
}

void NotifyAccessibleGridFocus(TChnCalendar* calendar)
{
    if (!QAccessible::isActive() || !calendar->Grid())
        return;
    // The Focus event goes to the selected day's cell; none is sent when no day is selected.
    if (auto* table = dynamic_cast<GridAccessible*>(QAccessible::queryAccessibleInterface(calendar->Grid())))
        table->FocusSelected();
}

} // namespace calendar
