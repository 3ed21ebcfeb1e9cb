// dorvel-lunar: the lunar calendar in a terminal.
//
//   dorvel-lunar                   today's card
//   dorvel-lunar 2024-02-10        the card of a day
//   dorvel-lunar --month 2024-02 [--monday|--sunday]
//                                  a month as a grid, weeks starting as in the
//                                  calendar (data\options.ini), or as told
//   dorvel-lunar --tsv FROM TO     one tab-separated line per day, with a header
//   dorvel-lunar --ics FROM TO     an iCalendar file of solar terms, festivals, 休/班 days
//                                  and the user's own dates
//   dorvel-lunar --lunar 2024-01-15 [--leap]
//                                  the card of the day of a lunar date (--leap: in the leap month)
//
// Dates are YYYY-MM-DD of the Gregorian calendar (proleptic before 1582), years
// 1..2100. Bad input gets one line on standard error and exit status 2. Days off
// and weekend days worked (休/班) come from the built-in table and the calendar's
// file data\holidays.ini beside the executable, the user's own dates (纪念日) from
// its data\anniversaries.ini.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lunar/anniversaries.h"
#include "lunar/chn_calendar_use.h"
#include "lunar/date_time.h"
#include "lunar/lunar_core.h"
#include "tools/dorvel_lunar/date_args.h"
#include "tools/dorvel_lunar/ics_feed.h"
#include "tools/dorvel_lunar/off_days_file.h"

namespace {

constexpr int ExitBadInput = 2;
using lunar_cli::Date;
using lunar_cli::FirstYear;
using lunar_cli::LastYear;
using lunar_cli::ParseDate;

int Fail(const std::string& message) {
    std::fprintf(stderr, "dorvel-lunar: %s\n", message.c_str());
    return ExitBadInput;
}

double DateTimeOf(const Date& d) {
    double dt = 0;
    lunar::EncodeDate(d.Year, d.Month, d.Day, dt);
    return dt;
}

Date Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

struct LunarNumbers {
    int Year = 0, Month = 0, Day = 0; // Month negative for a leap month
};

LunarNumbers LunarOf(const Date& d) {
    bool leap = false;
    LunarNumbers out;
    if (lunar::SolarToLunar(d.Year, d.Month, d.Day, leap, out.Day, out.Month, out.Year) && leap)
        out.Month = -out.Month;
    return out;
}

// Terminal columns of a UTF-8 text: CJK characters take two.
int Columns(std::string_view text) {
    int columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        columns += length >= 3 ? 2 : 1;
        i += length;
    }
    return columns;
}

std::string Centered(std::string_view text, int width) {
    const int pad = width - Columns(text);
    if (pad <= 0) return std::string(text);
    return std::string(static_cast<std::size_t>(pad / 2), ' ') + std::string(text) +
           std::string(static_cast<std::size_t>(pad - pad / 2), ' ');
}

std::string TrimmedRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The 休/班 days, read once from the user's file on first use; its warnings go to
// standard error.
const lunar::OffDays& OffDays() {
    static const lunar::OffDays days = [] {
        std::vector<std::string> warnings;
        lunar::OffDays loaded = lunar_cli::LoadOffDays(lunar_cli::ExecutableDir(), warnings);
        for (const std::string& warning : warnings) std::fprintf(stderr, "dorvel-lunar: %s\n", warning.c_str());
        return loaded;
    }();
    return days;
}

// The user's own dates of data\anniversaries.ini, read once on first use; a
// line that cannot be read is named on standard error.
const lunar::Anniversaries& Anniversaries() {
    static const lunar::Anniversaries dates = [] {
        const lunar_cli::DataFile file = lunar_cli::ReadDataFile(lunar_cli::ExecutableDir(), "anniversaries.ini");
        if (file.Path.empty()) return lunar::Anniversaries();
        if (!file.Read) {
            std::fprintf(stderr, "dorvel-lunar: 无法读取 %s（文件无法打开或大于 1 MiB），不显示纪念日\n",
                         file.Path.c_str());
            return lunar::Anniversaries();
        }
        lunar::AnniversaryText text = lunar::ParseAnniversaries(file.Text);
        for (const int line : text.BadLines)
            std::fprintf(stderr, "dorvel-lunar: %s 第 %d 行不是“农历 08-06 名称”或“公历 05-20 名称”，已跳过\n",
                         file.Path.c_str(), line);
        return lunar::Anniversaries(std::move(text.Items));
    }();
    return dates;
}

