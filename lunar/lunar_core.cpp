/*
 * Computes Chinese calendar values from two series: the day of year of 25 solar terms, and the
 * days of 15 new moons around a year, both adjusted by correction tables. The rules built on them
 * are templates over a Source that supplies the series values. These rules cover term dates,
 * sexagenary year and month, lunar day and month, and both directions of the solar-lunar
 * conversion. The Source is either Fresh, recomputed on each call, or Remembered, stored per year
 * in slots that std::call_once fills once. Functions in lunar use Remembered, those in
 * lunar::uncached use Fresh, and name lookups read tables built at compile time.
 */
#include "lunar/lunar_core.h"

#include <cmath>
#include <mutex>

#include "lunar/date_time.h"

namespace lunar {

namespace {

// ---- Name tables built at compile time -------------------------------------------

// A short UTF-8 name stored in place: up to two CJK characters of three bytes.
struct ShortName {
    // View takes its length from Size, so no terminating zero is needed. Append does not check
    // length, so the parts appended must total seven bytes or fewer.
    char Text[7] = {};
    int Size = 0;
    constexpr void Append(std::string_view part) {
        for (char ch : part) Text[Size++] = ch;
    }
    constexpr std::string_view View() const { return {Text, static_cast<std::size_t>(Size)}; }
};

// Entry i is TianGan[i mod 10] followed by DiZhi[i mod 12]: 甲子, 乙丑, ..., 癸亥.
constexpr std::array<ShortName, 60> GanZhiNames = [] {
    // Because 60 is the least common multiple of 10 and 12, the 60 indices give 60 different
    // stem-branch pairs; index 10, for example, pairs stem 0 with branch 10.
    std::array<ShortName, 60> names{};
    for (int i = 0; i < 60; ++i) {
        names[i].Append(TianGan[i % 10]);
        names[i].Append(DiZhi[i % 12]);
    }
    return names;
}();

// Lunar day names 1..30 from a prefix and a numeral; 10 is 初十, 20 二十, 30 三十.
constexpr std::array<ShortName, 31> CnDayNames = [] {
    std::array<ShortName, 31> names{};
    for (int day = 1; day <= 30; ++day) {
        // Days not ending in zero use their tens digit as prefix (1..9 use 0, 21..29 use 2). Days
        // 10, 20 and 30 use prefixes 0, 4 and 5, each with numeral 10. Entry 0 stays empty.
        int tens = day / 10;
        int unit = day % 10;
        if (unit == 0) {
            unit = 10;
            tens = day == 10 ? 0 : tens + 2;
        }
        names[day].Append(CnDayPrefixes[tens]);
        names[day].Append(CnNumerals[unit]);
    }
    return names;
}();

static_assert(GanZhiNames[0].View() == "甲子" && GanZhiNames[59].View() == "癸亥");
static_assert(CnDayNames[10].View() == "初十" && CnDayNames[20].View() == "二十");
static_assert(CnDayNames[21].View() == "廿一" && CnDayNames[30].View() == "三十");

// ---- The series --------------------------------------------------------------

constexpr long double Pi = 3.141592653589793238462643383279502884L;

// For finite x the result lies in [0, 1), negative x included: Frac(-0.25) is 0.75.
long double Frac(long double x) { return x - std::floor(x); }

int FloorToInt(long double x) { return static_cast<int>(std::floor(x)); }

long double SeriesTermDayOfYear(int Year, int N) noexcept {
    // Years up to 0 are shifted up by one before the series.
    const long double y = Year > 0 ? Year : Year + 1;
    const long double m = y - 100;
    const long double a =
        y * (365.2423112L - 6.4e-14L * m * m - 3.047e-8L * m) + 15.218427L * N + 1721050.71301L;
    const long double b = 0.0003L * y - 0.372781384L - 0.2617913325L * N;
    const long double d =
        (1.945L * std::sin(b) - 0.01206L * std::sin(2 * b)) * (1.048994L - 2.583e-5L * y);
    const long double e = -0.0018L * std::sin(2.313908653L * y - 0.439822951L - 3.0443L * N);
    // The sum is taken relative to FixedDay(y, 1, 0), and TermDateOf reads its floored value as a
    // day of year with January 1 as day 1.
    const int yearStart = FixedDay(static_cast<int>(y), 1, 0);
    return a + d + e - yearStart - 1721425;
}

int SeriesTermDay(int Year, int N) noexcept {
    // Each correction row for this Year and N shifts the floored day by the distance between its
    // right date and its series date in that year. A series date of March 5 with a right date of
    // March 6 adds 1.
    int day = FloorToInt(SeriesTermDayOfYear(Year, N));
    for (const TermCorrection& row : TermCorrections) {
        if (row.Year == Year && row.N == N)
            day += DayOfYear(Year, row.RightMonth, row.RightDay) -
                   DayOfYear(Year, row.SeriesMonth, row.SeriesDay);
    }
    return day;
}

// Days of the fifteen new moons v = -1..13 after lunation k of the year, on the
// FixedDay scale in China Standard Time. They depend on the year alone.
using MoonDays = std::array<int, 15>;

MoonDays SeriesMoonDays(int Year) noexcept {
    // k depends on Year alone, so all fifteen floored days do too. Entry v + 1 holds step v of the
    // loop.
    const int k = FloorToInt((Year - 1900) * 12.3685L);
    const long double t = (Year - 1899.5L) / 100;
    const long double t2 = t * t;
    const long double t3 = t2 * t;
    const long double base =
        0.75933L - 0.0002172L * t2 - 1.55e-7L * t3 + 0.53058868L * k - 0.000837L * t + 8.0L / 24 + 0.5L;
    const long double r = 57.29577951308232L;
    const long double ms0 = 2 * Pi * Frac(0.08084821133L * k) + 359.2242L / r -
                            (0.0000333L / r) * t2 - (0.00000347L / r) * t3;
    const long double mm0 = 2 * Pi * Frac(0.07171366128L * k) + 306.0253L / r +
                            (0.0107306L / r) * t2 + (0.00001236L / r) * t3;
    const long double f0 = 2 * Pi * Frac(0.08519585128L * k) + 21.2964L / r -
                           (0.0016528L / r) * t2 - (0.00000239L / r) * t3;
    MoonDays days{};
    for (int v = -1; v <= 13; ++v) {
        const long double ms = ms0 + 0.507984293L * v;
        const long double mm = mm0 + 6.73377553L * v;
        const long double f = f0 + 6.818486628L * v;
        const long double c = (0.1734L - 0.000393L * t) * std::sin(ms) - 0.4068L * std::sin(mm) +
                              0.0021L * std::sin(2 * ms) + 0.0161L * std::sin(2 * mm) +
                              0.0104L * std::sin(2 * f) - 0.0074L * std::sin(ms - mm) -
                              0.0051L * std::sin(ms + mm);
        const long double j = (29 * k + 693595) + 28 * v + (base + 1.53058868L * v + c);
        days[static_cast<unsigned>(v + 1)] = FloorToInt(j);
    }
    return days;
}

struct LunarDate {
    int Year = 0, Month = 0, Day = 0;
};

// ---- Sources of the per-year values ------------------------------------------
//
// Each rule below is written once, as a template over where its per-year values
// (new-moon days, term days, the date of the lunar new year) come from: evaluated
// afresh, or remembered per year after the first evaluation. Both give the same
// numbers by construction; the slow test compares them over the whole range.

template <class Source> int LunarDayOf(int Year, int Month, int Day) noexcept;
template <class Source>
bool LunarMonthDayOf(int Year, int Month, int Day, bool& IsLeap, int& LDay, int& LMonth) noexcept;
template <class Source>
bool LunarToSolarOf(int LYear, int LMonth, int LDay, bool IsLeap, int& Year, int& Month,
                    int& Day) noexcept;

struct Fresh {
    static MoonDays Moons(int Year) noexcept { return SeriesMoonDays(Year); }
    static int Term(int Year, int N) noexcept { return SeriesTermDay(Year, N); }
    static bool NewYear(int Year, LunarDate& out) noexcept {
        return LunarToSolarOf<Fresh>(Year, 1, 1, false, out.Year, out.Month, out.Day);
    }
};

// There is one slot per year from FirstLunarYear to LastLunarYear. Each of a slot's three parts is
// filled on its own, at most once, on first use.
constexpr int CachedYears = LastLunarYear - FirstLunarYear + 1;

struct YearSlot {
    std::once_flag MoonOnce;
    MoonDays Moons{};
    std::once_flag TermOnce;
    std::array<int, 26> Terms{}; // index 1..25
    std::once_flag NewYearOnce;
    bool NewYearFound = false;
    LunarDate NewYear;
};

YearSlot& SlotOf(int Year) noexcept {
    static YearSlot slots[CachedYears];
    return slots[Year - FirstLunarYear];
}

bool Cached(int Year) noexcept { return Year >= FirstLunarYear && Year <= LastLunarYear; }

struct Remembered {
    // No range check here: the only callers, LunarDay and LunarMonthDayOf, test the year before
    // any slot is indexed.
    static const MoonDays& Moons(int Year) noexcept {
        YearSlot& slot = SlotOf(Year);
        std::call_once(slot.MoonOnce, [&] { slot.Moons = SeriesMoonDays(Year); });
        return slot.Moons;
    }
    static int Term(int Year, int N) noexcept {
        // Years without a slot and N outside 1..25 fall back to the series. The first in-range
        // request for a year computes all 25 terms; N reaches 25 from SolarMonthOf at i = 12.
        if (!Cached(Year) || N < 1 || N > 25) return SeriesTermDay(Year, N);
        YearSlot& slot = SlotOf(Year);
        std::call_once(slot.TermOnce, [&] {
            for (int n = 1; n <= 25; ++n) slot.Terms[n] = SeriesTermDay(Year, n);
        });
        return slot.Terms[N];
    }
    static bool NewYear(int Year, LunarDate& out) noexcept {
        YearSlot& slot = SlotOf(Year);
        // The success flag is cached as well, so a year whose 正月初一 is not found is not searched
        // again. The search reaches only Moons and the month rule, never NewYear, so this
        // once_flag is not re-entered.
        std::call_once(slot.NewYearOnce, [&] {
            LunarDate found;
            slot.NewYearFound = LunarToSolarOf<Remembered>(Year, 1, 1, false, found.Year,
                                                           found.Month, found.Day);
            slot.NewYear = found;
        });
        if (slot.NewYearFound) out = slot.NewYear;
        return slot.NewYearFound;
    }
};

// ---- Solar-term rules --------------------------------------------------------

template <class Source> bool TermDateOf(int Year, int Index, int& Month, int& Day) noexcept {
    // Index 0..23 maps to series number Index + 1. The day of year is walked through the month
    // lengths: 35 passes January's 31 and lands on February 4.
    if (Index < 0 || Index > 23) return false;
    int c = Source::Term(Year, Index + 1);
    for (int i = 1; i <= 12; ++i) {
        const int days = MonthDays(Year, i);
        if (c <= days) {
            Month = i;
            Day = c;
            return true;
        }
        c -= days;
    }
    return false; // not reached: every term falls inside its year
}

template <class Source> std::string_view SolarTermOfDayOf(int Year, int Month, int Day) noexcept {
    if (Month < 1 || Month > 12) return {};
    int m = 0, d = 0;
    // Month M can hold terms 2M - 2 and 2M - 1, and their names lie 22 and 23 places on in
    // TermNames, modulo 24. January therefore checks terms 0 and 1 and names entries 22 and 23,
    // while March checks 4 and 5 and names entries 2 and 3.
    if (TermDateOf<Source>(Year, 2 * Month - 2, m, d) && m == Month && d == Day)
        return TermNames[(2 * (Month - 1) + 22) % 24];
    if (TermDateOf<Source>(Year, 2 * Month - 1, m, d) && m == Month && d == Day)
        return TermNames[(2 * (Month - 1) + 23) % 24];
    return {};
}

template <class Source> int DateYearGanZhiOf(int Year, int Month, int Day) noexcept {
    const int d = DayOfYear(Year, Month, Day);
    // Days before term 3, 立春 as SolarMonthOf notes, take the previous year's sexagenary index.
    return YearGanZhi(d < Source::Term(Year, 3) ? Year - 1 : Year);
}

template <class Source>
void SolarMonthOf(int Year, int Month, int Day, int& SolarYear, int& MonthNo) noexcept {
    const int d = DayOfYear(Year, Month, Day);
    if (d < Source::Term(Year, 3)) {
        // Before 立春: month 12 from the 小寒 of this same January, else month 11.
        SolarYear = Year - 1;
        MonthNo = d < Source::Term(Year, 1) ? 11 : 12;
        return;
    }
    SolarYear = Year;
    int month = 1;
    // Month i begins at term 2i + 1 (3, 5, ..., 25) and the loop keeps the last one passed. A day
    // between terms 5 and 7 is month 2, and a day before term 5 stays month 1.
    for (int i = 1; i <= 12; ++i) {
        if (d < Source::Term(Year, 2 * i + 1)) break;
        month = i;
    }
    MonthNo = month;
}

template <class Source> int MonthGanZhiOf(int Year, int Month, int Day) noexcept {
    int solarYear = 0, p = 0;
    SolarMonthOf<Source>(Year, Month, Day, solarYear, p);
    // The year's index modulo 10 is its stem, as in GanZhiNames, and FirstStem gives month 1's
    // stem, repeating every five stems. Branches run from 2 for month 1 to 11 for month 10, then 0
    // and 1. For stem 0 in month 3 the stem is (2 + 2) % 10 = 4 and the branch is 4.
    const int s = YearGanZhi(solarYear) % 10;
    static constexpr int FirstStem[10] = {2, 4, 6, 8, 0, 2, 4, 6, 8, 0};
    const int stem = (FirstStem[s] + p - 1) % 10;
    const int branch = (p + 1) % 12;
    return GanZhiOf(stem, branch);
}

// ---- Lunar rules -------------------------------------------------------------

template <class Source> int LunarDayOf(int Year, int Month, int Day) noexcept {
    const auto& moons = Source::Moons(Year);
    const int fixed = FixedDay(Year, Month, Day);
    int result = -1;
    // Later entries overwrite earlier ones, so the last new moon in array order that lies 0..29
    // days before the date sets the day. When there is none, -1 is returned and no correction
    // applies.
    for (int moon : moons) {
        const int d0 = fixed - moon;
        if (d0 >= 0 && d0 <= 29) result = d0 + 1; // the latest new moon not after the date
    }
    if (result < 1) return result;
    for (const DayCorrection& row : DayCorrections) {
        if (row.Year != Year) continue;
        // Dates compare as month * 100 + day, so March 5 is 305. A covered day moves by Change and
        // wraps into 1..30, so 30 + 1 gives 1.
        const int c = Month * 100 + Day;
        if (c >= row.FromMonth * 100 + row.FromDay && c <= row.ThroughMonth * 100 + row.ThroughDay) {
            result += row.Change;
            if (result > 30) result -= 30;
            if (result < 1) result += 30;
        }
    }
    return result;
}

// Whole-number adjustments of the month count for the early years.
constexpr int MonthCountAdjustment(int Year) noexcept {
    // Net results: +1 for 238..240, 0 for 24..237, +1 for 9..23, 0 for -254..8, +1 for -255, +3
    // for -256 down to -721, and +4 from -722 down.
    int adj = 0;
    if (Year <= 240) ++adj;
    if (Year <= 237) --adj;
    if (Year < 24) ++adj;
    if (Year < 9) --adj;
    if (Year <= -255) ++adj;
    if (Year <= -256) adj += 2;
    if (Year <= -722) ++adj;
    return adj;
}

// The month rule, given the date's lunar day (corrections included).
int LunarMonthFromDay(int Year, int Month, int Day, int lunarDay) noexcept {
    // C++ % keeps the sign of the dividend, so -1 % 100 is -1.
    int e = lunarDay % 100;
    if (e < 0) e += 100; // -1 (no new moon) reads as 99
    const int fixed = FixedDay(Year, Month, Day);
    // For a found lunar day, fixed - e is the day before day 1 of the date's month. Its distance
    // from LunarEpoch in mean months is rounded to the count q.
    const long double span = static_cast<long double>(fixed - LunarEpoch - e) / MeanMonth;
    const int q = static_cast<int>(std::nearbyint(span)); // ties to even
    const int n = q - LeapCount(Year) + MonthCountAdjustment(Year) - 3;
    const int m = Mod(n, 12) + 1;

    // A January day before day e whose month number equals last year's leap digit is last year's
    // leap month. When this year's digit equals m, the month is leap from March on, and also
    // earlier when the digit is 12; otherwise it steps to m + 1. A digit above m, or a positive
    // digit with the Gregorian month before m, also steps to the next month, wrapping 12 to 1. A
    // negative result marks a leap month.
    if (LeapDigit(Year - 1) == m && Month == 1 && Day < e) return -m;
    const int w = LeapDigit(Year);
    const int next = m + 1 > 12 ? 1 : m + 1;
    if (w == m) {
        if (Month >= 3) return -m;
        return w == 12 ? -m : m + 1;
    }
    if (w > m) return next;
    if (Month < m && w > 0) return next;
    return m;
}

template <class Source>
bool LunarMonthDayOf(int Year, int Month, int Day, bool& IsLeap, int& LDay, int& LMonth) noexcept {
    // Out-of-range years fail here before any slot is touched. A day of -1 is passed on as it is.
    if (Year < FirstLunarYear || Year > LastLunarYear) return false;
    const int day = LunarDayOf<Source>(Year, Month, Day);
    const int month = LunarMonthFromDay(Year, Month, Day, day);
    IsLeap = month < 0;
    LDay = day;
    LMonth = month < 0 ? -month : month;
    return true;
}

template <class Source>
bool LunarToSolarOf(int LYear, int LMonth, int LDay, bool IsLeap, int& Year, int& Month,
                    int& Day) noexcept {
    if (IsLeap && LeapMonth(LYear) != LMonth) return false;
    // Binary search over the fixed days from 1 January of LYear to 31 December of LYear + 1.
    // Probes yield only month and day, so the lunar year is tracked from LYear: it rises when a
    // move up sees the month number drop, and falls when a move down sees it rise.
    enum { None, Up, Down } direction = None;
    int lo = FixedDay(LYear, 1, 1);
    int hi = FixedDay(LYear + 1, 12, 31);
    int trackedYear = LYear;
    int previousMonth = 0;
    bool finalStep = false;
    int steps = 0;
    while (hi > lo) {
        if (++steps > 100) return false;
        // lo and hi are set to mid rather than past it, so a two-day window would keep probing lo.
        // Once hi - lo is 1, later probes add one so hi is tested too (lo 10, hi 11: probe 10,
        // then 11). The 100-step cap ends a search that never matches.
        int mid = Div(lo + hi, 2);
        if (finalStep) ++mid;
        if (hi - lo == 1) finalStep = true;
        int y = 0, m = 0, d = 0;
        if (!FixedDayToDate(mid, y, m, d)) return false;
        bool leap = false;
        int ld = 0, lm = 0;
        if (!LunarMonthDayOf<Source>(y, m, d, leap, ld, lm)) return false;
        if (direction == Up && lm < previousMonth) ++trackedYear;
        if (direction == Down && lm > previousMonth) --trackedYear;
        int order = 0; // <0: the probe lies before the wanted date
        // The order compares year first, then month, then ordinary before leap for the same
        // number, then day.
        if (trackedYear != LYear) order = trackedYear < LYear ? -1 : 1;
        else if (lm != LMonth) order = lm < LMonth ? -1 : 1;
        else if (leap != IsLeap) order = IsLeap ? -1 : 1;
        else if (ld != LDay) order = ld < LDay ? -1 : 1;
        if (order == 0) {
            Year = y;
            Month = m;
            Day = d;
            return true;
        }
        if (order < 0) {
            lo = mid;
            direction = Up;
        } else {
            hi = mid;
            direction = Down;
        }
        previousMonth = lm;
    }
    return false;
}

template <class Source>
bool SolarToLunarOf(int Year, int Month, int Day, bool& IsLeap, int& LDay, int& LMonth,
                    int& LYear) noexcept {
    bool leap = false;
    int ld = 0, lm = 0;
    if (!LunarMonthDayOf<Source>(Year, Month, Day, leap, ld, lm)) return false;
    int ly = Year;
    LunarDate newYear;
    // A date before its Gregorian year's 正月初一 belongs to lunar year Year - 1. If that new year is
    // not found, the year stays Year.
    if (Source::NewYear(Year, newYear)) {
        const bool before = Year != newYear.Year   ? Year < newYear.Year
                            : Month != newYear.Month ? Month < newYear.Month
                                                     : Day < newYear.Day;
        if (before) ly = Year - 1;
    }
    IsLeap = leap;
    LDay = ld;
    LMonth = lm;
    LYear = ly;
    return true;
}

} // namespace

// ---- Names -----------------------------------------------------------------------

std::string_view GanZhiName(int Index) noexcept {
    if (Index < 0 || Index > 59) return {};
    return GanZhiNames[static_cast<unsigned>(Index)].View();
}

std::string_view AnimalName(int Index) noexcept {
    if (Index < 0 || Index > 11) return {};
    return Animals[static_cast<unsigned>(Index)];
}

std::string_view ConstellationName(int Index) noexcept {
    if (Index < 0 || Index > 11) return {};
    return Constellations[static_cast<unsigned>(Index)];
}

std::string_view CnDayName(int Day) noexcept {
    if (Day < 1 || Day > 30) return {};
    return CnDayNames[static_cast<unsigned>(Day)].View();
}

// ---- Cached entry points ---------------------------------------------------------

long double TermDayOfYear(int Year, int N) noexcept { return SeriesTermDayOfYear(Year, N); }
int TermDay(int Year, int N) noexcept { return Remembered::Term(Year, N); }

bool TermDate(int Year, int Index, int& Month, int& Day) noexcept {
    return TermDateOf<Remembered>(Year, Index, Month, Day);
}

std::string_view SolarTermOfDay(int Year, int Month, int Day) noexcept {
    return SolarTermOfDayOf<Remembered>(Year, Month, Day);
}

std::string_view SolarTermOfDate(double Date) noexcept {
    int y = 0, m = 0, d = 0;
    if (!DecodeDate(Date, y, m, d)) return {};
    return SolarTermOfDay(y, m, d);
}

int DateYearGanZhi(int Year, int Month, int Day) noexcept {
    return DateYearGanZhiOf<Remembered>(Year, Month, Day);
}

void SolarMonth(int Year, int Month, int Day, int& SolarYear, int& MonthNo) noexcept {
    SolarMonthOf<Remembered>(Year, Month, Day, SolarYear, MonthNo);
}

int MonthGanZhi(int Year, int Month, int Day) noexcept {
    return MonthGanZhiOf<Remembered>(Year, Month, Day);
}

int LunarDay(int Year, int Month, int Day) noexcept {
    // Years without a slot go to Fresh because Remembered::Moons indexes the slot array unchecked.
    // LunarMonth inherits this choice through LunarDay.
    if (!Cached(Year)) return LunarDayOf<Fresh>(Year, Month, Day);
    return LunarDayOf<Remembered>(Year, Month, Day);
}

int LunarMonth(int Year, int Month, int Day) noexcept {
    return LunarMonthFromDay(Year, Month, Day, LunarDay(Year, Month, Day));
}

bool LunarMonthDay(int Year, int Month, int Day, bool& IsLeap, int& LDay, int& LMonth) noexcept {
    return LunarMonthDayOf<Remembered>(Year, Month, Day, IsLeap, LDay, LMonth);
}

bool SolarToLunar(int Year, int Month, int Day, bool& IsLeap, int& LDay, int& LMonth,
                  int& LYear) noexcept {
    return SolarToLunarOf<Remembered>(Year, Month, Day, IsLeap, LDay, LMonth, LYear);
}

bool LunarToSolar(int LYear, int LMonth, int LDay, bool IsLeap, int& Year, int& Month,
                  int& Day) noexcept {
    return LunarToSolarOf<Remembered>(LYear, LMonth, LDay, IsLeap, Year, Month, Day);
}

bool DateToLunar(double Date, bool& IsLeap, int& LDay, int& LMonth, int& LYear) noexcept {
    int y = 0, m = 0, d = 0;
    if (!DecodeDate(Date, y, m, d)) return false;
    return SolarToLunar(y, m, d, IsLeap, LDay, LMonth, LYear);
}

// ---- Uncached entry points -------------------------------------------------------

namespace uncached {

// These recompute the series on every call, even for years that have a slot.
long double TermDayOfYear(int Year, int N) noexcept { return SeriesTermDayOfYear(Year, N); }
int TermDay(int Year, int N) noexcept { return Fresh::Term(Year, N); }

bool TermDate(int Year, int Index, int& Month, int& Day) noexcept {
    return TermDateOf<Fresh>(Year, Index, Month, Day);
}

std::string_view SolarTermOfDay(int Year, int Month, int Day) noexcept {
    return SolarTermOfDayOf<Fresh>(Year, Month, Day);
}

int DateYearGanZhi(int Year, int Month, int Day) noexcept {
    return DateYearGanZhiOf<Fresh>(Year, Month, Day);
}

void SolarMonth(int Year, int Month, int Day, int& SolarYear, int& MonthNo) noexcept {
    SolarMonthOf<Fresh>(Year, Month, Day, SolarYear, MonthNo);
}

int MonthGanZhi(int Year, int Month, int Day) noexcept {
    return MonthGanZhiOf<Fresh>(Year, Month, Day);
}

int LunarDay(int Year, int Month, int Day) noexcept { return LunarDayOf<Fresh>(Year, Month, Day); }

int LunarMonth(int Year, int Month, int Day) noexcept {
    return LunarMonthFromDay(Year, Month, Day, LunarDayOf<Fresh>(Year, Month, Day));
}

bool LunarMonthDay(int Year, int Month, int Day, bool& IsLeap, int& LDay, int& LMonth) noexcept {
    return LunarMonthDayOf<Fresh>(Year, Month, Day, IsLeap, LDay, LMonth);
}

bool SolarToLunar(int Year, int Month, int Day, bool& IsLeap, int& LDay, int& LMonth,
                  int& LYear) noexcept {
    return SolarToLunarOf<Fresh>(Year, Month, Day, IsLeap, LDay, LMonth, LYear);
}

bool LunarToSolar(int LYear, int LMonth, int LDay, bool IsLeap, int& Year, int& Month,
                  int& Day) noexcept {
    return LunarToSolarOf<Fresh>(LYear, LMonth, LDay, IsLeap, Year, Month, Day);
}

} // namespace uncached

} // namespace lunar
