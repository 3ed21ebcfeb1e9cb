// Keeping the notes safe: earlier versions, backups and restores, export and
// import, on a real database file.

#include "keep_fixture.h"

#include "notes/note_backup.h"
#include "notes/note_export.h"
#include "notes/note_history.h"
#include "notes/note_import.h"
#include "notes/note_formats.h"
#include "platform/clock.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

using namespace notes;

namespace {

QString Names(QStringList names)
{
    names.sort();
    return names.join(QLatin1Char(' '));
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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

} // namespace

class NotesKeepTest : public QObject {
    Q_OBJECT
private slots:
    void init() { platform::SetNowForTesting(QDateTime(QDate(2026, 12, 13), QTime(9, 30))); }
    void cleanup() { platform::SetNowForTesting({}); }

    void historyKeepsVersionsNewestFirst();
    void backupsThinnedByTheRule_data();
    void backupsThinnedByTheRule();
    void backupMadeCheckedAndDamagedOnesNotOffered();
    void restoreKeepsReplacedTextsInHistory();
    void icsExportReadBackExactly();
    void otherExportsCarryTheDaysAndTheirText();
    void importFromAnotherProgram();
    void importKeepsBothTextsAndTwiceChangesNothing();
    void badFilesRefused_data();
    void badFilesRefused();
};

void NotesKeepTest::historyKeepsVersionsNewestFirst()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    NoteHistory history(fx.db());
    QVERIFY(history.Keep(QStringLiteral("20240301"), Note("first text"), ReasonTyping()));
    platform::SetNowForTesting(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    QVERIFY(history.Keep(QStringLiteral("20240301"), Note("second text"), ReasonImport(QStringLiteral("a.ics"))));
    // The same text as the newest version, and a note without text, add nothing.
    QVERIFY(history.Keep(QStringLiteral("20240301"), Note("second text"), ReasonTyping()));
    QVERIFY(history.Keep(QStringLiteral("20240301"), Note(" \n "), ReasonTyping()));
    QVERIFY(history.Keep(QStringLiteral("20240302"), Note("other day"), ReasonTyping()));
    // The stored note of a day; a day without one keeps nothing.
    QVERIFY(fx.store().Save(QStringLiteral("20240303"), Note("stored one")));
    QVERIFY(history.KeepStored(QStringLiteral("20240303"), ReasonRestoreVersion()));
    QVERIFY(history.KeepStored(QStringLiteral("20240304"), ReasonRestoreVersion()));

    bool ok = false;
    const QList<NoteVersion> v = history.Versions(QStringLiteral("20240301"), &ok);
    QVERIFY(ok);
    QCOMPARE(v.size(), 2);
    QCOMPARE(notes::NotePlainText(v[0].data), QStringLiteral("second text"));
    QCOMPARE(v[0].reason, QStringLiteral("导入 a.ics 前"));
    QCOMPARE(v[0].keptAt, QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    QCOMPARE(notes::NotePlainText(v[1].data), QStringLiteral("first text"));
    QCOMPARE(history.Version(v[1].id).data, v[1].data);
    QCOMPARE(history.Versions(QStringLiteral("20240303")).size(), 1);
    QCOMPARE(history.Versions(QStringLiteral("20240304")).size(), 0);
}

void NotesKeepTest::backupsThinnedByTheRule_data()
{
    QTest::addColumn<QStringList>("made"); // yyyyMMdd-HHmmss
    QTest::addColumn<QStringList>("kept");
    auto name = [](const QDateTime& t) { return BackupFileName(t); };
    const QDate today(2026, 12, 13); // a Sunday

    QStringList made, kept;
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
    for (QDate d = today.addDays(-7 * 52); d <= today; d = d.addDays(7))
        made << name(QDateTime(d, QTime(12, 0)));
    for (QDate d = QDate(2026, 10, 25); d <= today; d = d.addDays(7))
        kept << name(QDateTime(d, QTime(12, 0)));
    QTest::newRow("one a week for a year: 8 weeks") << made << kept;

    QTest::newRow("a lone old backup stays")
        << QStringList{name(QDateTime(QDate(2020, 1, 1), QTime(1, 0)))}
        << QStringList{name(QDateTime(QDate(2020, 1, 1), QTime(1, 0)))};
    QTest::newRow("a clock set back: later backups stay")
        << QStringList{name(QDateTime(QDate(2027, 1, 5), QTime(1, 0))), name(QDateTime(today, QTime(1, 0))),
                       name(QDateTime(QDate(2026, 1, 1), QTime(1, 0)))}
        << QStringList{name(QDateTime(QDate(2027, 1, 5), QTime(1, 0))), name(QDateTime(today, QTime(1, 0)))};
}

void NotesKeepTest::backupsThinnedByTheRule()
{
    QFETCH(QStringList, made);
    QFETCH(QStringList, kept);
    const QStringList thin = BackupsToThin(made + QStringList{QStringLiteral("UserData-other.mdb")}, QDate(2026, 12, 13));
    QStringList left = made;
    for (const QString& n : thin)
        QVERIFY2(left.removeOne(n), qPrintable(n));
    QCOMPARE(Names(left), Names(kept));
}

void NotesKeepTest::backupMadeCheckedAndDamagedOnesNotOffered()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    QVERIFY(fx.store().Save(QStringLiteral("20240301"), Note("one")));
    QVERIFY(fx.store().Save(QStringLiteral("20240302"), Note("two")));
    QVERIFY(!HasBackupOf(fx.dbPath(), QDate(2026, 12, 13)));
    QString error;
    QVERIFY(!MakeBackup(fx.dbPath(), QDateTime(QDate(2026, 12, 12), QTime(21, 0)), &error).isEmpty());
    const QString path = MakeBackup(fx.dbPath(), platform::Now(), &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("UserData-20261213-093000.mdb"));
    QVERIFY(HasBackupOf(fx.dbPath(), QDate(2026, 12, 13)));
    // A second one in the same second gets a name of its own, and is the
    // day's one backup from then on.
    QCOMPARE(QFileInfo(MakeBackup(fx.dbPath(), platform::Now())).fileName(), QStringLiteral("UserData-20261213-093001.mdb"));
    QVERIFY(!QFileInfo::exists(path));

    // A file that is no database, and a database cut short, are never offered.
    const QString folder = BackupFolder(fx.dbPath());
    WriteAll(folder + QStringLiteral("/UserData-20261212-080000.mdb"), "not a database at all");
    QByteArray cut = ReadAll(folder + QStringLiteral("/UserData-20261213-093001.mdb"));
    cut.truncate(cut.size() / 2);
    cut.replace(200, 400, QByteArray(400, '\x5a'));
    WriteAll(folder + QStringLiteral("/UserData-20261211-080000.mdb"), cut);
    QStringList damaged;
    const QList<BackupInfo> good = GoodBackups(fx.dbPath(), &damaged);
    QCOMPARE(good.size(), 2);
    QCOMPARE(good[0].made, QDateTime(QDate(2026, 12, 13), QTime(9, 30, 1)));
    QCOMPARE(good[1].made, QDateTime(QDate(2026, 12, 12), QTime(21, 0)));
    QCOMPARE(good[1].notes, 2);
    QCOMPARE(damaged.size(), 2);
    QVERIFY(!CheckBackup(folder + QStringLiteral("/UserData-20261212-080000.mdb"), nullptr, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
}

void NotesKeepTest::restoreKeepsReplacedTextsInHistory()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    QVERIFY(fx.store().Save(QStringLiteral("20240301"), Note("day one before")));
    QVERIFY(fx.store().Save(QStringLiteral("20240302"), Note("day two")));
    const QString backup = MakeBackup(fx.dbPath(), platform::Now());
    QVERIFY(!backup.isEmpty());
    const QByteArray one = fx.stored(QStringLiteral("20240301"));

    platform::SetNowForTesting(QDateTime(QDate(2026, 12, 13), QTime(11, 0)));
    QVERIFY(NoteHistory(fx.db()).Keep(QStringLiteral("20240302"), Note("an older version"), ReasonTyping()));
    QVERIFY(fx.store().Save(QStringLiteral("20240301"), Note("day one after")));
    QVERIFY(fx.store().Save(QStringLiteral("20240303"), Note("day three new")));

    QString error;
    const QString prepared = PrepareRestore(fx.dbPath(), backup, platform::Now(), &error);
    QVERIFY2(!prepared.isEmpty(), qPrintable(error));
    fx.close();
    QVERIFY2(CommitRestore(fx.dbPath(), prepared, &error), qPrintable(error));
    QVERIFY(!QFileInfo::exists(prepared));
    QVERIFY(fx.reopen());

    QCOMPARE(fx.stored(QStringLiteral("20240301")), one);
    QVERIFY(!fx.found(QStringLiteral("20240303")));
    NoteHistory history(fx.db());
    const QList<NoteVersion> v1 = history.Versions(QStringLiteral("20240301"));
    QCOMPARE(v1.size(), 1);
    QCOMPARE(notes::NotePlainText(v1[0].data), QStringLiteral("day one after"));
    QCOMPARE(v1[0].reason, ReasonRestoreBackup());
    QCOMPARE(notes::NotePlainText(history.Versions(QStringLiteral("20240303")).value(0).data), QStringLiteral("day three new"));
    // The version kept since the backup is still there; day two was not replaced.
    const QList<NoteVersion> v2 = history.Versions(QStringLiteral("20240302"));
    QCOMPARE(v2.size(), 1);
    QCOMPARE(notes::NotePlainText(v2[0].data), QStringLiteral("an older version"));
    // The database as it was before the restore was backed up first.
    QCOMPARE(GoodBackups(fx.dbPath()).size(), 2);

    // A damaged backup is refused before anything is touched.
    WriteAll(fx.dir.filePath(QStringLiteral("bad.mdb")), "garbage");
    QVERIFY(PrepareRestore(fx.dbPath(), fx.dir.filePath(QStringLiteral("bad.mdb")), platform::Now(), &error).isEmpty());
    QCOMPARE(GoodBackups(fx.dbPath()).size(), 2);
}

void NotesKeepTest::icsExportReadBackExactly()
{
    NotesFixture from;
    QVERIFY(from.ok);
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("第一行, with; commas\\ and 𝄞"));
    c.insertBlock();
    QTextCharFormat big;
    big.setFontPointSize(20);
    big.setFontItalic(true);
    c.insertText(QStringLiteral("第二行 ") + QString(300, QChar(u'长')), big);
    const QMap<QString, QByteArray> notes = {
        {QStringLiteral("20240210"), platform::WriteRtf(doc)},
        {QStringLiteral("20240211"), Note("plain 文本 note")},
        {QStringLiteral("19000101"), QByteArray("stored as plain text, not RTF")},
        {QStringLiteral("20240212"), QByteArray("\xc4\xe3\xba\xc3")}, // 你好 in GBK bytes
    };
    for (auto it = notes.cbegin(); it != notes.cend(); ++it)
        QVERIFY(from.store().Save(it.key(), it.value()));
    QVERIFY(from.store().Save(QStringLiteral("20240213"), Note(""))); // emptied: not exported
    const QString out = from.dir.filePath(QStringLiteral("notes.ics"));
    const ExportResult r = ExportNotes(from.db(), ExportFormat::Ics, {}, {}, out);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.notes, 4);