// ---- The card of one day ---------------------------------------------------------

int PrintCard(const Date& date) {
    static constexpr const char* Weekdays[8] = {"", "星期日", "星期一", "星期二", "星期三",
                                                "星期四", "星期五", "星期六"};
    const double dt = DateTimeOf(date);
    lunar::TChnCal cal;
    cal.SetDate(dt);

    std::string out;
    out += "公历：" + std::to_string(date.Year) + "年" + std::to_string(date.Month) + "月" +
           std::to_string(date.Day) + "日 " + Weekdays[lunar::DayOfWeek(dt)] + "\n";
    if (cal.FCnDay.empty())
        out += "农历：无（1582年10月5日至14日在改历时删去，这一天并不存在）\n";
    else
        out += "农历：" + cal.FCnYear + "年" + cal.CnDateText() + "\n";
    out += "干支：" + cal.FYearGanZhi + "年 " + cal.FMonthGanZhi + "月 " + cal.FDayGanZhi + "日\n";
    out += "生肖：" + cal.FAnimal + "\n";
    out += "星座：" + cal.FConstellation + "座\n";
    if (!cal.FSolarTerm.empty()) out += "节气：" + cal.FSolarTerm + "\n";
    std::string festivals = cal.FHoliday;
    if (!cal.FCnHolDay.empty()) festivals += (festivals.empty() ? "" : "、") + cal.FCnHolDay;
    if (!festivals.empty()) out += "节日：" + festivals + "\n";
    std::string names;
    for (const int i : Anniversaries().On(date.Year, date.Month, date.Day))
        names += (names.empty() ? "" : "、") + Anniversaries().Items()[static_cast<std::size_t>(i)].Name;
    if (!names.empty()) out += "纪念日：" + names + "\n";
    switch (OffDays().Of(date.Year, date.Month, date.Day)) {
    case lunar::OffDay::Rest: out += "假日：休\n"; break;
    case lunar::OffDay::Work: out += "假日：调休上班\n"; break;
    case lunar::OffDay::None: break;
    }
    if (!cal.FEraText.empty()) out += "纪年：" + cal.FEraText + "\n";
    std::fputs(out.c_str(), stdout);
    return 0;
}

// ---- A month as a grid -----------------------------------------------------------

// What a day cell shows, in rising precedence: the lunar day (the month's name on
// its first day), the Gregorian festival, the solar term, the lunar festival.
std::string CellText(const lunar::TChnCal& cal) {
    std::string text = cal.FCnDay == "初一" ? cal.FCnMonth : cal.FCnDay;
    if (!cal.FHoliday.empty()) text = cal.FHoliday;
    if (!cal.FSolarTerm.empty()) text = cal.FSolarTerm;
    if (!cal.FCnHolDay.empty()) text = cal.FCnHolDay;
    return text;
}

int PrintMonth(const Date& month, bool mondayFirst) {
    constexpr int CellWidth = 8;
    static constexpr const char* SundayHeader[7] = {"日", "一", "二", "三", "四", "五", "六"};
    static constexpr const char* MondayHeader[7] = {"一", "二", "三", "四", "五", "六", "日"};
    const Date first{month.Year, month.Month, 1};
    const double firstDt = DateTimeOf(first);
    // Month length in the proleptic Gregorian calendar of the date-time values
    // (February 1500 has 28 days there).
    const int length = lunar::GregorianMonthDays(month.Year, month.Month);

    lunar::TChnCal cal;
    std::string out;
    const std::string title = std::to_string(month.Year) + "年" + std::to_string(month.Month) + "月";
    out += TrimmedRight(Centered(title, CellWidth * 7)) + "\n";
    std::string header;
    for (const char* name : mondayFirst ? MondayHeader : SundayHeader) header += Centered(name, CellWidth);
    out += TrimmedRight(header) + "\n";

    // Empty cells before day 1: the days of its week before it.
    const int lead = (lunar::DayOfWeek(firstDt) - 1 + (mondayFirst ? 6 : 0)) % 7;
    std::string numbers, texts;
    for (int i = 0; i < lead; ++i) {
        numbers += std::string(CellWidth, ' ');
        texts += std::string(CellWidth, ' ');
    }
    for (int day = 1; day <= length; ++day) {
        cal.SetDate(firstDt + (day - 1));
        numbers += Centered(std::to_string(day), CellWidth);
        texts += Centered(CellText(cal), CellWidth);
        if ((lead + day) % 7 == 0 || day == length) {
            out += TrimmedRight(numbers) + "\n" + TrimmedRight(texts) + "\n";
            numbers.clear();
            texts.clear();
        }
    }
    std::fputs(out.c_str(), stdout);
    return 0;
}

