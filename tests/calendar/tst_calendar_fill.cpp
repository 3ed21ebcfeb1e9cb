// Tests of the month fill of TChnCalendar: the day slots, the texts about the selected
// day, OnChange, and the 休/班 and owner's marks of the cells, offscreen.

#include "calendar_fixture.h"

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QSet>
#include <QStringList>

#include <cmath>
#include <stdexcept>

// Drives a TChnCalendar widget offscreen through QtTest, using the CalendarFixture helpers to
// build it, set dates and read back the day slots, grid position and labels after each month fill.
// Data-driven pairs (a `_data` table plus its test) check where days land in the grid, the week
// numbers, the lunar and festival texts with their colours, and the selected day's texts and date
// line. Other tests count the fixture's `changes` counter to pin down which setters trigger a
// fill, check that out-of-range dates and throwing handlers leave the widget usable, and check the
// 休/班 marks, owner-marked days and user anniversaries, down to the pixels drawn. Every test calls
// Make first and then reads state only after SetDateTime or a setter has refilled the month.
class TestCalendarFill : public QObject, public CalendarFixture {
    Q_OBJECT

private slots:
    // Start runs once for the whole class, before the first test function.
    void initTestCase() { Start(); }
    // Reset runs both before and after every test function, so each test starts from the fixture's
    // reset state, such as `changes`, and leaves nothing for the next one.
    void init() { Reset(); }
    void cleanup() { Reset(); }

    // ---- month fill -------------------------------------------------------

    void slotPlacement_data()
    {
        // Each row gives a month's first day and the slots, counted from 1 along the rows of
        // seven, that hold its first and last day with the week starting on Sunday.
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("firstSlot");
        QTest::addColumn<int>("lastSlot");
        QTest::newRow("September 2024 starts on Sunday") << QDate(2024, 9, 1) << 1 << 30;
        // Saturday is the seventh column, so the 1st sits in slot 7 and the 31st in slot 7 + 30 =
        // 37, the highest day slot the tests reach.
        QTest::newRow("March 2025: 31 days from Saturday") << QDate(2025, 3, 1) << 7 << 37;
        QTest::newRow("February 2015: 28 days from Sunday") << QDate(2015, 2, 1) << 1 << 28;
        QTest::newRow("February 2024: leap, from Thursday") << QDate(2024, 2, 1) << 5 << 33;
    }
    // Slots 1 to 39 are day cells; slots 40 to 42 hold the selected day's texts and are always
    // valid; slots 43 to 50 are checked to be empty.
    void slotPlacement()
    {
        QFETCH(QDate, month);
        QFETCH(int, firstSlot);
        QFETCH(int, lastSlot);
        Make();
        cal->SetDateTime(Day(month.year(), month.month(), 1));
        for (int slot = 1; slot <= 39; ++slot) {
            const bool holdsDay = slot >= firstSlot && slot <= lastSlot;
            QCOMPARE(cal->DaySlot(slot).Valid, holdsDay);
            if (holdsDay) {
                // Days run on without gaps from the first slot, so slot s holds day s - firstSlot
                // + 1, for example slot 12 in March 2025 holds the 6th.
                QCOMPARE(cal->DaySlot(slot).Day, slot - firstSlot + 1);
                QCOMPARE(cal->DaySlot(slot).DayText, QString::number(slot - firstSlot + 1));
            }
        }
        for (int slot = 40; slot <= 42; ++slot)
            QVERIFY(cal->DaySlot(slot).Valid);
        for (int slot = 43; slot <= 50; ++slot)
            QVERIFY(!cal->DaySlot(slot).Valid);
        // The selected day is the grid's current cell.
        QCOMPARE(grid->Row(), (firstSlot - 1) / 7 + 1);
        QCOMPARE(grid->Col(), (firstSlot - 1) % 7 + 1);
    }

