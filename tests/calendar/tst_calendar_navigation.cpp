// Tests of how the user moves TChnCalendar: choosing a day by mouse and keyboard,
// the up-downs, "今天", the month and year menus and the lunar date look-up,
// offscreen.

#include "calendar_fixture.h"

#include "calendar/lunar_look_up_dlg.h"
#include "calendar/title_parts.h"
#include "lunar/chn_calendar_use.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <cmath>
#include <functional>

using calendar::UpDown;

// Combines the Qt Test slots with CalendarFixture, which supplies the helpers used below (Start,
// Reset, Make, ClickCell, CellOfDay, Day, DayAt, Ymd) and the cal, grid, now and counter members
// (changes, dateSelects, dateClicks) that each test reads.
class TestCalendarNavigation : public QObject, public CalendarFixture {
    Q_OBJECT

private slots:
    void initTestCase() { Start(); }
    // Reset runs both before and after every test function, so the next test starts from a reset
    // fixture even when a QCOMPARE has returned early from a failing test.
    void init() { Reset(); }
    void cleanup() { Reset(); }

    // ---- the user's choice ------------------------------------------------

    void clickingTheSelectedDay()
    {
        Make(); // today 2013-01-03 10:30
        int col = 0, row = 0;
        CellOfDay(2013, 1, 3, col, row);
        ClickCell(col, row);
        QCOMPARE(cal->DateTime(), Day(2013, 1, 3)); // now at 00:00
        QCOMPARE(changes, 1);
        QCOMPARE(dateSelects, 1);
        // A second click on the day that is already selected leaves the date alone, so changes
        // stays at 1. dateSelects still rises to 2, so it counts completed clicks on a day, not
        // changes of date.
        ClickCell(col, row);
        QCOMPARE(changes, 1);
        QCOMPARE(dateSelects, 2);
    }

    void clickingAnotherDay()
    {
        Make();
        int col = 0, row = 0;
        CellOfDay(2013, 1, 20, col, row);
        ClickCell(col, row);
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2013-01-20"));
        // The grid's current cell moves to the clicked cell together with the date.
        QCOMPARE(grid->Col(), col);
        QCOMPARE(grid->Row(), row);
        QCOMPARE(changes, 1);
        QCOMPARE(dateSelects, 1); // at the release only
    }

