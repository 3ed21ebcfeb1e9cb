// dorvel-lunar's date parsers, and the engine behind them: any argument is either
// refused with a message or gives a real date in 1..2100 that fills a record; a
// lunar date is refused, not found, or found on a day that has it.

#include "tools/dorvel_lunar/date_args.h"

#include "lunar/chn_calendar_use.h"
#include "lunar/date_time.h"
#include "lunar/lunar_core.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool withDay = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    if (data[0] & 2) {
        // A lunar date to look up: refused, not found, or found on a day whose
        // lunar date it is.
        const auto lunarDate = lunar_cli::ParseLunarDate(text, error);
        if (!lunarDate) {
            if (error.empty())
                std::abort();
            return 0;
        }
        const bool leap = data[0] & 4;
        double day = 0;
        if (lunar::LunarDateToDay(lunarDate->Year, lunarDate->Month, lunarDate->Day, leap, day)) {
            bool isLeap = false;
            int lDay = 0, lMonth = 0, lYear = 0;
            if (!lunar::DateToLunar(day, isLeap, lDay, lMonth, lYear) || lYear != lunarDate->Year ||
                lMonth != lunarDate->Month || lDay != lunarDate->Day || isLeap != leap)
                std::abort();
        }
        return 0;
    }
    const auto date = lunar_cli::ParseDate(text, withDay, error);
    if (!date) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (date->Year < lunar_cli::FirstYear || date->Year > lunar_cli::LastYear || date->Month < 1 || date->Month > 12)
        std::abort();
    double value = 0;
    if (!lunar::EncodeDate(date->Year, date->Month, withDay ? date->Day : 1, value))
        std::abort();
    lunar::TChnCal cal;
    cal.SetDate(value);
    if (cal.FCnYear.empty() && !(date->Year == 1582 && date->Month == 10))
        std::abort();
    return 0;
}
