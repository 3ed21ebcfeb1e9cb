// The text of dorvel-lunar's feed as libical writes it: a user's date whose
// name holds the characters a TEXT value escapes, and one long enough to be
// folded. The feed as a whole is read back by a real iCalendar parser in
// ics_feed_test.py.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lunar/date_time.h"
#include "tools/dorvel_lunar/ics_feed.h"

namespace lunar_cli {
namespace {

std::string Feed(const std::string& anniversaries) {
    double from = 0, to = 0;
    lunar::EncodeDate(2024, 9, 1, from);
    lunar::EncodeDate(2024, 9, 30, to);
    std::FILE* f = std::tmpfile();
    EXPECT_TRUE(WriteIcsFeed(f, from, to, lunar::OffDays(), 1700000000,
                             lunar::Anniversaries(lunar::ParseAnniversaries(anniversaries).Items)));
    std::string text(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), f), text.size());
    std::fclose(f);
    return text;
}

// The physical lines (without their CRLF), every one checked for its length
// and for a continuation that would split a character.
std::vector<std::string> PhysicalLines(const std::string& feed) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = feed.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(feed.substr(start, end - start));
        EXPECT_LE(lines.back().size(), 75u) << lines.back();
        if (lines.back().rfind(' ', 0) == 0 && lines.back().size() > 1) {
            EXPECT_NE(static_cast<unsigned char>(lines.back()[1]) & 0xC0, 0x80) << lines.back();
        }
    }
    EXPECT_EQ(start, feed.size()) << "every line ends with CRLF";
    return lines;
}

// The logical lines: continuations joined back.
std::vector<std::string> Unfolded(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] == ' ' && !out.empty())
            out.back() += line.substr(1);
        else
            out.push_back(line);
    }
    return out;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

TEST(IcsFeed, EscapesTextValues) {
    const std::vector<std::string> lines = Unfolded(PhysicalLines(Feed("农历 08-06 妈妈生日, 爸爸; 还有\\我\n")));
    EXPECT_TRUE(Has(lines, "SUMMARY:妈妈生日\\, 爸爸\\; 还有\\\\我"));
    EXPECT_TRUE(Has(lines, "BEGIN:VCALENDAR"));
    EXPECT_EQ(lines.back(), "END:VCALENDAR");
    EXPECT_TRUE(Has(lines, "DTSTART;VALUE=DATE:20240908"));
    EXPECT_TRUE(Has(lines, "DTEND;VALUE=DATE:20240909"));
    EXPECT_TRUE(Has(lines, "DTSTAMP:20231114T221320Z"));
}

TEST(IcsFeed, FoldsLongLinesWithoutSplittingCharacters) {
    std::string name;
    for (int i = 0; i < 40; ++i) name += i % 2 ? "农" : "历";
    const std::vector<std::string> physical = PhysicalLines(Feed("公历 09-10 " + name + "\n"));
    const std::vector<std::string> lines = Unfolded(physical);
    EXPECT_TRUE(Has(lines, "SUMMARY:" + name));
    EXPECT_GT(physical.size(), lines.size()) << "the long lines were folded";
}

} // namespace
} // namespace lunar_cli
