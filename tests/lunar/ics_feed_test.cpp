// The iCalendar texts of dorvel-lunar's feed: escaping and folding. The feed as a
// whole is read back by a real iCalendar parser in ics_feed_test.py.

#include <gtest/gtest.h>

#include <string>

#include "tools/dorvel_lunar/ics_feed.h"

namespace lunar_cli {
namespace {

TEST(IcsEscape, EscapesWhatTextValuesReserve) {
    EXPECT_EQ(IcsEscape("国庆节、中秋节"), "国庆节、中秋节");
    EXPECT_EQ(IcsEscape("a,b;c\\d"), "a\\,b\\;c\\\\d");
    EXPECT_EQ(IcsEscape("line\r\nnext"), "line\\nnext");
}

// Splits folded output back into physical lines (without their CRLF).
std::vector<std::string> PhysicalLines(const std::string& folded) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = folded.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(folded.substr(start, end - start));
    EXPECT_EQ(start, folded.size()) << "every line ends with CRLF";
    return lines;
}

TEST(IcsFold, KeepsLinesWithin75OctetsAndCharactersWhole) {
    EXPECT_EQ(IcsFold("VERSION:2.0"), "VERSION:2.0\r\n");
    const std::string exact = "DESCRIPTION:" + std::string(63, 'x'); // 75 octets: not folded
    EXPECT_EQ(IcsFold(exact), exact + "\r\n");

    // 12 octets of name, then 40 characters of three octets each.
    std::string text = "DESCRIPTION:";
    for (int i = 0; i < 40; ++i) text += i % 2 ? "农" : "历";
    const std::string folded = IcsFold(text);
    const std::vector<std::string> lines = PhysicalLines(folded);
    ASSERT_GE(lines.size(), 2u);
    std::string unfolded = lines[0];
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 75u) << i;
        if (i == 0) continue;
        ASSERT_EQ(lines[i][0], ' ');
        // A continuation never begins inside a character.
        EXPECT_NE(static_cast<unsigned char>(lines[i][1]) & 0xC0, 0x80) << i;
        unfolded += lines[i].substr(1);
    }
    EXPECT_EQ(unfolded, text);
    EXPECT_EQ(lines[0].size(), 75u) << "12 octets of name and 21 whole characters";
    EXPECT_EQ(lines[1].size(), 58u) << "a blank and the other 19 characters";

    // One octet more than fits: the character that would cross goes whole to the next line.
    const std::string crossing = "SUMMARY:" + std::string(65, 'x') + "农";
    EXPECT_EQ(IcsFold(crossing), "SUMMARY:" + std::string(65, 'x') + "\r\n 农\r\n");
}

} // namespace
} // namespace lunar_cli
