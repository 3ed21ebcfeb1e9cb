// Data\options.ini: the week's first day read and written, the file's other
// lines kept, and a file that cannot be used.

#include "settings/options_file.h"

#include "file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(OptionsFile, WeekStartIsReadFromItsLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("options.ini"));
    EXPECT_FALSE(settings::ReadWeekStartsMonday(path)) << "no file: Sunday";
    const struct {
        const char* text;
        bool monday;
    } cases[] = {
        {"WeekStart=1\n", true},
        {"\xEF\xBB\xBF  weekstart = 1 \r\n", true}, // byte-order mark, blanks, letter case
        {"WeekStart=0\n", false},
        {"WeekStart=\n", false},
        {"WeekStart=yes\n", false},
        {"# WeekStart=1\n", false},
        {"WeekStart=1\nWeekStart=0\n", true}, // the first line of a key counts
        {"\x01\xFF garbage\n", false},
    };
    for (const auto& c : cases) {
        writeAll(path, c.text);
        EXPECT_EQ(settings::ReadWeekStartsMonday(path), c.monday) << c.text;
    }
    // A file too large to be settings is left aside.
    writeAll(path, "WeekStart=1\n" + QByteArray(1 << 20, '#'));
    EXPECT_FALSE(settings::ReadWeekStartsMonday(path));
}

TEST(OptionsFile, WritingKeepsTheOtherLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("options.ini"));
    ASSERT_TRUE(settings::WriteWeekStartsMonday(path, true));
    EXPECT_EQ(readAll(path), "WeekStart=1\n");

    writeAll(path, "# 用户的选择\r\nFuture=值\r\nweekstart = 1\r\nbroken line\r\nWeekStart=1\r\n");
    ASSERT_TRUE(settings::WriteWeekStartsMonday(path, false));
    EXPECT_EQ(readAll(path), "# 用户的选择\nFuture=值\nWeekStart=0\nbroken line\n");
    EXPECT_FALSE(settings::ReadWeekStartsMonday(path));
    EXPECT_EQ(settings::ReadOptionsFile(path).Value(QStringLiteral("future")), QStringLiteral("值"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("options.ini")});
}

TEST(OptionsFile, AFailedWriteSaysWhyAndKeepsTheFile)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(settings::WriteWeekStartsMonday(dir.filePath(QStringLiteral("missing/options.ini")), true, &error));
    EXPECT_FALSE(error.isEmpty());
    // A folder where the file should be: nothing replaced.
    const QString folder = dir.filePath(QStringLiteral("options.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(settings::WriteWeekStartsMonday(folder, true, &error));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

} // namespace
