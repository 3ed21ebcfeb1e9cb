// Festivals, era names and the lunar day record.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "lunar/chn_calendar_use.h"
#include "lunar/date_time.h"
#include "lunar/era_table.h"
#include "lunar/lunar_core.h"

namespace lunar {
namespace {

// Converts a Gregorian date to the engine's day number through EncodeDate. A date EncodeDate
// rejects records a non-fatal failure that names the date, and the value is still returned, so the
// calling test goes on.
double Day(int y, int m, int d) {
    double dt = 0;
    EXPECT_TRUE(EncodeDate(y, m, d, dt)) << y << "-" << m << "-" << d;
    return dt;
}

// Gives a record filled exactly once. Tests that need a fresh record use this so that no state
// from an earlier SetDate on the same object can affect the texts.
TChnCal FilledAt(int y, int m, int d) {
    TChnCal cal;
    cal.SetDate(Day(y, m, d));
    return cal;
}

// ---- Festivals -------------------------------------------------------------------

struct HolidayCase {
    // Name becomes the suffix of the generated test name. An empty Holiday means the date has no
    // Gregorian festival.
    const char* Name;
    int Year, Month, Day;
    const char* Holiday;
};

class HolidayOfDateTest : public testing::TestWithParam<HolidayCase> {};

TEST_P(HolidayOfDateTest, NamesTheGregorianFestival) {
    const HolidayCase& c = GetParam();
    // HolidayOfDate takes the day of the month apart from the day number. The cases feed it the
    // same day that the day number encodes.
    EXPECT_EQ(HolidayOfDate(c.Day, Day(c.Year, c.Month, c.Day)), c.Holiday);
}

// The floating festivals are pinned by their neighbours on the same weekday. 2024-05-12 is the
// second Sunday of May and gives 母亲节, while the Sundays before and after it give nothing. The same
// holds for 父亲节 on the third Sunday of June, 2024-06-16. 感恩节 falls on the fourth Thursday,
// 2024-11-28, while the third Thursday and a fifth Thursday (2029-11-29) stay empty.
INSTANTIATE_TEST_SUITE_P(Cases, HolidayOfDateTest, testing::Values(
    HolidayCase{"new_year", 2024, 1, 1, "元旦节"},
    HolidayCase{"valentine", 2024, 2, 14, "情人节"},
    HolidayCase{"labour_day", 2024, 5, 1, "劳动节"},
    HolidayCase{"youth_day", 2024, 5, 4, "青年节"},
    HolidayCase{"first_sunday_of_may", 2024, 5, 5, ""},
    HolidayCase{"mothers_day", 2024, 5, 12, "母亲节"},
    HolidayCase{"third_sunday_of_may", 2024, 5, 19, ""},
    HolidayCase{"fathers_day", 2024, 6, 16, "父亲节"},
    HolidayCase{"second_sunday_of_june", 2024, 6, 9, ""},
    HolidayCase{"teachers_day", 2024, 9, 10, "教师节"},
    HolidayCase{"national_day", 2024, 10, 1, "国庆节"},
    HolidayCase{"elders_day", 2024, 10, 6, "老人节"},
    HolidayCase{"halloween", 2024, 10, 31, "万圣节"},
    HolidayCase{"journalists_day", 2024, 11, 8, "记者日"},
    HolidayCase{"third_thursday", 2024, 11, 21, ""},
    HolidayCase{"thanksgiving", 2024, 11, 28, "感恩节"},
    HolidayCase{"fifth_thursday_2029", 2029, 11, 29, ""},
    HolidayCase{"christmas", 2024, 12, 25, "圣诞节"},
    HolidayCase{"ordinary_day", 2024, 3, 9, ""}),
    [](const testing::TestParamInfo<HolidayCase>& info) { return std::string(info.param.Name); });

TEST(CnHolidayOfDate, FixedDaysAndNewYearsEve) {
    // Lunar month 1, 5, 7 and so on name fixed festivals whatever the Gregorian date is, so any
    // day serves as the third argument. Only 除夕 reads it.
    const double anyDay = Day(2024, 6, 1);
    EXPECT_EQ(CnHolidayOfDate(1, 1, anyDay), "春节");
    EXPECT_EQ(CnHolidayOfDate(1, 15, anyDay), "元宵节");
    EXPECT_EQ(CnHolidayOfDate(5, 5, anyDay), "端午节");
    // A negative month marks a leap month, as FCnMonthNo -2 shows further down.
    EXPECT_EQ(CnHolidayOfDate(-5, 5, anyDay), "端午节") << "a leap fifth month keeps 端午";
    EXPECT_EQ(CnHolidayOfDate(7, 7, anyDay), "七夕节");
    EXPECT_EQ(CnHolidayOfDate(8, 15, anyDay), "中秋节");
    EXPECT_EQ(CnHolidayOfDate(9, 9, anyDay), "重阳节");
    EXPECT_EQ(CnHolidayOfDate(12, 8, anyDay), "腊八节");
    EXPECT_EQ(CnHolidayOfDate(3, 3, anyDay), "");

    // 12/30 before 正月初一; 12/29 before 正月初一; 12/29 before 12/30.
    EXPECT_EQ(CnHolidayOfDate(12, 30, Day(2024, 2, 9)), "除夕");
    // In lunar 2024 the twelfth month has only 29 days, so 12/29 (2025-01-28) is directly followed
    // by 正月初一 and counts as the eve.
    EXPECT_EQ(CnHolidayOfDate(12, 29, Day(2025, 1, 28)), "除夕");
    EXPECT_EQ(CnHolidayOfDate(12, 29, Day(2024, 2, 8)), "");
    // The next day lies beyond the engine's years.
    EXPECT_EQ(CnHolidayOfDate(12, 29, Day(2100, 12, 31)), "");
    // The record's own field reaches the same empty result for that last day.
    EXPECT_EQ(FilledAt(2100, 12, 31).FCnHolDay, "");
}

// ---- Era names -------------------------------------------------------------------

struct EraCase {
    // Year uses the numbering in which year 0 lies between -1 and 1, as the y0 and y_minus1 cases
    // show.
    const char* Name;
    int Year;
    // An empty Text means the year lies outside every row of the table.
    const char* Text;
};

class EraTextTest : public testing::TestWithParam<EraCase> {};

TEST_P(EraTextTest, GivesDynastyRulerAndEra) {
    const EraCase& c = GetParam();
    EXPECT_EQ(EraText(c.Year), c.Text);
    // The cached and the row-by-row lookups must agree on every case.
    EXPECT_EQ(uncached::EraText(c.Year), c.Text);
}

// Texts have the form "[dynasty]title name eraN年", with 元年 for an era's first year. An empty title
// leaves "] " before the name, and an empty name leaves two spaces before the era. Worked count:
// 光绪 starts at 1875 (元年), so 1900 is 1900 − 1875 + 1 = 26. Years from 1949 on, and before -2069,
// give "".
INSTANTIATE_TEST_SUITE_P(Cases, EraTextTest, testing::Values(
    EraCase{"y1900", 1900, "[清]德宗 爱新觉罗载湉 光绪26年"},
    EraCase{"y1875_first_year", 1875, "[清]德宗 爱新觉罗载湉 光绪元年"},
    // Around the end of the empire and of the republic's era.
    EraCase{"y1908_last_guangxu", 1908, "[清]德宗 爱新觉罗载湉 光绪34年"},
    EraCase{"y1909_xuantong", 1909, "[清] 爱新觉罗溥仪 宣统元年"},
    EraCase{"y1910_empty_title", 1910, "[清] 爱新觉罗溥仪 宣统2年"},
    EraCase{"y1911_last_xuantong", 1911, "[清] 爱新觉罗溥仪 宣统3年"},
    EraCase{"y1912_empty_name", 1912, "[近、现代]中华民国  民国元年"},
    EraCase{"y1948", 1948, "[近、现代]中华民国  民国37年"},
    EraCase{"y1949", 1949, ""},
    EraCase{"y2024", 2024, ""},
    EraCase{"y1", 1, "[西汉]平帝 刘衍 元始元年"},
    EraCase{"y_minus1", -1, "[西汉]哀帝 刘欣 元寿元年"},
    EraCase{"y0", 0, "[西汉]哀帝 刘欣 元寿2年"},
    EraCase{"y913_third_field_unused", 913, "[五代/梁]末帝 朱友贞 乾化元年"},
    EraCase{"y1279_counted_from_1271", 1279, "[元]世祖 孛儿只斤·忽必烈 至元9年"},
    EraCase{"y465_empty_row_skipped", 465, "[南朝/宋]明帝 刘彧 泰始元年"},
    // 北魏 starts again at 386, but 东晋's rows cover that year first.
    EraCase{"y386_earlier_row_wins", 386, "[东晋]孝武帝 司马曜 太元11年"},
    EraCase{"y9_empty_title", 9, "[新] 王莽 始建国元年"},
    EraCase{"y_minus2069_first", -2069, "[夏]禹  禹元年"},
    EraCase{"y_minus2070", -2070, ""},
    EraCase{"y1644", 1644, "[清]世祖 爱新觉罗福临 顺治元年"}),
    [](const testing::TestParamInfo<EraCase>& info) { return std::string(info.param.Name); });

TEST(EraTable, RowsAreWellFormed) {
    // Counts the rows whose third field is something other than a lone 0.
    int nonZeroPassed = 0;
    for (std::string_view row : EraTable) {
        int commas = 0;
        for (char ch : row) commas += ch == ',';
        // Six commas means exactly seven fields per row.
        EXPECT_EQ(commas, 6) << row;
        // Finds the second comma, so the two characters after it are the start of the third field.
        const std::size_t second = row.find(',', row.find(',') + 1);
        nonZeroPassed += row.substr(second + 1, 2) != "0,";
    }
    // Exactly six rows of the table carry a third field other than 0.
    EXPECT_EQ(nonZeroPassed, 6);
}

// The cached texts and the row-by-row lookup agree for every year of the table.
TEST(EraTable, CachedTextsMatchTheLookup) {
    // The range runs past both ends of the table (-2069 and 1948), so it also checks that both
    // lookups agree on giving no text there.
    for (int year = -2100; year <= 2100; ++year)
        ASSERT_EQ(EraText(year), uncached::EraText(year)) << year;
}

// ---- The lunar day record --------------------------------------------------------

struct RecordCase {
    const char* Name;
    int Year, Month, Day;
    // Constellation holds the Western zodiac sign of the Gregorian date. CnYear is the lunar year
    // written in digits.
    const char *CnMonth, *CnDay, *SolarTerm, *Holiday, *CnHolDay, *CnYear, *YearGanZhi, *Animal,
        *Constellation, *EraText;
};

class RecordTextTest : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordTextTest, FreshRecordDescribesTheDay) {
    // Each case fills its own record, so the expected texts describe a first fill only.
    const RecordCase& c = GetParam();
    const TChnCal cal = FilledAt(c.Year, c.Month, c.Day);
    EXPECT_EQ(cal.FCnMonth, c.CnMonth);
    EXPECT_EQ(cal.FCnDay, c.CnDay);
    EXPECT_EQ(cal.FSolarTerm, c.SolarTerm);
    EXPECT_EQ(cal.FHoliday, c.Holiday);
    EXPECT_EQ(cal.FCnHolDay, c.CnHolDay);
    EXPECT_EQ(cal.FCnYear, c.CnYear);
    EXPECT_EQ(cal.FYearGanZhi, c.YearGanZhi);
    EXPECT_EQ(cal.FAnimal, c.Animal);
    EXPECT_EQ(cal.FConstellation, c.Constellation);
    EXPECT_EQ(cal.FEraText, c.EraText);
}

// On 2024-02-04 the lunar year is still 2023 with animal 兔, but 立春 has already turned YearGanZhi
// to 甲辰. On 1900-01-31 (春节) the reverse happens: the animal is already 鼠, while YearGanZhi stays
// 己亥 until 立春. The era text follows the lunar year, so 1900-01-15, still lunar 1899, reads 光绪25年.
// For 1582-10-10 the record has month 二月 and an empty CnDay, matching what the tool prints for
// 1582-10-05 with lunar day -1.
INSTANTIATE_TEST_SUITE_P(Cases, RecordTextTest, testing::Values(
    RecordCase{"d2024_03_08_festival", 2024, 3, 8, "正月", "廿八", "", "妇女节", "", "2024", "甲辰", "龙", "双鱼", ""},
    RecordCase{"d2024_02_04_lichun", 2024, 2, 4, "腊月", "廿五", "立春", "", "", "2023", "甲辰", "兔", "宝瓶", ""},
    RecordCase{"d2024_02_09_chuxi", 2024, 2, 9, "腊月", "三十", "", "", "除夕", "2023", "甲辰", "兔", "宝瓶", ""},
    RecordCase{"d2024_02_10_chunjie", 2024, 2, 10, "正月", "初一", "", "", "春节", "2024", "甲辰", "龙", "宝瓶", ""},
    RecordCase{"d2023_03_22_leap_month", 2023, 3, 22, "闰二", "初一", "", "", "", "2023", "癸卯", "兔", "白羊", ""},
    RecordCase{"d2033_12_22_leap_eleventh", 2033, 12, 22, "闰十一", "初一", "", "", "", "2033", "癸丑", "牛", "摩羯", ""},
    RecordCase{"d1900_01_31_chunjie", 1900, 1, 31, "正月", "初一", "", "", "春节", "1900", "己亥", "鼠", "宝瓶",
               "[清]德宗 爱新觉罗载湉 光绪26年"},
    RecordCase{"d1900_01_15_lunar_1899", 1900, 1, 15, "腊月", "十五", "", "", "", "1899", "己亥", "猪", "摩羯",
               "[清]德宗 爱新觉罗载湉 光绪25年"},
    RecordCase{"d1916_02_03_chunjie", 1916, 2, 3, "正月", "初一", "", "", "春节", "1916", "乙卯", "龙", "宝瓶",
               "[近、现代]中华民国  民国5年"},
    RecordCase{"d1914_11_17_month10", 1914, 11, 17, "十月", "初一", "", "", "", "1914", "甲寅", "虎", "天蝎",
               "[近、现代]中华民国  民国3年"},
    RecordCase{"d1920_11_10_month10", 1920, 11, 10, "十月", "初一", "", "", "", "1920", "庚申", "猴", "天蝎",
               "[近、现代]中华民国  民国9年"},
    RecordCase{"d2025_04_28_month4", 2025, 4, 28, "四月", "初一", "", "", "", "2025", "乙巳", "蛇", "金牛", ""},
    RecordCase{"d1582_10_10_gap", 1582, 10, 10, "二月", "", "", "", "", "1582", "壬午", "马", "天秤",
               "[明]神宗 朱翊钧 万历10年"}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.Name); });

