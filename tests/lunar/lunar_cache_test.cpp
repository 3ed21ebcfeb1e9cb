// The per-year values the engine remembers give the same results as evaluating
// every rule afresh, for every date from year 1 to 2100, and the known dates.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "lunar/lunar_core.h"

namespace lunar {
namespace {

// Compares every date of the years [from, to); returns the number of mismatches.
// The lunar year is the one value not compared here: evaluated afresh it costs a
// search for the year's new year on every call. LunarYearWhereItTurns compares
// it on the days where it can change.
int CompareYears(int from, int to) {
    int mismatches = 0;
    for (int y = from; y < to; ++y) {
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= MonthDays(y, m); ++d) {
                bool leapA = false, leapB = false;
                int dayA = 0, monthA = 0, yearA = 0, dayB = 0, monthB = 0;
                const bool okA = SolarToLunar(y, m, d, leapA, dayA, monthA, yearA);
                const bool okB = uncached::LunarMonthDay(y, m, d, leapB, dayB, monthB);
                int sy = 0, sm = 0, syB = 0, smB = 0;
                SolarMonth(y, m, d, sy, sm);
                uncached::SolarMonth(y, m, d, syB, smB);
                const bool same = okA && okB && leapA == leapB && dayA == dayB && monthA == monthB &&
                                  (yearA == y || yearA == y - 1) && // the lunar year that ends or begins in y
                                  SolarTermOfDay(y, m, d) == uncached::SolarTermOfDay(y, m, d) &&
                                  DateYearGanZhi(y, m, d) == uncached::DateYearGanZhi(y, m, d) &&
                                  MonthGanZhi(y, m, d) == uncached::MonthGanZhi(y, m, d) &&
                                  sy == syB && sm == smB;
                if (!same) {
                    ADD_FAILURE() << "differs on " << y << "-" << m << "-" << d;
                    ++mismatches;
                }
            }
        }
    }
    return mismatches;
}

// Lunar dates around new years and leap months, as calendars print them; both
// ways of evaluating give them.
struct KnownDate {
    const char* Name;
    int Year, Month, Day;
    int LYear, LMonth, LDay;
    bool IsLeap;
};

class LunarCacheKnownDate : public testing::TestWithParam<KnownDate> {};

TEST_P(LunarCacheKnownDate, CachedAndFreshAgree) {
    const KnownDate& c = GetParam();
    bool leapA = !c.IsLeap, leapB = !c.IsLeap;
    int dayA = 0, monthA = 0, yearA = 0, dayB = 0, monthB = 0, yearB = 0;
    ASSERT_TRUE(SolarToLunar(c.Year, c.Month, c.Day, leapA, dayA, monthA, yearA));
    ASSERT_TRUE(uncached::SolarToLunar(c.Year, c.Month, c.Day, leapB, dayB, monthB, yearB));
    EXPECT_EQ(yearA, c.LYear);
    EXPECT_EQ(monthA, c.LMonth);
    EXPECT_EQ(dayA, c.LDay);
    EXPECT_EQ(leapA, c.IsLeap);
    EXPECT_EQ(yearB, c.LYear);
    EXPECT_EQ(monthB, c.LMonth);
    EXPECT_EQ(dayB, c.LDay);
    EXPECT_EQ(leapB, c.IsLeap);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, LunarCacheKnownDate,
    testing::Values(KnownDate{"d1900_01_30_last_of_lunar_1899", 1900, 1, 30, 1899, 12, 30, false},
                    KnownDate{"d1900_01_31_spring_festival", 1900, 1, 31, 1900, 1, 1, false},
                    KnownDate{"d2023_01_21_eve", 2023, 1, 21, 2022, 12, 30, false},
                    KnownDate{"d2023_01_22_spring_festival", 2023, 1, 22, 2023, 1, 1, false},
                    KnownDate{"d2023_03_22_leap_second_month", 2023, 3, 22, 2023, 2, 1, true},
                    KnownDate{"d2024_02_09_eve", 2024, 2, 9, 2023, 12, 30, false},
                    KnownDate{"d2024_02_10_spring_festival", 2024, 2, 10, 2024, 1, 1, false},
                    KnownDate{"d2033_12_22_leap_eleventh_month", 2033, 12, 22, 2033, 11, 1, true}),
    [](const testing::TestParamInfo<KnownDate>& info) { return std::string(info.param.Name); });

TEST(LunarCache, SameResultsAsFreshEvaluationForYears1To2100) {
    // Two halves side by side; the years are independent of each other.
    int first = 0, second = 0;
    std::thread worker([&] { first = CompareYears(1, 1300); });
    second = CompareYears(1300, 2101);
    worker.join();
    EXPECT_EQ(first + second, 0);
}

// Cached and fresh SolarToLunar, lunar year included, on the days of each year
// where the lunar year can turn: its first and last day and the day before and
// the day of its lunar new year.
TEST(LunarCache, LunarYearWhereItTurns) {
    const auto same = [](int y, int m, int d) {
        bool leapA = false, leapB = true;
        int a[3] = {0, 0, 0}, b[3] = {-1, -1, -1};
        const bool okA = SolarToLunar(y, m, d, leapA, a[0], a[1], a[2]);
        const bool okB = uncached::SolarToLunar(y, m, d, leapB, b[0], b[1], b[2]);
        return okA && okB && leapA == leapB && a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    };
    for (int y = 1; y <= LastLunarYear; ++y) {
        EXPECT_TRUE(same(y, 1, 1)) << y << "-1-1";
        EXPECT_TRUE(same(y, 12, 31)) << y << "-12-31";
        int ny[3] = {};
        if (!uncached::LunarToSolar(y, 1, 1, false, ny[0], ny[1], ny[2]) || ny[0] != y)
            continue;
        EXPECT_TRUE(same(ny[0], ny[1], ny[2])) << "new year " << y;
        int before[3] = {};
        ASSERT_TRUE(FixedDayToDate(FixedDay(ny[0], ny[1], ny[2]) - 1, before[0], before[1], before[2]));
        EXPECT_TRUE(same(before[0], before[1], before[2])) << "eve of new year " << y;
    }
}

TEST(LunarCache, NewYearsAndTermsOfEveryYear) {
    for (int y = FirstLunarYear; y <= LastLunarYear; ++y) {
        int a[3] = {}, b[3] = {};
        const bool okA = LunarToSolar(y, 1, 1, false, a[0], a[1], a[2]);
        const bool okB = uncached::LunarToSolar(y, 1, 1, false, b[0], b[1], b[2]);
        ASSERT_EQ(okA, okB) << y;
        if (okA) {
            ASSERT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << y;
        }
        for (int n = 1; n <= 25; ++n) ASSERT_EQ(TermDay(y, n), uncached::TermDay(y, n)) << y << " " << n;
    }
}

} // namespace
} // namespace lunar