// ---- Tab-separated lines ---------------------------------------------------------

void AppendField(std::string& line, std::string_view field) {
    line += field;
    line += '\t';
}

int PrintTsv(const Date& from, const Date& to) {
    std::vector<char> buffer(1 << 20);
    std::setvbuf(stdout, buffer.data(), _IOFBF, buffer.size());
    std::fputs("date\tlyear\tlmonth\tlday\tcnmonth\tcnday\tterm\tholiday\tcnholiday\tyeargz\tmonthgz\t"
               "daygz\tanimal\tconstellation\tera\toffday\n",
               stdout);
    const double last = DateTimeOf(to);
    const lunar::OffDays& offDays = OffDays();
    std::string line;
    line.reserve(256);
    char date[16];
    for (double dt = DateTimeOf(from); dt <= last; dt += 1) {
        Date d;
        lunar::DecodeDate(dt, d.Year, d.Month, d.Day);
        lunar::TChnCal cal; // fresh for every line: no line depends on the ones before
        cal.SetDate(dt);
        const LunarNumbers lunar = LunarOf(d);
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.Year, d.Month, d.Day);
        line.clear();
        AppendField(line, date);
        AppendField(line, std::to_string(lunar.Year));
        AppendField(line, std::to_string(lunar.Month));
        AppendField(line, std::to_string(lunar.Day));
        AppendField(line, cal.FCnMonth);
        AppendField(line, cal.FCnDay);
        AppendField(line, cal.FSolarTerm);
        AppendField(line, cal.FHoliday);
        AppendField(line, cal.FCnHolDay);
        AppendField(line, cal.FYearGanZhi);
        AppendField(line, cal.FMonthGanZhi);
        AppendField(line, cal.FDayGanZhi);
        AppendField(line, cal.FAnimal);
        AppendField(line, cal.FConstellation);
        AppendField(line, cal.FEraText);
        line += lunar::OffDayMark(offDays.Of(d.Year, d.Month, d.Day));
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    if (std::fflush(stdout) != 0) return Fail("写出结果失败");
    return 0;
}

// ---- The calendar feed -------------------------------------------------------------

// The time the feed is stamped with: now, or SOURCE_DATE_EPOCH (seconds since
// 1970) for a file that comes out the same in every run.
std::time_t FeedStamp() {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch && *epoch) {
        char* end = nullptr;
        const long long seconds = std::strtoll(epoch, &end, 10);
        if (*end == '\0' && seconds >= 0) return static_cast<std::time_t>(seconds);
    }
    return std::time(nullptr);
}

int PrintIcs(const Date& from, const Date& to) {
    if (!lunar_cli::WriteIcsFeed(stdout, DateTimeOf(from), DateTimeOf(to), OffDays(), FeedStamp(), Anniversaries()) ||
        std::fflush(stdout) != 0)
        return Fail("写出结果失败");
    return 0;
}

// ---- A lunar date looked up -------------------------------------------------------

// Why a lunar date that passed the parser has no day.
std::string MissingLunarDate(const Date& lunarDate, bool leap) {
    const std::string year = "农历" + std::to_string(lunarDate.Year) + "年";
    const std::string month = lunar::CnMonthFullName(lunarDate.Month, leap);
    const int leapMonth = lunar::LeapMonth(lunarDate.Year);
    if (leap && leapMonth == 0) return year + "没有闰月，也就没有" + month;
    if (leap && leapMonth != lunarDate.Month)
        return year + "的闰月是" + lunar::CnMonthFullName(leapMonth, true) + "，没有" + month;
    const int length = lunar::LunarMonthLength(lunarDate.Year, lunarDate.Month, leap);
    const std::string day(lunar::CnDayName(lunarDate.Day));
    double lastShown = 0, end = 0;
    lunar::EncodeDate(LastYear, 12, 31, end);
    const bool runsPastTheEnd =
        length > 0 && lunar::LunarDateToDay(lunarDate.Year, lunarDate.Month, length, leap, lastShown) &&
        lastShown == end;
    if (length > 0 && !runsPastTheEnd)
        return year + month + "只有 " + std::to_string(length) + " 天，没有" + day;
    return year + month + day + "已在 2100 年之后，超出范围";
}