// The lunar year's sexagenary name goes with its animal; the solar-term year's
// name turns at 立春 instead, which may fall on either side of 春节.
TEST(TChnCal, LunarYearNameGoesWithTheAnimal) {
    struct Case {
        int Year, Month, Day;
        // CnYearGanZhi names the lunar year, while YearGanZhi names the year that turns at 立春.
        const char *CnYearGanZhi, *Animal, *YearGanZhi;
    };
    // In 2023, 春节 (01-22) came before 立春 (02-04), so 01-22 is 癸卯 in the lunar naming but still 壬寅
    // in the solar-term naming. In 2024, 立春 (02-04) came before 春节 (02-10), so from 02-04 to 02-09
    // the two namings differ the other way round.
    for (const Case& c : {Case{2023, 1, 21, "壬寅", "虎", "壬寅"}, Case{2023, 1, 22, "癸卯", "兔", "壬寅"},
                          Case{2023, 2, 4, "癸卯", "兔", "癸卯"}, Case{2024, 2, 3, "癸卯", "兔", "癸卯"},
                          Case{2024, 2, 4, "癸卯", "兔", "甲辰"}, Case{2024, 2, 9, "癸卯", "兔", "甲辰"},
                          Case{2024, 2, 10, "甲辰", "龙", "甲辰"}}) {
        SCOPED_TRACE(testing::Message() << c.Year << "-" << c.Month << "-" << c.Day);
        TChnCal fresh = FilledAt(c.Year, c.Month, c.Day);
        EXPECT_EQ(fresh.FCnYearGanZhi, c.CnYearGanZhi);
        EXPECT_EQ(fresh.FAnimal, c.Animal);
        EXPECT_EQ(fresh.FYearGanZhi, c.YearGanZhi);
    }
    // Kept with the animal when the record walks across a new year.
    TChnCal cal;
    // One record is refilled day by day across 春节 2024, so any state left over from the previous
    // day would show up here.
    for (double dt = Day(2024, 2, 1); dt <= Day(2024, 2, 15); dt += 1) {
        cal.SetDate(dt);
        // The lunar year's name must always be derivable from FCnYearNo.
        ASSERT_EQ(cal.FCnYearGanZhi, GanZhiName(YearGanZhi(cal.FCnYearNo))) << dt;
    }
}

