// dorvel-notes as a user runs it: its exit codes, and its refusal to replace
// notes while the program runs on the same directory.

#include "keep_fixture.h"

#include "notes/note_backup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// Result of one run of the program. `code` stays -1 when the process did not finish within the
// wait or did not exit normally, so a crash or a hang can never be read as one of the exit codes
// the tests expect.
struct Run {
    int code = -1;
    QString out, err;
};

} // namespace

// Each test runs the built dorvel-notes binary as a separate process against a fixture's temporary
// directory, always passing `--dir` first, and then reads the notes back through the fixture.
class NotesCliTest : public QObject {
    Q_OBJECT
private slots:
    void exitCodes_data();
    void exitCodes();
    void backupThenRestore();
    void refusesToReplaceNotesWhileTheProgramRuns();
    void searchPrintsOneLinePerDayNewestFirst();

private:
    // Starts dorvel-notes from the folder named by the `DORVEL_DIST_DIR` environment variable and
    // waits up to 60 seconds. If the wait runs out, the returned Run has code -1 and empty output.
    // Standard output and standard error are read separately and decoded as UTF-8.
    Run notes(const QStringList& args)
    {
        QProcess p;
        p.start(QString::fromLocal8Bit(qgetenv("DORVEL_DIST_DIR")) + QStringLiteral("/dorvel-notes"), args);
        Run r;
        if (!p.waitForFinished(60000))
            return r;
        // `exitCode()` is only meaningful after a normal exit, so a crash is mapped to -1.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
};

// The rows expect 2 for a usage error, 1 for a failure while running and 0 for success. A usage
// error is a missing, extra or bad argument, or an input file that is missing or of the wrong
// kind. The one runtime failure here is an export into a folder that does not exist.
void NotesCliTest::exitCodes_data()
{
    QTest::addColumn<QStringList>("args"); // after --dir DIR; "@" stands for the temporary folder
    QTest::addColumn<int>("code");
    QTest::newRow("no command") << QStringList{} << 2;
    QTest::newRow("unknown command") << QStringList{"list"} << 2;
    QTest::newRow("export without format") << QStringList{"export", "@/x.ics"} << 2;
    QTest::newRow("export, bad format") << QStringList{"export", "--format", "pdf", "@/x.pdf"} << 2;
    // February 2024 has only 29 days, so the date itself is invalid, not only out of range.
    QTest::newRow("export, bad date") << QStringList{"export", "--format", "ics", "--from", "2024-02-30", "@/x.ics"} << 2;
    QTest::newRow("export, from after to")
        << QStringList{"export", "--format", "md", "--from", "2024-03-01", "--to", "2024-02-01", "@/x.md"} << 2;
    QTest::newRow("export, no file") << QStringList{"export", "--format", "txt"} << 2;
    QTest::newRow("export") << QStringList{"export", "--format", "html", "--from", "2024-01-01", "@/x.html"} << 0;
    QTest::newRow("export to a folder that is not there") << QStringList{"export", "--format", "ics", "@/no/x.ics"} << 1;
    QTest::newRow("import, no file") << QStringList{"import"} << 2;
    QTest::newRow("import, missing file") << QStringList{"import", "@/missing.ics"} << 2;
    // The file exists but is not iCalendar, so the row tests content checking, not a missing path.
    QTest::newRow("import, not iCalendar") << QStringList{"import", "@/Data/UserData.mdb"} << 2;
    QTest::newRow("backups") << QStringList{"backups"} << 0;
    QTest::newRow("backup, an argument too many") << QStringList{"backup", "now"} << 2;
    // The path names no backup file, which is treated as a usage error (2), not a runtime failure.
    QTest::newRow("restore, not a backup") << QStringList{"restore", "@/Data/UserData.mdb-not"} << 2;
    QTest::newRow("search, no text") << QStringList{"search"} << 2;
    QTest::newRow("search, blanks only") << QStringList{"search", "  "} << 2;
    QTest::newRow("search, two texts") << QStringList{"search", "a", "note"} << 2;
    // A search that matches nothing still succeeds with exit code 0.
    QTest::newRow("search, nothing found") << QStringList{"search", "火车"} << 0;
    QTest::newRow("search") << QStringList{"search", "NOTE"} << 0;
}

// Every row starts from a fresh fixture holding one note on 20240301, so the final check shows
// whether the command changed stored notes.
void NotesCliTest::exitCodes()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    NotesFixture fx;
    QVERIFY(fx.ok);
    QVERIFY(fx.store().Save(QStringLiteral("20240301"), Note("a note")));
    // Replacing "@" with the fixture path keeps every file the command reads or writes inside the
    // temporary folder.
    for (QString& a : args)
        a.replace(QLatin1Char('@'), fx.dir.path());
    const Run r = notes(QStringList{"--dir", fx.dir.path()} + args);
    QVERIFY2(r.code == code, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
    // Every failing command must say why on standard error.
    if (code != 0)
        QVERIFY(!r.err.isEmpty());
    // Nothing stored is touched by a command that fails.
    QCOMPARE(platform::NotePlainText(fx.stored(QStringLiteral("20240301"))), QStringLiteral("a note"));
}

// The fixture is closed around each command and reopened only to save or read notes. The program
// and the test thus never use the database together.
void NotesCliTest::backupThenRestore()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    QVERIFY(fx.store().Save(QStringLiteral("20240301"), Note("before")));
    fx.close();
    const Run made = notes({"--dir", fx.dir.path(), "backup"});
    QCOMPARE(made.code, 0);
    // The backup command prints the new backup's path on standard output; trimming drops the
    // trailing newline before the path is checked.
    const QString backup = made.out.trimmed();
    QVERIFY2(notes::CheckBackup(backup), qPrintable(backup));
    QVERIFY(fx.reopen());
    QVERIFY(fx.store().Save(QStringLiteral("20240301"), Note("after")));
    fx.close();
    const Run listed = notes({"--dir", fx.dir.path(), "backups"});
    QCOMPARE(listed.code, 0);
    // The listing is checked only as text: a tab-separated field "1" directly before the backup's
    // full path.
    QVERIFY(listed.out.contains(QStringLiteral("\t1\t") + backup));
    // By its name in the backup folder.
    const Run restored = notes({"--dir", fx.dir.path(), "restore", QFileInfo(backup).fileName()});
    QVERIFY2(restored.code == 0, qPrintable(restored.err));
    QVERIFY(fx.reopen());
    QCOMPARE(platform::NotePlainText(fx.stored(QStringLiteral("20240301"))), QStringLiteral("before"));
}