int PrintLunarLookUp(const std::vector<std::string_view>& args) {
    bool leap = false;
    std::optional<std::string_view> text;
    for (std::string_view arg : args) {
        if (arg == "--leap" && !leap)
            leap = true;
        else if (!text && !arg.starts_with("--"))
            text = arg;
        else
            return Fail("--lunar 需要一个 YYYY-MM-DD 形式的农历日期，闰月另加 --leap");
    }
    if (!text) return Fail("--lunar 需要一个 YYYY-MM-DD 形式的农历日期，闰月另加 --leap");
    std::string error;
    const auto lunarDate = lunar_cli::ParseLunarDate(*text, error);
    if (!lunarDate) return Fail(error);
    double day = 0;
    if (!lunar::LunarDateToDay(lunarDate->Year, lunarDate->Month, lunarDate->Day, leap, day))
        return Fail(MissingLunarDate(*lunarDate, leap));
    Date date;
    lunar::DecodeDate(day, date.Year, date.Month, date.Day);
    return PrintCard(date);
}

void PrintUsage(std::FILE* to) {
    std::fputs("用法：dorvel-lunar [YYYY-MM-DD]\n"
               "      dorvel-lunar --month YYYY-MM [--monday|--sunday]   每周从星期一或星期日开始\n"
               "      dorvel-lunar --tsv FROM TO\n"
               "      dorvel-lunar --ics FROM TO        节气、节日与休/班的日历文件（iCalendar）\n"
               "      dorvel-lunar --lunar YYYY-MM-DD [--leap]   农历日期对应的一天，--leap 表示闰月\n"
               "不带参数时显示今天；年份为 1 至 2100。\n",
               to);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string error;
    if (args.empty()) return PrintCard(Today());
    if (args[0] == "-h" || args[0] == "--help") {
        if (args.size() != 1) return Fail("--help 不带参数");
        PrintUsage(stdout);
        return 0;
    }
    if (args[0] == "--month") {
        // The week starts as in the calendar (data\options.ini), unless --monday
        // or --sunday says otherwise.
        std::optional<bool> mondayFirst;
        std::optional<std::string_view> monthText;
        for (auto arg = args.begin() + 1; arg != args.end(); ++arg) {
            if ((*arg == "--monday" || *arg == "--sunday") && !mondayFirst)
                mondayFirst = *arg == "--monday";
            else if (!monthText && !arg->starts_with("--"))
                monthText = *arg;
            else
                return Fail("--month 需要一个 YYYY-MM 形式的月份，可另加 --monday 或 --sunday");
        }
        if (!monthText) return Fail("--month 需要一个 YYYY-MM 形式的月份");
        const auto month = ParseDate(*monthText, false, error);
        if (!month) return Fail(error);
        if (!mondayFirst)
            mondayFirst = lunar_cli::WeekStartsMonday(
                lunar_cli::ReadDataFile(lunar_cli::ExecutableDir(), "options.ini").Text);
        return PrintMonth(*month, *mondayFirst);
    }
    if (args[0] == "--tsv" || args[0] == "--ics") {
        if (args.size() != 3) return Fail(std::string(args[0]) + " 需要起止两个 YYYY-MM-DD 形式的日期");
        const auto from = ParseDate(args[1], true, error);
        if (!from) return Fail(error);
        const auto to = ParseDate(args[2], true, error);
        if (!to) return Fail(error);
        if (DateTimeOf(*from) > DateTimeOf(*to))
            return Fail("起始日期 " + std::string(args[1]) + " 晚于结束日期 " + std::string(args[2]));
        return args[0] == "--tsv" ? PrintTsv(*from, *to) : PrintIcs(*from, *to);
    }
    if (args[0] == "--lunar") return PrintLunarLookUp({args.begin() + 1, args.end()});
    if (args[0].size() > 1 && args[0][0] == '-' && (args[0][1] < '0' || args[0][1] > '9'))
        return Fail("未知选项“" + std::string(args[0]) + "”，用 --help 查看用法");
    if (args.size() != 1) return Fail("只能给出一个日期，用 --help 查看用法");
    const auto date = ParseDate(args[0], true, error);
    return date ? PrintCard(*date) : Fail(error);
}
