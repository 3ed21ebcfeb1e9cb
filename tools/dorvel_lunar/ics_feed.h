#pragma once
// The calendar feed of dorvel-lunar --ics: an iCalendar file (RFC 5545) of the
// solar terms, the Gregorian and lunar festivals (除夕 among them), the 休/班
// days and the user's own dates (纪念日), one all-day event each, for other
// calendar programs to import or subscribe to. Written with libical.

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "lunar/anniversaries.h"
#include "lunar/off_days.h"

namespace lunar_cli {

// Writes the feed of the days from through to (date-time values) to out. Every
// event's UID depends only on its day and kind, or for a user's date on the
// date (its line) and its year, so the same event gives the same UID in every
// run; stamp is the DTSTAMP of all events. False when writing failed.
bool WriteIcsFeed(std::FILE* out, double from, double to, const lunar::OffDays& offDays, std::time_t stamp,
                  const lunar::Anniversaries& anniversaries = {});

} // namespace lunar_cli
