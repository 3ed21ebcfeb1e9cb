// Keeping the notes safe: earlier versions, backups and restores, export and
// import, on a real database file.

#include "keep_fixture.h"

#include "notes/daily_backup.h"
#include "notes/note_backup.h"
#include "notes/note_connection.h"
#include "notes/note_export.h"
#include "notes/note_history.h"
#include "notes/note_import.h"
#include "platform/clock.h"

#include "notes/note_transfer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace notes;

namespace {

// Sorting a copy lets two lists be compared regardless of order, and a mismatch prints as one
// readable line.
QString Names(QStringList names)
{
    names.sort();
    return names.join(QLatin1Char(' '));
}

// An unreadable or missing file yields an empty array, so a check against expected content fails
// rather than crashes.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed open is recorded as a test failure, but QVERIFY returns only from this helper, so the
// calling test keeps running.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An iCalendar file as another program writes it: folded lines, escaped
// texts, a date, a time in UTC and a memo with HTML.
const char ForeignIcs[] =
    "BEGIN:VCALENDAR\r\n"
    "VERSION:2.0\r\n"
    "PRODID:-//Other//Journal App 3.1//EN\r\n"
    "BEGIN:VJOURNAL\r\n"
    "UID:a1b2c3@example.org\r\n"
    "DTSTAMP:20240301T080000Z\r\n"
    "DTSTART;VALUE=DATE:20240301\r\n"
    "SUMMARY:Market\r\n"
    "DESCRIPTION:Market day\\, bought 苹果\\; pears\\nThen the 公园 walk\r\n"
    "END:VJOURNAL\r\n"
    "BEGIN:VJOURNAL\r\n"
    "UID:d4e5f6@example.org\r\n"
    "DTSTAMP:20240302T080000Z\r\n"
    "DTSTART:20240302T200000Z\r\n"
    "SUMMARY:Evening\r\n"
    "DESCRIPTION:Late entry written at 20:00 UTC\\, which is the next morning \r\n"
    " in Shanghai\r\n"
    "END:VJOURNAL\r\n"
    "BEGIN:VJOURNAL\r\n"
    "UID:memo-7@example.org\r\n"
    "DTSTAMP:20240304T080000Z\r\n"
    "DTSTART;VALUE=DATE:20240304\r\n"
    "SUMMARY:Memo\r\n"
    "DESCRIPTION:plain fallback\r\n"
    "X-ALT-DESC;FMTTYPE=text/html:<html><body><p>Formatted <b>memo</b> 备忘</p></body></html>\r\n"
    "END:VJOURNAL\r\n"
    "BEGIN:VEVENT\r\n"
    "UID:event@example.org\r\n"
    "DTSTAMP:20240301T080000Z\r\n"
    "DTSTART;VALUE=DATE:20240305\r\n"
    "SUMMARY:Not a journal\r\n"
    "END:VEVENT\r\n"
    "END:VCALENDAR\r\n";

// Stores a note on each of the days from the first on, in one transaction.
void StoreDays(const QSqlDatabase& db, const QDate& first, int days)
{
    // Writes straight into the UserCon table with one prepared statement, bypassing NoteStore. For
    // example, first 2024-01-01 and days 40 gives keys for 2024-01-01 through 2024-02-09, each
    // with the text "第i天 day i of the run". Both placeholders take i.
    QSqlQuery q(db);
    // The explicit begin and commit put all rows in one transaction, so thousands of days are
    // written quickly.
    QVERIFY(q.exec(QStringLiteral("begin")));
    QVERIFY(q.prepare(QStringLiteral("insert into UserCon (conIndex, data) values (?, ?)")));
    for (int i = 0; i < days; ++i) {
        const QDate day = first.addDays(i);
        // The bind values are added again for each row on the statement prepared once above.
        q.addBindValue(NoteStore::DayKey(day));
        q.addBindValue(Note(QStringLiteral("第%1天 day %1 of the run").arg(i)));
        QVERIFY(q.exec());
    }
    QVERIFY(q.exec(QStringLiteral("commit")));
}

// The files of a folder, by name.
QStringList FilesIn(const QString& folder)
{
    // Hidden files are listed too, so a leftover temporary whose name starts with a dot would show
    // up in the comparisons. Sorting by name keeps the lists comparable.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A disk that fills up: files of this process cannot grow beyond the limit
// (writes fail with EFBIG instead of the process being killed) while the
// object lives.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored first so that passing the limit makes write() fail instead of ending the
    // test process. Only the soft limit is lowered; the saved limits keep the hard one. `ok` is
    // false if the limit could not be set.
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limit = FOld;
        limit.rlim_cur = bytes;
        ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Puts back the limits saved at construction and the default action for SIGXFSZ.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    // Copies are deleted so the saved limits are restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok = false;

private:
    rlimit FOld{};
};

// `QProcess::execute` returns the exit code, or a negative value if the program could not start or
// crashed, so only 0 counts as success.
bool Run(const QString& program, const QStringList& args)
{
    return QProcess::execute(program, args) == 0;
}

// A folder that cannot be written while the object lives: by its mode, and
// for root (whom modes do not stop) bound read-only onto itself.
class ReadOnlyFolder {
public:
    // For other users, the owner's write bit is dropped. For root, the folder is bind-mounted onto
    // itself and then remounted read-only. `ok` stays false when mount is not found or the bind
    // fails.
    explicit ReadOnlyFolder(const QString& folder) : FFolder(folder)
    {
        if (geteuid() != 0) {
            ok = QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
            return;
        }
        if (QStandardPaths::findExecutable(QStringLiteral("mount")).isEmpty()
            || !Run(QStringLiteral("mount"), {QStringLiteral("--bind"), folder, folder}))
            return;
        // This is set right after the bind succeeds, so the destructor unmounts even if the
        // read-only remount then fails.
        FMounted = true;
        ok = Run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), folder});
    }
    // Undoes whichever way was used: unmounts the bind, or gives the owner read, write and execute
    // again.
    ~ReadOnlyFolder()
    {
        if (FMounted)
            Run(QStringLiteral("umount"), {FFolder});
        else
            QFile::setPermissions(FFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool ok = false;

private:
    QString FFolder;
    bool FMounted = false;
};

} // namespace

// Works on real database files in fixtures, with the clock fixed per test so names and times of
// backups and versions are predictable.
class NotesKeepTest : public QObject {
    Q_OBJECT
private slots:
    // Before every test, now is Sunday 2026-12-13 09:30; after every test the override is cleared.
    void init() { platform::SetNowForTesting(QDateTime(QDate(2026, 12, 13), QTime(9, 30))); }
    void cleanup() { platform::SetNowForTesting({}); }

