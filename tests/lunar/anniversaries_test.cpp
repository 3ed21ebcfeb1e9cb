// The user's own dates: the lines of the file, and the day each falls on in a
// year, by the rules for 29 February, a leap month the year lacks and day 30
// of a short month.

#include <gtest/gtest.h>

#include <string>

#include "lunar/anniversaries.h"
#include "lunar/chn_calendar_use.h"
#include "lunar/date_time.h"

namespace lunar {
namespace {

// Formats a serial date as zero-padded YYYY-MM-DD, so the year cases can compare with literals
// such as "2024-02-29".
std::string Ymd(double date) {
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

// Fields go in brace order: lunar flag, leap flag, month, day, name. Cases that test only the date
// take the default name.
Anniversary Make(bool lunarDate, bool leap, int month, int day, std::string name = "纪念") {
    return {lunarDate, leap, month, day, std::move(name)};
}

// ---- Lines -------------------------------------------------------------------------

struct LineCase {
    const char* Name;
    const char* Line;
    AnniversaryLineKind Kind;
    Anniversary Expected;
};

class AnniversaryLineTest : public testing::TestWithParam<LineCase> {};

// Item lines must also survive a round trip: the line written by AnniversaryLine must parse back
// to an equal value, so the writer and the reader agree.
TEST_P(AnniversaryLineTest, Reads) {
    const LineCase& c = GetParam();
    Anniversary read;
    EXPECT_EQ(ParseAnniversaryLine(c.Line, read), c.Kind);
    if (c.Kind == AnniversaryLineKind::Item) {
        EXPECT_EQ(read, c.Expected);
        Anniversary again; // written and read back unchanged
        EXPECT_EQ(ParseAnniversaryLine(AnniversaryLine(read), again), AnniversaryLineKind::Item);
        EXPECT_EQ(again, read);
    }
}

// A # after a blank starts a comment, but a # inside a word stays in the name. Tab and the
// full-width space count as blanks, and the name keeps its inner space. Bad cases cover ranges, a
// leap gregorian month, three digits and text that is not UTF-8.
INSTANTIATE_TEST_SUITE_P(Cases, AnniversaryLineTest, testing::Values(
    LineCase{"lunar", "农历 08-06 妈妈生日", AnniversaryLineKind::Item, Make(true, false, 8, 6, "妈妈生日")},
    LineCase{"leap", "农历 闰04-10 奶奶生日", AnniversaryLineKind::Item, Make(true, true, 4, 10, "奶奶生日")},
    LineCase{"gregorian", "公历 05-20 结婚纪念日", AnniversaryLineKind::Item, Make(false, false, 5, 20, "结婚纪念日")},
    LineCase{"short_digits_blanks", "\t公历　2-29   小明 生日  ", AnniversaryLineKind::Item,
             Make(false, false, 2, 29, "小明 生日")},
    LineCase{"comment_after_blank", "农历 01-30 除夕守岁 # 小月时在廿九", AnniversaryLineKind::Item,
             Make(true, false, 1, 30, "除夕守岁")},
    LineCase{"hash_inside_name", "公历 09-01 C#开学", AnniversaryLineKind::Item, Make(false, false, 9, 1, "C#开学")},
    LineCase{"comment", "  # 家人的生日", AnniversaryLineKind::Empty, {}},
    LineCase{"blank", "   ", AnniversaryLineKind::Empty, {}},
    LineCase{"no_name", "农历 08-06", AnniversaryLineKind::Bad, {}},
    LineCase{"no_blank_before_name", "农历 08-06妈妈", AnniversaryLineKind::Bad, {}},
    LineCase{"other_word", "阴历 08-06 妈妈生日", AnniversaryLineKind::Bad, {}},
    LineCase{"month_13", "农历 13-01 x", AnniversaryLineKind::Bad, {}},
    LineCase{"lunar_day_31", "农历 01-31 x", AnniversaryLineKind::Bad, {}},
    LineCase{"april_31", "公历 04-31 x", AnniversaryLineKind::Bad, {}},
    LineCase{"gregorian_leap", "公历 闰04-10 x", AnniversaryLineKind::Bad, {}},
    LineCase{"three_digits", "公历 005-20 x", AnniversaryLineKind::Bad, {}},
    LineCase{"day_0", "公历 05-00 x", AnniversaryLineKind::Bad, {}},
    LineCase{"not_utf8", "\xC5\xA9\xC0\xFA 08-06 x", AnniversaryLineKind::Bad, {}}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.Name); });

TEST(Anniversaries, FileLinesAndTheirNumbers) {
    const AnniversaryText text = ParseAnniversaries("\xEF\xBB\xBF# 家里的日子\r\n农历 08-06 妈妈生日\r\n"
                                                    "nonsense\r\n\r\n公历 05-20 结婚纪念日\n农历 14-01 x");
    ASSERT_EQ(text.Items.size(), 2u);
    EXPECT_EQ(text.Items[0].Name, "妈妈生日");
    EXPECT_EQ(text.Items[1].Name, "结婚纪念日");
    EXPECT_EQ(text.BadLines, (std::vector<int>{3, 6}));
}

// A name must be non-empty, must not start with a blank and must hold no # or newline. The key is
// equal for equal items, differs when only the name differs, and here has 16 characters.
TEST(Anniversaries, NamesAndTexts) {
    EXPECT_TRUE(IsAnniversaryName("妈妈生日"));
    EXPECT_FALSE(IsAnniversaryName(""));
    EXPECT_FALSE(IsAnniversaryName(" 妈妈"));
    EXPECT_FALSE(IsAnniversaryName("a#b"));
    EXPECT_FALSE(IsAnniversaryName("a\nb"));
    EXPECT_EQ(AnniversaryDateText(Make(true, false, 8, 6)), "农历八月初六");
    EXPECT_EQ(AnniversaryDateText(Make(true, true, 4, 10)), "农历闰四月初十");
    EXPECT_EQ(AnniversaryDateText(Make(true, false, 12, 30)), "农历腊月三十");
    EXPECT_EQ(AnniversaryDateText(Make(false, false, 5, 20)), "公历5月20日");
    EXPECT_EQ(AnniversaryKey(Make(true, false, 8, 6, "妈妈生日")), AnniversaryKey(Make(true, false, 8, 6, "妈妈生日")));
    EXPECT_NE(AnniversaryKey(Make(true, false, 8, 6, "妈妈生日")), AnniversaryKey(Make(true, false, 8, 6, "爸爸生日")));
    EXPECT_EQ(AnniversaryKey(Make(false, false, 1, 1)).size(), 16u);
}

// ---- The day of each year ------------------------------------------------------------

struct YearCase {
    const char* Name;
    Anniversary Date;
    int Year;
    const char* Day;
};

class AnniversaryYearTest : public testing::TestWithParam<YearCase> {};

// On returns positions in the list, so the expected 1 is c.Date behind the unrelated 7 July entry.
// It must appear on exactly that day and not on either neighbour.
TEST_P(AnniversaryYearTest, FallsOn) {
    const YearCase& c = GetParam();
    double date = 0;
    ASSERT_TRUE(AnniversaryInYear(c.Date, c.Year, date));
    EXPECT_EQ(Ymd(date), c.Day);
    // The look-up by day finds it there, and not the day before or after.
    const Anniversaries list({Make(false, false, 7, 7, "other"), c.Date});
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    EXPECT_EQ(list.On(y, m, d), std::vector<int>{1});
    DecodeDate(date - 1, y, m, d);
    EXPECT_TRUE(list.On(y, m, d).empty());
    DecodeDate(date + 1, y, m, d);
    EXPECT_TRUE(list.On(y, m, d).empty());
}

// In 2025 and in 2100 (not leap years), 29 February falls on the 28th. A leap month the year lacks
// falls on the ordinary month, for example 2024 gives 2024-03-10. Day 30 of a 29-day month becomes
// day 29 (2024-03-09). Month 12 of lunar 2023 lands in January 2024.
INSTANTIATE_TEST_SUITE_P(Cases, AnniversaryYearTest, testing::Values(
    YearCase{"gregorian", Make(false, false, 5, 20), 2026, "2026-05-20"},
    YearCase{"feb_29_leap_year", Make(false, false, 2, 29), 2024, "2024-02-29"},
    YearCase{"feb_29_other_year", Make(false, false, 2, 29), 2025, "2025-02-28"},
    YearCase{"feb_29_in_2100", Make(false, false, 2, 29), 2100, "2100-02-28"},
    YearCase{"lunar", Make(true, false, 1, 1), 2024, "2024-02-10"},
    YearCase{"lunar_ordinary_month_of_a_leap_year", Make(true, false, 2, 1), 2023, "2023-02-20"},
    YearCase{"leap_month_in_its_year", Make(true, true, 2, 1), 2023, "2023-03-22"},
    YearCase{"leap_month_the_year_lacks", Make(true, true, 2, 1), 2024, "2024-03-10"},
    YearCase{"other_leap_month_than_the_years", Make(true, true, 3, 1), 2023, "2023-04-20"},
    YearCase{"day_30_of_a_29_day_month", Make(true, false, 1, 30), 2024, "2024-03-09"},
    YearCase{"day_30_of_a_leap_month_lacking", Make(true, true, 1, 30), 2024, "2024-03-09"},
    YearCase{"last_lunar_month_in_the_next_year", Make(true, false, 12, 8), 2023, "2024-01-18"}),
    [](const testing::TestParamInfo<YearCase>& info) { return std::string(info.param.Name); });

// Finds the first ordinary 30-day lunar month of 2024; the loop condition stops at it. There, day
// 30 is day 29 plus one, and the falling back to day 29 does not apply. Years 2101 and 0 fail, and
// month 13 gives an empty list.
TEST(Anniversaries, Day30OfA30DayMonthAndOutOfRange) {
    // A 30-day month: day 30 is there, and day 29 is no more than itself.
    int length = 0, year = 2024;
    for (int month = 1; month <= 12 && length != 30; ++month)
        if ((length = LunarMonthLength(year, month, false)) == 30) {
            double day30 = 0;
            ASSERT_TRUE(AnniversaryInYear(Make(true, false, month, 30), year, day30));
            double day29 = 0;
            ASSERT_TRUE(LunarDateToDay(year, month, 29, false, day29));
            EXPECT_EQ(day30, day29 + 1);
            int y = 0, m = 0, d = 0;
            DecodeDate(day29, y, m, d);
            EXPECT_TRUE(Anniversaries({Make(true, false, month, 30)}).On(y, m, d).empty());
        }
    // Without a 30-day month the checks inside the loop would never have run.
    ASSERT_EQ(length, 30);
    double date = 0;
    EXPECT_FALSE(AnniversaryInYear(Make(false, false, 5, 20), 2101, date));
    EXPECT_FALSE(AnniversaryInYear(Make(false, false, 5, 20), 0, date));
    EXPECT_TRUE(Anniversaries({Make(false, false, 5, 20)}).On(2026, 13, 1).empty());
}

// A gregorian 17 February and lunar 正月初一 meet on 2026-02-17. Indices come back in list order, not
// grouped by calendar.
TEST(Anniversaries, SeveralOnOneDayInTheirOrder) {
    // 2026-02-17 is 正月初一.
    const Anniversaries list({Make(false, false, 2, 17, "b"), Make(true, false, 1, 1, "a"),
                              Make(false, false, 2, 17, "c")});
    EXPECT_EQ(list.On(2026, 2, 17), (std::vector<int>{0, 1, 2}));
}

} // namespace
} // namespace lunar
