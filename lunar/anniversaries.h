#pragma once
// The user's own dates (纪念日): a parent's birthday kept by the lunar calendar,
// a wedding day kept by the Gregorian one. Read from text lines of the form
//
//   农历 08-06 妈妈生日
//   农历 闰04-10 奶奶生日
//   公历 05-20 结婚纪念日
//
// and found on the days they fall on. Each year has one day for each date:
// - a Gregorian date falls on its month and day; 29 February, in a year
//   without it, on 28 February;
// - a lunar date falls in each lunar year on its month and day; a leap (闰)
//   month that the year lacks falls on the ordinary month of that number, and
//   day 30 of a month that has 29 days on day 29.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace lunar {

struct Anniversary {
    bool Lunar = false; // 农历; else 公历
    bool Leap = false;  // in the leap month of its number (lunar dates only)
    int Month = 0;      // 1..12
    int Day = 0;        // 1..30 for a lunar date; a day of the month in a leap year for a Gregorian one
    std::string Name;   // UTF-8, one line, not empty

    bool operator==(const Anniversary&) const = default;
};

// What one line of the file is.
enum class AnniversaryLineKind { Empty, Bad, Item };

// Reads one line (its line end removed). "#" at the start of the line, or after
// a blank, begins a comment. Fields are separated by blanks, tabs or full-width
// blanks; month and day have one or two digits; the name is the rest of the
// line without blanks at its ends. A line with anything else, a month or day
// out of range, a leap Gregorian month or no name is Bad (out untouched).
AnniversaryLineKind ParseAnniversaryLine(std::string_view line, Anniversary& out);

// The line that reads back as the date: "农历 闰04-10 奶奶生日".
std::string AnniversaryLine(const Anniversary& a);

// Whether a name can be written as a line and read back unchanged: not empty,
// no line break or "#", no blanks at its ends, valid UTF-8.
bool IsAnniversaryName(std::string_view name);

// The date as the user knows it: 农历八月初六, 农历闰四月初十, 公历5月20日.
std::string AnniversaryDateText(const Anniversary& a);

// A key of the date and its name that stays the same from run to run: 16 hex
// digits of a hash of its line.
std::string AnniversaryKey(const Anniversary& a);

// The Gregorian day (a date-time value at 00:00) on which the date falls in
// its year: the lunar year for a lunar date, the Gregorian year for the other.
// False when the year lies outside the calendar (1..2100) or the day would.
bool AnniversaryInYear(const Anniversary& a, int year, double& date) noexcept;

struct AnniversaryText {
    std::vector<Anniversary> Items;
    std::vector<int> BadLines; // numbers from 1
};

// The lines of a file (UTF-8, with or without a byte-order mark).
AnniversaryText ParseAnniversaries(std::string_view text);

// A list of dates, looked up by the day they fall on.
class Anniversaries {
public:
    Anniversaries() = default;
    explicit Anniversaries(std::vector<Anniversary> items);

    const std::vector<Anniversary>& Items() const noexcept { return FItems; }
    bool Empty() const noexcept { return FItems.empty(); }

    // The indexes in Items of the dates that fall on the Gregorian day, in
    // their order in the list.
    std::vector<int> On(int year, int month, int day) const;

private:
    std::vector<Anniversary> FItems;
    std::array<std::vector<int>, 13> FLunarByMonth;     // indexes by lunar month number
    std::array<std::vector<int>, 13> FGregorianByMonth; // indexes by Gregorian month
};

} // namespace lunar