    void historyKeepsVersionsNewestFirst();
    void backupsThinnedByTheRule_data();
    void backupsThinnedByTheRule();
    void historyThinnedByTheRule_data();
    void historyThinnedByTheRule();
    void historyThinnedAfterTheDailyBackup();
    void backupMadeCheckedAndDamagedOnesNotOffered();
    void restoreKeepsReplacedTextsInHistory();
    void icsExportReadBackExactly();
    void otherExportsCarryTheDaysAndTheirText();
    void importFromAnotherProgram();
    void importKeepsBothTextsAndTwiceChangesNothing();
    void badFilesRefused_data();
    void badFilesRefused();
    void cancelledExportAndImportKeepEverythingWhole();
    void transfersRunBesideTheirCaller();
    void fullDiskDuringExportAndBackup();
    void readOnlyDataDuringExportAndBackup();
};

void NotesKeepTest::historyKeepsVersionsNewestFirst()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    NoteHistory history(fx.db());
    QVERIFY(history.Keep(QStringLiteral("20240301"), Note("first text"), ReasonTyping()));
    // The second version is kept half an hour later, so the two have different keptAt times and a
    // defined order.
    platform::SetNowForTesting(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    QVERIFY(history.Keep(QStringLiteral("20240301"), Note("second text"), ReasonImport(QStringLiteral("a.ics"))));
    // The same text as the newest version, and a note without text, add nothing.
    QVERIFY(history.Keep(QStringLiteral("20240301"), Note("second text"), ReasonTyping()));
    QVERIFY(history.Keep(QStringLiteral("20240301"), Note(" \n "), ReasonTyping()));
    QVERIFY(history.Keep(QStringLiteral("20240302"), Note("other day"), ReasonTyping()));
    // The stored note of a day; a day without one keeps nothing.
    QVERIFY(fx.store().Save(QStringLiteral("20240303"), Note("stored one")));
    // KeepStored takes the note currently stored for the day; 20240304 has none, so nothing is
    // kept for it.
    QVERIFY(history.KeepStored(QStringLiteral("20240303"), ReasonRestoreVersion()));
    QVERIFY(history.KeepStored(QStringLiteral("20240304"), ReasonRestoreVersion()));

    bool ok = false;
    const QList<NoteVersion> v = history.Versions(QStringLiteral("20240301"), &ok);
    QVERIFY(ok);
    QCOMPARE(v.size(), 2);
    QCOMPARE(platform::NotePlainText(v[0].data), QStringLiteral("second text"));
    // The reason is stored as display text that names the imported file.
    QCOMPARE(v[0].reason, QStringLiteral("导入 a.ics 前"));
    QCOMPARE(v[0].keptAt, QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    QCOMPARE(platform::NotePlainText(v[1].data), QStringLiteral("first text"));
    // A single version can be fetched by the id found in the list.
    QCOMPARE(history.Version(v[1].id).data, v[1].data);
    QCOMPARE(history.Versions(QStringLiteral("20240303")).size(), 1);
    QCOMPARE(history.Versions(QStringLiteral("20240304")).size(), 0);
}

void NotesKeepTest::backupsThinnedByTheRule_data()
{
    QTest::addColumn<QStringList>("made"); // yyyyMMdd-HHmmss
    QTest::addColumn<QStringList>("kept");
    // Rows are made of real backup file names, so the rule is tested on the names the backup
    // folder holds.
    auto name = [](const QDateTime& t) { return BackupFileName(t); };
    const QDate today(2026, 12, 13); // a Sunday

    QStringList made, kept;
    // This covers 30 days, 2026-11-14 to 2026-12-13, at 08:00 and 20:00: 60 backups. Eleven are
    // kept: the 20:00 one of each of the last 7 days, then the newest of each earlier week. That
    // is 12-06 and the Sundays 11-29, 11-22 and 11-15. 11-14 falls in the week ending 11-15, so it
    // is thinned.
    for (QDate d = today.addDays(-29); d <= today; d = d.addDays(1))
        for (const int hour : {8, 20})
            made << name(QDateTime(d, QTime(hour, 0)));
    // The last 7 days, then the newest of each earlier week back to 8 weeks.
    for (QDate d = QDate(2026, 12, 7); d <= today; d = d.addDays(1))
        kept << name(QDateTime(d, QTime(20, 0)));
    for (const QDate d : {QDate(2026, 12, 6), QDate(2026, 11, 29), QDate(2026, 11, 22), QDate(2026, 11, 15)})
        kept << name(QDateTime(d, QTime(20, 0)));
    QTest::newRow("two a day for 30 days") << made << kept;

    made.clear();
    kept.clear();
    // This makes 53 weekly noon backups from 2025-12-14 to today. Only the 8 from 2026-10-25 on
    // survive: 10-25, 11-01, 11-08, 11-15, 11-22, 11-29, 12-06 and 12-13.
    for (QDate d = today.addDays(-7 * 52); d <= today; d = d.addDays(7))
        made << name(QDateTime(d, QTime(12, 0)));
    for (QDate d = QDate(2026, 10, 25); d <= today; d = d.addDays(7))
        kept << name(QDateTime(d, QTime(12, 0)));
    QTest::newRow("one a week for a year: 8 weeks") << made << kept;

    QTest::newRow("a lone old backup stays")
        << QStringList{name(QDateTime(QDate(2020, 1, 1), QTime(1, 0)))}
        << QStringList{name(QDateTime(QDate(2020, 1, 1), QTime(1, 0)))};
    // A backup dated after today is kept, as is today's. The 2026-01-01 one is older than 8 weeks
    // and thinned.
    QTest::newRow("a clock set back: later backups stay")
        << QStringList{name(QDateTime(QDate(2027, 1, 5), QTime(1, 0))), name(QDateTime(today, QTime(1, 0))),
                       name(QDateTime(QDate(2026, 1, 1), QTime(1, 0)))}
        << QStringList{name(QDateTime(QDate(2027, 1, 5), QTime(1, 0))), name(QDateTime(today, QTime(1, 0)))};
}

void NotesKeepTest::backupsThinnedByTheRule()
{
    QFETCH(QStringList, made);
    QFETCH(QStringList, kept);
    // A file name not in the backup pattern is added to the input; it must never be returned.
    const QStringList thin = BackupsToThin(made + QStringList{QStringLiteral("UserData-other.mdb")}, QDate(2026, 12, 13));
    QStringList left = made;
    // Each returned name must be removed from `made`. A foreign name, or the same name returned
    // twice, fails and prints that name.
    for (const QString& n : thin)
        QVERIFY2(left.removeOne(n), qPrintable(n));
    QCOMPARE(Names(left), Names(kept));
}

void NotesKeepTest::historyThinnedByTheRule_data()
{
    // Versions as "day key@kept yyyy-MM-dd HH:mm" (local time); today is
    // Sunday 2026-12-13.
    QTest::addColumn<QStringList>("versions");
    QTest::addColumn<QStringList>("kept");
    // Every version from the last 30 days (2026-11-14 on) stays, even two from the same date.
    const QStringList recent{"20240301@2026-12-13 08:00", "20240301@2026-12-13 09:00", "20240301@2026-11-20 10:00",
                             "20240301@2026-11-14 10:00", "20240301@2026-11-14 11:00"};
    QTest::newRow("the last 30 days: all") << recent << recent;
    // Between 30 days and a year back, only the latest time of each date stays. 2026-11-13 keeps
    // 22:00, and 2025-12-14 keeps 02:00.
    QTest::newRow("up to a year: the newest of each date")
        << QStringList{"20240301@2026-11-13 08:00", "20240301@2026-11-13 22:00", "20240301@2026-11-12 08:00",
                       "20240301@2025-12-14 01:00", "20240301@2025-12-14 02:00", "20240301@2026-12-13 09:00"}
        << QStringList{"20240301@2026-11-13 22:00", "20240301@2026-11-12 08:00", "20240301@2025-12-14 02:00",
                       "20240301@2026-12-13 09:00"};
    // 2024-12-30 (a Monday) to 2025-01-05 is ISO week 1 of 2025.
    QTest::newRow("beyond a year: the newest of each ISO week")
        << QStringList{"20240301@2025-12-13 08:00", "20240301@2025-12-08 08:00", "20240301@2025-12-07 08:00",
                       "20240301@2024-12-30 08:00", "20240301@2025-01-05 20:00", "20240301@2024-12-29 08:00",
                       "20240301@2026-12-13 09:00"}
        << QStringList{"20240301@2025-12-13 08:00", "20240301@2025-12-07 08:00", "20240301@2025-01-05 20:00",
                       "20240301@2024-12-29 08:00", "20240301@2026-12-13 09:00"};
    // Grouping is per day key: only 20240302's two versions on the same date collapse, to the
    // 10:00 one.
    QTest::newRow("days are thinned apart")
        << QStringList{"20240301@2025-06-01 08:00", "20240302@2025-06-01 09:00", "20240302@2025-06-01 10:00",
                       "20240303@2025-06-01 11:00"}
        << QStringList{"20240301@2025-06-01 08:00", "20240302@2025-06-01 10:00", "20240303@2025-06-01 11:00"};
    QTest::newRow("a day with one version keeps it") << QStringList{"20240301@2001-01-01 08:00"}
                                                     << QStringList{"20240301@2001-01-01 08:00"};
    // The 2027 versions count as recent and both stay. 2020-01-01 and 2020-01-02 share ISO week 1
    // of 2020, so only the later one stays.
    QTest::newRow("a clock set back: later versions stay")
        << QStringList{"20240301@2027-03-01 08:00", "20240301@2027-03-01 09:00", "20240301@2020-01-01 08:00",
                       "20240301@2020-01-02 08:00"}
        << QStringList{"20240301@2027-03-01 08:00", "20240301@2027-03-01 09:00", "20240301@2020-01-02 08:00"};
}

void NotesKeepTest::historyThinnedByTheRule()
{
    QFETCH(QStringList, versions);
    QFETCH(QStringList, kept);
    QList<VersionStamp> stamps;
    for (const QString& v : versions)
        stamps.append({stamps.size() + 1, v.section(QLatin1Char('@'), 0, 0),
                       QDateTime::fromString(v.section(QLatin1Char('@'), 1), QStringLiteral("yyyy-MM-dd HH:mm"))});
    // Stored in any order, and as the database gives them, in UTC.
    std::reverse(stamps.begin(), stamps.end());
    for (VersionStamp& s : stamps)
        s.keptAt = s.keptAt.toUTC();
    // Returns the ids to delete; whatever is not in the list is what the rule keeps.
    const QList<qint64> thin = VersionsToThin(stamps, QDate(2026, 12, 13));
    QStringList left;
    for (const VersionStamp& s : stamps)
        if (!thin.contains(s.id))
            left << versions[s.id - 1];
    QCOMPARE(Names(left), Names(kept));
}

void NotesKeepTest::historyThinnedAfterTheDailyBackup()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    NoteHistory history(fx.db());
    // Three versions a day for 40 days back: the 10 oldest days keep one each.
    for (int age = 0; age < 40; ++age) {
        for (const int hour : {8, 12, 16}) {
            platform::SetNowForTesting(QDateTime(QDate(2026, 12, 13).addDays(-age), QTime(hour, 0)));
            QVERIFY(history.Keep(QStringLiteral("20240301"), Note(QStringLiteral("text %1 %2").arg(age).arg(hour)),
                                 ReasonTyping()));
        }
    }
    // The clock is moved past the last version before the backup runs.
    platform::SetNowForTesting(QDateTime(QDate(2026, 12, 13), QTime(18, 0)));
    QCOMPARE(history.Versions(QStringLiteral("20240301")).size(), 120);

    DailyBackup backup;
    bool finished = false, ok = false;
    // The callback is reached only while QTRY processes events, so the backup's result comes back
    // through the event loop.
    backup.OnFinished = [&](bool good, const QString&) {
        finished = true;
        ok = good;
    };
    // The daily backup thins the history only after the copy has been made.
    backup.Start(fx.dbPath());
    QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
    QVERIFY(ok);
    const QList<NoteVersion> left = history.Versions(QStringLiteral("20240301"));
    QCOMPARE(left.size(), 30 * 3 + 10);
    // Versions are listed newest first, so the last is the oldest day's 16:00 version, the newest
    // of its date.
    QCOMPARE(platform::NotePlainText(left.last().data), QStringLiteral("text 39 16"));
    // The backup made first holds them all.
    const QList<BackupInfo> backups = GoodBackups(fx.dbPath());
    QCOMPARE(backups.size(), 1);
    const OwnConnection copy(backups[0].path, OwnConnection::Mode::ReadOnly);
    // The copy is opened read-only and still holds all 120 versions.
    QCOMPARE(NoteHistory(copy.Db()).Versions(QStringLiteral("20240301")).size(), 120);
}

