#include "lunar/off_days.h"

#include <algorithm>

#include "lunar/lunar_core.h"
#include "lunar/user_text.h"

namespace lunar {

namespace {

constexpr int YearOf(int ymd) noexcept { return ymd / 10000; }
constexpr int MonthOf(int ymd) noexcept { return ymd / 100 % 100; }
constexpr int DayOf(int ymd) noexcept { return ymd % 100; }

constexpr bool RealDate(int ymd) noexcept {
    return YearOf(ymd) > 1582 && MonthOf(ymd) >= 1 && MonthOf(ymd) <= 12 && DayOf(ymd) >= 1 &&
           DayOf(ymd) <= MonthDays(YearOf(ymd), MonthOf(ymd));
}

constexpr int Fixed(int ymd) noexcept { return FixedDay(YearOf(ymd), MonthOf(ymd), DayOf(ymd)); }

// Day 1 of the count is a Monday, so a multiple of 7 is a Sunday.
constexpr bool Weekend(int ymd) noexcept { return Fixed(ymd) % 7 == 0 || Fixed(ymd) % 7 == 6; }

// Real dates in order without overlaps; a 班 row is one weekend day.
constexpr bool TableIsSound() noexcept {
    int previous = 0;
    for (const OffDayRow& row : OffDayTable) {
        if (!RealDate(row.From) || !RealDate(row.Through) || row.From > row.Through || row.From <= previous)
            return false;
        if (row.Kind == OffDay::Work && (row.From != row.Through || !Weekend(row.From))) return false;
        if (row.Kind == OffDay::None || row.Holiday.empty()) return false;
        previous = row.Through;
    }
    return true;
}
static_assert(TableIsSound());
static_assert(OffDayTable.front().From == 20040101 && YearOf(OffDayTable.back().Through) == 2026);

// A day as the calendar shows it: Gregorian, also before 1582.
constexpr bool CalendarDay(int y, int m, int d) noexcept { return d >= 1 && d <= GregorianMonthDays(y, m); }

// ---- The user's file -------------------------------------------------------------

// The words of a line in the file's encoding.
struct Words {
    std::string_view Rest, Work, WideBlank;
};
constexpr Words Utf8Words{"休", "班", Utf8WideBlank};
constexpr Words GbkWords{"\xD0\xDD", "\xB0\xE0", "\xA1\xA1"};

// Reads minDigits to maxDigits decimal digits at pos; a longer number fails.
bool ReadNumber(std::string_view line, std::size_t& pos, int minDigits, int maxDigits, int& value) noexcept {
    const std::size_t start = pos;
    value = 0;
    while (pos < line.size() && pos - start < static_cast<std::size_t>(maxDigits) && line[pos] >= '0' &&
           line[pos] <= '9')
        value = value * 10 + (line[pos++] - '0');
    const bool moreDigits = pos < line.size() && line[pos] >= '0' && line[pos] <= '9';
    return pos - start >= static_cast<std::size_t>(minDigits) && !moreDigits;
}

enum class LineKind { Empty, Bad, Day };

// One line without its comment: "YYYY-MM-DD 休" or "YYYY-MM-DD 班" (month and
// day may have one digit), or nothing but blanks.
LineKind ParseLine(std::string_view line, const Words& words, int& ymd, OffDay& kind) noexcept {
    std::size_t pos = 0;
    SkipBlanks(line, pos, words.WideBlank);
    if (pos == line.size()) return LineKind::Empty;
    int y = 0, m = 0, d = 0;
    const bool date = ReadNumber(line, pos, 4, 4, y) && pos < line.size() && line[pos++] == '-' &&
                      ReadNumber(line, pos, 1, 2, m) && pos < line.size() && line[pos++] == '-' &&
                      ReadNumber(line, pos, 1, 2, d);
    if (!date || !SkipBlanks(line, pos, words.WideBlank)) return LineKind::Bad;
    const std::string_view rest = line.substr(pos);
    OffDay mark = OffDay::None;
    if (rest.starts_with(words.Rest)) {
        mark = OffDay::Rest;
        pos += words.Rest.size();
    } else if (rest.starts_with(words.Work)) {
        mark = OffDay::Work;
        pos += words.Work.size();
    }
    SkipBlanks(line, pos, words.WideBlank);
    if (mark == OffDay::None || pos != line.size()) return LineKind::Bad;
    if (y < 1 || y > LastLunarYear || !CalendarDay(y, m, d)) return LineKind::Bad;
    ymd = y * 10000 + m * 100 + d;
    kind = mark;
    return LineKind::Day;
}

} // namespace

std::string_view OffDayMark(OffDay kind) noexcept {
    switch (kind) {
    case OffDay::Rest: return "休";
    case OffDay::Work: return "班";
    default: return {};
    }
}

std::vector<int> OffDays::AddUserText(std::string_view text) {
    text = WithoutByteOrderMark(text);
    const Words& words = IsUtf8(text) ? Utf8Words : GbkWords;
    std::vector<int> bad;
    std::vector<std::pair<int, OffDay>> added;
    int number = 0;
    while (!text.empty()) {
        ++number;
        // "#" is no byte of a GBK or UTF-8 multi-byte character, so it can be
        // looked for byte by byte.
        std::string_view line = TakeLine(text);
        line = line.substr(0, line.find('#'));
        int ymd = 0;
        OffDay kind = OffDay::None;
        switch (ParseLine(line, words, ymd, kind)) {
        case LineKind::Empty: break;
        case LineKind::Bad: bad.push_back(number); break;
        case LineKind::Day: added.emplace_back(ymd, kind); break;
        }
    }
    // Later lines win: keep the last line of each day, then merge over what is there.
    std::stable_sort(added.begin(), added.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < added.size(); ++i) {
        if (i + 1 < added.size() && added[i + 1].first == added[i].first) continue;
        const auto at = std::lower_bound(FUserDays.begin(), FUserDays.end(), added[i].first,
                                         [](const auto& entry, int key) { return entry.first < key; });
        if (at != FUserDays.end() && at->first == added[i].first)
            at->second = added[i].second;
        else
            FUserDays.insert(at, added[i]);
    }
    return bad;
}

OffDays::Entry OffDays::EntryOf(int year, int month, int day) const noexcept {
    if (!CalendarDay(year, month, day)) return {};
    const int ymd = year * 10000 + month * 100 + day;
    const auto user = std::lower_bound(FUserDays.begin(), FUserDays.end(), ymd,
                                       [](const auto& entry, int key) { return entry.first < key; });
    if (user != FUserDays.end() && user->first == ymd) return {user->second, {}};
    // The first row that ends on or after the day; the day is in it if it began by then.
    const auto row = std::lower_bound(OffDayTable.begin(), OffDayTable.end(), ymd,
                                      [](const OffDayRow& r, int key) { return r.Through < key; });
    if (row != OffDayTable.end() && row->From <= ymd) return {row->Kind, row->Holiday};
    return {};
}

std::array<OffDay, 32> OffDays::OfMonth(int year, int month) const noexcept {
    std::array<OffDay, 32> days{};
    for (int day = 1; day <= 31; ++day) days[static_cast<unsigned>(day)] = Of(year, month, day);
    return days;
}

} // namespace lunar
