#pragma once
// "Now" for the calendar: a clock its owner hands it, and the one conversion of
// a local date and time into the date-time value the calendar keeps.

#include <QDateTime>

#include <functional>

namespace calendar {

// Gives the current local date and time.
using Clock = std::function<QDateTime()>;

// The date-time value of a local date and time: the engine's day count of its
// date less that of 1899-12-30, plus the time of day as a fraction of a day.
// A date outside years 1..9999 counts as day 0.
double ToDateTimeValue(const QDateTime& t);

} // namespace calendar