    const QByteArray ics = ReadAll(out);
    QVERIFY(ics.contains("DTSTART;VALUE=DATE:20240210\r\n"));
    QVERIFY(ics.contains("UID:" + JournalUid(QStringLiteral("20240210")).toUtf8() + "\r\n"));
    QVERIFY(ics.contains("SUMMARY:第一行\\, with\\; commas\\\\ and 𝄞\r\n"));
    for (const QByteArray& line : ics.split('\n'))
        QVERIFY2(line.size() <= 76, line.constData()); // 75 octets and the CR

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

    // A range takes its days only.
    QVERIFY(ExportNotes(from.db(), ExportFormat::Ics, QStringLiteral("20240211"), QStringLiteral("20240212"), out).ok);
    QCOMPARE(ReadIcsNotes(ReadAll(out)).notes.size(), 2);
}

void NotesKeepTest::otherExportsCarryTheDaysAndTheirText()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    QVERIFY(fx.store().Save(QStringLiteral("20240210"), Note("春节 快乐 <b>not a tag</b>")));
    QVERIFY(fx.store().Save(QStringLiteral("20230322"), Note("another day")));
    struct Case {
        ExportFormat format;
        QByteArray expect;
    };
    for (const Case& k : {Case{ExportFormat::Html, "<span style=\" font-weight:700; color:#c80000;\">快乐 </span>"},
                          Case{ExportFormat::Markdown, "## 2024年2月10日 星期六 农历甲辰年正月初一"},
                          Case{ExportFormat::Text, "2024年2月10日 星期六 农历甲辰年正月初一\n"}}) {
        const QString out = fx.dir.filePath(QStringLiteral("notes.") + ExportSuffix(k.format));
        const ExportResult r = ExportNotes(fx.db(), k.format, {}, {}, out);
        QVERIFY2(r.ok, qPrintable(r.error));
        const QByteArray text = ReadAll(out);
        QVERIFY2(text.contains(k.expect), text.constData());
        QVERIFY(text.contains("农历癸卯年闰二月初一")); // a leap month keeps its 闰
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
    QCOMPARE(read.notes.size(), 3);
    const ImportResult r = ImportNotes(fx.db(), read.notes, QStringLiteral("journal.ics"));
    QVERIFY(r.ok);
    QCOMPARE(r.added, 3);
    QCOMPARE(notes::NotePlainText(fx.stored(QStringLiteral("20240301"))), QStringLiteral("Market day, bought 苹果; pears\nThen the 公园 walk"));
    // 20:00 UTC is 04:00 the next day in the tests' time zone (Asia/Shanghai).
    QCOMPARE(notes::NotePlainText(fx.stored(QStringLiteral("20240303"))),
             QStringLiteral("Late entry written at 20:00 UTC, which is the next morning in Shanghai"));
    // The HTML comes before the plain description, its formatting kept.
    const QByteArray memo = fx.stored(QStringLiteral("20240304"));
    QCOMPARE(notes::NotePlainText(memo), QStringLiteral("Formatted memo 备忘"));
    QVERIFY(memo.contains("\\b"));
    QVERIFY(!fx.found(QStringLiteral("20240305")));
}

