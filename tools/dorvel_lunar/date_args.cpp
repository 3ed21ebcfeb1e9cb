/*
 * Turns command-line date text into a Date in two stages: ParseNumbers checks the digit-and-dash
 * shape and the year range, then ParseDate or ParseLunarDate checks month and day for its
 * calendar. Every failure fills the caller's error text and returns an empty optional.
 */
#include "tools/dorvel_lunar/date_args.h"

#include "lunar/date_time.h"

namespace lunar_cli {

namespace {

// Reads 1 to MaxDigits decimal digits from text at pos.
bool ReadNumber(std::string_view text, std::size_t& pos, int maxDigits, int& value) {
    // Stops after maxDigits digits even if more follow: "20245-01" reads 2024 and leaves pos on
    // '5', where the dash test then fails. With no digit read it returns false and pos is
    // unchanged.
    const std::size_t start = pos;
    value = 0;
    while (pos < text.size() && pos - start < static_cast<std::size_t>(maxDigits) && text[pos] >= '0' &&
           text[pos] <= '9')
        value = value * 10 + (text[pos++] - '0');
    return pos > start;
}

// "YYYY-MM" or "YYYY-MM-DD" in numbers, with the year in range. Kind names the
// date in an error text (日期, 农历日期).
std::optional<Date> ParseNumbers(std::string_view text, bool withDay, const char* kind, std::string& error) {
    const char* form = withDay ? "YYYY-MM-DD" : "YYYY-MM";
    Date date;
    std::size_t pos = 0;
    // The short-circuit order matters: pos is bounds-checked before each dash is read and stepped
    // past.
    bool ok = ReadNumber(text, pos, 4, date.Year) && pos < text.size() && text[pos++] == '-' &&
              ReadNumber(text, pos, 2, date.Month);
    if (ok && withDay) ok = pos < text.size() && text[pos++] == '-' && ReadNumber(text, pos, 2, date.Day);
    // Trailing characters also fail, e.g. "2024-02-10x" stops with pos before the 'x'.
    if (!ok || pos != text.size()) {
        error = "“" + std::string(text) + "”不是 " + form + " 形式的" + kind;
        return std::nullopt;
    }
    if (date.Year < FirstYear || date.Year > LastYear) {
        error = "年份 " + std::to_string(date.Year) + " 超出范围，只支持 1 至 2100 年";
        return std::nullopt;
    }
    return date;
}

} // namespace

std::optional<Date> ParseDate(std::string_view text, bool withDay, std::string& error) {
    const auto parsed = ParseNumbers(text, withDay, "日期", error);
    if (!parsed) return std::nullopt;
    const Date date = *parsed;
    // The month range is checked here because ParseNumbers accepts any month from 0 to 99.
    if (date.Month < 1 || date.Month > 12) {
        error = "“" + std::string(text) + "”的月份不存在";
        return std::nullopt;
    }
    double unused = 0;
    // EncodeDate is only asked whether the day exists, so 2023-02-29 fails; its date-time result
    // is dropped. Without a day, Day stays 0 and is not checked.
    if (withDay && !lunar::EncodeDate(date.Year, date.Month, date.Day, unused)) {
        error = "“" + std::string(text) + "”这一天不存在";
        return std::nullopt;
    }
    return date;
}

std::optional<Date> ParseLunarDate(std::string_view text, std::string& error) {
    const auto date = ParseNumbers(text, true, "农历日期", error);
    if (!date) return std::nullopt;
    if (date->Month < 1 || date->Month > 12) {
        error = "“" + std::string(text) + "”的月份不存在：农历月份为 1 至 12，闰月另加 --leap";
        return std::nullopt;
    }
    if (date->Day < 1 || date->Day > 30) {
        error = "“" + std::string(text) + "”的日不存在：农历每月最多 30 天";
        return std::nullopt;
    }
    return date;
}

} // namespace lunar_cli
