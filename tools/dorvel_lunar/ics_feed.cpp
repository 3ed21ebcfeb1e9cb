#include "tools/dorvel_lunar/ics_feed.h"

#include <cstdio>

#include "lunar/chn_calendar_use.h"
#include "lunar/date_time.h"
#include "lunar/lunar_core.h"

namespace lunar_cli {

namespace {

constexpr std::size_t MaxLineOctets = 75;

// Length of the UTF-8 sequence that starts with lead (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

std::string DateValue(int year, int month, int day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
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
    FeedWriter(std::FILE* out, std::time_t stamp) : FOut(out) {
        std::tm utc{};
        gmtime_r(&stamp, &utc);
        char text[32];
        std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
        FStamp = text;
    }

    void Line(std::string_view line) { FBuffer += IcsFold(line); }

    void Write(const Event& event, double day, const std::string& description) {
        int y = 0, m = 0, d = 0, ny = 0, nm = 0, nd = 0;
        lunar::DecodeDate(day, y, m, d);
        lunar::DecodeDate(day + 1, ny, nm, nd);
        const std::string date = DateValue(y, m, d);
        Line("BEGIN:VEVENT");
        Line("UID:" + (event.Uid.empty() ? date + "-" + std::string(event.Kind) : event.Uid) + "@dorvel-lunar");
        Line("DTSTAMP:" + FStamp);
        Line("DTSTART;VALUE=DATE:" + date);
        Line("DTEND;VALUE=DATE:" + DateValue(ny, nm, nd));
        Line("SUMMARY:" + IcsEscape(event.Summary));
        if (!description.empty()) Line("DESCRIPTION:" + IcsEscape(description));
        Line("CATEGORIES:" + IcsEscape(event.Category));
        Line("TRANSP:TRANSPARENT"); // a day to know of, not a busy day
        Line("END:VEVENT");
        if (FBuffer.size() > (1 << 16)) Flush();
    }

    bool Flush() {
        const bool ok = std::fwrite(FBuffer.data(), 1, FBuffer.size(), FOut) == FBuffer.size();
        FBuffer.clear();
        FOk = FOk && ok;
        return FOk;
    }

private:
    std::FILE* FOut;
    std::string FStamp;
    std::string FBuffer;
    bool FOk = true;
};

std::string OffDaySummary(const lunar::OffDays::Entry& entry) {
    std::string summary = entry.Kind == lunar::OffDay::Rest ? "放假" : "调休上班";
    if (!entry.Holiday.empty()) summary += "（" + std::string(entry.Holiday) + "）";
    return summary;
}

} // namespace

std::string IcsEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case ';': out += "\\;"; break;
        case ',': out += "\\,"; break;
        case '\n': out += "\\n"; break;
        case '\r': break;
        default: out += ch; break;
        }
    }
    return out;
}

std::string IcsFold(std::string_view line) {
    std::string out;
    std::size_t room = MaxLineOctets; // octets left on the current line
    for (std::size_t i = 0; i < line.size();) {
        std::size_t length = SequenceLength(static_cast<unsigned char>(line[i]));
        if (i + length > line.size()) length = line.size() - i;
        if (length > room) {
            out += "\r\n ";
            room = MaxLineOctets - 1;
        }
        out.append(line.substr(i, length));
        room -= length;
        i += length;
    }
    out += "\r\n";
    return out;
}

bool WriteIcsFeed(std::FILE* out, double from, double to, const lunar::OffDays& offDays, std::time_t stamp,
                  const lunar::Anniversaries& anniversaries) {
    FeedWriter feed(out, stamp);
    feed.Line("BEGIN:VCALENDAR");
    feed.Line("VERSION:2.0");
    feed.Line("PRODID:-//Dorvel//dorvel-lunar//ZH");
    feed.Line("CALSCALE:GREGORIAN");
    feed.Line("METHOD:PUBLISH");
    feed.Line("X-WR-CALNAME:" + IcsEscape("农历节气、节日与假日"));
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
    feed.Line("END:VCALENDAR");
    return feed.Flush();
}

} // namespace lunar_cli