void NotesKeepTest::importKeepsBothTextsAndTwiceChangesNothing()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    QVERIFY(fx.store().Save(QStringLiteral("20240301"), Note("my own text")));
    QVERIFY(fx.store().Save(QStringLiteral("20240304"), Note("Formatted memo 备忘"))); // the same text
    const IcsNotes read = ReadIcsNotes(ForeignIcs);
    ImportResult r = ImportNotes(fx.db(), read.notes, QStringLiteral("journal.ics"));
    QVERIFY(r.ok);
    QCOMPARE(r.added, 1);
    QCOMPARE(r.merged, 1);
    QCOMPARE(r.unchanged, 1);
    const QString merged = notes::NotePlainText(fx.stored(QStringLiteral("20240301")));
    QCOMPARE(merged, QStringLiteral("my own text\n%1\nMarket day, bought 苹果; pears\nThen the 公园 walk")
                         .arg(ImportDivider(QStringLiteral("journal.ics"))));
    const QList<NoteVersion> v = NoteHistory(fx.db()).Versions(QStringLiteral("20240301"));
    QCOMPARE(v.size(), 1);
    QCOMPARE(notes::NotePlainText(v[0].data), QStringLiteral("my own text"));
    QCOMPARE(v[0].reason, QStringLiteral("导入 journal.ics 前"));

    // The second time, under another name too: nothing changes.
    QMap<QString, QByteArray> before;
    fx.store().ForEachNote({}, {}, [&](const QString& k, const QByteArray& d) { return before.insert(k, d), true; });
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
    QTest::addColumn<QString>("says");
    QTest::newRow("not iCalendar") << QByteArray("hello, this is a letter\n") << QStringLiteral("不是 iCalendar");
    QTest::newRow("cut short") << QByteArray(ForeignIcs).left(300) << QStringLiteral("");
    QTest::newRow("GBK, not UTF-8")
        << QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VJOURNAL\r\nDTSTART;VALUE=DATE:20240301\r\nDESCRIPTION:\xc4\xe3\xba\xc3\r\n"
                      "END:VJOURNAL\r\nEND:VCALENDAR\r\n")
        << QStringLiteral("UTF-8");
    QTest::newRow("a NUL byte") << QByteArray("BEGIN:VCALENDAR\r\n\0\r\nEND:VCALENDAR\r\n", 35) << QStringLiteral("UTF-8");
    QTest::newRow("events only") << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\n"
                                               "DTSTART;VALUE=DATE:20240301\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
                                 << QStringLiteral("VJOURNAL");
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
    QCOMPARE(notes::NotePlainText(fx.stored(QStringLiteral("20240301"))).left(4), QStringLiteral("kept"));
}

QTEST_MAIN(NotesKeepTest)
#include "notes_keep_test.moc"
