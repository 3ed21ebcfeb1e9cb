// TChnCalendar for the keyboard alone and for assistive technology, through
// Qt's own accessibility interfaces (no accessibility bus): the grid as a table
// of named days, the spin boxes, the title buttons, and the grid's keys beyond
// the arrows. Offscreen, where accessibility is never active: the events that
// follow the selection are checked on a real bus (tests/a11y).

#include "calendar_fixture.h"

#include "calendar/title_parts.h"
#include "lunar/anniversaries.h"
#include "widgets/button_role.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>

#include <vector>

namespace {

// What Qt asked the factories for.
int gridInterfacesAsked = 0;
// CountingFactory only counts: it returns nullptr for every key, so Qt goes on to its other
// factories. It counts only requests keyed by the grid's class name.
QAccessibleInterface* CountingFactory(const QString& key, QObject*)
{
    if (key == QLatin1String("calendar::DrawGrid"))
        ++gridInterfacesAsked;
    return nullptr;
}

// This is the full expected name of 10 February after MakeFebruary. daysAsAPersonSaysThem reuses
// it as one of its rows.
const QString Feb10 = QStringLiteral("2024年2月10日 星期六 农历正月初一 春节 休 有记事");

} // namespace

class TestCalendarAccess : public QObject, public CalendarFixture {
    Q_OBJECT

    QAccessibleInterface* Table() const { return QAccessible::queryAccessibleInterface(grid); }
    // CellOf scans the table row by row and matches a name's prefix, which ends in a space so that
    // day 1 does not match days 10 to 19. It returns nullptr when no cell matches, so it finds
    // days only in a February 2024 grid.
    QAccessibleInterface* CellOf(int day) const
    {
        // The interface is queried afresh on each call, so it reflects the grid's current layout,
        // for example after SetMondayFirst.
        QAccessibleTableInterface* t = Table()->tableInterface();
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                if (t->cellAt(r, c)->text(QAccessible::Name).startsWith(QStringLiteral("2024年2月%1日 ").arg(day)))
                    return t->cellAt(r, c);
        return nullptr;
    }
    // February 2024 on the 10th, with 休/班 and a note on the 10th.
    void MakeFebruary()
    {
        Make();
        cal->SetShowOffDays(true);
        cal->SetMarkedDaysText(QStringLiteral("有记事"));
        cal->SetDateTime(Day(2024, 2, 10));
        // Only day 10 is marked, so only its name ends with the note text set above.
        cal->SetMarkedDays({10});
    }

private slots:
    // Start runs once for the class. Reset runs both before and after every test, so no calendar
    // outlives its test.
    void initTestCase() { Start(); }
    void init() { Reset(); }
    void cleanup()
    {
        Reset();
    }