void NotesKeepTest::backupMadeCheckedAndDamagedOnesNotOffered()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    QVERIFY(fx.store().Save(QStringLiteral("20240301"), Note("one")));
    QVERIFY(fx.store().Save(QStringLiteral("20240302"), Note("two")));
    // No backup exists for 2026-12-13 yet.
    QVERIFY(!HasBackupOf(fx.dbPath(), QDate(2026, 12, 13)));
    QString error;
    // A backup stamped the previous evening, 2026-12-12 21:00.
    QVERIFY(!MakeBackup(fx.dbPath(), QDateTime(QDate(2026, 12, 12), QTime(21, 0)), &error).isEmpty());
    const QString path = MakeBackup(fx.dbPath(), platform::Now(), &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    // The name carries the time as yyyyMMdd-HHmmss, here 09:30:00.
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("UserData-20261213-093000.mdb"));
    QVERIFY(HasBackupOf(fx.dbPath(), QDate(2026, 12, 13)));
    // A second one in the same second gets a name of its own, and is the
    // day's one backup from then on.
    QCOMPARE(QFileInfo(MakeBackup(fx.dbPath(), platform::Now())).fileName(), QStringLiteral("UserData-20261213-093001.mdb"));
    QVERIFY(!QFileInfo::exists(path));

    // A file that is no database, and a database cut short, are never offered.
    const QString folder = BackupFolder(fx.dbPath());
    // A file that follows the backup naming pattern but holds no database.
    WriteAll(folder + QStringLiteral("/UserData-20261212-080000.mdb"), "not a database at all");
    QByteArray cut = ReadAll(folder + QStringLiteral("/UserData-20261213-093001.mdb"));
    cut.truncate(cut.size() / 2);
    // The valid second copy is cut to half its size, and 400 bytes from offset 200 are overwritten
    // with a fixed byte.
    cut.replace(200, 400, QByteArray(400, '\x5a'));
    WriteAll(folder + QStringLiteral("/UserData-20261211-080000.mdb"), cut);
    QStringList damaged;
    // Good backups come newest first with their note counts; the names of both damaged files are
    // collected separately.
    const QList<BackupInfo> good = GoodBackups(fx.dbPath(), &damaged);
    QCOMPARE(good.size(), 2);
    QCOMPARE(good[0].made, QDateTime(QDate(2026, 12, 13), QTime(9, 30, 1)));
    QCOMPARE(good[1].made, QDateTime(QDate(2026, 12, 12), QTime(21, 0)));
    QCOMPARE(good[1].notes, 2);
    QCOMPARE(damaged.size(), 2);
    QVERIFY(!CheckBackup(folder + QStringLiteral("/UserData-20261212-080000.mdb"), nullptr, &error));
    QVERIFY(!error.isEmpty());
    // No temporary `.part` file is left in the backup folder.
    QVERIFY(QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
}