    // Each row lists the six week-number texts from the top row down; an empty string expects a
    // row that shows no number.
    void weekNumbers_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("January 2011") << QDate(2011, 1, 1) << QStringList{"52", "1", "2", "3", "4", "5"};
        QTest::newRow("September 2024 from Sunday") << QDate(2024, 9, 1) << QStringList{"35", "36", "37", "38", "39", "40"};
        QTest::newRow("February 2015: four Sunday rows") << QDate(2015, 2, 1) << QStringList{"5", "6", "7", "8", "9", ""};
    }
    void weekNumbers()
    {
        QFETCH(QDate, month);
        QFETCH(QStringList, expected);
        Make();
        // The 15th is selected, so these cases check the labels for the month as a whole rather
        // than for one particular day.
        cal->SetDateTime(Day(month.year(), month.month(), 15));
        for (int row = 1; row <= 6; ++row)
            QCOMPARE(cal->WeekNum(row), expected.at(row - 1));
    }

    // With the week starting on Monday the days move one column on (Sunday
    // last), the weekend columns are the last two, and every row is one ISO week.
    void mondayFirst_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("firstSlot");
        QTest::addColumn<int>("lastSlot");
        QTest::addColumn<QStringList>("weeks");
        // The 1st of February 2026 is a Sunday, so it fills slot 7 and the 28th slot 34; row 1 is
        // ISO week 5, and row 6 has no days and no number.
        QTest::newRow("February 2026 starts on Sunday: the 1st in the last column")
            << QDate(2026, 2, 1) << 7 << 34 << QStringList{"5", "6", "7", "8", "9", ""};
        QTest::newRow("March 2026: 31 days from Sunday, last slot") << QDate(2026, 3, 1) << 7 << 37
                                                                   << QStringList{"9", "10", "11", "12", "13", "14"};
        QTest::newRow("June 2026 starts on Monday: first slot") << QDate(2026, 6, 1) << 1 << 30
                                                               << QStringList{"23", "24", "25", "26", "27", ""};
    }
    void mondayFirst()
    {
        QFETCH(QDate, month);
        QFETCH(int, firstSlot);
        QFETCH(int, lastSlot);
        QFETCH(QStringList, weeks);
        Make();
        cal->SetMondayFirst(true);
        cal->SetDateTime(Day(month.year(), month.month(), 1));
        for (int slot = 1; slot <= 39; ++slot) {
            const bool holdsDay = slot >= firstSlot && slot <= lastSlot;
            QCOMPARE(cal->DaySlot(slot).Valid, holdsDay);
            if (!holdsDay)
                continue;
            const int day = slot - firstSlot + 1;
            QCOMPARE(cal->DaySlot(slot).Day, day);
            // QDate::dayOfWeek numbers Monday as 1 and Sunday as 7, which with Monday first is
            // exactly the expected column.
            const int weekday = QDate(month.year(), month.month(), day).dayOfWeek(); // 1 = Monday
            QCOMPARE(calendar::CellOfSlot(slot).Col, weekday);
            // Only Saturday (6) and Sunday (7) take the red day number, and with Monday first they
            // are the last two columns.
            QCOMPARE(cal->DaySlot(slot).DayColor == QColor(0xFF, 0, 0), weekday >= 6);
        }
        for (int row = 1; row <= 6; ++row)
            QCOMPARE(cal->WeekNum(row), weeks.at(row - 1));
        QCOMPARE(grid->Col(), (firstSlot - 1) % 7 + 1);
        QCOMPARE(grid->Row(), (firstSlot - 1) / 7 + 1);
    }

    // Changing the week's first day keeps the selected day and moves its cell.
    void mondayFirstSwitch()
    {
        Make();
        // With Monday first the 1st sits alone in slot 7, so the 11th is in slot 17: row 16 / 7 +
        // 1 = 3, column 16 % 7 + 1 = 3.
        cal->SetDateTime(Day(2026, 2, 11)); // a Wednesday
        changes = 0;
        // The switch refills the month, which the counter shows as one change, while the selected
        // date stays the same.
        cal->SetMondayFirst(true);
        QCOMPARE(changes, 1);
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2026-02-11"));
        QCOMPARE(grid->Col(), 3); // row 1 holds the 1st alone
        QCOMPARE(grid->Row(), 3);
        QCOMPARE(cal->DaySlot(calendar::SlotOf(3, 3)).Day, 11);
        // Setting the value it already has must not refill, so the counter stays at 1.
        cal->SetMondayFirst(true);
        QCOMPARE(changes, 1); // no change, no fill
        // Back to Sunday first the 1st is in slot 1 and the 11th in slot 11: row 2, column 4.
        cal->SetMondayFirst(false);
        QCOMPARE(grid->Col(), 4);
        QCOMPARE(grid->Row(), 2);
        QCOMPARE(changes, 2);
    }

    // The lower line of every day cell of a month, in the order of the days.
    void monthCellTexts_data()
    {
        // `texts` holds one space-separated word per day of the month, from the 1st to the last
        // day.
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QString>("texts");
        QTest::newRow("2024-02: 立春, 除夕, 春节, 情人节, 雨水, 元宵节") << QDate(2024, 2, 1)
            << QStringLiteral("廿二 廿三 廿四 立春 廿六 廿七 廿八 廿九 除夕 春节 "
                              "初二 初三 初四 情人节 初六 初七 初八 初九 雨水 十一 "
                              "十二 十三 十四 元宵节 十六 十七 十八 十九 二十");
        QTest::newRow("2023-03: 惊蛰, 妇女节, 春分, 闰二") << QDate(2023, 3, 1)
            << QStringLiteral("初十 十一 十二 十三 十四 惊蛰 十六 妇女节 十八 十九 "
                              "二十 廿一 廿二 廿三 廿四 廿五 廿六 廿七 廿八 廿九 "
                              "春分 闰二 初二 初三 初四 初五 初六 初七 初八 初九 初十");
        QTest::newRow("2024-12: 冬月, 大雪, 冬至, 圣诞节, 腊月") << QDate(2024, 12, 1)
            << QStringLiteral("冬月 初二 初三 初四 初五 大雪 初七 初八 初九 初十 "
                              "十一 十二 十三 十四 十五 十六 十七 十八 十九 二十 "
                              "冬至 廿二 廿三 廿四 圣诞节 廿六 廿七 廿八 廿九 三十 腊月");
        QTest::newRow("1900-01: 元旦节 on 腊月初一, 腊八节, 除夕, 春节") << QDate(1900, 1, 1)
            << QStringLiteral("元旦节 初二 初三 初四 初五 小寒 初七 腊八节 初九 初十 "
                              "十一 十二 十三 十四 十五 十六 十七 十八 十九 大寒 "
                              "廿一 廿二 廿三 廿四 廿五 廿六 廿七 廿八 廿九 除夕 春节");
    }
    void monthCellTexts()
    {
        QFETCH(QDate, month);
        QFETCH(QString, texts);
        Make();
        cal->SetDateTime(Day(month.year(), month.month(), 1));
        const QStringList expected = texts.split(u' ');
        // This check makes a missing or extra word fail here rather than show up as a shifted
        // comparison further on.
        QCOMPARE(expected.size(), month.daysInMonth());
        for (int d = 1; d <= expected.size(); ++d)
            QCOMPARE(cal->DaySlot(SlotOfDay(month.year(), month.month(), d)).CnText, expected[d - 1]);
    }

    // The colours of a day cell's two lines: the lower line by what it shows
    // (lunar day #008000, first of a lunar month #FF0000, Gregorian festival
    // #FF8000, solar term #5353FF, lunar festival ColorCnHolDay, set here to
    // #010203 to tell it from the Gregorian festival), the day number #FF0000
    // on Sunday and Saturday and ColorDate (set here to #112233) otherwise.
    void cellSlots_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("cnMonth");
        QTest::addColumn<QString>("cnDay");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cnColor");
        QTest::addColumn<QString>("dayColor");
        const auto row = [](const char* name, QDate date, const char* cnMonth, const char* cnDay, const char* text,
                            const char* cnColor, const char* dayColor) {
            // The names and texts are UTF-8 literals, so fromUtf8 decodes them; the colour strings
            // are plain ASCII.
            QTest::newRow(name) << date << QString::fromUtf8(cnMonth) << QString::fromUtf8(cnDay)
                                << QString::fromUtf8(text) << QString(cnColor) << QString(dayColor);
        };
        // The expected colours are lowercase because QColor::name() returns "#rrggbb" in lowercase
        // hex.
        row("2024-02-05 Monday, lunar day", {2024, 2, 5}, "腊月", "廿六", "廿六", "#008000", "#112233");
        row("2024-02-03 Saturday, lunar day", {2024, 2, 3}, "腊月", "廿四", "廿四", "#008000", "#ff0000");
        row("2024-02-04 Sunday, solar term", {2024, 2, 4}, "腊月", "廿五", "立春", "#5353ff", "#ff0000");
        row("2024-02-09 Friday, 除夕", {2024, 2, 9}, "腊月", "三十", "除夕", "#010203", "#112233");
        row("2024-02-10 Saturday, 春节", {2024, 2, 10}, "正月", "初一", "春节", "#010203", "#ff0000");
        row("2024-02-14 Wednesday, Gregorian festival", {2024, 2, 14}, "正月", "初五", "情人节", "#ff8000", "#112233");
        // On the first day of a leap month the lower line shows the month name 闰二 in the
        // first-of-month red, not the day name 初一.
        row("2023-03-22 Wednesday, first of a leap month", {2023, 3, 22}, "闰二", "初一", "闰二", "#ff0000", "#112233");
        row("2024-12-01 Sunday, first of 冬月", {2024, 12, 1}, "冬月", "初一", "冬月", "#ff0000", "#ff0000");
        row("1900-01-01 Monday, Gregorian festival over 腊月", {1900, 1, 1}, "腊月", "初一", "元旦节", "#ff8000",
            "#112233");
        // A lunar festival wins the lower line over a solar term on the same day, here 中秋节 over
        // 白露.
        row("2014-09-08 Monday, 中秋节 over 白露", {2014, 9, 8}, "八月", "十五", "中秋节", "#010203", "#112233");
        row("2011-06-06 Monday, 端午节 over 芒种", {2011, 6, 6}, "五月", "初五", "端午节", "#010203", "#112233");
    }
    void cellSlots()
    {
        QFETCH(QDate, date);
        QFETCH(QString, cnMonth);
        QFETCH(QString, cnDay);
        QFETCH(QString, text);
        QFETCH(QString, cnColor);
        QFETCH(QString, dayColor);
        Make();
        // Both colours are given values distinct from the defaults, so the comparisons can tell
        // ColorDate and ColorCnHolDay apart from the fixed colours.
        cal->SetColorDate(QColor(0x11, 0x22, 0x33));
        cal->SetColorCnHolDay(QColor(0x01, 0x02, 0x03));
        cal->SetDateTime(Day(date.year(), date.month(), date.day()));
        const calendar::TcnDateInf& s = cal->DaySlot(SlotOfDay(date.year(), date.month(), date.day()));
        QCOMPARE(s.CnMonth, cnMonth);
        QCOMPARE(s.CnDay, cnDay);
        QCOMPARE(s.CnText, text);
        QCOMPARE(s.CnColor.name(), cnColor);
        QCOMPARE(s.DayColor.name(), dayColor);
    }

    // The texts about the selected day: the sign, the lunar year, the date line.
    void selectedDayTexts()
    {
        Make();
        cal->SetDateTime(Day(2024, 2, 10));
        // Slots 40 to 42 carry the selected day's sign, its stem-branch year and its animal year
        // in their DayText rather than any day of the grid.
        QCOMPARE(cal->DaySlot(40).DayText, QStringLiteral("宝瓶"));
        QCOMPARE(cal->DaySlot(41).DayText, QStringLiteral("甲辰"));
        QCOMPARE(cal->DaySlot(42).DayText, QStringLiteral("龙年"));
        QCOMPARE(cal->CnMonth(), QStringLiteral("正月"));
        QCOMPARE(cal->CnDay(), QStringLiteral("初一"));
        QCOMPARE(cal->CnDate(), QStringLiteral("正月初一"));
        QCOMPARE(cal->findChild<QLabel*>("FDateLineLabel")->text(), QStringLiteral("2024-02-10 农历正月初一"));
    }

    // Cells 41 and 42 name one lunar year together, also between 立春 and 春节.
    void yearPhrase_data()
    {
        // Dates are the fixture's double day values, the same type SetDateTime takes.
        QTest::addColumn<double>("date");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("2023-01-21 除夕") << Day(2023, 1, 21) << QStringLiteral("壬寅虎年");
        QTest::newRow("2023-01-22 春节, before 立春") << Day(2023, 1, 22) << QStringLiteral("癸卯兔年");
        QTest::newRow("2024-02-03") << Day(2024, 2, 3) << QStringLiteral("癸卯兔年");
        // 立春 falls before 春节 here and the phrase is still 癸卯兔年: the lunar year changes at 春节, not
        // at the solar term.
        QTest::newRow("2024-02-04 立春, before 春节") << Day(2024, 2, 4) << QStringLiteral("癸卯兔年");
        QTest::newRow("2024-02-09 除夕") << Day(2024, 2, 9) << QStringLiteral("癸卯兔年");
        // The phrase turns to 甲辰龙年 only on 春节 itself, the day after 除夕.
        QTest::newRow("2024-02-10 春节") << Day(2024, 2, 10) << QStringLiteral("甲辰龙年");
    }
    void yearPhrase()
    {
        QFETCH(double, date);
        QFETCH(QString, phrase);
        Make();
        cal->SetDateTime(date);
        QCOMPARE(cal->DaySlot(41).DayText + cal->DaySlot(42).DayText, phrase);
    }

    // The date line writes a leap month as a month (闰二月); the cell keeps 闰二.
    void dateLineOfALeapMonth_data()
    {
        QTest::addColumn<double>("date");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("cellText");
        QTest::newRow("2023-03-20 二月 day 29") << Day(2023, 3, 20) << QStringLiteral("2023-03-20 农历二月廿九")
                                               << QStringLiteral("廿九");
        QTest::newRow("2023-03-22 闰二 day 1") << Day(2023, 3, 22) << QStringLiteral("2023-03-22 农历闰二月初一")
                                              << QStringLiteral("闰二");
        QTest::newRow("2023-04-19 闰二 day 29") << Day(2023, 4, 19) << QStringLiteral("2023-04-19 农历闰二月廿九")
                                               << QStringLiteral("廿九");
        QTest::newRow("2033-12-22 闰十一 day 1") << Day(2033, 12, 22)
                                               << QStringLiteral("2033-12-22 农历闰十一月初一") << QStringLiteral("闰十一");
    }
    void dateLineOfALeapMonth()
    {
        QFETCH(double, date);
        QFETCH(QString, line);
        QFETCH(QString, cellText);
        Make();
        cal->SetDateTime(date);
        QCOMPARE(cal->findChild<QLabel*>("FDateLineLabel")->text(), line);
        // section("农历", 1) takes the text after 农历, so CnDate must equal the lunar part of the
        // line, for example 闰二月初一.
        QCOMPARE(cal->CnDate(), line.section(QStringLiteral("农历"), 1));
        int y = 0, m = 0, d = 0;
        // The double is decoded into year, month and day only to find the slot of the selected
        // day.
        lunar::DecodeDate(date, y, m, d);
        QCOMPARE(cal->DaySlot(SlotOfDay(y, m, d)).CnText, cellText);
    }

    void dateLineBefore1949ShowsEra()
    {
        Make();
        cal->SetDateTime(Day(1900, 1, 31));
        // For 1900 the line opens with the era and the reign year instead of the Gregorian date,
        // while the year and month labels keep plain Gregorian numbers.
        QCOMPARE(cal->findChild<QLabel*>("FDateLineLabel")->text(),
                 QStringLiteral("[清]德宗 爱新觉罗载湉 光绪26年 农历正月初一"));
        QCOMPARE(cal->findChild<QLabel*>("FYearLabel")->text(), QStringLiteral("1900"));
        QCOMPARE(cal->findChild<QLabel*>("FMonthLabel")->text(), QStringLiteral("1"));
    }


    // ---- OnChange ---------------------------------------------------------

    void onChangeCounts()
    {
        Make();
        // 0.4375 of a day is 10.5 hours, the time of day that window creation gave the selected
        // date.
        QCOMPARE(cal->DateTime(), Day(2013, 1, 3) + 0.4375); // window creation selected today at 10:30
        cal->SetDateTime(Day(2020, 5, 6));
        // Setting the same value a second time is not a change, so the two calls count once.
        cal->SetDateTime(Day(2020, 5, 6));
        QCOMPARE(changes, 1);
        // A new time of day on the same date is a change of value and counts.
        cal->SetDateTime(Day(2020, 5, 6) + 0.25); // another time of the same day
        QCOMPARE(changes, 2);
        cal->SetDateTime(Day(2020, 5, 7)); // same month: filled again all the same
        QCOMPARE(changes, 3);
    }

    void outOfRangeDatesAreIgnored_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("2101-01-01") << Day(2101, 1, 1);
        QTest::newRow("9999-12-31") << Day(9999, 12, 31);
        // The rows cover the year just past the range, a date far beyond it, huge negative and
        // positive values, NaN and infinity.
        QTest::newRow("far beyond") << 1e12;
        QTest::newRow("before year 1") << -1e9;
        QTest::newRow("not a number") << std::nan("");
        QTest::newRow("infinity") << HUGE_VAL;
    }
    void outOfRangeDatesAreIgnored()
    {
        QFETCH(double, value);
        Make();
        const double before = cal->DateTime();
        cal->SetDateTime(value);
        // Any rejected value leaves DateTime exactly as it was and calls no handler.
        QCOMPARE(cal->DateTime(), before);
        QCOMPARE(changes, 0);
    }

    void rangeEnds()
    {
        Make();
        // The first and last days of the range, 0001-01-01 and 2100-12-31, are accepted and each
        // counts one change.
        cal->SetDateTime(Day(1, 1, 1));
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("0001-01-01"));
        cal->SetDateTime(Day(2100, 12, 31));
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2100-12-31"));
        QCOMPARE(changes, 2);
    }

    void colourWritesRefill()
    {
        Make();
        cal->SetColorCnDate(QColor(0x12, 0x34, 0x56));
        QCOMPARE(changes, 1);
        cal->SetColorCnDate(QColor(0x12, 0x34, 0x56)); // unchanged: nothing to do
        QCOMPARE(changes, 1);
        // The selected day 2013-01-03 shows a plain lunar day, so its lower line takes the new
        // ColorCnDate, which proves the refill happened.
        QCOMPARE(cal->DaySlot(SlotOfDay(2013, 1, 3)).CnColor, QColor(0x12, 0x34, 0x56));
        cal->SetColorSelectedEnd(Qt::blue); // repaint only
        // Neither of these two colours triggers a month fill, so the counter does not move.
        cal->SetColorBackYear(Qt::blue);    // rebuild only
        QCOMPARE(changes, 1);
    }

    void handlerExceptionsAreSwallowed()
    {
        Make();
        // Each handler throws; the test passes only if nothing escapes from SetDateTime, from
        // painting or from the click.
        cal->OnChange = [](QObject*) { throw std::runtime_error("handler failed"); };
        cal->SetDateTime(Day(2020, 5, 6));
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2020-05-06"));
        cal->OnDrawDateCell = [](QObject*, int, QPainter*, QRect, bool, QString&, bool&) {
            throw std::runtime_error("draw failed");
        };
        // grab() paints the widget, which calls OnDrawDateCell for the cells.
        cal->grab();
        cal->OnDateClick = [](QObject*) { throw std::runtime_error("click failed"); };
        // May 2020 starts on a Friday in slot 6, so the cell at 2, 2 is slot 9, the 4th, a date
        // other than the 6th that was selected.
        ClickCell(2, 2);
        QVERIFY(cal->DateTime() != Day(2020, 5, 6));
    }


    // ---- marks: 休/班 and the owner's marked days --------------------------

    void offDaysFollowTheLookUp()
    {
        Make();
        // 休/班 are not shown by default, but the slots still carry OffDay, so the look-up can be
        // checked without drawing.
        QVERIFY(!cal->ShowOffDays());
        cal->SetDateTime(Day(2024, 2, 10));
        const auto offDay = [this](int d) { return cal->DaySlot(SlotOfDay(2024, 2, d)).OffDay; };
        // The 4th is a make-up working day (班) of the spring break and the 10th a rest day (休).
        QCOMPARE(offDay(4), lunar::OffDay::Work);
        QCOMPARE(offDay(10), lunar::OffDay::Rest);
        QCOMPARE(offDay(20), lunar::OffDay::None);
        // A look-up with the user's days changes the shown month at once,
        // without a fill (no OnChange), and every later month.
        lunar::OffDays user;
        // Each line of the user's text is a date followed by 休 or 班.
        user.AddUserText("2024-02-20 休\n2024-03-02 班\n");
        changes = 0;
        cal->SetOffDays(user);
        QCOMPARE(offDay(20), lunar::OffDay::Rest);
        QCOMPARE(offDay(4), lunar::OffDay::Work);
        QCOMPARE(changes, 0);
        cal->SetDateTime(Day(2024, 3, 1));
        // The user's 班 on 2024-03-02 also applies to a month filled after SetOffDays; the 1st,
        // with no entry, stays None.
        QCOMPARE(cal->DaySlot(SlotOfDay(2024, 3, 2)).OffDay, lunar::OffDay::Work);
        QCOMPARE(cal->DaySlot(SlotOfDay(2024, 3, 1)).OffDay, lunar::OffDay::None);
    }

    void markedDaysBelongToTheirMonth()
    {
        Make();
        cal->SetDateTime(Day(2024, 2, 10));
        // Only 1 to 29 are days of February 2024, so 0, 32 and -1 are dropped and 3, 14 and 29 are
        // kept.
        cal->SetMarkedDays({3, 14, 29, 0, 32, -1});
        QCOMPARE(cal->MarkedDays(), (QSet<int>{3, 14, 29}));
        // Another day of the month, a refill for a colour: the marks stay.
        cal->SetDateTime(Day(2024, 2, 20));
        // A colour refill of the same month keeps the set, just as another day of that month does.
        cal->SetColorCnDate(QColor(0x00, 0x60, 0x00));
        QCOMPARE(cal->MarkedDays(), (QSet<int>{3, 14, 29}));
        // Another month: they were February's.
        cal->SetDateTime(Day(2024, 3, 20));
        // Moving to another month clears the marks, since they belong to February.
        QVERIFY(cal->MarkedDays().isEmpty());
        cal->SetMarkedDays({1});
        // The same month number in another year also counts as another month and clears the marks.
        cal->SetDateTime(Day(2025, 3, 20)); // the same month of another year
        QVERIFY(cal->MarkedDays().isEmpty());
    }

    // ---- the user's own dates ------------------------------------------------

    // The user's name takes the lower line over the lunar day and the
    // Gregorian festival; a solar term or lunar festival keeps it and the cell
    // is marked instead.
    void anniversaryLineAndMark_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("text");
        // `own` expects the lower line in ColorAnniversary; `mark` expects the corner mark with
        // the lower line left as it was.
        QTest::addColumn<bool>("own");  // in the user's colour
        QTest::addColumn<bool>("mark");
        QTest::newRow("2024-02-06 over the lunar day 廿七") << 6 << QStringLiteral("爸爸生日") << true << false;
        QTest::newRow("2024-02-14 over 情人节") << 14 << QStringLiteral("结婚纪念日") << true << false;
        QTest::newRow("2024-02-04 立春 keeps the line") << 4 << QStringLiteral("立春") << false << true;
        QTest::newRow("2024-02-10 春节 keeps the line") << 10 << QStringLiteral("春节") << false << true;
        // 2024-02-08 is both the Gregorian 2/8 of 小年夜 and lunar 12/29 of 外婆生日, so the two names
        // are joined with 、 in list order.
        QTest::newRow("2024-02-08 over 廿九: two dates") << 8 << QStringLiteral("小年夜、外婆生日") << true << false;
        QTest::newRow("2024-02-07 none") << 7 << QStringLiteral("廿八") << false << false;
    }
    void anniversaryLineAndMark()
    {
        QFETCH(int, day);
        QFETCH(QString, text);
        QFETCH(bool, own);
        QFETCH(bool, mark);
        const auto item = [](bool lunarDate, int month, int d, const char* name) {
            // The fields are the lunar flag, a second flag kept false here, the month, the day and
            // the name.
            return lunar::Anniversary{lunarDate, false, month, d, name};
        };
        const lunar::Anniversaries dates({item(true, 12, 27, "爸爸生日"), item(false, 2, 14, "结婚纪念日"),
                                          item(false, 2, 4, "立春生日"), item(true, 1, 1, "新年"),
                                          item(false, 2, 8, "小年夜"), item(true, 12, 29, "外婆生日")});
        Make();
        cal->SetDateTime(Day(2024, 2, day));
        changes = 0;
        cal->SetAnniversaries(dates);
        // Setting anniversaries refills the month once, unlike SetOffDays.
        QCOMPARE(changes, 1);
        const calendar::TcnDateInf& s = cal->DaySlot(SlotOfDay(2024, 2, day));
        QCOMPARE(s.CnText, text);
        QCOMPARE(s.CnColor == cal->ColorAnniversary(), own);
        QCOMPARE(s.AnniversaryMark, mark);
        // The date line names them; the query gives them one by one.
        const QStringList names = cal->AnniversaryNames(2024, 2, day);
        const QString line = cal->findChild<QLabel*>("FDateLineLabel")->text();
        // The date line ends with " 纪念日：" and the joined names exactly when the query returns any
        // names.
        QCOMPARE(line.endsWith(QStringLiteral(" 纪念日：") + names.join(QStringLiteral("、"))), !names.isEmpty());
        // A day has names only if its line shows them in the user's colour or its cell carries the
        // mark.
        QCOMPARE(names.isEmpty(), !own && !mark);
    }

    // The mark in the top-left corner is drawn in the user's colour; the
    // cell's lower line stays the solar term.
    void anniversaryMarkIsDrawn()
    {
        // A fixed widget size keeps the cell geometry the same for both grabs, so pixels can be
        // compared one by one.
        Make(QSize(419, 250));
        cal->SetDateTime(Day(2024, 2, 20));
        int col = 0, row = 0;
        // CellOfDay writes the column and row of February 4th into its out parameters.
        CellOfDay(2024, 2, 4, col, row);
        const QImage before = GrabCell(col, row);
        cal->SetAnniversaries(lunar::Anniversaries({lunar::Anniversary{false, false, 2, 4, "立春生日"}}));
        const QImage after = GrabCell(col, row);
        QRect changed;
        int own = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y)) {
                    // The union of single-pixel rects is the bounding box of every pixel that
                    // changed.
                    changed |= QRect(x, y, 1, 1);
                    own += QColor(after.pixel(x, y)) == cal->ColorAnniversary();
                }
        QVERIFY(!changed.isEmpty());
        // The box must stay in the left third and the top half of the cell, so the lower line with
        // 立春 was not redrawn.
        QVERIFY2(changed.right() < after.width() / 3 && changed.bottom() < after.height() / 2, "top left only");
        // At least six changed pixels must be exactly ColorAnniversary.
        QVERIFY(own >= 6);
    }

};

int main(int argc, char** argv)
{
    // A QApplication must exist before any widget is made, and qExec runs the private slots in
    // order of declaration.
    QApplication app(argc, argv);
    TestCalendarFill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_calendar_fill.moc"
