/*
 * Converts a local date and time into the calendar's value: the engine's day count plus the
 * elapsed fraction of the day.
 */
#include "calendar/calendar_clock.h"

#include "lunar/date_time.h"

namespace calendar {

double ToDateTimeValue(const QDateTime& t)
{
    const QDate date = t.date();
    double day = 0;
    lunar::EncodeDate(date.year(), date.month(), date.day(), day);
    return day + t.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace calendar