void NotesKeepTest::restoreKeepsReplacedTextsInHistory()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    QVERIFY(fx.store().Save(QStringLiteral("20240301"), Note("day one before")));
    QVERIFY(fx.store().Save(QStringLiteral("20240302"), Note("day two")));
    // The backup holds "day one before" and "day two".
    const QString backup = MakeBackup(fx.dbPath(), platform::Now());
    QVERIFY(!backup.isEmpty());
    const QByteArray one = fx.stored(QStringLiteral("20240301"));

    // Made after the backup: a history version for day two, a new day-one text and a new day
    // three.
    platform::SetNowForTesting(QDateTime(QDate(2026, 12, 13), QTime(11, 0)));
    QVERIFY(NoteHistory(fx.db()).Keep(QStringLiteral("20240302"), Note("an older version"), ReasonTyping()));
    QVERIFY(fx.store().Save(QStringLiteral("20240301"), Note("day one after")));
    QVERIFY(fx.store().Save(QStringLiteral("20240303"), Note("day three new")));

    QString error;
    // The restore is prepared while the database is still open. It is committed only after the
    // fixture closes, and committing removes the prepared file.
    const QString prepared = PrepareRestore(fx.dbPath(), backup, platform::Now(), &error);
    QVERIFY2(!prepared.isEmpty(), qPrintable(error));
    fx.close();
    QVERIFY2(CommitRestore(fx.dbPath(), prepared, &error), qPrintable(error));
    QVERIFY(!QFileInfo::exists(prepared));
    QVERIFY(fx.reopen());

    // Day one is byte-identical to its pre-change state, and day three no longer exists.
    QCOMPARE(fx.stored(QStringLiteral("20240301")), one);
    QVERIFY(!fx.found(QStringLiteral("20240303")));
    NoteHistory history(fx.db());
    const QList<NoteVersion> v1 = history.Versions(QStringLiteral("20240301"));
    // The text replaced by the restore is kept in history with the restore reason. Day three's
    // text is kept too, though the day itself is gone.
    QCOMPARE(v1.size(), 1);
    QCOMPARE(platform::NotePlainText(v1[0].data), QStringLiteral("day one after"));
    QCOMPARE(v1[0].reason, ReasonRestoreBackup());
    QCOMPARE(platform::NotePlainText(history.Versions(QStringLiteral("20240303")).value(0).data), QStringLiteral("day three new"));
    // The version kept since the backup is still there; day two was not replaced.
    const QList<NoteVersion> v2 = history.Versions(QStringLiteral("20240302"));
    QCOMPARE(v2.size(), 1);
    QCOMPARE(platform::NotePlainText(v2[0].data), QStringLiteral("an older version"));
    // The database as it was before the restore was backed up first.
    QCOMPARE(GoodBackups(fx.dbPath()).size(), 2);

    // A damaged backup is refused before anything is touched.
    WriteAll(fx.dir.filePath(QStringLiteral("bad.mdb")), "garbage");
    // The garbage file fails before preparing, so no extra backup is made.
    QVERIFY(PrepareRestore(fx.dbPath(), fx.dir.filePath(QStringLiteral("bad.mdb")), platform::Now(), &error).isEmpty());
    QCOMPARE(GoodBackups(fx.dbPath()).size(), 2);
}

