// Data\BGPicList.ini as a file: what reading keeps of hand-edited lines, and
// what writing puts in it or refuses.

#include "settings/background_list_file.h"

#include "file_bytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Each case writes raw bytes and checks the list read back: the current picture's name comes first
// and the entries follow, with CRLF or LF endings and names decoded as GBK.
TEST(BackgroundListFile, ReadingKeepsOnlyBareFileNames)
{
    // An unsafe name is anything but a bare file name, such as a dot name, either slash, a drive
    // prefix, a blank line or a tab. Unsafe or non-GBK entries are dropped, while an unsafe
    // current name is read as A1.bmp.
    const struct {
        const char* name;
        QByteArray content;
        QStringList lines;
    } cases[] = {
        {"current and entries", "b.bmp\r\nA1.bmp\r\nb.bmp\r\n", {"b.bmp", "A1.bmp", "b.bmp"}},
        {"empty file", "", {}},
        {"LF and a last line without ending", "A1.bmp\nc.bmp", {"A1.bmp", "c.bmp"}},
        {"GBK name", "A1.bmp\r\n\xB1\xB3\xBE\xB0.bmp\r\n", {"A1.bmp", QStringLiteral("背景.bmp")}},
        {"unsafe current name reads as the default", "../x.bmp\r\nb.bmp\r\n", {"A1.bmp", "b.bmp"}},
        {"unsafe entries left out",
         "A1.bmp\r\n..\r\n.\r\nsub/x.bmp\r\nsub\\x.bmp\r\nC:x.bmp\r\n \r\n\r\na\tb.bmp\r\nok.bmp\r\n",
         {"A1.bmp", "ok.bmp"}},
        {"entry that is not GBK left out", "A1.bmp\r\n\xFF\xFEx.bmp\r\nb.bmp\r\n", {"A1.bmp", "b.bmp"}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BGPicList.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(path, c.content);
        // The list is seeded with a line that no case expects, so each pass shows that reading
        // replaced the list rather than appending to it, and the empty file leaves it empty.
        QStringList lines{QStringLiteral("left over")};
        ASSERT_TRUE(settings::ReadBackgroundListFile(path, lines));
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(BackgroundListFile, MissingFileIsReportedAndLeavesTheLinesAlone)
{
    QTemporaryDir dir;
    QStringList lines{QStringLiteral("kept")};
    // A missing file returns false and keeps the lines as they were, while a path that cannot be
    // read throws, as the next test shows.
    EXPECT_FALSE(settings::ReadBackgroundListFile(dir.filePath(QStringLiteral("BGPicList.ini")), lines));
    EXPECT_EQ(lines, QStringList{QStringLiteral("kept")});
}

TEST(BackgroundListFile, AFileThatCannotBeReadThrows)
{
    QTemporaryDir dir;
    QStringList lines;
    EXPECT_THROW(settings::ReadBackgroundListFile(dir.path(), lines), std::runtime_error); // a folder
}

TEST(BackgroundListFile, WritingPutsTheCurrentNameFirstInGbk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BGPicList.ini"));
    settings::WriteDefaultBackgroundList(path);
    EXPECT_EQ(readAll(path), QByteArray("A1.bmp\r\nA1.bmp\r\n"));
    // The current name is written first and then each entry, so a name that is both appears twice,
    // in the same GBK bytes as in the reading case.
    settings::WriteBackgroundListFile(path, QStringLiteral("背景.bmp"), {QStringLiteral("A1.bmp"), QStringLiteral("背景.bmp")});
    EXPECT_EQ(readAll(path), QByteArray("\xB1\xB3\xBE\xB0.bmp\r\nA1.bmp\r\n\xB1\xB3\xBE\xB0.bmp\r\n"));
}

TEST(BackgroundListFile, ANameGbkCannotHoldIsRefusedAndTheFileKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BGPicList.ini"));
    settings::WriteDefaultBackgroundList(path);
    // A character GBK cannot hold makes the write throw, and the file still holds the default list
    // afterwards.
    EXPECT_THROW(settings::WriteBackgroundListFile(path, QStringLiteral("A1.bmp"), {QStringLiteral("\U0001F600.bmp")}),
                 std::runtime_error);
    EXPECT_EQ(readAll(path), QByteArray("A1.bmp\r\nA1.bmp\r\n"));
}

} // namespace
