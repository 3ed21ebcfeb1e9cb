#include "tools/dorvel_lunar/ics_feed.h"

#include <libical/ical.h>

#include <cstdio>
#include <memory>

#include "lunar/chn_calendar_use.h"
#include "lunar/date_time.h"
#include "lunar/lunar_core.h"

namespace lunar_cli {

namespace {

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// What libical writes for a component: escaped values, lines folded within 75
// octets without splitting a character, each ended by CRLF.
std::string AsText(icalcomponent* c) {
    char* text = icalcomponent_as_ical_string_r(c);
    std::string out = text ? text : "";
    icalmemory_free_buffer(text);
    return out;
}

icaltimetype DateOf(double day) {
    icaltimetype t = icaltime_null_date();
    lunar::DecodeDate(day, t.year, t.month, t.day);
    return t;
}

std::string DateValue(const icaltimetype& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", t.year, t.month, t.day);
    return text;
}

struct Event {
    std::string_view Kind; // part of the UID: one event of a kind per day
    std::string Summary;
    std::string_view Category;
    std::string Uid = {}; // a UID of its own instead of the day's and the kind's
};

class FeedWriter {
public:
    FeedWriter(std::FILE* out, std::time_t stamp)
        : FOut(out), FStamp(icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone())) {}

    // The calendar's own lines; the events go between them and its END line.
    void Begin() {
        Component cal(icalcomponent_new_vcalendar());
        icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
        icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//Dorvel//dorvel-lunar//ZH"));
        icalcomponent_add_property(cal.get(), icalproperty_new_calscale("GREGORIAN"));
        icalcomponent_add_property(cal.get(), icalproperty_new_method(ICAL_METHOD_PUBLISH));
        icalproperty* name = icalproperty_new_x("农历节气、节日与假日");
        icalproperty_set_x_name(name, "X-WR-CALNAME");
        icalcomponent_add_property(cal.get(), name);
        std::string text = AsText(cal.get());
        const std::string_view end = "END:VCALENDAR\r\n";
        if (text.size() >= end.size() && std::string_view(text).substr(text.size() - end.size()) == end)
            text.resize(text.size() - end.size());
        FBuffer += text;
    }

    void Write(const Event& event, double day, const std::string& description) {
        const icaltimetype start = DateOf(day);
        const std::string uid = event.Uid.empty() ? DateValue(start) + "-" + std::string(event.Kind) : event.Uid;
        Component e(icalcomponent_new_vevent());
        icalcomponent_add_property(e.get(), icalproperty_new_uid((uid + "@dorvel-lunar").c_str()));
        icalcomponent_add_property(e.get(), icalproperty_new_dtstamp(FStamp));
        icalcomponent_add_property(e.get(), icalproperty_new_dtstart(start));
        icalcomponent_add_property(e.get(), icalproperty_new_dtend(DateOf(day + 1)));
        icalcomponent_add_property(e.get(), icalproperty_new_summary(event.Summary.c_str()));
        if (!description.empty())
            icalcomponent_add_property(e.get(), icalproperty_new_description(description.c_str()));
        icalcomponent_add_property(e.get(), icalproperty_new_categories(std::string(event.Category).c_str()));
        // A day to know of, not a busy day.
        icalcomponent_add_property(e.get(), icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        FBuffer += AsText(e.get());
        if (FBuffer.size() > (1 << 16)) Flush();
    }

    void End() { FBuffer += "END:VCALENDAR\r\n"; }

    bool Flush() {
        const bool ok = std::fwrite(FBuffer.data(), 1, FBuffer.size(), FOut) == FBuffer.size();
        FBuffer.clear();
        FOk = FOk && ok;
        return FOk;
    }

private:
    std::FILE* FOut;
    icaltimetype FStamp;
    std::string FBuffer;
    bool FOk = true;
};

std::string OffDaySummary(const lunar::OffDays::Entry& entry) {
    std::string summary = entry.Kind == lunar::OffDay::Rest ? "放假" : "调休上班";
    if (!entry.Holiday.empty()) summary += "（" + std::string(entry.Holiday) + "）";
    return summary;
}

} // namespace

bool WriteIcsFeed(std::FILE* out, double from, double to, const lunar::OffDays& offDays, std::time_t stamp,
                  const lunar::Anniversaries& anniversaries) {
    FeedWriter feed(out, stamp);
    feed.Begin();
    for (double day = from; day <= to; day += 1) {
        lunar::TChnCal cal; // fresh for every day: no event depends on the days before
        cal.SetDate(day);
        int y = 0, m = 0, d = 0;
        lunar::DecodeDate(day, y, m, d);
        // Empty on the days without a lunar day (the ten days dropped in 1582).
        const std::string description = cal.FCnDay.empty() ? "" : "农历" + cal.FCnYear + "年" + cal.CnDateText();
        if (!cal.FSolarTerm.empty()) feed.Write({"term", cal.FSolarTerm, "节气"}, day, description);
        if (!cal.FHoliday.empty()) feed.Write({"festival", cal.FHoliday, "节日"}, day, description);
        if (!cal.FCnHolDay.empty()) feed.Write({"lunar-festival", cal.FCnHolDay, "农历节日"}, day, description);
        const lunar::OffDays::Entry off = offDays.EntryOf(y, m, d);
        if (off.Kind != lunar::OffDay::None) feed.Write({"offday", OffDaySummary(off), "假日"}, day, description);
        for (const int i : anniversaries.On(y, m, d)) {
            const lunar::Anniversary& a = anniversaries.Items()[static_cast<std::size_t>(i)];
            // One event per date and year: the lunar year of a lunar date, whose
            // day may lie in January of the next Gregorian year.
            const int year = a.Lunar ? cal.FCnYearNo : y;
            feed.Write({"anniversary", a.Name, "纪念日",
                        "anniversary-" + lunar::AnniversaryKey(a) + "-" + std::to_string(year)},
                       day, "纪念日：" + lunar::AnniversaryDateText(a) + (description.empty() ? "" : "，" + description));
        }
    }
    feed.End();
    return feed.Flush();
}

} // namespace lunar_cli