    // Runs first, before anything asks for an interface.
    void nothingIsMadeWhileAccessibilityIsOff()
    {
        // Offscreen, accessibility is inactive. Without this check, a zero count would prove
        // nothing.
        QVERIFY(!QAccessible::isActive());
        // The factory is installed before Make, so any interface requested while the calendar is
        // built is counted too.
        QAccessible::installFactory(&CountingFactory);
        Make();
        // Each key moves the selection in a different way. These are the paths that would announce
        // a change if accessibility were on.
        for (int key : {Qt::Key_Right, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home}) {
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key(key));
        }
        cal->SetMarkedDays({1, 2});
        // The factory is removed before the comparison, so a failing QCOMPARE does not leave it
        // installed for later tests.
        QAccessible::removeFactory(&CountingFactory);
        QCOMPARE(gridInterfacesAsked, 0);
    }

    // Each row pairs a day of February 2024 with its expected name. The name is space-separated:
    // the date and weekday, the lunar date, any festivals or terms, then 休 or 班, then the note.
    void daysAsAPersonSaysThem_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("name");
        QTest::newRow("春节, the first day off, with a note") << 10 << Feb10;
        QTest::newRow("a Sunday worked, and a solar term") << 4 << QStringLiteral("2024年2月4日 星期日 农历腊月廿五 立春 班");
        QTest::newRow("the last day of the break") << 17 << QStringLiteral("2024年2月17日 星期六 农历正月初八 休");
        QTest::newRow("a solar term") << 19 << QStringLiteral("2024年2月19日 星期一 农历正月初十 雨水");
        QTest::newRow("a lunar festival") << 24 << QStringLiteral("2024年2月24日 星期六 农历正月十五 元宵节");
        QTest::newRow("除夕 and the day before the break") << 9 << QStringLiteral("2024年2月9日 星期五 农历腊月三十 除夕");
        QTest::newRow("a Gregorian festival") << 14 << QStringLiteral("2024年2月14日 星期三 农历正月初五 情人节 休");
        QTest::newRow("leap day") << 29 << QStringLiteral("2024年2月29日 星期四 农历正月二十");
    }
    void daysAsAPersonSaysThem()
    {
        QFETCH(int, day);
        QFETCH(QString, name);
        MakeFebruary();
        // CellOf may return nullptr, so the QVERIFY stops the test before the pointer is
        // dereferenced.
        QAccessibleInterface* cell = CellOf(day);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), name);
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(cell->parent(), Table());
        // Its column header is its weekday, its row header its week number.
        QAccessibleTableCellInterface* c = cell->tableCellInterface();
        QVERIFY(c);
        // The weekday is the name's second space-separated field; for Feb10 it is "星期六". It must
        // equal the column header's name.
        QCOMPARE(c->columnHeaderCells().value(0)->text(QAccessible::Name), name.section(QLatin1Char(' '), 1, 1));
        // The row header uses WeekNum of rowIndex() + 1, so WeekNum takes a one-based row.
        QCOMPARE(c->rowHeaderCells().value(0)->text(QAccessible::Name),
                 QStringLiteral("第%1周").arg(cal->WeekNum(c->rowIndex() + 1)));
        // cellAt at the cell's own indices must return the same interface pointer, so a cell's
        // interface must stay stable across queries.
        QCOMPARE(Table()->tableInterface()->cellAt(c->rowIndex(), c->columnIndex()), cell);
        QCOMPARE(Table()->indexOfChild(cell) >= 0, true);
    }

    // 1 February 2024 is a Thursday. With Sunday first, row 0 is blank in columns 0 to 3, and 29
    // February falls in row 4, column 4. Row 5 holds no days.
    void theTable()
    {
        MakeFebruary();
        QAccessibleInterface* table = Table();
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("2024年2月"));
        QAccessibleTableInterface* t = table->tableInterface();
        QCOMPARE(t->rowCount(), 6);
        QCOMPARE(t->columnCount(), 7);
        const QStringList weekdays{QStringLiteral("星期日"), QStringLiteral("星期一"), QStringLiteral("星期二"),
                                   QStringLiteral("星期三"), QStringLiteral("星期四"), QStringLiteral("星期五"),
                                   QStringLiteral("星期六")};
        for (int c = 0; c < 7; ++c)
            QCOMPARE(t->columnDescription(c), weekdays[c]);
        // Every day once; the rest of the first row empty; the information
        // cells at the end of the last row.
        int days = 0;
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 7; ++c)
                days += t->cellAt(r, c)->text(QAccessible::Name).startsWith(QStringLiteral("2024年2月"));
        QCOMPARE(days, 29);
        // Column 3 of row 0 comes before Thursday the 1st, so it is a blank cell with an empty
        // name.
        QCOMPARE(t->cellAt(0, 3)->text(QAccessible::Name), QString());
        // The information cells are the last three of row 5. The texts of columns 5 and 6 read as
        // one phrase.
        QCOMPARE(t->cellAt(5, 4)->text(QAccessible::Name), QStringLiteral("宝瓶"));
        QCOMPARE(t->cellAt(5, 5)->text(QAccessible::Name) + t->cellAt(5, 6)->text(QAccessible::Name),
                 QStringLiteral("甲辰龙年"));
        QVERIFY(!t->cellAt(5, 4)->text(QAccessible::Description).isEmpty());
        // The selected day alone is selected; a focused grid focuses it.
        QCOMPARE(t->selectedCellCount(), 1);
        QCOMPARE(t->selectedCells().value(0), CellOf(10));
        QVERIFY(CellOf(10)->state().selected);
        QVERIFY(!CellOf(11)->state().selected);
        // Before setFocus, only the selected state is checked. The focused state needs the grid
        // widget itself to have focus.
        grid->setFocus();
        QVERIFY(CellOf(10)->state().focused);
        QCOMPARE(table->focusChild(), CellOf(10));
        // A cell lies where the grid draws it.
        int col = 0, row = 0;
        CellOfDay(2024, 2, 10, col, row);
        // The accessible rect is global: the grid's CellRect, moved by mapToGlobal at its
        // top-left, keeping its size.
        QCOMPARE(CellOf(10)->rect(), QRect(grid->mapToGlobal(grid->CellRect(col, row).topLeft()),
                                           grid->CellRect(col, row).size()));
        // Hit-testing at the cell's centre must give back the same cell, so childAt and rect use
        // the same geometry.
        QCOMPARE(table->childAt(CellOf(10)->rect().center().x(), CellOf(10)->rect().center().y()), CellOf(10));
        // Its press action chooses the day.
        CellOf(12)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2024-02-12"));
    }

    // Every row starts from 31 January 2024. Page Down clamps to 29 February, as 2024 is a leap
    // year. Page Up and Ctrl+Page Down keep the 31st in December 2023 and January 2025. Home and
    // End stay in January.
    void gridKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("Page Down: the next month") << int(Qt::Key_PageDown) << 0 << QDate(2024, 2, 29);
        QTest::newRow("Page Up: the month before") << int(Qt::Key_PageUp) << 0 << QDate(2023, 12, 31);
        QTest::newRow("Ctrl+Page Down: the next year") << int(Qt::Key_PageDown) << int(Qt::ControlModifier)
                                                       << QDate(2025, 1, 31);
        QTest::newRow("Home: the first day") << int(Qt::Key_Home) << 0 << QDate(2024, 1, 1);
        QTest::newRow("End: the last day") << int(Qt::Key_End) << 0 << QDate(2024, 1, 31);
    }
    void gridKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QDate, expected);
        Make();
        cal->SetDateTime(Day(2024, 1, 31));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(Ymd(cal->DateTime()), expected.toString(Qt::ISODate));
        int col = 0, row = 0;
        CellOfDay(expected.year(), expected.month(), expected.day(), col, row);
        // The grid's current column and row must follow the new date to where CellOfDay places it.
        // Focus must stay on the grid even when the month changes.
        QCOMPARE(grid->Col(), col);
        QCOMPARE(grid->Row(), row);
        QVERIFY(grid->hasFocus());
    }

    // The user's own dates are read after the festivals; with the week from
    // Monday the columns and their headers move together.
    void ownDatesAndMondayFirst()
    {
        MakeFebruary();
        cal->SetAnniversaries(lunar::Anniversaries({{true, false, 1, 1, "妈妈生日"}, {false, false, 2, 14, "相识"}}));
        // The user's entries come after the festival and before 休 and the note.
        QCOMPARE(CellOf(10)->text(QAccessible::Name),
                 QStringLiteral("2024年2月10日 星期六 农历正月初一 春节 妈妈生日 休 有记事"));
        QCOMPARE(CellOf(14)->text(QAccessible::Name),
                 QStringLiteral("2024年2月14日 星期三 农历正月初五 情人节 相识 休"));
        // With Monday first, Sunday 4 February moves to column 6, and its header moves with it.
        cal->SetMondayFirst(true);
        QAccessibleTableInterface* t = Table()->tableInterface();
        QCOMPARE(t->columnDescription(0), QStringLiteral("星期一"));
        QCOMPARE(t->columnDescription(6), QStringLiteral("星期日"));
        QAccessibleTableCellInterface* sunday = CellOf(4)->tableCellInterface(); // 4 February, a Sunday
        QCOMPARE(sunday->columnIndex(), 6);
        QCOMPARE(sunday->columnHeaderCells().value(0)->text(QAccessible::Name), QStringLiteral("星期日"));
    }

    void enterGoesOnToTheDay()
    {
        Make();
        int entered = 0;
        cal->OnDateEnter = [&](QObject*) { ++entered; };
        grid->setFocus();
        // Return and keypad Enter each trigger OnDateEnter once, giving a count of 2.
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(entered, 2);
    }

    void spinBoxes()
    {
        MakeFebruary();
        auto* month = cal->findChild<calendar::UpDown*>(QStringLiteral("FMonthUpDown"));
        auto* year = cal->findChild<calendar::UpDown*>(QStringLiteral("FYearUpDown"));
        QAccessibleInterface* m = QAccessible::queryAccessibleInterface(month);
        QAccessibleInterface* y = QAccessible::queryAccessibleInterface(year);
        QCOMPARE(m->role(), QAccessible::SpinBox);
        QCOMPARE(m->text(QAccessible::Name), QStringLiteral("月"));
        QCOMPARE(y->text(QAccessible::Name), QStringLiteral("年"));
        // The month is read as a number and the year as text; both reflect 2024-02-10.
        QCOMPARE(m->valueInterface()->currentValue().toInt(), 2);
        QCOMPARE(y->text(QAccessible::Value), QStringLiteral("2024"));
        // A value set by assistive technology moves the calendar as a step does.
        m->valueInterface()->setCurrentValue(5);
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2024-05-10"));
        y->valueInterface()->setCurrentValue(2100);
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2100-05-10"));
        // 2100 is accepted and 2101 leaves the date unchanged, so the upper bound shown here is
        // 2100.
        y->valueInterface()->setCurrentValue(2101); // outside the range: nothing
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2100-05-10"));
        m->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2100-06-10"));
        // The keyboard steps a focused up-down with its arrows.
        month->setFocus();
        // Key_Down steps the month from 6 back to 5. Under TabFocus, the widget takes focus only
        // by tabbing.
        QTest::keyClick(month, Qt::Key_Down);
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2100-05-10"));
        QCOMPARE(month->focusPolicy(), Qt::TabFocus);
    }

    void titleButtons()
    {
        MakeFebruary();
        QWidget* today = cal->findChild<QWidget*>(QStringLiteral("FTodayLabel"));
        QAccessibleInterface* t = QAccessible::queryAccessibleInterface(today);
        QCOMPARE(t->role(), QAccessible::Link);
        QCOMPARE(t->text(QAccessible::Name), QStringLiteral("今天"));
        t->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // QTRY_COMPARE polls, since the change may come from the event loop after the press.
        QTRY_COMPARE(Ymd(cal->DateTime()), QStringLiteral("2013-01-03"));
        // The month number opens its menu, from the keyboard too.
        QWidget* month = cal->findChild<QWidget*>(QStringLiteral("FMonthLabel"));
        QAccessibleInterface* m = QAccessible::queryAccessibleInterface(month);
        QCOMPARE(m->role(), QAccessible::ButtonMenu);
        QCOMPARE(m->text(QAccessible::Name), QStringLiteral("选择月份"));
        auto* menu = cal->findChild<QMenu*>(QStringLiteral("FMonthMenu"));
        month->setFocus();
        // Space on the focused month label opens its menu with the first action active. The menu
        // is hidden before the year menu is checked.
        QTest::keyClick(month, Qt::Key_Space);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->activeAction(), menu->actions().first());
        menu->hide();
        // The year's menu has a key of its own.
        auto* yearMenu = cal->findChild<QMenu*>(QStringLiteral("FYearMenu"));
        // Alt+Y goes to the calendar rather than to a focused label, so the calendar's window is
        // activated first.
        cal->activateWindow();
        QTest::keyClick(cal.get(), Qt::Key_Y, Qt::AltModifier);
        QTRY_VERIFY(yearMenu->isVisible());
        yearMenu->hide();
    }

    void tabGoesThroughTheTitleIntoTheGrid()
    {
        Make();
        const QStringList expected{QStringLiteral("FMonthLabel"), QStringLiteral("FMonthUpDown"),
                                   QStringLiteral("FYearLabel"), QStringLiteral("FYearUpDown"),
                                   QStringLiteral("FTodayLabel"), QStringLiteral("FGrid")};
        QStringList order;
        QWidget* w = cal->findChild<QWidget*>(QStringLiteral("FMonthLabel"));
        // The loop walks the focus chain from the month label, skipping widgets without TabFocus.
        // It collects at most six names and stops if the chain yields null.
        for (int i = 0; i < 6 && w; ++i, w = w->nextInFocusChain()) {
            while (w && !(w->focusPolicy() & Qt::TabFocus))
                w = w->nextInFocusChain();
            if (w)
                order << w->objectName();
        }
        QCOMPARE(order, expected);
        // Without the title the grid alone is reached.
        cal->SetShowTitle(false);
        // Only the today label is checked: with the title hidden, its NoFocus makes Tab skip it.
        QCOMPARE(cal->findChild<QWidget*>(QStringLiteral("FTodayLabel"))->focusPolicy(), Qt::NoFocus);
    }
};

// QTEST_MAIN runs the private slots in declaration order, which makes the factory test run before
// any other test asks for an interface.
QTEST_MAIN(TestCalendarAccess)
#include "tst_calendar_access.moc"
