// The user's file of days off and days worked: any bytes are read without harm,
// every line is either taken or reported bad, and the look-ups stay sound.

#include "lunar/off_days.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    lunar::OffDays days;
    const std::vector<int> bad = days.AddUserText(text);
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (std::size_t i = 0; i < bad.size(); ++i)
        if (bad[i] < 1 || bad[i] > lines || (i > 0 && bad[i] <= bad[i - 1]))
            std::abort();
    for (int month = 1; month <= 12; ++month) {
        const auto marks = days.OfMonth(2027, month);
        if (marks[0] != lunar::OffDay::None)
            std::abort();
    }
    return 0;
}
