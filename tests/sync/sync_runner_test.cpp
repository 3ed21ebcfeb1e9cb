// The sync's scheduling: off the window's thread with its own connection,
// never two at once, after a pause in typing, the password asked again after a
// 401, backing off after server errors, the mass-change question on the
// window's thread, and a close that waits a bounded time.

#include "null_remote.h"
#include "sync/sync_lock.h"
#include "sync/sync_runner.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>

using notesync::RemoteStatus;
using notesync::SyncReport;

namespace {

// A sync that records where and how it ran, and ends as the test says.
struct FakeSync {
    // Guards script and startedAtMs, which the sync's thread writes while the test's thread reads
    // them; serverErrorsBackOffThenRetry takes it before reading startedAtMs.
    std::mutex mutex;
    QList<SyncReport> script; // taken in turn; Done when empty
    // Runs inside each sync with the options the runner passed in; the tests use it to sleep, to
    // poll options.cancel, or to call options.confirmMassChange.
    std::function<void(const notesync::SyncOptions&)> during;
    // running counts the calls inside operator() at this moment and mostAtOnce keeps the highest
    // such count, so mostAtOnce of 1 means no two syncs overlapped; atomics because the test reads
    // them while a sync runs.
    std::atomic<int> runs{0}, running{0}, mostAtOnce{0};
    // Both start true and are only ever set false, so a single run that breaks the rule stays
    // visible after later runs.
    std::atomic<bool> offWindowThread{true}, ownConnectionOpen{true};
    // Elapsed milliseconds of clock at each start, used to measure the gaps between retries.
    QList<qint64> startedAtMs;
    QElapsedTimer clock;

    SyncReport operator()(const QSqlDatabase& db, notesync::RemoteJournal&, const notesync::SyncOptions& options)
    {
        // If a second call entered while one was still running, now would be 2 and mostAtOnce
        // would become 2.
        const int now = ++running;
        mostAtOnce = std::max(mostAtOnce.load(), now);
        ++runs;
        // The application's own thread is the window's thread here; a run on it clears the flag
        // for good.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            offWindowThread = false;
        // The runner must hand the sync an open connection under a name of its own, not the
        // default connection the window uses.
        if (!db.isOpen() || db.connectionName() == QLatin1String(QSqlDatabase::defaultConnection))
            ownConnectionOpen = false;
        // Returned as constructed when the script is empty.
        SyncReport report;
        {
            std::lock_guard lock(mutex);
            startedAtMs.append(clock.elapsed());
            if (!script.isEmpty())
                report = script.takeFirst();
        }
        // Called outside the lock, so a long sleep here does not keep the test from reading
        // startedAtMs.
        if (during)
            during(options);
        // Lowered only after during returns, so a sync sleeping 150 ms counts as running for all
        // of it.
        --running;
        return report;
    }
};

// A failed report carrying only a status, the thing the runner picks its reaction from.
SyncReport Failure(RemoteStatus status)
{
    SyncReport r;
    r.outcome = SyncReport::Outcome::Failed;
    r.failure = status;
    return r;
}

} // namespace

class SyncRunnerTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test: a new temporary directory, a database file with the UserCon table,
    // and a new FakeSync so counts never carry over between tests.
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        FDatabase = FDir->filePath(QStringLiteral("UserData.mdb"));
        {
            // The handle lives in an inner scope so it is destroyed before removeDatabase drops
            // the temporary "make" connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
            db.setDatabaseName(FDatabase);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("create table UserCon (conIndex text, data blob)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("make"));
        FFake = std::make_shared<FakeSync>();
        FFake->clock.start();
    }

    void runsOffTheWindowThreadWithItsOwnConnection()
    {
        // SetAccount is what starts the first sync; before it the state reads as sync not enabled.
        auto runner = MakeRunner();
        QSignalSpy ended(runner.get(), &notesync::SyncRunner::SyncEnded);
        QCOMPARE(runner->State().Describe(), QStringLiteral("同步未开启"));
        runner->SetAccount(Account(), QStringLiteral("pw"));
        QVERIFY(runner->State().running);
        QCOMPARE(runner->State().Describe(), QStringLiteral("正在同步…"));
        QVERIFY(ended.wait(5000));
        QCOMPARE(FFake->runs.load(), 1);
        QVERIFY(FFake->offWindowThread);
        QVERIFY(FFake->ownConnectionOpen);
        QVERIFY(runner->State().lastSuccess.isValid());
        QVERIFY(runner->State().Describe().startsWith(QStringLiteral("上次成功同步：")));
    }

    void neverTwoAtOnce()
    {
        // Each sync takes 150 ms, long enough for all five SyncNow calls to arrive while the first
        // one runs.
        FFake->during = [](const notesync::SyncOptions&) { QThread::msleep(150); };
        auto runner = MakeRunner();
        QSignalSpy ended(runner.get(), &notesync::SyncRunner::SyncEnded);
        runner->SetAccount(Account(), QStringLiteral("pw"));
        for (int i = 0; i < 5; ++i)
            runner->SyncNow();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 5000);
        // A further 300 ms with no third run shows the five asks were merged into one follow-up.
        QTest::qWait(300);
        QCOMPARE(FFake->runs.load(), 2); // the first, and one for all the asks while it ran
        QCOMPARE(FFake->mostAtOnce.load(), 1);
    }

    void oneSyncAfterTheTypingPauses()
    {
        auto runner = MakeRunner();
        QSignalSpy ended(runner.get(), &notesync::SyncRunner::SyncEnded);
        runner->SetAccount(Account(), QStringLiteral("pw"));
        QVERIFY(ended.wait(5000));
        // Six changes 40 ms apart, 240 ms in all, each inside the 150 ms quiet time, so no sync
        // starts until the typing stops.
        for (int i = 0; i < 6; ++i) {
            runner->NoteChanged();
            QVERIFY(runner->TypingRecently());
            QTest::qWait(40);
        }
        QCOMPARE(FFake->runs.load(), 1);
        // The single sync after the pause: 150 ms after the last change.
        QVERIFY(ended.wait(5000));
        QCOMPARE(FFake->runs.load(), 2);
        QTest::qWait(300);
        QCOMPARE(FFake->runs.load(), 2);
        QVERIFY(!runner->TypingRecently());
    }

    void refusedPasswordIsAskedAgain()
    {
        // The first sync fails with 401; with the script then empty, any later sync would succeed.
        FFake->script = {Failure(RemoteStatus::Unauthorized)};
        auto runner = MakeRunner();
        QSignalSpy asked(runner.get(), &notesync::SyncRunner::PasswordNeeded);
        QSignalSpy ended(runner.get(), &notesync::SyncRunner::SyncEnded);
        runner->SetAccount(Account(), QStringLiteral("wrong"));
        QVERIFY(ended.wait(5000));
        QCOMPARE(asked.size(), 1);
        QVERIFY(runner->State().needsPassword);
        QVERIFY(runner->State().Describe().contains(QStringLiteral("用户名或密码不正确")));
        // No retry, no sync, until a password comes.
        runner->SyncNow();
        runner->NoteChanged();
        // 400 ms is longer than both the quiet time and the first retry delay, so any retry or
        // typing sync would have run by now.
        QTest::qWait(400);
        QCOMPARE(FFake->runs.load(), 1);
        runner->SetAccount(Account(), QStringLiteral("right"));
        QVERIFY(ended.wait(5000));
        QCOMPARE(FFake->runs.load(), 2);
        QVERIFY(!runner->State().needsPassword);
        // No password at all: asked for, nothing runs.
        runner->SetAccount(Account(), QString());
        // An empty password is asked for again without starting a sync.
        QCOMPARE(asked.size(), 2);
    }

    void serverErrorsBackOffThenRetry()
    {
        // ServerError, then NetworkError, then Done: three syncs with delays of 200 and 400 ms
        // between them.
        FFake->script = {Failure(RemoteStatus::ServerError), Failure(RemoteStatus::NetworkError)};
        auto runner = MakeRunner();
        QSignalSpy ended(runner.get(), &notesync::SyncRunner::SyncEnded);
        runner->SetAccount(Account(), QStringLiteral("pw"));
        QVERIFY(ended.wait(5000));
        QVERIFY(runner->State().Describe().startsWith(QStringLiteral("同步失败：")));
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 3, 5000);
        // The third, successful sync clears the error the second left.
        QVERIFY(runner->State().lastError.isEmpty());
        std::lock_guard lock(FFake->mutex);
        QCOMPARE(FFake->startedAtMs.size(), 3);
        // 180 and 360 are 10% under the 200 and 400 ms delays, leaving room for a timer firing up
        // to 5% early.
        QVERIFY(FFake->startedAtMs[1] - FFake->startedAtMs[0] >= 180); // a coarse timer fires up to 5% early
        QVERIFY(FFake->startedAtMs[2] - FFake->startedAtMs[1] >= 360);
    }

    void otherFailuresWaitForTheNextTurn()
    {
        FFake->script = {Failure(RemoteStatus::TlsError)};
        auto runner = MakeRunner();
        QSignalSpy ended(runner.get(), &notesync::SyncRunner::SyncEnded);
        runner->SetAccount(Account(), QStringLiteral("pw"));
        QVERIFY(ended.wait(5000));
        // 900 ms covers both retry delays, 200 + 400, so a retry would have shown up as a second
        // run.
        QTest::qWait(900);
        QCOMPARE(FFake->runs.load(), 1);
        QCOMPARE(runner->State().lastError, notesync::DescribeStatus(RemoteStatus::TlsError));
    }

    void massChangeIsAskedOnTheWindowThread_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void massChangeIsAskedOnTheWindowThread()
    {
        QFETCH(bool, yes);
        std::atomic<bool> confirmed{false};
        // Runs on the sync's thread; the runner has to carry the question to ConfirmMassChange on
        // the window's thread and bring its answer back.
        FFake->during = [&confirmed](const notesync::SyncOptions& options) {
            confirmed = options.confirmMassChange && options.confirmMassChange(40, 50);
        };
        auto runner = MakeRunner();
        bool onWindowThread = false;
        runner->ConfirmMassChange = [&](int affected, int held) {
            onWindowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            // Answers yes only when the counts 40 and 50 arrived unchanged.
            return affected == 40 && held == 50 && yes;
        };
        QSignalSpy ended(runner.get(), &notesync::SyncRunner::SyncEnded);
        runner->SetAccount(Account(), QStringLiteral("pw"));
        QVERIFY(ended.wait(5000));
        QVERIFY(onWindowThread);
        QCOMPARE(confirmed.load(), yes);
    }

    void closeWaitsNoLongerThanItsTime()
    {
        std::atomic<bool> sawCancel{false};
        // Polls the cancel flag every 10 ms for up to 500 rounds, about five seconds, unless the
        // runner cancels first.
        FFake->during = [&sawCancel](const notesync::SyncOptions& options) {
            for (int i = 0; i < 500 && !options.cancel->load(); ++i)
                QThread::msleep(10);
            sawCancel = options.cancel->load();
        };
        SyncReport cancelled;
        cancelled.outcome = SyncReport::Outcome::Cancelled;
        FFake->script = {cancelled};
        auto runner = MakeRunner();
        runner->SetAccount(Account(), QStringLiteral("pw"));
        // A pending change, so the close has a sync to wait for.
        runner->NoteChanged();
        QElapsedTimer t;
        t.start();
        // With the default 600 ms close wait and a sync that will not finish in time, Shutdown is
        // expected to return false.
        QVERIFY(!runner->Shutdown());
        // Its 600 ms and slack for a loaded machine; the sync would take five seconds.
        QVERIFY2(t.elapsed() < 2500, qPrintable(QString::number(t.elapsed())));
        QVERIFY(sawCancel);
        runner->SyncNow(); // nothing starts after the close
        runner.reset();
        // Only the first sync ran: the close cancelled it and started nothing after it.
        QCOMPARE(FFake->runs.load(), 1);
    }

    void cancelAndWaitStopsTheSyncInHand()
    {
        FFake->during = [](const notesync::SyncOptions& options) {
            for (int i = 0; i < 500 && !options.cancel->load(); ++i)
                QThread::msleep(10);
        };
        auto runner = MakeRunner();
        QSignalSpy ended(runner.get(), &notesync::SyncRunner::SyncEnded);
        runner->SetAccount(Account(), QStringLiteral("pw"));
        // Waits until the sync is inside during, so the cancel reaches a sync actually in hand.
        QTRY_COMPARE(FFake->running.load(), 1);
        QElapsedTimer t;
        t.start();
        QVERIFY(runner->CancelAndWait(3000));
        QVERIFY2(t.elapsed() < 2500, qPrintable(QString::number(t.elapsed()))); // not the sync's five seconds
        QVERIFY(ended.wait(5000));
        // Cleared so the next sync returns at once.
        FFake->during = nullptr;
        runner->SyncNow(); // and the next runs
        QVERIFY(ended.wait(5000));
        QCOMPARE(FFake->runs.load(), 2);
    }

    void closeSyncsWhatChanged()
    {
        auto runner = MakeRunner();
        QSignalSpy ended(runner.get(), &notesync::SyncRunner::SyncEnded);
        runner->SetAccount(Account(), QStringLiteral("pw"));
        QVERIFY(ended.wait(5000));
        // No change since the last sync, so the close returns true without a run.
        QVERIFY(runner->Shutdown()); // nothing changed: no sync
        QCOMPARE(FFake->runs.load(), 1);
        // 10 s close wait: its first sync is run 2, and the pending change makes the close run
        // sync 3.
        auto second = MakeRunner(10000);
        QSignalSpy ended2(second.get(), &notesync::SyncRunner::SyncEnded);
        second->SetAccount(Account(), QStringLiteral("pw"));
        QVERIFY(ended2.wait(5000));
        second->NoteChanged();
        QVERIFY(second->Shutdown());
        QCOMPARE(FFake->runs.load(), 3);
    }

    void changeDuringASyncIsSyncedAtClose()
    {
        FFake->during = [](const notesync::SyncOptions&) { QThread::msleep(150); };
        auto runner = MakeRunner(10000);
        runner->SetAccount(Account(), QStringLiteral("pw"));
        QTRY_COMPARE(FFake->running.load(), 1);
        // Marked while the first sync runs, so the close must run one more sync after it, never
        // beside it.
        runner->NoteChanged(); // the sync in hand may have read the note before
        QVERIFY(runner->Shutdown());
        QCOMPARE(FFake->runs.load(), 2);
        QCOMPARE(FFake->mostAtOnce.load(), 1);
    }

    void waitsWhileAnotherSyncHoldsTheDatabase()
    {
        // Holds the sync lock on the same database file, as another process's sync would.
        auto other = std::make_unique<notesync::SyncLock>(FDatabase);
        QVERIFY(other->TryLock());
        auto runner = MakeRunner();
        QSignalSpy ended(runner.get(), &notesync::SyncRunner::SyncEnded);
        runner->SetAccount(Account(), QStringLiteral("pw"));
        QVERIFY(ended.wait(5000));
        // No sync ran while the lock was held; the error names the holder.
        QCOMPARE(FFake->runs.load(), 0);
        QVERIFY(runner->State().lastError.contains(QStringLiteral("dorvel-notes")));
        // Once the other sync ends, the retry runs.
        other.reset();
        // The retry that runs once the lock is free.
        QVERIFY(ended.wait(5000));
        QCOMPARE(FFake->runs.load(), 1);
    }

    void goingWithChangesTellsNoOne()
    {
        auto runner = MakeRunner(10000);
        QSignalSpy ended(runner.get(), &notesync::SyncRunner::SyncEnded);
        runner->SetAccount(Account(), QStringLiteral("pw"));
        QVERIFY(ended.wait(5000));
        int told = 0;
        // Connected only after the first sync ended, so told counts just what the destruction
        // emits.
        connect(runner.get(), &notesync::SyncRunner::StateChanged, this, [&told] { ++told; });
        runner->NoteChanged();
        // Destruction runs the last sync for the pending change (run 2) without emitting
        // StateChanged.
        runner.reset(); // its last sync runs, and no receiver hears of it
        QCOMPARE(FFake->runs.load(), 2);
        QCOMPARE(told, 0);
    }

    void missingDatabaseIsAnErrorNotACrash()
    {
        // A file never created, so the runner cannot open its database.
        FDatabase = FDir->filePath(QStringLiteral("none.mdb"));
        auto runner = MakeRunner();
        QSignalSpy ended(runner.get(), &notesync::SyncRunner::SyncEnded);
        runner->SetAccount(Account(), QStringLiteral("pw"));
        QVERIFY(ended.wait(5000));
        QCOMPARE(FFake->runs.load(), 0);
        QVERIFY(runner->State().Describe().contains(QStringLiteral("无法打开记事数据库")));
    }

