/*
 * Converts between the date-time double, the engine's day count and Gregorian dates. NaN,
 * infinities and days outside years 1..9999 are rejected before any integer cast.
 */
#include "lunar/date_time.h"

#include <cmath>

namespace lunar {

bool FixedDayOfDateTime(double dateTime, int& N) noexcept {
    if (!std::isfinite(dateTime)) return false;
    const double whole = std::trunc(dateTime);
    // Testing the range on the double keeps the int conversion defined for huge values.
    if (whole < FirstDateTimeDay || whole > LastDateTimeDay) return false;
    N = static_cast<int>(whole) + DateTimeEpoch; // [1, 3652059]
    return true;
}

bool DecodeDate(double dateTime, int& year, int& month, int& day) noexcept {
    int n = 0;
    return FixedDayOfDateTime(dateTime, n) && FixedDayToGregorian(n, year, month, day);
}

bool EncodeDate(int year, int month, int day, double& out) noexcept {
    if (year < 1 || year > 9999 || day < 1 || day > GregorianMonthDays(year, month)) return false;
    out = DateTimeOfFixedDay(GregorianFixedDay(year, month, day));
    return true;
}

int DayOfWeek(double dateTime) noexcept {
    int n = 0;
    if (!FixedDayOfDateTime(dateTime, n)) return 0;
    return WeekdayOfFixedDay(n);
}

} // namespace lunar