TEST(CnMonthNames, LeapMonthsKeepTheirMonthWhenWrittenAsADate) {
    // The short form drops 月. The full form of a leap month is 闰 plus the plain month's name plus
    // 月, while a plain month 11 has its own name, 冬月.
    EXPECT_EQ(CnMonthName(2, true), "闰二");
    EXPECT_EQ(CnMonthFullName(2, true), "闰二月");
    EXPECT_EQ(CnMonthFullName(11, true), "闰十一月");
    EXPECT_EQ(CnMonthFullName(11, false), "冬月");
    EXPECT_EQ(CnMonthFullName(1, false), "正月");
    // Months outside 1..12 give an empty name whether or not leap is set.
    EXPECT_EQ(CnMonthFullName(0, true), "");
    EXPECT_EQ(CnMonthFullName(13, false), "");
}

// ---- From a lunar date to the calendar's day --------------------------------------

struct LookUpCase {
    const char* Name;
    int LYear, LMonth, LDay;
    bool IsLeap;
    // IsLeap asks for the leap month that follows LMonth in that lunar year.
    int Year, Month, Day; // 0 when the lunar date does not exist
};

class LunarDateToDayTest : public testing::TestWithParam<LookUpCase> {};

TEST_P(LunarDateToDayTest, FindsTheDayOrRefuses) {
    const LookUpCase& c = GetParam();
    // Preset to -1 so that a refusal can be shown to leave the output untouched.
    double date = -1;
    const bool found = LunarDateToDay(c.LYear, c.LMonth, c.LDay, c.IsLeap, date);
    if (c.Year == 0) {
        EXPECT_FALSE(found);
        EXPECT_EQ(date, -1) << "left untouched";
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(date, Day(c.Year, c.Month, c.Day));
}

// Lunar 2033/12/1 falls in Gregorian 2034, and lunar year 12 opens on 12-12-31. The table ends at
// lunar 2100/12/1, which is 2100-12-31, so 12/2 is refused. Refusals cover a leap month the year
// lacks, a leap month other than the year's one, day 30 of a 29-day month (plain or leap), months
// 0 and 13, days 0 and 31, and year 2101.
INSTANTIATE_TEST_SUITE_P(Cases, LunarDateToDayTest, testing::Values(
    LookUpCase{"lantern_2024", 2024, 1, 15, false, 2024, 2, 24},
    LookUpCase{"leap_second_2023", 2023, 2, 1, true, 2023, 3, 22},
    LookUpCase{"second_2023_day_30", 2023, 2, 30, false, 2023, 3, 21},
    LookUpCase{"leap_eleventh_2033", 2033, 11, 1, true, 2033, 12, 22},
    LookUpCase{"twelfth_2033_in_2034", 2033, 12, 1, false, 2034, 1, 20},
    LookUpCase{"new_year_2024", 2024, 1, 1, false, 2024, 2, 10},
    LookUpCase{"eve_2023_in_2024", 2023, 12, 30, false, 2024, 2, 9},
    LookUpCase{"new_year_1900", 1900, 1, 1, false, 1900, 1, 31},
    LookUpCase{"new_year_2100", 2100, 1, 1, false, 2100, 2, 9},
    LookUpCase{"corrected_2018_tenth", 2018, 10, 1, false, 2018, 11, 8},
    LookUpCase{"new_year_12_in_december", 12, 1, 1, false, 12, 12, 31},
    LookUpCase{"no_leap_month_in_2024", 2024, 2, 1, true, 0, 0, 0},
    LookUpCase{"leap_of_another_month", 2023, 3, 1, true, 0, 0, 0},
    LookUpCase{"day_30_of_a_29_day_month", 2024, 1, 30, false, 0, 0, 0},
    LookUpCase{"day_30_of_29_day_leap", 2023, 2, 30, true, 0, 0, 0},
    LookUpCase{"month_13", 2024, 13, 1, false, 0, 0, 0},
    LookUpCase{"month_0", 2024, 0, 1, false, 0, 0, 0},
    LookUpCase{"day_0", 2024, 1, 0, false, 0, 0, 0},
    LookUpCase{"day_31", 2024, 1, 31, false, 0, 0, 0},
    LookUpCase{"year_2101", 2101, 1, 1, false, 0, 0, 0},
    LookUpCase{"last_day_of_2100", 2100, 12, 1, false, 2100, 12, 31},
    LookUpCase{"beyond_2100", 2100, 12, 2, false, 0, 0, 0}),
    [](const testing::TestParamInfo<LookUpCase>& info) { return std::string(info.param.Name); });

// Every lunar month of 1900..2100, first and last day, leads back to its day,
// and its length is the number of its days.
TEST(LunarDateToDay, EveryMonthOf1900To2100) {
    // These hold the lunar date of the current day, carried across iterations.
    bool leap = false;
    int lDay = 0, lMonth = 0, lYear = 0, months = 0;
    // The loop starts at 1900-01-31, which is lunar 1900 正月初一.
    for (double day = Day(1900, 1, 31); day <= Day(2100, 12, 31); day += 1) {
        ASSERT_TRUE(DateToLunar(day, leap, lDay, lMonth, lYear));
        bool nextLeap = false;
        int nextDay = 0, nextMonth = 0, nextYear = 0;
        // A day is the last of its month when the next day cannot be converted or the next day
        // starts a month.
        const bool last = !DateToLunar(day + 1, nextLeap, nextDay, nextMonth, nextYear) || nextDay == 1;
        // Only the first and last days of each month are looked up. The days in between would
        // repeat the same mapping.
        if (lDay != 1 && !last) continue;
        double found = 0;
        ASSERT_TRUE(LunarDateToDay(lYear, lMonth, lDay, leap, found)) << day;
        ASSERT_EQ(found, day) << lYear << "/" << (leap ? "闰" : "") << lMonth << "/" << lDay;
        // The final day, 2100-12-31, is lunar 12/1, and its month runs on past the engine's range.
        // Its day number is therefore no month length, and it is skipped.
        if (last && day < Day(2100, 12, 31)) {
            ASSERT_EQ(LunarMonthLength(lYear, lMonth, leap), lDay) << day;
            ++months;
        }
    }
    EXPECT_EQ(LunarMonthLength(2023, 2, true), 29);
    // A leap month the year does not have reports a length of 0.
    EXPECT_EQ(LunarMonthLength(2024, 2, true), 0);
    // 201 years at about 12.37 lunar months each come to roughly 2486 months, so fewer than 2480
    // would mean months were missed.
    EXPECT_GT(months, 2480);
}

TEST(TChnCal, SexagenaryNamesOfTheNewYear) {
    const TChnCal cal = FilledAt(2024, 2, 10);
    EXPECT_EQ(cal.FDayGanZhi, "甲辰");
    // 丙寅 is the month's sexagenary name on this date. The test does not say whether that name
    // follows the lunar month or the solar terms.
    EXPECT_EQ(cal.FMonthGanZhi, "丙寅");
    EXPECT_EQ(cal.FCnYearNo, 2024);
    EXPECT_EQ(cal.FCnMonthNo, 1);
}

// Every fill describes its own date, whatever was filled before.
TEST(TChnCal, TextsDoNotDependOnEarlierFills) {
    // One record is filled again and again. Every expectation concerns a date whose texts differ
    // from those of the fill before it.
    TChnCal cal;
    cal.SetDate(Day(2022, 6, 1));
    cal.SetDate(Day(2023, 1, 22)); // lunar 2023 opens before 立春
    // The lunar year has become 癸卯 (兔), but 立春 has not come yet, so YearGanZhi is still 壬寅.
    EXPECT_EQ(cal.FYearGanZhi, "壬寅");
    EXPECT_EQ(cal.FAnimal, "兔");
    cal.SetDate(Day(2023, 3, 1));
    EXPECT_EQ(cal.FYearGanZhi, "癸卯");
    EXPECT_EQ(cal.FAnimal, "兔");

    cal.SetDate(Day(1910, 6, 1));
    // The era text must follow the lunar year and not the Gregorian year: 1912-01-15 is still
    // 宣统3年, and 民国元年 starts only at lunar 1912's first day.
    cal.SetDate(Day(1911, 12, 31));
    EXPECT_EQ(cal.FEraText, "[清] 爱新觉罗溥仪 宣统3年");
    cal.SetDate(Day(1912, 1, 15)); // still lunar 1911
    EXPECT_EQ(cal.FEraText, "[清] 爱新觉罗溥仪 宣统3年");
    EXPECT_EQ(cal.FCnYear, "1911");
    cal.SetDate(Day(1912, 2, 18)); // 正月初一 of lunar 1912
    EXPECT_EQ(cal.FEraText, "[近、现代]中华民国  民国元年");

    cal.SetDate(Day(2023, 3, 21));
    EXPECT_EQ(cal.FCnMonth, "二月");
    EXPECT_EQ(cal.FCnMonthNo, 2);
    cal.SetDate(Day(2023, 3, 22));
    EXPECT_EQ(cal.FCnMonth, "闰二");
    // The leap month is kept apart from the plain month by its negative number.
    EXPECT_EQ(cal.FCnMonthNo, -2);
    cal.SetDate(Day(2023, 4, 20));
    EXPECT_EQ(cal.FCnMonth, "三月");

    // Month 3 of another lunar year rebuilds the month's sexagenary name.
    cal.SetDate(Day(2024, 4, 20));
    EXPECT_EQ(cal.FCnMonth, "三月");
    // The expected name comes from MonthGanZhi computed for the date itself.
    EXPECT_EQ(cal.FMonthGanZhi, GanZhiName(MonthGanZhi(2024, 4, 20)));
    EXPECT_EQ(cal.FCnYearNo, 2024);

    // Any order of fills gives the same texts as a fresh record.
    for (double dt = Day(2023, 1, 1); dt < Day(2023, 3, 1); dt += 1) {
        cal.SetDate(dt);
        TChnCal fresh;
        fresh.SetDate(dt);
        ASSERT_EQ(cal.FYearGanZhi, fresh.FYearGanZhi) << dt;
        ASSERT_EQ(cal.FMonthGanZhi, fresh.FMonthGanZhi) << dt;
        ASSERT_EQ(cal.FCnMonth, fresh.FCnMonth) << dt;
        ASSERT_EQ(cal.FAnimal, fresh.FAnimal) << dt;
        ASSERT_EQ(cal.FEraText, fresh.FEraText) << dt;
    }
}

TEST(TChnCal, LunarYearZeroOnAFreshRecord) {
    // 0001-01-01 lies in lunar year 0, in its eleventh month, so year 0 must print as "0" and not
    // as empty.
    const TChnCal cal = FilledAt(1, 1, 1);
    EXPECT_EQ(cal.FCnYear, "0");
    EXPECT_EQ(cal.FCnYearNo, 0);
    EXPECT_EQ(cal.FCnMonth, "冬月");
    EXPECT_EQ(cal.FCnDay, "十九");
    EXPECT_EQ(cal.FAnimal, AnimalName(YearAnimal(0)));
}

TEST(TChnCal, FailedFillKeepsEveryText) {
    TChnCal cal = FilledAt(2024, 2, 10);
    // A copy taken before the bad fills is used as the reference.
    const TChnCal before = cal;
    // The values are a date beyond 2100, huge magnitudes of either sign, and NaN. Each must leave
    // the lunar fields as they were.
    for (double bad : {Day(2101, 1, 1), 1e9, -1e9, std::nan("")}) {
        cal.SetDate(bad);
        EXPECT_EQ(cal.FCnYearNo, before.FCnYearNo);
        EXPECT_EQ(cal.FCnMonthNo, before.FCnMonthNo);
        EXPECT_EQ(cal.FCnMonth, before.FCnMonth);
        EXPECT_EQ(cal.FCnDay, before.FCnDay);
        EXPECT_EQ(cal.FCnHolDay, before.FCnHolDay);
        EXPECT_EQ(cal.FYearGanZhi, before.FYearGanZhi);
        EXPECT_EQ(cal.FEraText, before.FEraText);
    }
    cal.SetDate(Day(2101, 1, 1));
    // FDateTime still takes the new value even though the texts keep the last good date.
    EXPECT_EQ(cal.FDateTime, Day(2101, 1, 1));
}

TEST(TChnCal, TimeOfDayIsIgnored) {
    // The fractional part of a day number is the time of day. Both records fall on the same
    // calendar day and must give the same texts.
    TChnCal morning, evening;
    morning.SetDate(Day(2024, 2, 9) + 0.01);
    evening.SetDate(Day(2024, 2, 9) + 0.99);
    EXPECT_EQ(morning.FCnHolDay, "除夕");
    EXPECT_EQ(evening.FCnHolDay, "除夕");
    // FDateTime keeps the fraction as it was given.
    EXPECT_EQ(evening.FDateTime, Day(2024, 2, 9) + 0.99);
}

} // namespace
} // namespace lunar