private:
    static notesync::SyncAccount Account()
    {
        notesync::SyncAccount a;
        a.user = QStringLiteral("alice");
        // Never contacted: the remote factory in MakeRunner ignores the account and returns a
        // NullRemote.
        a.collectionUrl = QUrl(QStringLiteral("http://127.0.0.1:1/alice/notes/"));
        return a;
    }

    // closeWaitMs: the close's time for its last sync. The tests of what the
    // close syncs give it ample time, so that a loaded machine cannot cut it short.
    std::unique_ptr<notesync::SyncRunner> MakeRunner(int closeWaitMs = 600)
    {
        // The lambda holds its own share of the fake, so it stays alive however long the runner's
        // thread keeps calling it.
        auto fake = FFake;
        auto runner = std::make_unique<notesync::SyncRunner>(
            FDatabase,
            [](const notesync::SyncAccount&, const notesync::Credentials&, const notesync::ConnectionPolicy&) {
                return std::make_unique<NullRemote>();
            },
            [fake](const QSqlDatabase& db, notesync::RemoteJournal& remote, const notesync::SyncOptions& options) {
                return (*fake)(db, remote, options);
            });
        notesync::SyncTimings timings;
        // Shortened timings: 150 ms quiet after a change, retry delays of 200 then 400 ms after
        // failures, and the close's wait.
        timings.quietMs = 150;
        timings.retryMs = {200, 400};
        timings.closeWaitMs = closeWaitMs;
        runner->SetTimings(timings);
        return runner;
    }

    std::unique_ptr<QTemporaryDir> FDir;
    QString FDatabase;
    std::shared_ptr<FakeSync> FFake;
};

// Runs without a GUI; the thread checks above compare against the core application's thread.
QTEST_GUILESS_MAIN(SyncRunnerTest)
#include "sync_runner_test.moc"
