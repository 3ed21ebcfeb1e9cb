/*
 * Fills the per-day record of a calendar from a date-time: TChnCal::SetDate converts the date
 * through SolarToLunar, then gathers names, sexagenary indices, festivals, the solar term and an
 * era text, and reuses the year and month texts while those numbers repeat. Gregorian festivals
 * are matched by month and day or by the n-th weekday of a month. Lunar festivals are matched by a
 * month-day key, and 除夕 is found by converting the next day. Era texts come from comma-separated
 * rows of EraTable, which are parsed once into a per-year vector. LunarDateToDay and
 * LunarMonthLength work backwards by walking every day of two Gregorian years.
 */
#include "lunar/chn_calendar_use.h"

#include <charconv>
#include <vector>

#include "lunar/date_time.h"
#include "lunar/era_table.h"
#include "lunar/lunar_core.h"

namespace lunar {

// ---- Festivals -------------------------------------------------------------------

std::string_view HolidayOfDate(int Day, double Date) noexcept {
    // Only the month and year are taken from Date. The day compared below is the Day argument, and
    // weekday belongs to that year and month on day Day, or is 0 when that date cannot be encoded.
    int year = 0, month = 0, day = 0;
    if (!DecodeDate(Date, year, month, day)) return {};
    double cell = 0;
    const int weekday = EncodeDate(year, month, Day, cell) ? DayOfWeek(cell) : 0; // 1 = Sunday
    // week counts the whole weeks before Day: days 1..7 give 0 and 8..14 give 1. A Sunday in week
    // 1 is the second Sunday of May, for example Day 12 on a Sunday. Week 2 gives the third Sunday
    // of June, and a Thursday (5) in week 3 gives the fourth Thursday of November.
    const int week = (Day - 1) / 7;
    switch (month) {
    case 1: if (Day == 1) return "元旦节"; break;
    case 2: if (Day == 14) return "情人节"; break;
    case 3: if (Day == 8) return "妇女节"; break;
    case 4: if (Day == 1) return "愚人节"; break;
    case 5:
        if (Day == 1) return "劳动节";
        if (Day == 4) return "青年节";
        if (weekday == 1 && week == 1) return "母亲节";
        break;
    case 6:
        if (Day == 1) return "儿童节";
        if (weekday == 1 && week == 2) return "父亲节";
        break;
    case 7: if (Day == 1) return "建党节"; break;
    case 8: if (Day == 1) return "建军节"; break;
    case 9: if (Day == 10) return "教师节"; break;
    case 10:
        if (Day == 1) return "国庆节";
        if (Day == 6) return "老人节";
        if (Day == 31) return "万圣节";
        break;
    case 11:
        if (Day == 8) return "记者日";
        if (weekday == 5 && week == 3) return "感恩节";
        break;
    case 12: if (Day == 25) return "圣诞节"; break;
    default: break;
    }
    return {};
}

// A leap month is folded onto its number, so a leap eighth month on day 15 also yields 中秋节. The
// key is month * 100 + day, so month 5 day 5 gives 505.
std::string_view CnHolidayOfDate(int LMonth, int LDay, double Date) noexcept {
    const int month = LMonth < 0 ? -LMonth : LMonth;
    switch (month * 100 + LDay) {
    case 101: return "春节";
    case 115: return "元宵节";
    case 505: return "端午节";
    case 707: return "七夕节";
    case 815: return "中秋节";
    case 909: return "重阳节";
    case 1208: return "腊八节";
    default: break;
    }
    // Only the twelfth month can hold 除夕. The listed days return empty without looking at the next
    // day.
    if (month != 12) return {};
    switch (LDay) {
    case 1: case 5: case 7: case 8: case 9: case 15: return {};
    default: break;
    }
    bool leap = false;
    int nextDay = 0, nextMonth = 0, nextYear = 0;
    // The day is 除夕 when the day after it converts to 正月初一, which covers both 29-day and 30-day
    // twelfth months. A failed conversion yields empty.
    if (DateToLunar(Date + 1, leap, nextDay, nextMonth, nextYear) && nextMonth == 1 && nextDay == 1)
        return "除夕";
    return {};
}

// ---- Era names -------------------------------------------------------------------

namespace {

constexpr int FirstEraYear = -2069;
constexpr int EraEndYear = 1949; // from here on there is no era text

struct EraRow {
    int FirstYear = 0;
    std::string_view Fields[7];
};

// Strips bytes up to and including the space character from both ends. Every byte of a multibyte
// UTF-8 character is above that value, so those characters stay.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

// Cuts a row at its commas into seven trimmed fields; missing fields stay empty.
EraRow ParseRow(std::string_view row) {
    EraRow out;
    for (int i = 0; i < 7; ++i) {
        const std::size_t comma = row.find(',');
        out.Fields[i] = Trimmed(row.substr(0, comma));
        if (comma == std::string_view::npos) break;
        row.remove_prefix(comma + 1);
    }
    const std::string_view first = out.Fields[0];
    int value = 0;
    // from_chars accepts a leading minus, so years before 1 parse. The year counts only if the
    // whole field is consumed, so a field like "12a" gives 0.
    const auto [end, error] = std::from_chars(first.data(), first.data() + first.size(), value);
    out.FirstYear = error == std::errc() && end == first.data() + first.size() ? value : 0;
    return out;
}

// Builds "[" field 3 "]" field 4, then fields 5 and 6 each after a space, then the year of the
// era. That year is 元 in the era's first year and Year - FirstYear + 1 otherwise, so a row
// starting at 1875 gives 26 for 1900.
std::string EraTextOfRow(const EraRow& row, int Year) {
    std::string text;
    text.reserve(96);
    text += '[';
    text += row.Fields[3];
    text += ']';
    text += row.Fields[4];
    text += ' ';
    text += row.Fields[5];
    text += ' ';
    text += row.Fields[6];
    if (Year == row.FirstYear) text += "元";
    else text += std::to_string(Year - row.FirstYear + 1);
    text += "年";
    return text;
}

template <class RowAt> std::string EraTextFrom(int Year, RowAt rowAt) {
    if (Year >= EraEndYear || Year < FirstEraYear) return {};
    // Row i covers its FirstYear up to, but not including, the next row's FirstYear. The last row
    // serves only as that end bound. The first covering row wins, so rows must ascend by
    // FirstYear, and a year in no row gives empty.
    for (std::size_t i = 0; i + 1 < EraTable.size(); ++i) {
        const EraRow row = rowAt(i);
        const int end = rowAt(i + 1).FirstYear;
        if (row.FirstYear <= Year && Year < end) return EraTextOfRow(row, Year);
    }
    return {};
}

// Every era text, parsed from the table once: index Year - FirstEraYear.
const std::vector<std::string>& EraTexts() {
    // Built once on first use. The strings come from the same EraTextFrom as uncached::EraText, so
    // both return equal texts; there are 4018 entries, for years -2069 through 1948.
    static const std::vector<std::string> texts = [] {
        std::vector<EraRow> rows;
        rows.reserve(EraTable.size());
        for (std::string_view row : EraTable) rows.push_back(ParseRow(row));
        std::vector<std::string> all;
        all.reserve(EraEndYear - FirstEraYear);
        for (int year = FirstEraYear; year < EraEndYear; ++year)
            all.push_back(EraTextFrom(year, [&](std::size_t i) -> const EraRow& { return rows[i]; }));
        return all;
    }();
    return texts;
}

} // namespace

std::string EraText(int Year) {
    if (Year >= EraEndYear || Year < FirstEraYear) return {};
    return EraTexts()[static_cast<std::size_t>(Year - FirstEraYear)];
}

namespace uncached {
std::string EraText(int Year) {
    return EraTextFrom(Year, [](std::size_t i) { return ParseRow(EraTable[i]); });
}
} // namespace uncached

// ---- From a lunar date to the calendar's day --------------------------------------

namespace {

// Calls visit(date, isLeap, lDay, lMonth) for each day the calendar can show in
// the Gregorian years LYear and LYear + 1 (which hold every day of lunar year
// LYear) that belongs to lunar year LYear, until visit returns false.
template <class Visit> void ForEachDayOfLunarYear(int LYear, Visit visit) {
    // EncodeDate rejects years below 1, so lunar year 0 starts its walk at 0001-01-01. When year
    // LYear + 1 cannot be encoded, nothing is visited.
    double first = 0, last = 0;
    if (!EncodeDate(LYear < 1 ? 1 : LYear, 1, 1, first) || !EncodeDate(LYear + 1, 12, 31, last)) return;
    for (double date = first; date <= last; date += 1) {
        bool isLeap = false;
        int lDay = 0, lMonth = 0, lYear = 0;
        if (!DateToLunar(date, isLeap, lDay, lMonth, lYear)) return; // past 2100
        if (lYear == LYear && !visit(date, isLeap, lDay, lMonth)) return;
    }
}

bool LunarMonthExists(int LYear, int LMonth, bool IsLeap) noexcept {
    if (LYear < 0 || LYear > LastLunarYear || LMonth < 1 || LMonth > 12) return false;
    return !IsLeap || LeapMonth(LYear) == LMonth;
}

} // namespace

bool LunarDateToDay(int LYear, int LMonth, int LDay, bool IsLeap, double& Date) noexcept {
    if (!LunarMonthExists(LYear, LMonth, IsLeap) || LDay < 1 || LDay > 30) return false;
    bool found = false;
    // The walk runs in date order, so the first day with the wanted month, leap flag and day is
    // taken, and returning !found stops there. Date is written only on that match.
    ForEachDayOfLunarYear(LYear, [&](double date, bool isLeap, int lDay, int lMonth) {
        if (lMonth == LMonth && isLeap == IsLeap && lDay == LDay) {
            Date = date;
            found = true;
        }
        return !found;
    });
    return found;
}

int LunarMonthLength(int LYear, int LMonth, bool IsLeap) noexcept {
    if (!LunarMonthExists(LYear, LMonth, IsLeap)) return 0;
    int length = 0;
    bool inMonth = false;
    // length keeps the largest lDay seen in the month. The walk stops at the first non-matching
    // day after a matching run: 29 matching days followed by the next month's 初一 return 29.
    ForEachDayOfLunarYear(LYear, [&](double, bool isLeap, int lDay, int lMonth) {
        const bool match = lMonth == LMonth && isLeap == IsLeap;
        if (match && lDay > length) length = lDay;
        if (inMonth && !match) return false; // the month has ended
        inMonth = match;
        return true;
    });
    return length;
}

// ---- The lunar day record --------------------------------------------------------

std::string_view CnMonthName(int Month, bool IsLeap) noexcept {
    static constexpr std::string_view Ordinary[13] = {
        "", "正月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "冬月", "腊月"};
    // A leap month is 闰 and the month's name without 月; the eleventh and twelfth
    // are written with numerals, as calendars print them (闰十一, not 闰冬).
    static constexpr std::string_view Leap[13] = {
        "", "闰正", "闰二", "闰三", "闰四", "闰五", "闰六", "闰七", "闰八", "闰九", "闰十", "闰十一", "闰十二"};
    if (Month < 1 || Month > 12) return {};
    return IsLeap ? Leap[Month] : Ordinary[Month];
}

std::string CnMonthFullName(int Month, bool IsLeap) {
    std::string name(CnMonthName(Month, IsLeap));
    if (IsLeap && !name.empty()) name += "月";
    return name;
}

std::string TChnCal::CnDateText() const {
    return CnMonthFullName(FCnMonthNo < 0 ? -FCnMonthNo : FCnMonthNo, FCnMonthNo < 0) + FCnDay;
}

void TChnCal::SetDate(double Date) {
    // FDateTime is stored before the conversions, so it changes even when the fill fails and the
    // other fields keep the previous day's texts.
    FDateTime = Date;
    int y = 0, m = 0, d = 0;
    if (!DecodeDate(Date, y, m, d)) return;
    bool isLeap = false;
    int lDay = 0, lMonth = 0, lYear = 0;
    if (!SolarToLunar(y, m, d, isLeap, lDay, lMonth, lYear)) return;

    // Every text describes the date itself. The ones that depend only on the
    // lunar year or month are kept when that did not change since the last fill.
    if (lYear != FCnYearNo || FCnYear.empty()) {
        // FCnYear is empty before the first fill. That forces these texts even when the lunar year
        // equals the initial FCnYearNo of 0.
        FCnYear = std::to_string(lYear);
        FAnimal = AnimalName(YearAnimal(lYear));
        FCnYearGanZhi = GanZhiName(YearGanZhi(lYear));
        FEraText = EraText(lYear);
    }
    FCnYearNo = lYear;
    // FYearGanZhi follows the year that starts at 立春, while FCnYearGanZhi follows the lunar year,
    // so the two can differ near the new year.
    FYearGanZhi = GanZhiName(DateYearGanZhi(y, m, d));

    // Negating a leap month makes 闰四月 and 四月 count as different months for the reuse test.
    const int monthNo = isLeap ? -lMonth : lMonth;
    if (monthNo != FCnMonthNo || FCnMonth.empty()) FCnMonth = CnMonthName(lMonth, isLeap);
    FCnMonthNo = monthNo;
    FMonthGanZhi = GanZhiName(MonthGanZhi(y, m, d));

    FCnDay = CnDayName(lDay);
    FDayGanZhi = GanZhiName(DayGanZhi(y, m, d));
    FConstellation = ConstellationName(Constellation(m, d));
    // HolidayOfDate gets the Gregorian day d, and CnHolidayOfDate gets the lunar month without its
    // leap flag.
    FHoliday = HolidayOfDate(d, Date);
    FCnHolDay = CnHolidayOfDate(lMonth, lDay, Date);
    FSolarTerm = SolarTermOfDay(y, m, d);
}

} // namespace lunar