void NotesKeepTest::icsExportReadBackExactly()
{
    NotesFixture from;
    QVERIFY(from.ok);
    QTextDocument doc;
    QTextCursor c(&doc);
    // A comma, a semicolon, a backslash and a character outside the Basic Multilingual Plane, all
    // of which need escaping or care in iCalendar.
    c.insertText(QStringLiteral("第一行, with; commas\\ and 𝄞"));
    c.insertBlock();
    QTextCharFormat big;
    big.setFontPointSize(20);
    big.setFontItalic(true);
    // A long italic 20-point line that forces folding of the exported lines.
    c.insertText(QStringLiteral("第二行 ") + QString(300, QChar(u'长')), big);
    // Every stored form must come back byte-for-byte: RTF, a plain Note, raw non-RTF text, and raw
    // GBK bytes.
    const QMap<QString, QByteArray> notes = {
        {QStringLiteral("20240210"), platform::WriteRtf(doc)},
        {QStringLiteral("20240211"), Note("plain 文本 note")},
        {QStringLiteral("19000101"), QByteArray("stored as plain text, not RTF")},
        {QStringLiteral("20240212"), QByteArray("\xc4\xe3\xba\xc3")}, // 你好 in GBK bytes
    };
    for (auto it = notes.cbegin(); it != notes.cend(); ++it)
        QVERIFY(from.store().Save(it.key(), it.value()));
    // An emptied note is skipped, so the export counts 4.
    QVERIFY(from.store().Save(QStringLiteral("20240213"), Note(""))); // emptied: not exported
    const QString out = from.dir.filePath(QStringLiteral("notes.ics"));
    const ExportResult r = ExportNotes(from.db(), ExportFormat::Ics, {}, {}, out);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.notes, 4);

    const QByteArray ics = ReadAll(out);
    QVERIFY(ics.contains("DTSTART;VALUE=DATE:20240210\r\n"));
    // The UID comes from the day key via JournalUid, so the same day always gets the same UID.
    QVERIFY(ics.contains("UID:" + JournalUid(QStringLiteral("20240210")).toUtf8() + "\r\n"));
    // SUMMARY carries the first line, with comma, semicolon and backslash escaped as `\,`, `\;`
    // and `\\`.
    QVERIFY(ics.contains("SUMMARY:第一行\\, with\\; commas\\\\ and 𝄞\r\n"));
    for (const QByteArray& line : ics.split('\n'))
        QVERIFY2(line.size() <= 76, line.constData()); // 75 octets and the CR

    // A second fixture with its own name, so both databases exist at once.
    NotesFixture to(QStringLiteral("notes-test-2"));
    QVERIFY(to.ok);
    const IcsNotes read = ReadIcsNotes(ics);
    QVERIFY2(read.ok, qPrintable(read.error));
    const ImportResult imported = ImportNotes(to.db(), read.notes, QStringLiteral("notes.ics"));
    QVERIFY(imported.ok);
    QCOMPARE(imported.added, 4);
    for (auto it = notes.cbegin(); it != notes.cend(); ++it)
        QCOMPARE(to.stored(it.key()), it.value());
    QVERIFY(!to.found(QStringLiteral("20240213")));

    // Files of earlier builds carry the RTF with ENCODING=BASE64: read the same.
    QVERIFY(ics.contains("\r\nX-DORVEL-RTF:"));
    QByteArray earlier = ics;
    // Adding the value and encoding parameters to the RTF property must still read back the same
    // four notes.
    earlier.replace("\r\nX-DORVEL-RTF:", "\r\nX-DORVEL-RTF;VALUE=BINARY;ENCODING=BASE64:");
    const IcsNotes old = ReadIcsNotes(earlier);
    QVERIFY2(old.ok, qPrintable(old.error));
    QCOMPARE(old.notes.size(), notes.size());
    NotesFixture fromOld(QStringLiteral("notes-test-3"));
    QVERIFY(fromOld.ok);
    QVERIFY(ImportNotes(fromOld.db(), old.notes, QStringLiteral("old.ics")).ok);
    for (auto it = notes.cbegin(); it != notes.cend(); ++it)
        QCOMPARE(fromOld.stored(it.key()), it.value());

    // A range takes its days only.
    QVERIFY(ExportNotes(from.db(), ExportFormat::Ics, QStringLiteral("20240211"), QStringLiteral("20240212"), out).ok);
    QCOMPARE(ReadIcsNotes(ReadAll(out)).notes.size(), 2);
}

void NotesKeepTest::otherExportsCarryTheDaysAndTheirText()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    // Text that looks like markup; the HTML export must escape it.
    QVERIFY(fx.store().Save(QStringLiteral("20240210"), Note("春节 快乐 <b>not a tag</b>")));
    QVERIFY(fx.store().Save(QStringLiteral("20230322"), Note("another day")));
    struct Case {
        ExportFormat format;
        QByteArray expect;
    };
    // Each format must carry the Gregorian date, the weekday and the lunar date for 2024-02-10.
    // The HTML also keeps the span styling checked here.
    for (const Case& k : {Case{ExportFormat::Html, "<span style=\" font-weight:700; color:#c80000;\">快乐 </span>"},
                          Case{ExportFormat::Markdown, "## 2024年2月10日 星期六 农历甲辰年正月初一"},
                          Case{ExportFormat::Text, "2024年2月10日 星期六 农历甲辰年正月初一\n"}}) {
        const QString out = fx.dir.filePath(QStringLiteral("notes.") + ExportSuffix(k.format));
        const ExportResult r = ExportNotes(fx.db(), k.format, {}, {}, out);
        QVERIFY2(r.ok, qPrintable(r.error));
        const QByteArray text = ReadAll(out);
        QVERIFY2(text.contains(k.expect), text.constData());
        // 2023-03-22 is the first day of a lunar leap month.
        QVERIFY(text.contains("农历癸卯年闰二月初一")); // a leap month keeps its 闰
        // Days come out in ascending date order.
        QVERIFY(text.indexOf("2023年3月22日") < text.indexOf("2024年2月10日"));
    }
    const QByteArray html = ReadAll(fx.dir.filePath(QStringLiteral("notes.html")));
    QVERIFY(html.contains("&lt;b&gt;not a tag&lt;/b&gt;"));
    QVERIFY(html.startsWith("<!DOCTYPE html>"));
    QVERIFY(!html.contains("src=")); // self-contained

    // A file that cannot be written leaves nothing behind and says why.
    const ExportResult bad = ExportNotes(fx.db(), ExportFormat::Text, {}, {}, fx.dir.filePath(QStringLiteral("no/such/dir/x.txt")));
    QVERIFY(!bad.ok);
    QVERIFY(!bad.error.isEmpty());
}

