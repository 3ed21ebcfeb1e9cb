// 休 and 班: the built-in table of the State Council's notices and the user's file.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "lunar/chn_calendar_use.h"
#include "lunar/date_time.h"
#include "lunar/off_days.h"

namespace lunar {
namespace {

int Y(int ymd) { return ymd / 10000; }
int M(int ymd) { return ymd / 100 % 100; }
int D(int ymd) { return ymd % 100; }

// ---- The built-in table ----------------------------------------------------------

struct TableCase {
    const char* Name;
    int Date; // YYYYMMDD
    OffDay Kind;
    const char* Holiday;
};

class OffDayTableTest : public testing::TestWithParam<TableCase> {};

TEST_P(OffDayTableTest, GivesTheNoticesDays) {
    const TableCase& c = GetParam();
    const OffDays::Entry entry = OffDays().EntryOf(Y(c.Date), M(c.Date), D(c.Date));
    EXPECT_EQ(entry.Kind, c.Kind);
    EXPECT_EQ(entry.Holiday, c.Holiday);
}

INSTANTIATE_TEST_SUITE_P(Cases, OffDayTableTest, testing::Values(
    TableCase{"d2004_01_01_first_day", 20040101, OffDay::Rest, "元旦"},
    TableCase{"d2003_12_31_before_the_table", 20031231, OffDay::None, ""},
    TableCase{"d2009_01_04_sunday_worked", 20090104, OffDay::Work, "元旦"},
    TableCase{"d2015_09_03_one_off_holiday", 20150903, OffDay::Rest, "抗战胜利纪念日"},
    TableCase{"d2015_09_06_sunday_worked", 20150906, OffDay::Work, "抗战胜利纪念日"},
    TableCase{"d2020_01_19_sunday_worked", 20200119, OffDay::Work, "春节"},
    TableCase{"d2020_02_01_lengthened_break", 20200201, OffDay::Rest, "春节"},
    TableCase{"d2020_02_03_back_at_work", 20200203, OffDay::None, ""},
    TableCase{"d2023_12_30_new_year_of_2024", 20231230, OffDay::Rest, "元旦"},
    TableCase{"d2024_02_04_sunday_worked", 20240204, OffDay::Work, "春节"},
    TableCase{"d2024_02_09_eve_worked_as_usual", 20240209, OffDay::None, ""},
    TableCase{"d2024_02_10_spring_festival", 20240210, OffDay::Rest, "春节"},
    TableCase{"d2024_02_17_saturday_in_the_break", 20240217, OffDay::Rest, "春节"},
    TableCase{"d2024_02_18_sunday_worked", 20240218, OffDay::Work, "春节"},
    TableCase{"d2024_06_08_weekend_joined", 20240608, OffDay::Rest, "端午节"},
    TableCase{"d2024_10_12_saturday_worked", 20241012, OffDay::Work, "国庆节"},
    TableCase{"d2025_01_26_sunday_worked", 20250126, OffDay::Work, "春节"},
    TableCase{"d2025_10_08_shared_break", 20251008, OffDay::Rest, "国庆节、中秋节"},
    TableCase{"d2026_02_23_last_day", 20260223, OffDay::Rest, "春节"},
    TableCase{"d2026_10_10_last_row", 20261010, OffDay::Work, "国庆节"},
    TableCase{"d2027_01_01_after_the_table", 20270101, OffDay::None, ""},
    // Weekend days next to a break that its notice does not name stay ordinary
    // days: "4月5日放假，4月6日（星期一）补休", "9月27日放假", "5月1日放假，5月2日
    // （星期一）补休", "1月1日放假，1月2日（星期一）补休"; and no notice made
    // 2025-09-03 a day off.
    TableCase{"d2015_04_04_saturday_before_qingming", 20150404, OffDay::None, ""},
    TableCase{"d2015_04_05_qingming", 20150405, OffDay::Rest, "清明节"},
    TableCase{"d2015_09_26_saturday_before_mid_autumn", 20150926, OffDay::None, ""},
    TableCase{"d2015_09_27_mid_autumn_alone", 20150927, OffDay::Rest, "中秋节"},
    TableCase{"d2016_04_30_saturday_before_may_day", 20160430, OffDay::None, ""},
    TableCase{"d2016_05_01_may_day", 20160501, OffDay::Rest, "劳动节"},
    TableCase{"d2016_12_31_saturday_before_new_year", 20161231, OffDay::None, ""},
    TableCase{"d2017_01_01_new_year", 20170101, OffDay::Rest, "元旦"},
    TableCase{"d2025_09_03_no_notice", 20250903, OffDay::None, ""},
    // A year of each wording. "X日至Y日放假": the weekend days within are off.
    TableCase{"d2026_04_04_saturday_first_of_break", 20260404, OffDay::Rest, "清明节"},
    // "6月18日放假，与周末连休": the weekend before is off, the Friday is not.
    TableCase{"d2018_06_16_weekend_joined", 20180616, OffDay::Rest, "端午节"},
    TableCase{"d2018_06_15_friday_before", 20180615, OffDay::None, ""},
    // "6月20日放假，6月22日（星期一）补休": the Sunday between is off.
    TableCase{"d2015_06_21_sunday_between", 20150621, OffDay::Rest, "端午节"},
    TableCase{"d2014_04_06_sunday_between", 20140406, OffDay::Rest, "清明节"},
    // "（星期X）上班" and "（周X）上班": only the days named are worked.
    TableCase{"d2015_10_10_saturday_worked", 20151010, OffDay::Work, "国庆节"},
    TableCase{"d2015_10_11_sunday_after", 20151011, OffDay::None, ""},
    TableCase{"d2025_09_28_sunday_worked", 20250928, OffDay::Work, "国庆节、中秋节"},
    TableCase{"d2025_04_26_saturday_not_named", 20250426, OffDay::None, ""}),
    [](const testing::TestParamInfo<TableCase>& info) { return std::string(info.param.Name); });

// The days of a notice, as the one year they are for: its 元旦 may begin in December.
int NoticeYear(const OffDayRow& row) {
    return Y(row.From) + (M(row.From) == 12 && row.Holiday == "元旦" ? 1 : 0);
}

// Each holiday gives one weekday off in the end: weekdays off less weekend days
// worked is the number of holidays a notice's year has.
TEST(OffDayTable, WeekdaysOffLessDaysWorkedAreTheYearsHolidays) {
    std::map<int, int> net;
    for (const OffDayRow& row : OffDayTable) {
        if (row.Kind == OffDay::Work) {
            --net[NoticeYear(row)];
            continue;
        }
        double from = 0, through = 0;
        ASSERT_TRUE(EncodeDate(Y(row.From), M(row.From), D(row.From), from));
        ASSERT_TRUE(EncodeDate(Y(row.Through), M(row.Through), D(row.Through), through));
        for (double day = from; day <= through; day += 1) {
            const int weekday = DayOfWeek(day); // 1 = Sunday
            if (weekday != 1 && weekday != 7) ++net[NoticeYear(row)];
        }
    }
    // 10 until 2007; 11 from 2008 (清明, 端午, 中秋 added, 劳动节 one day); 13 from
    // 2025 (春节 and 劳动节 one day longer). One-off days: 2015-09-03 and the two
    // days by which the 2020 春节 break was lengthened.
    const std::map<int, int> expected = {
        {2004, 10}, {2005, 10}, {2006, 10}, {2007, 10}, {2008, 11}, {2009, 11}, {2010, 11}, {2011, 11},
        {2012, 11}, {2013, 11}, {2014, 11}, {2015, 12}, {2016, 11}, {2017, 11}, {2018, 11}, {2019, 11},
        {2020, 13}, {2021, 11}, {2022, 11}, {2023, 11}, {2024, 11}, {2025, 13}, {2026, 13}};
    EXPECT_EQ(net, expected);
}

// Every break holds the day of its holiday, as the engine reckons the lunar
// festivals and 清明: two independent sources agree on every year.
TEST(OffDayTable, EveryBreakHoldsItsHoliday) {
    for (const OffDayRow& row : OffDayTable) {
        if (row.Kind != OffDay::Rest) continue;
        SCOPED_TRACE(row.From);
        double from = 0, through = 0;
        ASSERT_TRUE(EncodeDate(Y(row.From), M(row.From), D(row.From), from));
        ASSERT_TRUE(EncodeDate(Y(row.Through), M(row.Through), D(row.Through), through));
        std::string found;
        for (double day = from; day <= through; day += 1) {
            TChnCal cal;
            cal.SetDate(day);
            int y = 0, m = 0, d = 0;
            DecodeDate(day, y, m, d);
            const int md = m * 100 + d;
            if (cal.FCnHolDay == "春节") found += "春节";
            if (y >= 2008) { // the year these three became public holidays
                if (cal.FCnHolDay == "端午节") found += "端午节";
                if (cal.FCnHolDay == "中秋节") found += "中秋节";
                if (cal.FSolarTerm == "清明") found += "清明节";
            }
            if (md == 101) found += "元旦";
            if (md == 501) found += "劳动节";
            if (md == 1001) found += "国庆节";
            if (md == 903) found += "抗战胜利纪念日";
        }
        std::string holidays(row.Holiday);
        for (std::size_t at; (at = holidays.find("、")) != std::string::npos;) holidays.erase(at, 3);
        // The combined breaks name 国庆节 and 中秋节 in either order.
        if (found == "中秋节国庆节" && holidays == "国庆节中秋节") found = holidays;
        if (found == "国庆节中秋节" && holidays == "中秋节国庆节") found = holidays;
        EXPECT_EQ(found, holidays);
    }
}

TEST(OffDays, MonthAtOnce) {
    const std::array<OffDay, 32> february = OffDays().OfMonth(2024, 2);
    for (int day = 0; day <= 31; ++day) {
        const OffDay expected = day == 4 || day == 18            ? OffDay::Work
                                : day >= 10 && day <= 17         ? OffDay::Rest
                                                                 : OffDay::None;
        EXPECT_EQ(february[static_cast<unsigned>(day)], expected) << day;
    }
    // Past the end of a month nothing leaks in from the next: 2020-01-31 is off,
    // and so is February 1, but there is no January 32.
    EXPECT_EQ(OffDays().OfMonth(2020, 1)[31], OffDay::Rest);
    EXPECT_EQ(OffDays().Of(2020, 1, 32), OffDay::None);
    EXPECT_EQ(OffDays().Of(2024, 2, 30), OffDay::None);
    EXPECT_EQ(OffDayMark(OffDay::Rest), "休");
    EXPECT_EQ(OffDayMark(OffDay::Work), "班");
    EXPECT_EQ(OffDayMark(OffDay::None), "");
}

// ---- The user's file -------------------------------------------------------------

TEST(OffDays, UserLinesAddAndOverride) {
    OffDays days;
    const std::vector<int> bad = days.AddUserText(
        "\xEF\xBB\xBF# 2027 年的安排（示例）\r\n"
        "2027-02-06 休\r\n"
        "  2027-2-7\t班  # 调休上班\r\n"
        "\r\n"
        "2024-02-18 休\r\n"          // a built-in 班 becomes a day off
        "2024-03-01　休　\r\n"       // full-width blanks
        "2027-02-08 休\n"
        "2027-02-08 班\n"            // the later line wins
        "2027-02-09 休");            // no line end at the end
    EXPECT_TRUE(bad.empty()) << bad.front();
    EXPECT_EQ(days.Of(2027, 2, 6), OffDay::Rest);
    EXPECT_EQ(days.Of(2027, 2, 7), OffDay::Work);
    EXPECT_EQ(days.Of(2027, 2, 8), OffDay::Work);
    EXPECT_EQ(days.Of(2027, 2, 9), OffDay::Rest);
    EXPECT_EQ(days.Of(2024, 3, 1), OffDay::Rest);
    const OffDays::Entry overridden = days.EntryOf(2024, 2, 18);
    EXPECT_EQ(overridden.Kind, OffDay::Rest);
    EXPECT_EQ(overridden.Holiday, "") << "a user's day names no holiday";
    EXPECT_EQ(days.Of(2024, 2, 4), OffDay::Work) << "built-in days stay";

    // A second file overrides the first.
    EXPECT_TRUE(days.AddUserText("2027-02-06 班\n").empty());
    EXPECT_EQ(days.Of(2027, 2, 6), OffDay::Work);
}

TEST(OffDays, BadLinesAreSkipped) {
    OffDays days;
    const std::vector<int> bad = days.AddUserText(
        "2027-01-01 休\n"      // 1 fine
        "2027-02-30 休\n"      // 2 no such day
        "2027-13-01 休\n"      // 3 no such month
        "2027-01-02\n"         // 4 no word
        "2027-01-03 放\n"      // 5 another word
        "20270104 休\n"        // 6 no hyphens
        "2027-01-05休\n"       // 7 no blank between
        "2027-01-06 休 班\n"   // 8 two words
        "2101-01-01 休\n"      // 9 beyond the calendar's years
        "0000-01-01 休\n"      // 10 no year 0
        "27-01-07 休\n"        // 11 two-digit year
        "2027-001-08 休\n"     // 12 three-digit month
        "休 2027-01-09\n"      // 13 the wrong way round
        "   # only a comment\n" // 14 fine
        "2027-01-10 休\n");    // 15 fine
    EXPECT_EQ(bad, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(days.Of(2027, 1, 1), OffDay::Rest);
    EXPECT_EQ(days.Of(2027, 1, 10), OffDay::Rest);
    for (int day = 2; day <= 9; ++day) EXPECT_EQ(days.Of(2027, 1, day), OffDay::None) << day;
    EXPECT_TRUE(days.AddUserText("").empty());
}

TEST(OffDays, GbkFile) {
    // "# 二〇二七年春节" and the words 休 (D0 DD) and 班 (B0 E0) in GBK; A1 A1 is a
    // full-width blank.
    OffDays days;
    const std::vector<int> bad = days.AddUserText(
        "# \xB6\xFE\xA9\x96\xB6\xFE\xC6\xDF\xC4\xEA\xB4\xBA\xBD\xDA\r\n"
        "2027-02-06 \xD0\xDD\r\n"
        "2027-02-07\xA1\xA1\xB0\xE0 # \xB5\xF7\xD0\xDD\r\n"
        "2027-02-08 \xB7\xC5\r\n"); // 放: no such word
    EXPECT_EQ(bad, std::vector<int>{4});
    EXPECT_EQ(days.Of(2027, 2, 6), OffDay::Rest);
    EXPECT_EQ(days.Of(2027, 2, 7), OffDay::Work);
    EXPECT_EQ(days.Of(2027, 2, 8), OffDay::None);
}

} // namespace
} // namespace lunar
