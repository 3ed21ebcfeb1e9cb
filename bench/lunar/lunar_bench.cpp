// Cost of filling the lunar day record, of the 休/班 look-up and of the lunar
// date look-up.

#include <benchmark/benchmark.h>

#include <string>

#include "lunar/anniversaries.h"
#include "lunar/chn_calendar_use.h"
#include "lunar/date_time.h"
#include "lunar/lunar_core.h"
#include "lunar/off_days.h"

namespace {

double DateTime(int y, int m, int d) {
    double dt = 0;
    lunar::EncodeDate(y, m, d, dt);
    return dt;
}

// The look-up of a month's days among 200 of the user's dates (half lunar),
// as the calendar makes it for every month it shows; per month.
void BM_AnniversariesOfAMonth(benchmark::State& state) {
    std::vector<lunar::Anniversary> items;
    for (int i = 0; i < 200; ++i) {
        const bool lunarDate = i % 2 == 0;
        items.push_back({lunarDate, lunarDate && i % 10 == 0, i % 12 + 1,
                         lunarDate ? (i * 7) % 30 + 1 : (i * 5) % 28 + 1, "x"});
    }
    const lunar::Anniversaries dates(std::move(items));
    int month = 0;
    for (auto _ : state) {
        const int m = month++ % 12 + 1;
        for (int d = 1; d <= lunar::GregorianMonthDays(2024, m); ++d)
            benchmark::DoNotOptimize(dates.On(2024, m, d).size());
    }
}
BENCHMARK(BM_AnniversariesOfAMonth)->Unit(benchmark::kMicrosecond);

// One SetDate for every day of 1900..2100 per iteration; the figure reported is
// the time per fill.
void BM_SetDateEveryDay1900To2100(benchmark::State& state) {
    const double from = DateTime(1900, 1, 1);
    const double to = DateTime(2100, 12, 31);
    lunar::TChnCal cal;
    for (auto _ : state) {
        for (double dt = from; dt <= to; dt += 1) {
            cal.SetDate(dt);
            benchmark::DoNotOptimize(cal.FCnDay.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(to - from + 1));
}
BENCHMARK(BM_SetDateEveryDay1900To2100)->Unit(benchmark::kMillisecond);

// The same on a fresh record for every day, as dorvel-lunar --tsv does.
void BM_SetDateFreshRecord(benchmark::State& state) {
    const double from = DateTime(1900, 1, 1);
    const double to = DateTime(2100, 12, 31);
    for (auto _ : state) {
        for (double dt = from; dt <= to; dt += 1) {
            lunar::TChnCal cal;
            cal.SetDate(dt);
            benchmark::DoNotOptimize(cal.FCnDay.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(to - from + 1));
}
BENCHMARK(BM_SetDateFreshRecord)->Unit(benchmark::kMillisecond);

// What the calendar control does for one view: the selected day, then every day
// of its month (February 2024).
void BM_MonthFill(benchmark::State& state) {
    const double first = DateTime(2024, 2, 1);
    lunar::TChnCal cal;
    for (auto _ : state) {
        cal.SetDate(DateTime(2024, 2, 10));
        for (int day = 0; day < 29; ++day) {
            cal.SetDate(first + day);
            benchmark::DoNotOptimize(cal.FCnDay.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_MonthFill)->Unit(benchmark::kMicrosecond);

// The rules evaluated afresh, without the per-year cache, for comparison.
void BM_UncachedSolarToLunar(benchmark::State& state) {
    int day = 0;
    for (auto _ : state) {
        bool leap = false;
        int ld = 0, lm = 0, ly = 0;
        lunar::uncached::SolarToLunar(2024, 1 + day % 12, 1 + day % 28, leap, ld, lm, ly);
        benchmark::DoNotOptimize(ld);
        ++day;
    }
}
BENCHMARK(BM_UncachedSolarToLunar)->Unit(benchmark::kMicrosecond);

// The 休/班 marks of a month, with a user's file of a year's schedule loaded, as
// the calendar asks for them on every month step.
void BM_OffDaysOfMonth(benchmark::State& state) {
    lunar::OffDays days;
    std::string file;
    for (int day = 1; day <= 28; ++day) file += "2027-02-" + std::to_string(day) + (day % 7 ? " 休\n" : " 班\n");
    days.AddUserText(file);
    int month = 0;
    for (auto _ : state) {
        const auto marks = days.OfMonth(2024 + month / 12 % 4, 1 + month % 12);
        benchmark::DoNotOptimize(marks.data());
        ++month;
    }
}
BENCHMARK(BM_OffDaysOfMonth)->Unit(benchmark::kMicrosecond);

// From a lunar date to its day: a date found early in the year, one found late,
// and one that does not exist (the whole span is searched).
void BM_LunarDateToDay(benchmark::State& state) {
    const int month = static_cast<int>(state.range(0));
    const int day = static_cast<int>(state.range(1));
    for (auto _ : state) {
        double found = 0;
        benchmark::DoNotOptimize(lunar::LunarDateToDay(2024, month, day, false, found));
    }
}
BENCHMARK(BM_LunarDateToDay)->Args({1, 15})->Args({12, 29})->Args({1, 30})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