void NotesKeepTest::importFromAnotherProgram()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    const IcsNotes read = ReadIcsNotes(ForeignIcs);
    QVERIFY2(read.ok, qPrintable(read.error));
    // The VEVENT is skipped, leaving three journals.
    QCOMPARE(read.notes.size(), 3);
    const ImportResult r = ImportNotes(fx.db(), read.notes, QStringLiteral("journal.ics"));
    QVERIFY(r.ok);
    QCOMPARE(r.added, 3);
    // The escapes `\,`, `\;` and `\n` are decoded back to a comma, a semicolon and a line break.
    QCOMPARE(platform::NotePlainText(fx.stored(QStringLiteral("20240301"))), QStringLiteral("Market day, bought 苹果; pears\nThen the 公园 walk"));
    // 20:00 UTC is 04:00 the next day in the tests' time zone (Asia/Shanghai).
    QCOMPARE(platform::NotePlainText(fx.stored(QStringLiteral("20240303"))),
             QStringLiteral("Late entry written at 20:00 UTC, which is the next morning in Shanghai"));
    // The HTML comes before the plain description, its formatting kept.
    const QByteArray memo = fx.stored(QStringLiteral("20240304"));
    QCOMPARE(platform::NotePlainText(memo), QStringLiteral("Formatted memo 备忘"));
    // The stored memo contains the RTF bold control word, so the HTML's bold formatting was
    // carried over.
    QVERIFY(memo.contains("\\b"));
    QVERIFY(!fx.found(QStringLiteral("20240305")));
}

void NotesKeepTest::importKeepsBothTextsAndTwiceChangesNothing()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    QVERIFY(fx.store().Save(QStringLiteral("20240301"), Note("my own text")));
    // Same plain text as the imported HTML memo, so that day counts as unchanged.
    QVERIFY(fx.store().Save(QStringLiteral("20240304"), Note("Formatted memo 备忘"))); // the same text
    const IcsNotes read = ReadIcsNotes(ForeignIcs);
    // 20240303 is new (added), 20240301 already has other text (merged) and 20240304 matches
    // (unchanged).
    ImportResult r = ImportNotes(fx.db(), read.notes, QStringLiteral("journal.ics"));
    QVERIFY(r.ok);
    QCOMPARE(r.added, 1);
    QCOMPARE(r.merged, 1);
    QCOMPARE(r.unchanged, 1);
    const QString merged = platform::NotePlainText(fx.stored(QStringLiteral("20240301")));
    // A merged note is the old text, a divider line naming the source file, then the imported
    // text.
    QCOMPARE(merged, QStringLiteral("my own text\n%1\nMarket day, bought 苹果; pears\nThen the 公园 walk")
                         .arg(ImportDivider(QStringLiteral("journal.ics"))));
    // Only the merged day gets a history version: its text from before the import.
    const QList<NoteVersion> v = NoteHistory(fx.db()).Versions(QStringLiteral("20240301"));
    QCOMPARE(v.size(), 1);
    QCOMPARE(platform::NotePlainText(v[0].data), QStringLiteral("my own text"));
    QCOMPARE(v[0].reason, QStringLiteral("导入 journal.ics 前"));

    // The second time, under another name too: nothing changes.
    QMap<QString, QByteArray> before;
    // Empty bounds cover all days. The comma expression inserts, then returns true so the walk
    // continues.
    fx.store().ForEachNote({}, {}, [&](const QString& k, const QByteArray& d) { return before.insert(k, d), true; });
    // Re-importing, even under a different file name, leaves all three days unchanged and adds no
    // second divider.
    for (const QString& name : {QStringLiteral("journal.ics"), QStringLiteral("copy.ics")}) {
        r = ImportNotes(fx.db(), read.notes, name);
        QVERIFY(r.ok);
        QCOMPARE(r.unchanged, 3);
    }
    QMap<QString, QByteArray> after;
    fx.store().ForEachNote({}, {}, [&](const QString& k, const QByteArray& d) { return after.insert(k, d), true; });
    QCOMPARE(after, before);
    QCOMPARE(NoteHistory(fx.db()).Versions(QStringLiteral("20240301")).size(), 1);
}

void NotesKeepTest::badFilesRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // `says` is a piece of text the error must contain. Empty means the file is expected to read.
    QTest::addColumn<QString>("says");
    QTest::newRow("not iCalendar") << QByteArray("hello, this is a letter\n") << QStringLiteral("不是 iCalendar");
    QTest::newRow("cut short") << QByteArray(ForeignIcs).left(300) << QStringLiteral("");
    QTest::newRow("GBK, not UTF-8")
        << QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VJOURNAL\r\nDTSTART;VALUE=DATE:20240301\r\nDESCRIPTION:\xc4\xe3\xba\xc3\r\n"
                      "END:VJOURNAL\r\nEND:VCALENDAR\r\n")
        << QStringLiteral("UTF-8");
    // The explicit length of 35 keeps the embedded NUL, which the literal would otherwise end at.
    QTest::newRow("a NUL byte") << QByteArray("BEGIN:VCALENDAR\r\n\0\r\nEND:VCALENDAR\r\n", 35) << QStringLiteral("UTF-8");
    QTest::newRow("events only") << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\n"
                                               "DTSTART;VALUE=DATE:20240301\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
                                 << QStringLiteral("VJOURNAL");
    // Empty bytes mark this row; the body builds the oversized file itself.
    QTest::newRow("huge") << QByteArray() << QStringLiteral("太大");
}

void NotesKeepTest::badFilesRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    NotesFixture fx;
    QVERIFY(fx.ok);
    QVERIFY(fx.store().Save(QStringLiteral("20240301"), Note("kept")));
    const QString path = fx.dir.filePath(QStringLiteral("in.ics"));
    WriteAll(path, bytes);
    if (bytes.isEmpty()) {
        QFile f(path); // a sparse file just over the limit
        // Resizing to MaxImportBytes + 1 makes the file one byte over the limit without writing
        // its contents.
        QVERIFY(f.open(QIODevice::ReadWrite) && f.resize(MaxImportBytes + 1));
    }
    const IcsNotes read = ReadIcsFile(path);
    if (read.ok) {
        // A file cut short may still hold whole journals: what it holds is usable.
        QVERIFY(says.isEmpty());
        QVERIFY(ImportNotes(fx.db(), read.notes, QStringLiteral("in.ics")).ok);
    } else {
        QVERIFY2(read.error.contains(says), qPrintable(read.error));
    }
    // A readable cut file may merge into the day, so only the start of the note is compared.
    QCOMPARE(platform::NotePlainText(fx.stored(QStringLiteral("20240301"))).left(4), QStringLiteral("kept"));
}

