// The user's file of own dates: any bytes are read without harm, every date
// read writes back as a line that reads as the same date, and each falls on a
// real day of a year.

#include "lunar/anniversaries.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const lunar::AnniversaryText parsed = lunar::ParseAnniversaries(text);
    for (const lunar::Anniversary& a : parsed.Items) {
        lunar::Anniversary again;
        if (lunar::ParseAnniversaryLine(lunar::AnniversaryLine(a), again) != lunar::AnniversaryLineKind::Item ||
            !(again == a))
            std::abort();
        double date = 0;
        if (!lunar::AnniversaryInYear(a, 2024, date))
            std::abort();
    }
    const lunar::Anniversaries dates(parsed.Items);
    for (int day = 1; day <= 31; ++day)
        for (const int i : dates.On(2024, 1, day))
            if (i < 0 || i >= static_cast<int>(parsed.Items.size()))
                std::abort();
    return 0;
}
