#pragma once
// The date-time value: days since 1899-12-30 00:00 as a double, the fraction being
// the time of day. Its whole days are the engine's day count FixedDay less the
// count of 1899-12-30, and they are read as dates of the proleptic Gregorian
// calendar (so 1582-10-10 exists here, while FixedDay calls it a gap day).

#include "lunar/lunar_core.h"

namespace lunar {

// FixedDay of date-time 0, 1899-12-30.
inline constexpr int DateTimeEpoch = GregorianFixedDay(1899, 12, 30);
static_assert(DateTimeEpoch == 693594);

// The range of dates a date-time value stands for: years 1..9999.
inline constexpr int FirstDateTimeDay = GregorianFixedDay(1, 1, 1) - DateTimeEpoch;
inline constexpr int LastDateTimeDay = GregorianFixedDay(9999, 12, 31) - DateTimeEpoch;
static_assert(FirstDateTimeDay == -693593 && LastDateTimeDay == 2958465);

// The date-time of 00:00 on day N of the engine's count.
constexpr double DateTimeOfFixedDay(int N) noexcept { return double(N - DateTimeEpoch); }

// Day of week of day N >= 1 of the engine's count, 1 = Sunday .. 7 = Saturday:
// day 1, 0001-01-01, was a Monday.
constexpr int WeekdayOfFixedDay(int N) noexcept { return N % 7 + 1; }
static_assert(WeekdayOfFixedDay(1) == 2 && WeekdayOfFixedDay(DateTimeEpoch) == 7); // 1899-12-30: a Saturday
static_assert(WeekdayOfFixedDay(GregorianFixedDay(2024, 2, 10)) == 7 &&
              WeekdayOfFixedDay(GregorianFixedDay(2013, 1, 1)) == 3); // a Saturday, a Tuesday

// The engine's day count of the day a date-time falls on: its integer part,
// truncated toward zero, so that the fraction is the time of day on either side
// of 1899-12-30 (-1.25 is 1899-12-29 06:00). False for values outside years
// 1..9999 and for NaN and infinities; N untouched then.
bool FixedDayOfDateTime(double dateTime, int& N) noexcept;

// Splits a date-time into year, month and day (time of day dropped). False for
// values outside years 1..9999; outputs untouched then.
bool DecodeDate(double dateTime, int& year, int& month, int& day) noexcept;

// The date-time of 00:00 on the given proleptic Gregorian date; false for a date
// that does not exist or lies outside years 1..9999 (out untouched).
bool EncodeDate(int year, int month, int day, double& out) noexcept;

// Day of week of a date-time, 1 = Sunday .. 7 = Saturday; 0 when DecodeDate would fail.
int DayOfWeek(double dateTime) noexcept;

} // namespace lunar
