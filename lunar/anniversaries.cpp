/*
 * Reads, writes and looks up the user's own dates. ParseAnniversaries splits text into lines and
 * hands each to ParseAnniversaryLine, which drops a comment and reads the calendar word, an
 * optional leap word, MM-DD and a name. Anniversaries indexes items by month in a Gregorian table
 * and a lunar table. On matches Gregorian items directly, converts the day to its lunar date for
 * lunar items, and merges both results back into list order.
 */
#include "lunar/anniversaries.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "lunar/chn_calendar_use.h"
#include "lunar/date_time.h"
#include "lunar/lunar_core.h"
#include "lunar/user_text.h"

namespace lunar {

namespace {

constexpr std::string_view LunarWord = "农历";
constexpr std::string_view GregorianWord = "公历";
constexpr std::string_view LeapWord = "闰";

std::string_view TrimmedBlanks(std::string_view text) noexcept {
    std::size_t pos = 0;
    SkipBlanks(text, pos);
    text.remove_prefix(pos);
    for (;;) {
        // Trims from the end in a loop so mixed runs of ASCII blanks, tabs and full-width blanks
        // all go.
        if (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        else if (text.ends_with(Utf8WideBlank))
            text.remove_suffix(Utf8WideBlank.size());
        else
            return text;
    }
}

// The line without its comment: "#" at its start or after a blank.
std::string_view WithoutComment(std::string_view line) noexcept {
    for (std::size_t at = line.find('#'); at != std::string_view::npos; at = line.find('#', at + 1)) {
        // "公历 05-20 C#讲座" keeps its "#" because it follows "C", not a blank.
        if (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t' || line.substr(0, at).ends_with(Utf8WideBlank))
            return line.substr(0, at);
    }
    return line;
}

// One or two decimal digits at pos.
bool ReadNumber(std::string_view line, std::size_t& pos, int& value) noexcept {
    const std::size_t start = pos;
    value = 0;
    while (pos < line.size() && pos - start < 2 && line[pos] >= '0' && line[pos] <= '9')
        value = value * 10 + (line[pos++] - '0');
    // Fails when a third digit follows, so "123" is refused rather than read as 12. "00" reads as
    // 0 and is refused later by the range check.
    return pos > start && !(pos < line.size() && line[pos] >= '0' && line[pos] <= '9');
}

// The lunar date of the day after a date-time; 0 when there is none.
int NextLunarDay(double date) noexcept {
    bool leap = false;
    int day = 0, month = 0, year = 0;
    return DateToLunar(date + 1, leap, day, month, year) ? day : 0;
}

} // namespace

AnniversaryLineKind ParseAnniversaryLine(std::string_view line, Anniversary& out) {
    // Invalid UTF-8 is Bad before anything else is looked at.
    if (!IsUtf8(line)) return AnniversaryLineKind::Bad;
    line = WithoutComment(line);
    std::size_t pos = 0;
    SkipBlanks(line, pos);
    // A blank line or a line holding only a comment is Empty, not Bad.
    if (pos == line.size()) return AnniversaryLineKind::Empty;
    Anniversary a;
    const std::string_view rest = line.substr(pos);
    if (rest.starts_with(LunarWord)) {
        a.Lunar = true;
        pos += LunarWord.size();
    } else if (rest.starts_with(GregorianWord)) {
        pos += GregorianWord.size();
    } else {
        return AnniversaryLineKind::Bad;
    }
    if (!SkipBlanks(line, pos)) return AnniversaryLineKind::Bad;
    if (line.substr(pos).starts_with(LeapWord)) {
        a.Leap = true;
        pos += LeapWord.size();
    }
    // The pos check comes before line[pos] is read for the "-".
    if (!ReadNumber(line, pos, a.Month) || pos >= line.size() || line[pos++] != '-' || !ReadNumber(line, pos, a.Day))
        return AnniversaryLineKind::Bad;
    if (!SkipBlanks(line, pos)) return AnniversaryLineKind::Bad;
    a.Name = std::string(TrimmedBlanks(line.substr(pos)));
    // Gregorian days are checked against a leap year, so 02-29 is accepted.
    const int lastDay = a.Lunar ? 30 : GregorianMonthDays(2000, a.Month); // a leap year: 29 February exists
    if (a.Month < 1 || a.Month > 12 || a.Day < 1 || a.Day > lastDay || (a.Leap && !a.Lunar) || a.Name.empty())
        return AnniversaryLineKind::Bad;
    // out is written only for an Item.
    out = std::move(a);
    return AnniversaryLineKind::Item;
}

std::string AnniversaryLine(const Anniversary& a) {
    char date[16];
    // Zero-padded, so a date read from "农历 闰4-10" writes back as "农历 闰04-10".
    std::snprintf(date, sizeof date, "%02d-%02d", a.Month, a.Day);
    return std::string(a.Lunar ? LunarWord : GregorianWord) + " " + (a.Leap ? std::string(LeapWord) : "") + date +
           " " + a.Name;
}

bool IsAnniversaryName(std::string_view name) {
    // These are the conditions under which AnniversaryLine's output parses back to the same name.
    return !name.empty() && IsUtf8(name) && name.find_first_of("#\r\n") == std::string_view::npos &&
           TrimmedBlanks(name).size() == name.size();
}

std::string AnniversaryDateText(const Anniversary& a) {
    if (a.Lunar) return std::string(LunarWord) + CnMonthFullName(a.Month, a.Leap) + std::string(CnDayName(a.Day));
    return std::string(GregorianWord) + std::to_string(a.Month) + "月" + std::to_string(a.Day) + "日";
}

std::string AnniversaryKey(const Anniversary& a) {
    // FNV-1a, 64 bits: the same line gives the same key in every run.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : AnniversaryLine(a)) {
        // Bytes are taken as unsigned, so UTF-8 names hash alike whether char is signed or not.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char key[17];
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
    return key;
}

bool AnniversaryInYear(const Anniversary& a, int year, double& date) noexcept {
    if (year < 1 || year > LastLunarYear || a.Month < 1 || a.Month > 12) return false;
    // Clamped to the month: 02-29 in 2023 gives 28 February.
    if (!a.Lunar) return EncodeDate(year, a.Month, std::min(a.Day, GregorianMonthDays(year, a.Month)), date);
    // A leap month the year lacks: the ordinary month of that number.
    const bool leap = a.Leap && LeapMonth(year) == a.Month;
    const int length = LunarMonthLength(year, a.Month, leap);
    // Day 30 in a 29-day month gives day 29. A length of 0 means the month is not found, which
    // returns false.
    return length > 0 && LunarDateToDay(year, a.Month, std::min(a.Day, length), leap, date);
}

AnniversaryText ParseAnniversaries(std::string_view text) {
    text = WithoutByteOrderMark(text);
    AnniversaryText parsed;
    int number = 0;
    while (!text.empty()) {
        // Every line taken counts, empty ones too, so BadLines match the file's line numbers.
        ++number;
        const std::string_view line = TakeLine(text);
        Anniversary a;
        switch (ParseAnniversaryLine(line, a)) {
        case AnniversaryLineKind::Empty: break;
        case AnniversaryLineKind::Bad: parsed.BadLines.push_back(number); break;
        case AnniversaryLineKind::Item: parsed.Items.push_back(std::move(a)); break;
        }
    }
    return parsed;
}

Anniversaries::Anniversaries(std::vector<Anniversary> items) : FItems(std::move(items)) {
    for (int i = 0; i < static_cast<int>(FItems.size()); ++i) {
        const Anniversary& a = FItems[static_cast<std::size_t>(i)];
        // An item with a month outside 1..12 stays in Items but is never indexed, so On never
        // returns it. Each list is ascending because items are visited in order.
        if (a.Month >= 1 && a.Month <= 12)
            (a.Lunar ? FLunarByMonth : FGregorianByMonth)[static_cast<std::size_t>(a.Month)].push_back(i);
    }
}

std::vector<int> Anniversaries::On(int year, int month, int day) const {
    std::vector<int> found;
    if (month < 1 || month > 12 || day < 1 || day > GregorianMonthDays(year, month)) return found;
    for (const int i : FGregorianByMonth[static_cast<std::size_t>(month)])
        if (std::min(FItems[static_cast<std::size_t>(i)].Day, GregorianMonthDays(year, month)) == day)
            found.push_back(i);

    double date = 0;
    bool isLeap = false;
    int lDay = 0, lMonth = 0, lYear = 0;
    // If the conversion fails, only the Gregorian matches are returned.
    if (!EncodeDate(year, month, day, date) || !DateToLunar(date, isLeap, lDay, lMonth, lYear) || lDay < 1 ||
        lMonth < 1 || lMonth > 12)
        return found;
    const std::vector<int>& candidates = FLunarByMonth[static_cast<std::size_t>(lMonth)];
    if (candidates.empty()) return found;
    const std::size_t gregorianCount = found.size();
    int nextDay = -1; // the lunar day after this one, looked up only when needed
    for (const int i : candidates) {
        const Anniversary& a = FItems[static_cast<std::size_t>(i)];
        // The month the date falls in this lunar year: its leap month only if
        // the year has that one.
        const bool leapThisYear = a.Leap && LeapMonth(lYear) == lMonth;
        // A leap item matches only days of the leap month in a year that has its leap month, and
        // only days of the ordinary month otherwise.
        if (leapThisYear != isLeap) continue;
        bool on = a.Day == lDay;
        if (!on && a.Day == 30 && lDay == 29) { // day 30 of a 29-day month: on day 29
            // If the next day is lunar day 30, the month has 30 days and the item falls tomorrow.
            // Otherwise today is the month's last day. The lookup is cached across candidates.
            if (nextDay < 0) nextDay = NextLunarDay(date);
            on = nextDay != 30;
        }
        if (on) found.push_back(i);
    }
    // Both halves are ascending and no item is both lunar and Gregorian, so the merge yields list
    // order without duplicates.
    std::inplace_merge(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(gregorianCount), found.end());
    return found;
}

} // namespace lunar
