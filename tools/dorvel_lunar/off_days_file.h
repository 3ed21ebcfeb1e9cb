#pragma once
// The calendar's files that dorvel-lunar reads too, in the data folder beside the
// executable: the user's holidays (data\holidays.ini) and choices
// (data\options.ini).

#include <filesystem>
#include <string>
#include <vector>

#include "lunar/off_days.h"

namespace lunar_cli {

// The built-in 休/班 table with the lines of programDir's data\holidays.ini added
// (letter case of "data" and the file name ignored, as in the calendar). A missing
// file adds nothing; a file that cannot be read, or bad lines, add a warning.
lunar::OffDays LoadOffDays(const std::filesystem::path& programDir, std::vector<std::string>& warnings);

// A file of programDir's data folder (letter case of "data" and of the name
// ignored). Path is empty when there is no such file; Read is false when it
// cannot be read or is larger than lunar::MaxUserFileBytes (Text empty then).
struct DataFile {
    std::filesystem::path Path;
    bool Read = false;
    std::string Text;
};
DataFile ReadDataFile(const std::filesystem::path& programDir, const std::string& name);

// Whether the text of data\options.ini says WeekStart=1: the week starts on
// Monday. Anything else, and an empty text, means Sunday.
bool WeekStartsMonday(const std::string& optionsText);

// The folder of the running executable.
std::filesystem::path ExecutableDir();

} // namespace lunar_cli
