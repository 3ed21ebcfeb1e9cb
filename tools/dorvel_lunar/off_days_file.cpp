#include "tools/dorvel_lunar/off_days_file.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace lunar_cli {

namespace {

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
    if (std::filesystem::exists(dir / name, error)) return dir / name;
    std::vector<std::string> matches;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string found = entry.path().filename().string();
        if (SameIgnoringCase(found, name)) matches.push_back(found);
    }
    if (matches.empty()) return {};
    return dir / *std::min_element(matches.begin(), matches.end());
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
    if (lines.size() > Shown) text += " 等 " + std::to_string(lines.size()) + " 行";
    return text;
}

} // namespace

lunar::OffDays LoadOffDays(const std::filesystem::path& programDir, std::vector<std::string>& warnings) {
    lunar::OffDays days;
    const std::filesystem::path dataDir = Entry(programDir, "data");
    if (dataDir.empty()) return days;
    const std::filesystem::path file = Entry(dataDir, "holidays.ini");
    if (file.empty()) return days;
    std::string text;
    if (!ReadWhole(file, text)) {
        warnings.push_back("无法读取 " + file.string() + "，只用内置的假日表");
        return days;
    }
    const std::vector<int> bad = days.AddUserText(text);
    if (!bad.empty())
        warnings.push_back(file.string() + " 第 " + LineList(bad) +
                           " 行不是“YYYY-MM-DD 休”或“YYYY-MM-DD 班”，已跳过");
    return days;
}

std::filesystem::path ExecutableDir() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path(error) : self.parent_path();
}

} // namespace lunar_cli