QTEST_MAIN(NotesKeepTest)
void NotesKeepTest::cancelledExportAndImportKeepEverythingWhole()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    StoreDays(fx.db(), QDate(2024, 1, 1), 40);
    // An earlier export sits at the target. It must survive a cancelled export, and no temporary
    // file may be left beside it.
    const QString out = fx.dir.filePath(QStringLiteral("out/notes.ics"));
    QDir().mkpath(fx.dir.filePath(QStringLiteral("out")));
    WriteAll(out, "an earlier export");
    std::atomic<bool> cancel{false};
    int total = 0;
    const ExportResult r = ExportNotes(fx.db(), ExportFormat::Ics, {}, {}, out, [&](int done, int all) {
        total = all;
        // Cancellation is requested once 10 of the 40 days are done; `total` records the count the
        // export reported.
        cancel = done == 10;
    }, &cancel);
    QVERIFY(!r.ok);
    QVERIFY(r.cancelled);
    QCOMPARE(total, 40);
    QCOMPARE(ReadAll(out), QByteArray("an earlier export"));
    QCOMPARE(FilesIn(fx.dir.filePath(QStringLiteral("out"))), QStringList{QStringLiteral("notes.ics")});
    // An export that is not cancelled replaces the file; its contents are imported next.
    QVERIFY(ExportNotes(fx.db(), ExportFormat::Ics, {}, {}, out).ok);

    // Into another database: half of the days hold a text of their own.
    NotesFixture to(QStringLiteral("notes-test-2"));
    QVERIFY(to.ok);
    // Even days 0, 2, …, 38 already hold text in the target.
    for (int i = 0; i < 40; i += 2)
        QVERIFY(to.store().Save(NoteStore::DayKey(QDate(2024, 1, 1).addDays(i)), Note("their own")));
    const IcsNotes read = ReadIcsFile(out);
    QCOMPARE(read.notes.size(), 40);
    cancel = false;
    ImportResult half = ImportNotes(to.db(), read.notes, QStringLiteral("notes.ics"), [&](int done, int) {
        // Cancellation is requested after 15 days, so days 0 to 14 are changed and the rest are
        // not.
        cancel = done == 15;
    }, &cancel);
    QVERIFY(!half.ok);
    QVERIFY(half.cancelled);
    QCOMPARE(half.added + half.merged, 15);
    NoteHistory history(to.db());
    for (int i = 0; i < 40; ++i) {
        const QString key = NoteStore::DayKey(QDate(2024, 1, 1).addDays(i));
        const QString text = platform::NotePlainText(to.stored(key));
        const QString imported = QStringLiteral("第%1天 day %1 of the run").arg(i);
        // Below 15, even days are merged with a divider and keep their old text as one version,
        // and odd days are added. From 15 on, even days still hold their own text and odd days
        // have no note.
        if (i < 15 && i % 2 == 0) {
            QCOMPARE(text, QStringLiteral("their own\n%1\n%2").arg(ImportDivider(QStringLiteral("notes.ics")), imported));
            QCOMPARE(history.Versions(key).size(), 1);
        } else {
            QCOMPARE(text, i < 15 ? imported : i % 2 == 0 ? QStringLiteral("their own") : QString());
            QCOMPARE(history.Versions(key).size(), 0);
        }
    }
    // Again in full: it goes on where it stopped and leaves the days done alone.
    const ImportResult rest = ImportNotes(to.db(), read.notes, QStringLiteral("notes.ics"));
    QVERIFY(rest.ok);
    QCOMPARE(rest.unchanged, 15);
    QCOMPARE(rest.added + rest.merged, 25);
}

void NotesKeepTest::transfersRunBesideTheirCaller()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    // 2000 days from 2000-01-01, so the export runs long enough for several progress reports.
    StoreDays(fx.db(), QDate(2000, 1, 1), 2000);
    const QString out = fx.dir.filePath(QStringLiteral("all.html"));
    NoteTransfer transfer;
    QList<int> steps;
    std::optional<ExportResult> exported;
    transfer.OnProgress = [&](int done, int total) {
        QCOMPARE(total, 2000);
        steps << done;
    };
    transfer.OnExported = [&](const ExportResult& r) { exported = r; };
    QVERIFY(transfer.StartExport(fx.dbPath(), ExportFormat::Html, {}, {}, out));
    // A second start is refused while one transfer runs.
    QVERIFY(!transfer.StartExport(fx.dbPath(), ExportFormat::Html, {}, {}, out)); // one at a time
    // The caller's events go on meanwhile.
    bool runningWhenHandled = false;
    // The queued call runs only when the caller's event loop gets control. Running() being true
    // then shows events were handled during the export.
    QMetaObject::invokeMethod(&transfer, [&] { runningWhenHandled = transfer.Running(); }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(exported.has_value(), 60000);
    QVERIFY(runningWhenHandled);
    QVERIFY2(exported->ok, qPrintable(exported->error));
    QCOMPARE(exported->notes, 2000);
    // At least two progress steps, never going backwards, and the last equal to the total.
    QVERIFY(steps.size() >= 2);
    QCOMPARE(steps.last(), 2000);
    QVERIFY(std::is_sorted(steps.cbegin(), steps.cend()));

    // An export cancelled at its first step: no file.
    const QString other = fx.dir.filePath(QStringLiteral("other.ics"));
    exported.reset();
    // Cancelling from the first progress report must leave no output file.
    transfer.OnProgress = [&](int, int) { transfer.Cancel(); };
    QVERIFY(transfer.StartExport(fx.dbPath(), ExportFormat::Ics, {}, {}, other));
    QTRY_VERIFY_WITH_TIMEOUT(exported.has_value(), 60000);
    QVERIFY(exported->cancelled);
    QVERIFY(!QFileInfo::exists(other));

    // An import, and one of a file that is not iCalendar.
    NotesFixture to(QStringLiteral("notes-test-2"));
    QVERIFY(to.ok);
    std::optional<ImportResult> imported;
    IcsNotes read;
    transfer.OnProgress = {};
    transfer.OnImported = [&](const IcsNotes& file, const ImportResult& r) {
        read = file;
        imported = r;
    };
    // January 2000, 31 days, is exported directly first, to give the import a real file.
    QVERIFY(ExportNotes(fx.db(), ExportFormat::Ics, QStringLiteral("20000101"), QStringLiteral("20000131"), other).ok);
    QVERIFY(transfer.StartImport(to.dbPath(), other));
    QTRY_VERIFY_WITH_TIMEOUT(imported.has_value(), 60000);
    QVERIFY(read.ok);
    QVERIFY(imported->ok);
    QCOMPARE(imported->added, 31);
    QCOMPARE(to.stored(QStringLiteral("20000131")), fx.stored(QStringLiteral("20000131")));
    imported.reset();
    // `out` is the HTML export, so reading fails and OnImported reports the failed read.
    QVERIFY(transfer.StartImport(to.dbPath(), out));
    QTRY_VERIFY_WITH_TIMEOUT(imported.has_value(), 60000);
    QVERIFY(!read.ok);
    QVERIFY(!read.error.isEmpty());
}

