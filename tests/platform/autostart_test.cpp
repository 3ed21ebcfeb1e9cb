/*
 * Tests the autostart helpers with a temporary XDG_CONFIG_HOME. SetAutostartEnabled writes or
 * removes a desktop entry at AutostartEntryPath, IsAutostartEnabled reads that entry back and
 * checks it against a given executable, and AutostartExecValue builds the quoted Exec value. The
 * fixture points the variable at a fresh folder in SetUp and puts the old value back in TearDown,
 * so each test starts with no entry.
 */
#include "platform/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A private configuration folder for the test's run.
class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        // The previous value is saved here so that TearDown can restore it for later tests.
        previous = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", previous); }

    // Returns an empty array when the entry file is missing or unreadable, so the content checks
    // fail instead of reading nothing.
    QByteArray entry() const
    {
        QFile f(platform::AutostartEntryPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir config;
    QByteArray previous;
};

TEST_F(AutostartTest, WrittenReadBackAndRemoved)
{
    const QString exe = QStringLiteral("/opt/dorvel-calendar/dorvel-calendar");
    // The entry path follows XDG_CONFIG_HOME: that folder, then autostart/dorvel-calendar.desktop.
    EXPECT_EQ(platform::AutostartEntryPath(), config.path() + QStringLiteral("/autostart/dorvel-calendar.desktop"));
    EXPECT_FALSE(platform::IsAutostartEnabled(exe));

    QString error;
    ASSERT_TRUE(platform::SetAutostartEnabled(true, exe, &error)) << error.toStdString();
    const QByteArray text = entry();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    // The Exec line holds the executable path wrapped in double quotes.
    EXPECT_TRUE(text.contains("\nExec=\"/opt/dorvel-calendar/dorvel-calendar\"\n"));
    EXPECT_TRUE(platform::IsAutostartEnabled(exe));
    // An entry written for one path counts as off for any other path, so "enabled" depends on Exec
    // matching the given executable.
    EXPECT_FALSE(platform::IsAutostartEnabled(QStringLiteral("/usr/bin/other-copy")));

    // Twice is no error; then removed, and removing again is no error either.
    EXPECT_TRUE(platform::SetAutostartEnabled(true, exe));
    EXPECT_TRUE(platform::SetAutostartEnabled(false, exe));
    EXPECT_FALSE(QFileInfo::exists(platform::AutostartEntryPath()));
    EXPECT_FALSE(platform::IsAutostartEnabled(exe));
    EXPECT_TRUE(platform::SetAutostartEnabled(false, exe));
}

// Paths with the characters the desktop entry format reserves come back whole.
TEST_F(AutostartTest, ReservedCharactersInThePathAreEscaped)
{
    // Non-ASCII text, a space, %, a double quote, $ with backticks, and a backslash must each
    // survive a write and read back as the same path.
    for (const char* path : {"/home/张三/my apps/dorvel-calendar", "/opt/100%/dorvel-calendar",
                             "/opt/a\"b/dorvel-calendar", "/opt/$HOME`x`/dorvel-calendar", "/opt/back\\slash/dorvel"}) {
        const QString exe = QString::fromUtf8(path);
        ASSERT_TRUE(platform::SetAutostartEnabled(true, exe)) << path;
        EXPECT_TRUE(platform::IsAutostartEnabled(exe)) << path << "\n" << entry().toStdString();
    }
    // The percent sign is doubled, so "/opt/100%/a b" becomes "/opt/100%%/a b" inside the quotes.
    EXPECT_EQ(platform::AutostartExecValue(QStringLiteral("/opt/100%/a b")), QStringLiteral("\"/opt/100%%/a b\""));
    // The $ gets a backslash, and that backslash is escaped in turn, so the value holds two
    // backslashes before $.
    EXPECT_EQ(platform::AutostartExecValue(QStringLiteral("/x$y")), QStringLiteral("\"/x\\\\$y\""));
}

// An entry the user switched off in the desktop's settings counts as off.
TEST_F(AutostartTest, HiddenOrSwitchedOffEntriesAreOff)
{
    const QString exe = QStringLiteral("/opt/dorvel/dorvel-calendar");
    for (const char* extra : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"}) {
        // Each pass writes the entry again before appending its extra line.
        ASSERT_TRUE(platform::SetAutostartEnabled(true, exe));
        QFile f(platform::AutostartEntryPath());
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(extra);
        f.close();
        EXPECT_FALSE(platform::IsAutostartEnabled(exe)) << extra;
    }
}

TEST_F(AutostartTest, FailuresAreReported)
{
    QString error;
    // A newline cannot appear in an Exec line, so this call must fail and fill in the error.
    EXPECT_FALSE(platform::SetAutostartEnabled(true, QStringLiteral("/opt/bad\nname"), &error));
    EXPECT_FALSE(error.isEmpty());
    // The autostart folder's place is taken by a file: nothing can be written.
    QFile blocker(config.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    error.clear();
    EXPECT_FALSE(platform::SetAutostartEnabled(true, QStringLiteral("/opt/dorvel/dorvel-calendar"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
