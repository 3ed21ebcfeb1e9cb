#pragma once
// 休 and 班: the days off of the public holidays and the weekend days worked in
// exchange, from the built-in table of the State Council's notices and from a
// user's file that adds days or overrides them (next year's schedule, typed in
// when it is published).

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "lunar/off_days_table.h"

namespace lunar {

// "休", "班", or empty for an ordinary day.
std::string_view OffDayMark(OffDay kind) noexcept;

// The largest user's file read: a year's schedule is a few dozen lines, and a
// file far beyond that is no such list.
inline constexpr std::size_t MaxUserFileBytes = std::size_t(1) << 20;

class OffDays {
public:
    struct Entry {
        OffDay Kind = OffDay::None;
        std::string_view Holiday; // the holiday of a built-in row; empty for a day of the user's file
    };

    // Adds the lines of a user's file, given as its bytes: "YYYY-MM-DD 休" or
    // "YYYY-MM-DD 班", in UTF-8 (with or without a byte-order mark) or GBK, with
    // blanks or full-width blanks around the words; "#" starts a comment and blank
    // lines are fine. A later line for a day replaces an earlier one and any
    // built-in row. Returns the numbers (from 1) of the lines skipped as bad: not
    // of that form, no such date, or a year outside 1..2100.
    std::vector<int> AddUserText(std::string_view text);

    // What the day is. The one look-up the calendar and the tools use.
    Entry EntryOf(int year, int month, int day) const noexcept;
    OffDay Of(int year, int month, int day) const noexcept { return EntryOf(year, month, day).Kind; }

    // Every day of a month at its day number (1..31); None elsewhere.
    std::array<OffDay, 32> OfMonth(int year, int month) const noexcept;

private:
    std::vector<std::pair<int, OffDay>> FUserDays; // YYYYMMDD, sorted, one per day
};

} // namespace lunar
