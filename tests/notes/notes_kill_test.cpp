// dorvel-notes killed (SIGKILL) at random moments while it backs up, imports
// and restores: the database stays sound with every note in it, and no backup
// the program would offer is half written.

#include "keep_fixture.h"

#include "notes/note_backup.h"
#include "notes/note_connection.h"
#include "notes/note_formats.h"
#include "notes/note_export.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

namespace {

// Each of the 500 days holds one note, and the check after every command expects to find exactly
// this many.
constexpr int Days = 500;

QString KeyOf(int i)
{
    return NoteStore::DayKey(QDate(2000, 1, 1).addDays(i));
}

QString TextOf(int i)
{
    // The "note %1 " prefix makes every text distinct, and 600 CJK characters make each note
    // large; the check only needs the note's plain text to contain this string.
    return QStringLiteral("note %1 ").arg(i) + QString(600, QChar(u'记'));
}

} // namespace

class NotesKillTest : public QObject {
    Q_OBJECT
private slots:
    void killedCommandsLoseNoNote();
};

void NotesKillTest::killedCommandsLoseNoNote()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    {
        QSqlQuery q(fx.db());
        // All 500 inserts commit together as one transaction. They go straight into UserCon rather
        // than through NoteStore.
        q.exec(QStringLiteral("begin"));
        q.prepare(QStringLiteral("insert into UserCon (conIndex, data) values (?, ?)"));
        for (int i = 0; i < Days; ++i) {
            q.addBindValue(KeyOf(i));
            q.addBindValue(notes::NoteFromPlainText(TextOf(i)));
            QVERIFY(q.exec());
        }
        q.exec(QStringLiteral("commit"));
    }
    // An import that touches every day: half of them with another text.
    const QString ics = fx.dir.filePath(QStringLiteral("other.ics"));
    QVERIFY(notes::ExportNotes(fx.db(), notes::ExportFormat::Ics, {}, {}, ics).ok);
    {
        QFile f(ics);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray text = f.readAll();
        // Both property names are renamed, so only the DESCRIPTION lines keep their own names for
        // the next replace to edit.
        text.replace("X-DORVEL-RTF", "X-IGNORED").replace("X-ALT-DESC", "X-IGNORED-TOO");
        // This matches every day whose number starts with 1: day 1, days 10–19 and days 100–199,
        // 111 days in all.
        text.replace("DESCRIPTION:note 1", "DESCRIPTION:other 1");
        // After readAll the position is at the end; truncating first makes the edited text replace
        // the old one instead of following it.
        f.resize(0);
        f.write(text);
    }
    // Yesterday: the newest backup of its day, which the thinning keeps.
    const QString backup = notes::MakeBackup(fx.dbPath(), QDateTime::currentDateTime().addDays(-1));
    QVERIFY(!backup.isEmpty());
    // The test's own connection is closed before any child process works on the file; every later
    // check opens a fresh read-only connection.
    fx.close();

    const QString tool = QString::fromLocal8Bit(qgetenv("DORVEL_DIST_DIR")) + QStringLiteral("/dorvel-notes");
    const QList<QStringList> commands = {{"backup"}, {"import", ics}, {"restore", backup}};
    // A fixed seed makes the kill moments the same on every run.
    QRandomGenerator rng(20261213);
    int kills = 0;
    // Six rounds of three commands give 18 runs, and each run is followed by the full check.
    for (int round = 0; round < 6; ++round) {
        for (const QStringList& command : commands) {
            QProcess p;
            p.start(tool, QStringList{"--dir", fx.dir.path()} + command);
            QVERIFY(p.waitForStarted());
            // The wait is 20 to 599 ms, because the upper bound is exclusive. The command is then
            // either killed while still running or has already finished.
            QTest::qWait(int(rng.bounded(20, 600)));
            if (p.state() == QProcess::Running) {
                p.kill();
                ++kills;
                QVERIFY(p.waitForFinished());
            } else {
                // A command that finished on its own must have succeeded, and its stderr is shown
                // if it did not.
                QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
            }

            // Sound, and every day still holds its own text.
            const notes::OwnConnection con(fx.dbPath(), notes::OwnConnection::Mode::ReadOnly);
            QVERIFY2(con.Ok(), qPrintable(con.Error()));
            QSqlQuery q(con.Db());
            QVERIFY(q.exec(QStringLiteral("pragma integrity_check")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
            int found = 0;
            QVERIFY(NoteStore(con.Db()).ForEachNote({}, {}, [&](const QString& key, const QByteArray& data) {
                // For example, key "20000201" gives i = 31, and that note must still contain
                // TextOf(31).
                const int i = int(QDate(2000, 1, 1).daysTo(QDate::fromString(key, QStringLiteral("yyyyMMdd"))));
                found += platform::NotePlainText(data).contains(TextOf(i)) ? 1 : 0;
                return true;
            }));
            QCOMPARE(found, Days);
            // Every file the backup folder offers under the UserData-*.mdb pattern must pass
            // CheckBackup, so a killed backup may not leave a half-written file under that name.
            for (const QString& name : QDir(notes::BackupFolder(fx.dbPath())).entryList({"UserData-*.mdb"}))
                QVERIFY2(notes::CheckBackup(notes::BackupFolder(fx.dbPath()) + '/' + name), qPrintable(name));
        }
    }
    qInfo("kills: %d", kills);
    // With no kill at all, the loop would only have tested commands that ran to completion.
    QVERIFY(kills > 0);
}

QTEST_MAIN(NotesKillTest)
#include "notes_kill_test.moc"