// Three days are stored. The 2024-03-01 note has two lines, and the 2024-03-02 note matches none
// of the queries.
void NotesCliTest::searchPrintsOneLinePerDayNewestFirst()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    QVERIFY(fx.store().Save(QStringLiteral("20230301"), Note("去公园散步")));
    QVERIFY(fx.store().Save(QStringLiteral("20240301"), Note("第一段\n公园里的花开了")));
    QVERIFY(fx.store().Save(QStringLiteral("20240302"), Note("写代码")));
    for (const char* query : {"园", "公园", "公园里"}) {
        const Run r = notes({"--dir", fx.dir.path(), "search", QString::fromUtf8(query)});
        QCOMPARE(r.code, 0);
        // The queries "园" and "公园" (fewer than 3 characters) are in both the 2024 and the 2023
        // note, so both lines appear, newest first. "公园里" is only in the 2024 note. Each line is
        // the yyyy-MM-dd date, a tab, then the note with its line break printed as a space.
        const QString expected = QString::fromUtf8(query).size() < 3
                                     ? QStringLiteral("2024-03-01\t第一段 公园里的花开了\n2023-03-01\t去公园散步\n")
                                     : QStringLiteral("2024-03-01\t第一段 公园里的花开了\n");
        QCOMPARE(r.out, expected);
    }
    // No match gives exit code 0 and nothing at all on standard output.
    const Run none = notes({"--dir", fx.dir.path(), "search", "火车"});
    QCOMPARE(none.code, 0);
    QCOMPARE(none.out, QString());
}

void NotesCliTest::refusesToReplaceNotesWhileTheProgramRuns()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    QVERIFY(fx.store().Save(QStringLiteral("20240301"), Note("mine")));
    // A minimal iCalendar file with one journal for 20240301 whose description is "imported".
    const QString ics = fx.dir.filePath(QStringLiteral("in.ics"));
    {
        QFile f(ics);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VJOURNAL\r\nUID:1\r\nDTSTAMP:20240301T000000Z\r\n"
                "DTSTART;VALUE=DATE:20240301\r\nDESCRIPTION:imported\r\nEND:VJOURNAL\r\nEND:VCALENDAR\r\n");
    }
    // The backup is made through the library before the holder starts, so the later restore has a
    // valid backup to refuse.
    const QString backup = notes::MakeBackup(fx.dbPath(), QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    QVERIFY(!backup.isEmpty());
    // The raw stored bytes are saved so the check after the refused commands compares bytes, not
    // just plain text.
    const QByteArray before = fx.stored(QStringLiteral("20240301"));

    // The program's claim on the directory, held by a stand-in.
    QProcess holder;
    // The helper is started with the notes directory. The commands run only after it prints its
    // first line, which must be "first", so none of them can start before the claim is held.
    holder.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../platform/instance_holder"), {fx.dir.path()});
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("first"));
    // Import and restore both try to replace notes while the claim is held; the export below only
    // reads.
    const Run imported = notes({"--dir", fx.dir.path(), "import", ics});
    const Run restored = notes({"--dir", fx.dir.path(), "restore", backup});
    // Reading goes on.
    const Run exported = notes({"--dir", fx.dir.path(), "export", "--format", "txt", fx.dir.filePath("out.txt")});
    // The holder is ended and waited for before the checks, so the final import runs with the
    // claim released.
    holder.kill();
    holder.waitForFinished();
    // Refusal is a runtime failure (1), not a usage error, and the message names the running
    // program.
    QCOMPARE(imported.code, 1);
    QVERIFY(imported.err.contains(QStringLiteral("running")));
    QCOMPARE(restored.code, 1);
    QCOMPARE(exported.code, 0);
    QCOMPARE(fx.stored(QStringLiteral("20240301")), before);
    QCOMPARE(notes::GoodBackups(fx.dbPath()).size(), 1); // restore did not even back up

    // Once it has ended, the import goes in.
    const Run again = notes({"--dir", fx.dir.path(), "import", ics});
    QVERIFY2(again.code == 0, qPrintable(again.err));
    // Import adds to the day's existing text, so only the end of the note is checked.
    QVERIFY(platform::NotePlainText(fx.stored(QStringLiteral("20240301"))).endsWith(QStringLiteral("imported")));
}

QTEST_MAIN(NotesCliTest)
#include "notes_cli_test.moc"