void NotesKeepTest::fullDiskDuringExportAndBackup()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    StoreDays(fx.db(), QDate(2020, 1, 1), 300);
    NoteHistory history(fx.db());
    // 20200101 gets 8 versions: two at each of 400, 100, 60 and 50 days back. After thinning, ages
    // 50, 60 and 100 keep their newest of each date, and age 400 keeps its newest of the week.
    // That gives the 4 checked at the end.
    for (const int age : {400, 100, 60, 50})
        for (const int hour : {8, 9}) {
            platform::SetNowForTesting(QDateTime(QDate(2026, 12, 13).addDays(-age), QTime(hour, 0)));
            QVERIFY(history.Keep(QStringLiteral("20200101"), Note(QStringLiteral("v %1 %2").arg(age).arg(hour)),
                                 ReasonTyping()));
        }
    platform::SetNowForTesting(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
    const QString out = fx.dir.filePath(QStringLiteral("notes.ics"));
    WriteAll(out, "an earlier export");
    const QStringList before = FilesIn(fx.dir.path());
    const QString folder = BackupFolder(fx.dbPath());
    // The backup folder is made before the limit is applied, so its listing can be compared
    // afterwards.
    QVERIFY(QDir().mkpath(folder));
    {
        // Room for 64 KB a file: the export of 300 days and the copy of the
        // database need more.
        const FileSizeLimit full(64 * 1024);
        QVERIFY(full.ok);
        const ExportResult r = ExportNotes(fx.db(), ExportFormat::Ics, {}, {}, out);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QStringLiteral("无法写入")), qPrintable(r.error));
        QString error;
        QVERIFY(MakeBackup(fx.dbPath(), platform::Now(), &error).isEmpty());
        QVERIFY(!error.isEmpty());
        // The daily backup: a failure reported, and the history not thinned.
        DailyBackup daily;
        std::optional<bool> ok;
        daily.OnFinished = [&](bool good, const QString&) { ok = good; };
        daily.Start(fx.dbPath());
        QTRY_VERIFY_WITH_TIMEOUT(ok.has_value(), 20000);
        QVERIFY(!*ok);
    }
    // The failed export and backups left the earlier export, the folder listings and the history
    // untouched, and the database still has all 300 days.
    QCOMPARE(ReadAll(out), QByteArray("an earlier export"));
    QCOMPARE(FilesIn(fx.dir.path()), before);
    QCOMPARE(FilesIn(folder), QStringList());
    QCOMPARE(history.Versions(QStringLiteral("20200101")).size(), 8);
    QCOMPARE(fx.store().CountDays({}, {}), 300);
    // Runs SQLite's integrity check on the database after the failed writes.
    QCOMPARE(fx.db().exec(QStringLiteral("pragma integrity_check")).next(), true);
    // With room again, both go through, and the history is thinned after.
    QVERIFY(ExportNotes(fx.db(), ExportFormat::Ics, {}, {}, out).ok);
    DailyBackup daily;
    std::optional<bool> ok;
    daily.OnFinished = [&](bool good, const QString&) { ok = good; };
    daily.Start(fx.dbPath());
    QTRY_VERIFY_WITH_TIMEOUT(ok.has_value(), 20000);
    // With the limit gone, the daily backup succeeds and then thins the version history to 4.
    QVERIFY(*ok);
    QCOMPARE(history.Versions(QStringLiteral("20200101")).size(), 4);
}

void NotesKeepTest::readOnlyDataDuringExportAndBackup()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    StoreDays(fx.db(), QDate(2020, 1, 1), 30);
    // The export target sits inside the fixture's Data folder, which is then made unwritable.
    const QString data = fx.dir.filePath(QStringLiteral("Data"));
    const QString out = data + QStringLiteral("/notes.ics");
    WriteAll(out, "an earlier export");
    const QStringList before = FilesIn(data);
    {
        const ReadOnlyFolder readOnly(data);
        // The test is skipped when neither a mode change nor a read-only mount could be applied.
        if (!readOnly.ok)
            QSKIP("needs a folder that cannot be written");
        const ExportResult r = ExportNotes(fx.db(), ExportFormat::Ics, {}, {}, out);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QStringLiteral("无法写入")), qPrintable(r.error));
        // Creating a new file in the folder fails as well.
        QVERIFY(!ExportNotes(fx.db(), ExportFormat::Text, {}, {}, data + QStringLiteral("/new.txt")).ok);
        // The daily backup: a failure reported, no folder, no file.
        DailyBackup daily;
        std::optional<bool> ok;
        QString why;
        daily.OnFinished = [&](bool good, const QString& error) {
            ok = good;
            why = error;
        };
        daily.Start(fx.dbPath());
        QTRY_VERIFY_WITH_TIMEOUT(ok.has_value(), 20000);
        QVERIFY(!*ok);
        // The failure message names the backup folder, which could not be created.
        QVERIFY2(why.contains(QStringLiteral("备份文件夹")), qPrintable(why));
        // Reading notes still works while the folder cannot be written.
        QCOMPARE(fx.store().CountDays({}, {}), 30);
    }
    QCOMPARE(ReadAll(out), QByteArray("an earlier export"));
    QCOMPARE(FilesIn(data), before);
    // No backup folder was left behind after the failed daily backup.
    QVERIFY(!QFileInfo::exists(BackupFolder(fx.dbPath())));
    QCOMPARE(platform::NotePlainText(fx.stored(QStringLiteral("20200101"))), QStringLiteral("第0天 day 0 of the run"));
}

#include "notes_keep_test.moc"
