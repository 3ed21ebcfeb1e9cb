// dorvel-notes sync as a user runs it: its exit codes, --setup against a real
// Radicale with the password kept by a real GNOME Keyring (CTest runs this
// test under its own session bus), one sync and the next with nothing to do,
// and never a sync beside the running program or another sync.

#include "tests/notes/keep_fixture.h"
#include "tests/sync/radicale_server.h"

#include "sync/sync_account.h"
#include "sync/sync_lock.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// Result of one run of the program. code stays -1 when the process does not finish within the wait
// or does not exit normally, so a hang or a crash never matches an expected exit code.
struct Run {
    int code = -1;
    QString out, err;
};

// Starts the program from the directory named by DORVEL_DIST_DIR. It writes input to stdin and
// then closes it, so a --password-stdin read sees end of input instead of waiting. It waits up to
// two minutes and only then reads stdout and stderr as UTF-8.
Run Notes(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(QString::fromLocal8Bit(qgetenv("DORVEL_DIST_DIR")) + QStringLiteral("/dorvel-notes"), args);
    p.write(input);
    p.closeWriteChannel();
    Run r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A missing or unreadable file gives an empty array, and any contains check on that is false.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class SyncCliTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives arguments, stdin and the expected status. Rows rejected for their arguments
    // alone expect 2. A directory with no sync account expects 1, and so does a setup whose
    // loopback address the row expects nothing to answer.
    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("code");
        QTest::newRow("not set up") << QStringList{"sync"} << QByteArray() << 1;
        QTest::newRow("unknown argument") << QStringList{"sync", "--now"} << QByteArray() << 2;
        QTest::newRow("setup without user") << QStringList{"sync", "--setup", "https://h/"} << QByteArray() << 2;
        QTest::newRow("setup, not a web address")
            << QStringList{"sync", "--setup", "ftp://h/", "alice", "--password-stdin"} << QByteArray("pw\n") << 2;
        QTest::newRow("setup, no password")
            << QStringList{"sync", "--setup", "https://h/", "alice", "--password-stdin"} << QByteArray() << 2;
        QTest::newRow("setup, nothing answers")
            << QStringList{"sync", "--setup", "http://127.0.0.1:1/", "alice", "--password-stdin"} << QByteArray("pw\n") << 1;
    }
    void exitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, code);
        NotesFixture fx;
        QVERIFY(fx.ok);
        // --dir points the program at the fixture's directory, so the rows do not share state.
        const Run r = Notes(QStringList{"--dir", fx.dir.path()} + args, input);
        QVERIFY2(r.code == code, qPrintable(r.out + r.err));
        QVERIFY(!r.err.isEmpty());
    }

    void setupThenSyncAgainstRadicale()
    {
        // Setup stores the password in the keyring and later syncs read it from there, so this
        // test needs the keyring session CTest provides.
        if (qEnvironmentVariableIsEmpty("DORVEL_TEST_KEYRING"))
            QSKIP("needs the keyring CTest starts");
        synctest::RadicaleServer server;
        QVERIFY2(server.Start(), qPrintable(server.Error()));
        NotesFixture fx;
        QVERIFY(fx.ok);
        // Three notes exist before setup, so the first sync must report exactly 3 uploads.
        for (const char* day : {"20240301", "20240302", "20240303"})
            QVERIFY(fx.store().Save(QString::fromLatin1(day), Note(QStringLiteral("记事 %1").arg(QLatin1String(day)))));
        const QStringList dir{"--dir", fx.dir.path()};

        // A wrong password must fail setup with status 1 and a message on stderr naming the
        // password.
        const Run wrong = Notes(dir + QStringList{"sync", "--setup", server.BaseUrl().toString(), "alice", "--password-stdin"},
                                "nope\n");
        QCOMPARE(wrong.code, 1);
        QVERIFY2(wrong.err.contains(QStringLiteral("密码")), qPrintable(wrong.err));

        const Run setup = Notes(dir + QStringList{"sync", "--setup", server.BaseUrl().toString(), "alice", "--password-stdin"},
                                "secret\n");
        QVERIFY2(setup.code == 0, qPrintable(setup.out + setup.err));
        // After setup the account file holds the collection found for the user, under the user's
        // own path. The password given on stdin must not appear in that file.
        const notesync::SyncAccount account = notesync::LoadSyncAccount(fx.dir.path());
        QVERIFY(account.Enabled());
        QVERIFY2(account.collectionUrl.path().startsWith(QStringLiteral("/alice/")), qPrintable(account.collectionUrl.toString()));
        QVERIFY(!FileBytes(notesync::SyncAccountPath(fx.dir.path())).contains("secret"));

        // The password comes from the keyring now.
        const Run first = Notes(dir + QStringList{"sync"});
        QVERIFY2(first.code == 0, qPrintable(first.out + first.err));
        QVERIFY2(first.out.startsWith(QStringLiteral("uploaded 3, downloaded 0")), qPrintable(first.out));
        // The second run finds nothing changed on either side, so every count is 0.
        const Run again = Notes(dir + QStringList{"sync"});
        QVERIFY2(again.code == 0, qPrintable(again.out + again.err));
        QVERIFY2(again.out.startsWith(QStringLiteral("uploaded 0, downloaded 0, merged 0, deleted 0")), qPrintable(again.out));

        // The server gone: why, and status 1.
        server.Stop();
        // Once the server is stopped, the same command must fail with status 1 and say why on
        // stderr.
        const Run down = Notes(dir + QStringList{"sync"});
        QCOMPARE(down.code, 1);
        QVERIFY2(down.err.contains(QStringLiteral("sync failed")), qPrintable(down.err));
    }

    void neverBesideTheProgramOrAnotherSync()
    {
        NotesFixture fx;
        QVERIFY(fx.ok);
        // The account is saved directly, with no setup, and --password-stdin supplies a password.
        // The run therefore gets past the account checks and reaches the checks for a concurrent
        // sync or a running program.
        notesync::SyncAccount a;
        a.user = QStringLiteral("alice");
        a.collectionUrl = QUrl(QStringLiteral("http://127.0.0.1:1/alice/notes/"));
        QVERIFY(notesync::SaveSyncAccount(fx.dir.path(), a));
        const QStringList sync{"--dir", fx.dir.path(), "sync", "--password-stdin"};
        {
            // The lock on the fixture's database is held in this process for the braces' scope
            // only, so it is released before the second part. The program must refuse with status
            // 1 instead of syncing beside it.
            notesync::SyncLock other(fx.dbPath());
            QVERIFY(other.TryLock());
            const Run locked = Notes(sync, "pw\n");
            QCOMPARE(locked.code, 1);
            QVERIFY2(locked.err.contains(QStringLiteral("another sync")), qPrintable(locked.err));
        }
        // The program's claim on the directory, held by a stand-in that says it syncs.
        QProcess holder;
        // instance_holder claims the directory and prints "first". A sync run that finds the claim
        // must ask the holder to sync, exit with 0 and say so, and the holder then prints "sync
        // asked".
        holder.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../platform/instance_holder"), {fx.dir.path()});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("first"));
        const Run asked = Notes(sync, "pw\n");
        // The holder's line may already be buffered when the program exits, so canReadLine covers
        // a readyRead that came earlier.
        QVERIFY(holder.waitForReadyRead(5000) || holder.canReadLine());
        const QByteArray said = holder.readLine().trimmed();
        // The holder is ended before the checks, so no failing check can return while it still
        // runs.
        holder.kill();
        holder.waitForFinished();
        QVERIFY2(asked.code == 0, qPrintable(asked.out + asked.err));
        QVERIFY2(asked.out.contains(QStringLiteral("it syncs now")), qPrintable(asked.out));
        QCOMPARE(said, QByteArray("sync asked"));
    }
};

QTEST_GUILESS_MAIN(SyncCliTest)
#include "sync_cli_test.moc"
