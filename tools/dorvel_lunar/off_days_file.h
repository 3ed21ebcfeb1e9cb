#pragma once
// The user's holidays file of dorvel-lunar: data\holidays.ini in the folder of the
// executable, the same file the calendar reads.

#include <filesystem>
#include <string>
#include <vector>

#include "lunar/off_days.h"

namespace lunar_cli {

// The built-in 休/班 table with the lines of programDir's data\holidays.ini added
// (letter case of "data" and the file name ignored, as in the calendar). A missing
// file adds nothing; a file that cannot be read, or bad lines, add a warning.
lunar::OffDays LoadOffDays(const std::filesystem::path& programDir, std::vector<std::string>& warnings);

// The folder of the running executable.
std::filesystem::path ExecutableDir();

} // namespace lunar_cli
