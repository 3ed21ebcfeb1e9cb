/*
 * Finds the calendar's files in the data folder of a program directory and turns two of them into
 * settings. ReadDataFile finds the data folder and then the named file with Entry, which falls
 * back to a match that ignores letter case. It reads the file with ReadWhole, up to
 * lunar::MaxUserFileBytes. LoadOffDays passes the text of holidays.ini to OffDays and turns the
 * line numbers it rejects into one warning. WeekStartsMonday scans the text of the options file
 * line by line.
 */
#include "tools/dorvel_lunar/off_days_file.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace lunar_cli {

namespace {

// Only ASCII A–Z are folded, so other letters must match exactly. Texts of different lengths never
// match, because std::equal is given both ends.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The entry of dir named name: an exact match first, else the first in sorted
// order that differs only in letter case. Empty when there is none.
std::filesystem::path Entry(const std::filesystem::path& dir, const std::string& name) {
    std::error_code error;
    // The exact name is tried first, so a folder holding both "data" and "Data" uses "data". If
    // exists fails, the name is treated as absent and the folder is scanned.
    if (std::filesystem::exists(dir / name, error)) return dir / name;
    std::vector<std::string> matches;
    // A folder that cannot be listed sets error and leaves the iterator at its end, so the loop
    // runs no times and the result is empty.
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string found = entry.path().filename().string();
        if (SameIgnoringCase(found, name)) matches.push_back(found);
    }
    if (matches.empty()) return {};
    // min_element compares bytes, and upper case sorts before lower case: of "DATA" and "Data",
    // "DATA" is chosen.
    return dir / *std::min_element(matches.begin(), matches.end());
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    // Strips spaces, tabs and the CR of CRLF lines at both ends: "  a b \r" gives "a b". Text that
    // is all blanks gives an empty string.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

constexpr std::size_t MaxFileSize = lunar::MaxUserFileBytes;

bool ReadWhole(const std::filesystem::path& file, std::string& text) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return false;
    char buffer[16384];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0 && text.size() <= MaxFileSize) text.append(buffer, n);
    const bool ok = !std::ferror(in) && text.size() <= MaxFileSize;
    std::fclose(in);
    return ok;
}

std::string LineList(const std::vector<int>& lines) {
    constexpr std::size_t Shown = 5;
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < Shown; ++i)
        text += (i ? "、" : "") + std::to_string(lines[i]);
    // Example: seven rejected lines show the first five numbers, then the total of 7.
    if (lines.size() > Shown) text += " 等 " + std::to_string(lines.size()) + " 行";
    return text;
}

} // namespace

DataFile ReadDataFile(const std::filesystem::path& programDir, const std::string& name) {
    DataFile file;
    const std::filesystem::path dataDir = Entry(programDir, "data");
    if (dataDir.empty()) return file;
    // Path stays set when the read fails, so LoadOffDays can tell an unreadable file from a
    // missing one.
    file.Path = Entry(dataDir, name);
    if (file.Path.empty()) return file;
    file.Read = ReadWhole(file.Path, file.Text);
    if (!file.Read) file.Text.clear();
    return file;
}

lunar::OffDays LoadOffDays(const std::filesystem::path& programDir, std::vector<std::string>& warnings) {
    lunar::OffDays days;
    const DataFile file = ReadDataFile(programDir, "holidays.ini");
    // A missing file gives the built-in table alone, with no warning.
    if (file.Path.empty()) return days;
    const std::string& text = file.Text;
    if (!file.Read) {
        warnings.push_back("无法读取 " + file.Path.string() + "，只用内置的假日表");
        return days;
    }
    // The returned numbers are the lines AddUserText did not take. The warning lists at most five
    // of them by number.
    const std::vector<int> bad = days.AddUserText(text);
    if (!bad.empty())
        warnings.push_back(file.Path.string() + " 第 " + LineList(bad) +
                           " 行不是“YYYY-MM-DD 休”或“YYYY-MM-DD 班”，已跳过");
    return days;
}

bool WeekStartsMonday(const std::string& optionsText) {
    std::size_t start = optionsText.starts_with("\xEF\xBB\xBF") ? 3 : 0; // a byte-order mark
    while (start < optionsText.size()) {
        std::size_t end = optionsText.find('\n', start);
        if (end == std::string::npos) end = optionsText.size();
        const std::string line = Trimmed(optionsText.substr(start, end - start));
        start = end + 1;
        // Example: "weekstart = 1\r" gives true. "WeekStart=01" gives false, and so does
        // "WeekStart=0" followed later by "WeekStart=1".
        const std::size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos || eq == 0) continue;
        // The first line of the key counts, as in the calendar.
        if (SameIgnoringCase(Trimmed(line.substr(0, eq)), "WeekStart")) return Trimmed(line.substr(eq + 1)) == "1";
    }
    // When no line has the WeekStart key, the week starts on Sunday.
    return false;
}

std::filesystem::path ExecutableDir() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // If the /proc link cannot be read, the working directory is used instead. current_path with
    // an error code returns an empty path if that fails too.
    return error ? std::filesystem::current_path(error) : self.parent_path();
}

} // namespace lunar_cli