    // Each row names a cell that holds no day. Row 0 is the weekday header, column 0 the week
    // numbers, column 8 the filler and row 6 the information text, which leaves the empty day
    // cells of rows 1 to 5.
    void refusedClicks_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        // January 2013 runs from Tuesday (slot 3) to Thursday (slot 33).
        QTest::newRow("header row") << 4 << 0;
        QTest::newRow("week-number column") << 0 << 2;
        QTest::newRow("filler column") << 8 << 2;
        // Counting slots as (row − 1) × 7 + col, cell (1,1) is slot 1, before the 1st in slot 3,
        // and cell (7,5) is slot 35, after the 31st in slot 33.
        QTest::newRow("empty cell before the 1st") << 1 << 1;
        QTest::newRow("empty cell after the last") << 7 << 5;
        QTest::newRow("information text") << 6 << 6;
    }
    void refusedClicks()
    {
        QFETCH(int, col);
        QFETCH(int, row);
        Make();
        // The state is saved before the click, so a refused click can be shown to change neither
        // the date nor the current cell nor either counter.
        const double before = cal->DateTime();
        const int c0 = grid->Col(), r0 = grid->Row();
        ClickCell(col, row);
        QCOMPARE(cal->DateTime(), before);
        QCOMPARE(grid->Col(), c0);
        QCOMPARE(grid->Row(), r0);
        QCOMPARE(changes, 0);
        QCOMPARE(dateSelects, 0);
    }

    // With the week starting on Monday (February 2026: the 1st, a Sunday, in the
    // last column) the keys move along the new columns and stop at the grid's
    // edges as they do in the Sunday week.
    void arrowKeys_data()
    {
        QTest::addColumn<bool>("mondayFirst");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QDate>("expected");
        // Keeps each data row on one line. The key is stored as an int, and arrowKeys casts it
        // back to Qt::Key.
        const auto row = [](const char* name, bool monday, QDate start, Qt::Key key, QDate expected) {
            QTest::newRow(name) << monday << start << int(key) << expected;
        };
        row("right to the next day", false, QDate(2013, 1, 3), Qt::Key_Right, QDate(2013, 1, 4));
        row("down a week", false, QDate(2013, 1, 3), Qt::Key_Down, QDate(2013, 1, 10));
        row("left onto an empty cell", false, QDate(2013, 1, 1), Qt::Key_Left, QDate(2013, 1, 1));
        row("up onto the header", false, QDate(2013, 1, 3), Qt::Key_Up, QDate(2013, 1, 3));
        row("down onto an empty cell", false, QDate(2013, 1, 31), Qt::Key_Down, QDate(2013, 1, 31));
        row("right into the filler", false, QDate(2013, 1, 5), Qt::Key_Right, QDate(2013, 1, 5));
        row("left into the week numbers", false, QDate(2013, 1, 6), Qt::Key_Left, QDate(2013, 1, 6));
        row("down onto an information text", false, QDate(2025, 3, 26), Qt::Key_Down, QDate(2025, 3, 26));
        // In the Monday-first grid Sunday the 1st sits in column 7, so right goes to the filler
        // and left goes to the empty column 6. Monday the 2nd opens row 2 in column 1, so left
        // reaches column 0 and up reaches an empty cell.
        row("Monday week: Sunday 1st, right into the filler", true, QDate(2026, 2, 1), Qt::Key_Right, QDate(2026, 2, 1));
        row("Monday week: Sunday 1st, left onto an empty cell", true, QDate(2026, 2, 1), Qt::Key_Left, QDate(2026, 2, 1));
        row("Monday week: Sunday 1st, down a week", true, QDate(2026, 2, 1), Qt::Key_Down, QDate(2026, 2, 8));
        row("Monday week: Monday 2nd, left into the week numbers", true, QDate(2026, 2, 2), Qt::Key_Left,
            QDate(2026, 2, 2));
        row("Monday week: Monday 2nd, up onto an empty cell", true, QDate(2026, 2, 2), Qt::Key_Up, QDate(2026, 2, 2));
        row("Monday week: Saturday 7th, right to Sunday", true, QDate(2026, 2, 7), Qt::Key_Right, QDate(2026, 2, 8));
        row("Monday week: Saturday 28th, down onto an information text", true, QDate(2026, 2, 28), Qt::Key_Down,
            QDate(2026, 2, 28));
    }
    void arrowKeys()
    {
        QFETCH(bool, mondayFirst);
        QFETCH(QDate, start);
        QFETCH(int, key);
        QFETCH(QDate, expected);
        Make();
        cal->SetMondayFirst(mondayFirst);
        cal->SetDateTime(Day(start.year(), start.month(), start.day()));
        // The counter is zeroed after SetDateTime so that only the key press is counted.
        changes = 0;
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key(key));
        QCOMPARE(Ymd(cal->DateTime()), expected.toString(Qt::ISODate));
        // A key that cannot move leaves expected equal to start and must report no change.
        QCOMPARE(changes, start == expected ? 0 : 1);
        int col = 0, row = 0;
        // The current cell has to follow the resulting date, and also stay put when the move is
        // refused.
        CellOfDay(expected.year(), expected.month(), expected.day(), col, row);
        QCOMPARE(grid->Col(), col);
        QCOMPARE(grid->Row(), row);
        QCOMPARE(dateClicks, 0); // no mouse press has set the click flag
    }

    // A click selects the day under the pointer in the Monday-first grid.
    void clickMondayFirst()
    {
        Make();
        cal->SetMondayFirst(true);
        cal->SetDateTime(Day(2026, 2, 10));
        // Cell (7,1) is Sunday 1 February 2026 in the Monday-first grid.
        ClickCell(7, 1);
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2026-02-01"));
        ClickCell(1, 1); // before the 1st: empty
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2026-02-01"));
        // Column 1 holds the Mondays 2, 9, 16 and 23, so row 5 is the 23rd.
        ClickCell(1, 5);
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2026-02-23"));
    }

    // In the Sunday-first January 2013 grid, cell (4,2) is Wednesday the 9th and (5,2) is Thursday
    // the 10th.
    void dateClickNeedsAnEarlierPress()
    {
        Make();
        ClickCell(4, 2); // the first press sets the flag only after it was handled
        QCOMPARE(dateClicks, 0);
        // The flag left by the first press makes this click count, and it also makes the following
        // key press count, because the key press comes before any Leave event.
        ClickCell(5, 2);
        QCOMPARE(dateClicks, 1);
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(dateClicks, 2);
        // After the Leave event a key press is no longer counted as a date click. It still moves
        // the date from the 11th to the 12th.
        QEvent leave(QEvent::Leave); // the pointer leaves a part of the control
        QApplication::sendEvent(grid, &leave);
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(dateClicks, 2);
        // Four changes: the 9th, the 10th, the 11th and the 12th.
        QCOMPARE(changes, 4);
    }


    // ---- navigation -------------------------------------------------------

    void navigation_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        // The action is either a step on an up-down ("month±", "year±") or the objectName of a
        // menu item to trigger. The expected date is in ISO form so that year 10 reads "0010".
        QTest::newRow("month up in December") << QDate(2012, 12, 15) << "month+" << "2013-01-15";
        QTest::newRow("month down in January") << QDate(2013, 1, 15) << "month-" << "2012-12-15";
        // A day that the target month lacks is cut to that month's last day: 31 March goes to 30
        // April, and 31 January 2012 goes to the leap day 29 February.
        QTest::newRow("31 March on to April") << QDate(2013, 3, 31) << "month+" << "2013-04-30";
        QTest::newRow("31 January on to February") << QDate(2012, 1, 31) << "month+" << "2012-02-29";
        QTest::newRow("menu February on 30 January") << QDate(2013, 1, 30) << "MenuMonth_1" << "2013-02-28";
        // 1900 is not a Gregorian leap year, so 29 February moves to the 28th.
        QTest::newRow("menu 1900 on 29 February 2012") << QDate(2012, 2, 29) << "MenuYear_1900" << "1900-02-28";
        // History items carry the year itself, here 10, and keep the month and day.
        QTest::newRow("menu history 10") << QDate(2012, 5, 5) << "MenuYear_History_10" << "0010-05-05";
        QTest::newRow("year up on 29 February 2012") << QDate(2012, 2, 29) << "year+" << "2013-02-28";
        QTest::newRow("year down from 2100") << QDate(2100, 6, 1) << "year-" << "2099-06-01";
        // The range runs from 1 January of year 1 to 31 December 2100. A step past either end
        // leaves the date unchanged.
        QTest::newRow("no month after December 2100") << QDate(2100, 12, 31) << "month+" << "2100-12-31";
        QTest::newRow("no month before January 1") << QDate(1, 1, 1) << "month-" << "0001-01-01";
        QTest::newRow("no year after 2100") << QDate(2100, 3, 1) << "year+" << "2100-03-01";
    }
    void navigation()
    {
        QFETCH(QDate, start);
        QFETCH(QString, action);
        QFETCH(QString, expected);
        Make();
        // The start is at 0.75, that is 18:00, so the test can see that a move drops the time of
        // day.
        cal->SetDateTime(DayAt(start.year(), start.month(), start.day(), 0.75));
        auto* monthUpDown = cal->findChild<UpDown*>("FMonthUpDown");
        auto* yearUpDown = cal->findChild<UpDown*>("FYearUpDown");
        if (action == "month+" || action == "month-" || action == "year+" || action == "year-") {
            UpDown* ud = action.startsWith("month") ? monthUpDown : yearUpDown;
            // The upper arrow steps forward, the lower one back.
            const QPoint arrow(ud->width() / 2, action.endsWith('+') ? 2 : ud->height() - 3);
            QTest::mouseClick(ud, Qt::LeftButton, {}, arrow);
        } else {
            QAction* item = nullptr;
            // A submenu entry can share its objectName with a year item ("MenuYear_History_10"
            // names both, see yearMenu). Skipping the actions that own a menu therefore triggers
            // the year item.
            for (QAction* a : cal->findChildren<QAction*>(action))
                if (!a->menu())
                    item = a;
            QVERIFY(item);
            item->trigger();
        }
        QCOMPARE(Ymd(cal->DateTime()), expected);
        // For "2013-01-15", left(4) gives 2013 and mid(5, 2) gives "01", which is 1.
        const bool moved = expected != start.toString(Qt::ISODate);
        if (moved)
            QCOMPARE(cal->DateTime() - std::floor(cal->DateTime()), 0.0); // time of day dropped
        // The up-downs stand at the date shown, also after a refused step.
        QCOMPARE(yearUpDown->Position(), expected.left(4).toInt());
        QCOMPARE(monthUpDown->Position(), expected.mid(5, 2).toInt());
    }

    // At December 2100, two refused Next steps must not carry the month up-down past 12. If they
    // did, Previous would land on a month after November, or on no move at all.
    void refusedStepDoesNotJumpLater()
    {
        Make();
        cal->SetDateTime(Day(2100, 12, 10));
        auto* monthUpDown = cal->findChild<UpDown*>("FMonthUpDown");
        monthUpDown->Step(calendar::UpDownButton::Next);
        monthUpDown->Step(calendar::UpDownButton::Next);
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2100-12-10"));
        monthUpDown->Step(calendar::UpDownButton::Previous);
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2100-11-10"));
    }

    // Today takes the date and the time of day from the faked now: 12:00 gives +0.5, 18:00 gives
    // +0.75 and 21:00 gives +0.875. The test uses each of the three ways in: the month menu, the
    // year menu and a click on the today label.
    void todayKeepsTheTime()
    {
        Make();
        cal->SetDateTime(Day(2001, 2, 3));
        changes = 0;
        now = QDateTime(QDate(2013, 1, 3), QTime(12, 0));
        cal->findChild<QAction*>("MenuMonth_ToDay")->trigger();
        QCOMPARE(cal->DateTime(), Day(2013, 1, 3) + 0.5);
        now = QDateTime(QDate(2013, 1, 3), QTime(18, 0));
        cal->findChild<QAction*>("MenuYear_ToDay")->trigger();
        QCOMPARE(cal->DateTime(), Day(2013, 1, 3) + 0.75);
        now = QDateTime(QDate(2013, 1, 3), QTime(21, 0));
        auto* todayLabel = cal->findChild<QLabel*>("FTodayLabel");
        QTest::mouseClick(todayLabel, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(cal->DateTime(), Day(2013, 1, 3) + 0.875);
        QCOMPARE(changes, 3);
    }


    // ---- menus ------------------------------------------------------------

    void monthMenu()
    {
        Make();
        auto* menu = cal->findChild<QMenu*>("FMonthMenu");
        const QList<QAction*> items = menu->actions();
        // Sixteen items: today, a separator, twelve months, a separator and the look-up.
        QCOMPARE(items.size(), 16);
        QCOMPARE(items[0]->objectName(), QStringLiteral("MenuMonth_ToDay"));
        QCOMPARE(items[0]->text(), QStringLiteral("今日"));
        QCOMPARE(menu->defaultAction(), items[0]);
        QVERIFY(items[1]->isSeparator());
        QCOMPARE(items[1]->objectName(), QStringLiteral("MenuMonth_ToDay_"));
        // Chinese month names whatever the desktop's locale.
        const QStringList names = QStringLiteral("一月 二月 三月 四月 五月 六月 七月 八月 九月 十月 十一月 十二月").split(u' ');
        for (int m = 1; m <= 12; ++m) {
            // The objectName counts months from 0, while data() holds the month from 1. For
            // February (m = 2) that is item 3, named "MenuMonth_1", with data 2.
            QCOMPARE(items[m + 1]->objectName(), QStringLiteral("MenuMonth_%1").arg(m - 1));
            QCOMPARE(items[m + 1]->text(), names[m - 1]);
            QCOMPARE(items[m + 1]->data().toInt(), m);
        }
        // Then the lunar date look-up.
        QVERIFY(items[14]->isSeparator());
        QCOMPARE(items[15]->objectName(), QStringLiteral("MenuMonth_LunarLookUp"));
        QCOMPARE(items[15]->text(), QStringLiteral("农历查询…"));
    }

    void yearMenu()
    {
        Make();
        auto* menu = cal->findChild<QMenu*>("FYearMenu");
        const QList<QAction*> items = menu->actions();
        // Items 4 to 23 are twenty decade entries, from 1900 to 2090. Item 2 opens the history
        // submenu.
        QCOMPARE(items.size(), 26);
        QCOMPARE(items[0]->objectName(), QStringLiteral("MenuYear_ToDay"));
        QCOMPARE(menu->defaultAction(), items[0]);
        QCOMPARE(items[1]->objectName(), QStringLiteral("MenuYear_ToDay_1"));
        QCOMPARE(items[2]->text(), QStringLiteral("历史日期"));
        QCOMPARE(items[2]->objectName(), QStringLiteral("MenuYear_History"));
        QCOMPARE(items[3]->objectName(), QStringLiteral("MenuYear_ToDay_2"));
        QCOMPARE(items[4]->text(), QStringLiteral("1900"));
        QCOMPARE(items[23]->text(), QStringLiteral("2090"));
        QVERIFY(items[24]->isSeparator());
        QCOMPARE(items[25]->objectName(), QStringLiteral("MenuYear_LunarLookUp"));
        QCOMPARE(items[25]->text(), QStringLiteral("农历查询…"));

        const QList<QAction*> centuries = items[2]->menu()->actions();
        // Nineteen century entries, from "0" to "1800". Each is named after its first year item,
        // the century plus 10. Under "0" the items run from 10 to 100 in steps of 10.
        QCOMPARE(centuries.size(), 19);
        QCOMPARE(centuries[0]->text(), QStringLiteral("0"));
        QCOMPARE(centuries[0]->objectName(), QStringLiteral("MenuYear_History_10"));
        QCOMPARE(centuries[18]->text(), QStringLiteral("1800"));
        QCOMPARE(centuries[18]->objectName(), QStringLiteral("MenuYear_History_1810"));
        const QList<QAction*> first = centuries[0]->menu()->actions();
        QCOMPARE(first.size(), 10);
        QCOMPARE(first.front()->data().toInt(), 10);
        QCOMPARE(first.back()->data().toInt(), 100);
        QCOMPARE(first.back()->objectName(), QStringLiteral("MenuYear_History_100"));

        // Every year offered, and where: 1 to 9 and 2100 nowhere, 1901 to 1909
        // only under "1900".
        QMap<int, QStringList> offeredUnder;
        // The walk records, for each year item (data > 0), the titles of the menus that offer it.
        // std::function is needed because the lambda calls itself.
        const std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* a : m->actions()) {
                if (a->menu())
                    walk(a->menu());
                else if (a->data().toInt() > 0)
                    offeredUnder[a->data().toInt()] << m->title();
            }
        };
        walk(menu);
        for (int y = 1; y <= 9; ++y)
            QVERIFY(!offeredUnder.contains(y));
        QVERIFY(!offeredUnder.contains(2100));
        for (int y = 1901; y <= 1909; ++y)
            QCOMPARE(offeredUnder[y], QStringList{"1900"});
        // 1900 appears twice: as the last item under "1800", just as 100 ends "0", and again in
        // its own decade.
        QCOMPARE(offeredUnder[1900], (QStringList{"1800", "1900"}));
        QCOMPARE(offeredUnder[2099], QStringList{"2090"});
    }


    void contextMenus()
    {
        Make();
        auto* yearMenu = cal->findChild<QMenu*>("FYearMenu");
        auto* yearLabel = cal->findChild<QLabel*>("FYearLabel");
        // A context menu event on the year label opens the year menu.
        QContextMenuEvent onLabel(QContextMenuEvent::Mouse, QPoint(3, 3), yearLabel->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(yearLabel, &onLabel);
        QVERIFY(yearMenu->isVisible());
        yearMenu->hide();

        // With the title shown the grid has no menu; without it, the year menu.
        QContextMenuEvent onGrid(QContextMenuEvent::Mouse, QPoint(50, 50), grid->mapToGlobal(QPoint(50, 50)));
        QApplication::sendEvent(grid, &onGrid);
        QVERIFY(!yearMenu->isVisible());
        cal->SetShowTitle(false);
        QApplication::sendEvent(grid, &onGrid);
        QVERIFY(yearMenu->isVisible());
        yearMenu->hide();

        // The cursor is placed first because the test expects the menu to pop up exactly at the
        // pointer over the label.
        QCursor::setPos(yearLabel->mapToGlobal(QPoint(4, 4)));
        QTest::mouseClick(yearLabel, Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(yearMenu->isVisible());
        QCOMPARE(yearMenu->pos(), yearLabel->mapToGlobal(QPoint(4, 4)));
        yearMenu->hide();
    }


    // ---- the lunar date look-up ---------------------------------------------

    // Opens "农历查询…" from the given menu item and lets act drive the dialog.
    void RunLunarLookUp(const char* item, const std::function<void(calendar::LunarLookUpDlg*)>& act)
    {
        // trigger() runs the dialog's modal loop, and the zero-delay timer fires inside it to
        // reach the dialog through activeModalWidget(). ran shows that act was actually called.
        bool ran = false;
        // The lambda captures by reference; it is safe because trigger() does not return until the
        // dialog closes.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<calendar::LunarLookUpDlg*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("LunarLookUpDlg"));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("农历查询"));
            ran = true;
            act(dialog);
            if (dialog->isVisible())
                dialog->reject(); // a failed check must not leave the dialog open
        });
        cal->findChild<QAction*>(item)->trigger();
        // If no modal dialog opened, the timer fires only after trigger() has returned, and ran
        // would still be false here.
        QVERIFY(ran);
    }

    void lunarLookUpMovesTheCalendar_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month"); // negative: the leap month
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("solar"); // what the dialog shows of the day
        QTest::newRow("2024 正月十五") << 2024 << 1 << 15 << "2024-02-24" << QStringLiteral("公历 2024年2月24日 星期六");
        // 闰二月初一 2023 follows 二月三十 by one day: 22 and 21 March.
        QTest::newRow("2023 闰二月初一") << 2023 << -2 << 1 << "2023-03-22" << QStringLiteral("公历 2023年3月22日 星期三");
        QTest::newRow("2023 二月三十") << 2023 << 2 << 30 << "2023-03-21" << QStringLiteral("公历 2023年3月21日 星期二");
        QTest::newRow("1900 正月初一") << 1900 << 1 << 1 << "1900-01-31" << QStringLiteral("公历 1900年1月31日 星期三");
        QTest::newRow("2033 闰十一月初一") << 2033 << -11 << 1 << "2033-12-22"
                                          << QStringLiteral("公历 2033年12月22日 星期四");
    }
    void lunarLookUpMovesTheCalendar()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QString, expected);
        QFETCH(QString, solar);
        Make();
        cal->SetDateTime(Day(2013, 1, 3));
        // The counter is reset after SetDateTime, so exactly one change, from OK, is expected.
        changes = 0;
        RunLunarLookUp("MenuYear_LunarLookUp", [&](calendar::LunarLookUpDlg* d) {
            d->spnYear->setValue(year);
            const int m = d->cmbMonth->findData(month);
            QVERIFY(m >= 0);
            d->cmbMonth->setCurrentIndex(m);
            d->cmbDay->setCurrentIndex(day - 1);
            QCOMPARE(d->lblSolar->text(), solar);
            QTest::mouseClick(d->btnOk, Qt::LeftButton);
        });
        QCOMPARE(Ymd(cal->DateTime()), expected);
        QCOMPARE(cal->DateTime(), std::floor(cal->DateTime())); // at 00:00
        QCOMPARE(changes, 1);
    }

    void lunarLookUpStartsOnTheSelectedDayAndCancels()
    {
        Make();
        // 0.25 is 06:00. Cancel must keep both the date and this time.
        cal->SetDateTime(Day(2023, 3, 22) + 0.25); // 闰二月初一
        changes = 0;
        RunLunarLookUp("MenuMonth_LunarLookUp", [&](calendar::LunarLookUpDlg* d) {
            QCOMPARE(d->spnYear->value(), 2023);
            QCOMPARE(d->cmbMonth->currentText(), QStringLiteral("闰二月"));
            QCOMPARE(d->cmbDay->currentText(), QStringLiteral("初一"));
            QCOMPARE(d->lblYearName->text(), QStringLiteral("癸卯兔年"));
            d->spnYear->setValue(2024);
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        });
        QCOMPARE(cal->DateTime(), Day(2023, 3, 22) + 0.25);
        QCOMPARE(changes, 0);
    }

    // Only dates that exist can be picked: the months of the year shown, its
    // leap month among them, the days of the month shown; a choice that stops
    // existing moves to the nearest one that does.
    void lunarLookUpOffersOnlyRealDates()
    {
        // The arguments are year 2023, month 2, leap true and day 30, with no parent. The month
        // combo opens on 闰二月, and the day is cut as below.
        calendar::LunarLookUpDlg d(2023, 2, true, 30, nullptr);
        // 2023 has a leap month, so there are 13 entries, with 闰二月 at index 2 right after 二月.
        QCOMPARE(d.cmbMonth->count(), 13);
        QCOMPARE(d.cmbMonth->itemText(2), QStringLiteral("闰二月"));
        QCOMPARE(d.cmbMonth->currentText(), QStringLiteral("闰二月"));
        QCOMPARE(d.cmbDay->count(), lunar::LunarMonthLength(2023, 2, true));
        // Asking for day 30 in a 29-day month selects the last day, 廿九.
        QCOMPARE(d.cmbDay->count(), 29); // 闰二月 2023 has no 三十: the 29th is taken
        QCOMPARE(d.cmbDay->currentText(), QStringLiteral("廿九"));

        // findData(2) finds the plain month and findData(−2) the leap one, following the sign rule
        // of the look-up data.
        d.cmbMonth->setCurrentIndex(d.cmbMonth->findData(2)); // 二月, 30 days
        QCOMPARE(d.cmbDay->count(), 30);
        d.cmbDay->setCurrentIndex(29);
        QCOMPARE(d.cmbDay->currentText(), QStringLiteral("三十"));
        d.cmbMonth->setCurrentIndex(d.cmbMonth->findData(-2)); // back to 29 days
        QCOMPARE(d.cmbDay->currentText(), QStringLiteral("廿九"));

        // A year without that leap month keeps the selection on the same month number as the plain
        // month.
        d.spnYear->setValue(2024); // no leap month: 闰二月 becomes 二月
        QCOMPARE(d.cmbMonth->count(), 12);
        QCOMPARE(d.cmbMonth->currentText(), QStringLiteral("二月"));
        QCOMPARE(d.cmbMonth->findData(-2), -1);

        // The spin box clamps to 1 to 2100.
        d.spnYear->setValue(2101); // the calendar ends with 2100
        QCOMPARE(d.spnYear->value(), 2100);
        d.spnYear->setValue(0);
        QCOMPARE(d.spnYear->value(), 1);

        // Every day offered in 2100 is one the calendar can show.
        d.spnYear->setValue(2100);
        // This picks the last day of the last lunar month of 2100. Its solar date must still be 31
        // December 2100 or earlier, and OK stays enabled.
        d.cmbMonth->setCurrentIndex(d.cmbMonth->count() - 1);
        d.cmbDay->setCurrentIndex(d.cmbDay->count() - 1);
        double last = 0;
        QVERIFY(d.SelectedDate(last));
        QVERIFY(last <= Day(2100, 12, 31));
        QVERIFY(d.btnOk->isEnabled());
    }

};

// Widgets need a QApplication. qExec runs the private slots in declaration order.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestCalendarNavigation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_calendar_navigation.moc"
