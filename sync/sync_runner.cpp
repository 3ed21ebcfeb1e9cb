/*
 * Runs syncs one at a time on a worker thread and decides, on the window's thread, when to start
 * them: after a pause in typing, after leaving a changed day, on a periodic timer, on a growing
 * retry after server or network failures, or on demand. Start queues a job with copies of the
 * account and password; Work takes the file lock, opens its own connection, runs the sync function
 * and posts the report to Ended, which updates the state and may start again. Shared, held by both
 * threads, carries the cancel flag, the busy flag WaitIdle waits on, and the answer to the
 * mass-change question. Shutdown stops the timers, lets a running sync end, starts one last sync
 * for unsynced changes and cancels what overruns its time.
 */
#include "sync/sync_runner.h"

#include "notes/note_connection.h"
#include "sync/sync_lock.h"
#include "platform/clock.h"

#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace notesync {

// Held through a shared pointer by the runner and by every queued job, so it outlives the runner
// while a job still runs; `changed` is notified whenever `busy` or `answered` changes.
struct SyncRunner::Shared {
    QString databasePath;
    OpenRemote open;
    SyncFunction sync;
    // Read without the mutex, by the sync and by the remote's connection policy.
    std::atomic<bool> cancel{false};

    std::mutex mutex;
    std::condition_variable changed;
    bool busy = false;             // a sync runs on the thread
    SyncReport::Outcome lastOutcome = SyncReport::Outcome::Done;
    SyncRunner* runner = nullptr;  // null once the runner is gone
    // The window's answer to the mass-change question of the sync in hand.
    bool asked = false, answered = false, answer = false;

    // Runs f on the runner's (the window's) thread, unless the runner is gone.
    template <typename F>
    void Post(F f)
    {
        // Holding the mutex while posting keeps the destructor from clearing `runner` between the
        // check and the post.
        std::lock_guard lock(mutex);
        if (runner)
            QMetaObject::invokeMethod(runner, std::move(f), Qt::QueuedConnection);
    }
};

// The order of checks sets priority: running, then a missing password, then disabled, then an
// error; the time of the last success is added only under an error or shown alone.
QString SyncState::Describe() const
{
    const QString when = lastSuccess.isValid()
                             ? QStringLiteral("上次成功同步：%1").arg(lastSuccess.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                             : QString();
    if (running)
        return QStringLiteral("正在同步…");
    if (needsPassword)
        return QStringLiteral("同步需要密码：%1").arg(lastError.isEmpty() ? QStringLiteral("请在“同步设置…”中输入密码") : lastError);
    if (!enabled)
        return QStringLiteral("同步未开启");
    if (!lastError.isEmpty())
        return QStringLiteral("同步失败：%1").arg(lastError) + (when.isEmpty() ? QString() : QLatin1Char('\n') + when);
    return when.isEmpty() ? QStringLiteral("尚未同步") : when;
}

SyncRunner::SyncRunner(const QString& databasePath, OpenRemote open, SyncFunction sync, QObject* parent)
    : QObject(parent), FShared(std::make_shared<Shared>())
{
    // Lets a SyncReport be carried by queued connections of the runner's signals.
    qRegisterMetaType<notesync::SyncReport>();
    FShared->databasePath = databasePath;
    FShared->open = std::move(open);
    FShared->sync = std::move(sync);
    FShared->runner = this;

    FThread = new QThread; // no parent: it may have to outlive the runner
    FThread->setObjectName(QStringLiteral("dorvel-sync"));
    // Only a context object: jobs queued to it run on FThread.
    FWorker = new QObject;
    FWorker->moveToThread(FThread);
    FThread->start(QThread::LowPriority);

    // All three timers lead to Start; the quiet and retry timers fire once, the periodic one
    // repeats.
    FQuietTimer = new QTimer(this);
    FQuietTimer->setSingleShot(true);
    connect(FQuietTimer, &QTimer::timeout, this, &SyncRunner::Start);
    FPeriodicTimer = new QTimer(this);
    connect(FPeriodicTimer, &QTimer::timeout, this, &SyncRunner::Start);
    FRetryTimer = new QTimer(this);
    FRetryTimer->setSingleShot(true);
    connect(FRetryTimer, &QTimer::timeout, this, &SyncRunner::Start);
}

SyncRunner::~SyncRunner()
{
    // Its receivers may be going too: nothing is told from here on.
    blockSignals(true);
    // Runs while `runner` is still set, so a last sync can be started and its end awaited.
    Shutdown();
    {
        std::lock_guard lock(FShared->mutex);
        // From here Post drops every report and question; a sync still asking waits until its
        // cancel flag is set.
        FShared->runner = nullptr;
    }
    FThread->quit();
    // Thread and worker are freed only if the thread ended within a second.
    if (FThread->wait(1000)) {
        delete FWorker;
        delete FThread;
    }
    // Else a sync ignored its cancel flag: its thread is left to end with the
    // process; what it wrote is in the database's transactions.
}

void SyncRunner::SetTimings(const SyncTimings& timings)
{
    FTimings = timings;
    // Otherwise the new period takes effect at the next Start.
    if (FPeriodicTimer->isActive())
        FPeriodicTimer->start(FTimings.periodicMs);
}

// Enabled with no password means needsPassword rather than enabled; turning sync off forgets the
// last success and stops the timers, but a sync in hand goes on.
void SyncRunner::SetAccount(const SyncAccount& account, const QString& password)
{
    FAccount = account;
    FPassword = password;
    FRetries = 0;
    FRetryTimer->stop();
    FState.enabled = account.Enabled() && !password.isEmpty();
    FState.needsPassword = account.Enabled() && password.isEmpty();
    FState.lastError.clear();
    if (!account.Enabled()) {
        FState.lastSuccess = QDateTime();
        FQuietTimer->stop();
        FPeriodicTimer->stop();
    }
    emit StateChanged();
    if (FState.needsPassword)
        emit PasswordNeeded();
    else if (FState.enabled)
        Start();
}

void SyncRunner::SyncNow()
{
    Start();
}

void SyncRunner::NoteChanged()
{
    // Each keystroke restarts the quiet timer, so a sync starts only after quietMs without typing;
    // the keystroke clock also feeds TypingRecently.
    FChanged = true;
    FSinceKeystroke.start();
    if (FState.enabled && !FShutDown)
        FQuietTimer->start(FTimings.quietMs);
}

void SyncRunner::DayLeftWithChanges()
{
    FChanged = true;
    // Soon, but not at once: a user stepping through days makes one sync.
    if (FState.enabled && !FShutDown)
        FQuietTimer->start(std::min(FTimings.quietMs, 1000));
}

bool SyncRunner::TypingRecently() const
{
    // False before the first keystroke.
    return FSinceKeystroke.isValid() && FSinceKeystroke.elapsed() < FTimings.quietMs;
}

void SyncRunner::Start()
{
    if (FShutDown || !FState.enabled || FState.needsPassword)
        return;
    // A call during a sync only sets FAgain; Ended starts the next sync.
    if (FState.running) {
        FAgain = true;
        return;
    }
    FQuietTimer->stop();
    FRetryTimer->stop();
    // The periodic interval counts from this sync.
    FPeriodicTimer->start(FTimings.periodicMs);
    FAgain = false;
    // Changes made from here on set FChanged again, so Ended can tell the sync may have missed
    // them.
    FChanged = false;
    FState.running = true;
    {
        std::lock_guard lock(FShared->mutex);
        FShared->busy = true;
        FShared->asked = FShared->answered = FShared->answer = false;
    }
    FShared->cancel = false;
    emit StateChanged();
    // The job gets copies of account and password, so a SetAccount during the sync does not touch
    // it.
    QMetaObject::invokeMethod(
        FWorker, [shared = FShared, account = FAccount, password = FPassword] { Work(shared, account, password); },
        Qt::QueuedConnection);
}

void SyncRunner::Work(const std::shared_ptr<Shared>& shared, const SyncAccount& account, const QString& password)
{
    SyncReport report;
    auto fail = [&report](RemoteStatus status, const QString& why) {
        report.outcome = SyncReport::Outcome::Failed;
        report.failure = status;
        report.error = why;
    };
    {
        // Lock and connection live only in this block, so both are released before `busy` clears.
        SyncLock lock(shared->databasePath);
        const notes::OwnConnection con(shared->databasePath, notes::OwnConnection::Mode::ReadWrite);
        // Reported as a network error so that Ended schedules a retry.
        if (!lock.TryLock()) {
            // The terminal tool syncs this database: a retry soon.
            fail(RemoteStatus::NetworkError, QStringLiteral("另一个同步（dorvel-notes）正在进行，稍后重试"));
        } else if (!con.Ok()) {
            // Status Ok and, below, BadResponse make Ended neither ask for a password nor retry.
            fail(RemoteStatus::Ok, QStringLiteral("无法打开记事数据库：%1").arg(con.Error()));
        } else {
            ConnectionPolicy policy;
            policy.allowInsecure = account.allowInsecure;
            policy.cancel = &shared->cancel;
            const std::unique_ptr<RemoteJournal> remote = shared->open(account, Credentials{account.user, password}, policy);
            if (!remote) {
                fail(RemoteStatus::BadResponse, QStringLiteral("同步地址无法使用"));
            } else {
                SyncOptions options;
                options.cancel = &shared->cancel;
                // Asked on the window's thread; the close (cancel) ends the wait with "no".
                options.confirmMassChange = [shared](int affected, int held) {
                    {
                        std::lock_guard lock(shared->mutex);
                        shared->asked = true;
                    }
                    shared->Post([shared, affected, held] {
                        bool yes = false;
                        SyncRunner* runner = shared->runner;
                        // A cancel set before the question reaches the window skips the question.
                        if (runner && runner->ConfirmMassChange && !shared->cancel)
                            yes = runner->ConfirmMassChange(affected, held);
                        std::lock_guard lock(shared->mutex);
                        shared->answered = true;
                        shared->answer = yes;
                        shared->changed.notify_all();
                    });
                    std::unique_lock lock(shared->mutex);
                    // Waits in 100 ms steps because setting the cancel flag does not notify the
                    // condition variable.
                    while (!shared->answered && !shared->cancel)
                        shared->changed.wait_for(lock, std::chrono::milliseconds(100));
                    // A cancel during the wait turns even a yes into no.
                    return shared->answered && shared->answer && !shared->cancel;
                };
                report = shared->sync(con.Db(), *remote, options);
            }
        }
    }
    // Idle before the window hears of the end: once it has, it may start the
    // next sync, whose busy flag this thread must not clear afterwards.
    {
        std::lock_guard lock(shared->mutex);
        shared->busy = false;
        shared->lastOutcome = report.outcome;
        shared->changed.notify_all();
    }
    shared->Post([shared, report] {
        if (SyncRunner* runner = shared->runner)
            runner->Ended(report);
    });
}

void SyncRunner::Ended(const SyncReport& report)
{
    FState.running = false;
    // A cancelled sync keeps the previous report as the last one.
    if (report.outcome != SyncReport::Outcome::Cancelled)
        FLastReport = report;
    switch (report.outcome) {
    case SyncReport::Outcome::Done:
        FState.lastSuccess = platform::Now();
        FState.lastError.clear();
        FRetries = 0;
        break;
    case SyncReport::Outcome::Stopped:
        FState.lastError = report.error.isEmpty()
                               ? QStringLiteral("这次同步会清空或删除过半的记事，未经确认，已停止")
                               : report.error;
        break;
    case SyncReport::Outcome::Cancelled:
        break;
    case SyncReport::Outcome::Failed:
        FState.lastError = report.error.isEmpty() ? DescribeStatus(report.failure) : report.error;
        // With the password cleared and needsPassword set, Start refuses until SetAccount gives a
        // password.
        if (report.failure == RemoteStatus::Unauthorized) {
            FState.needsPassword = true;
            FPassword.clear();
        } else if (report.failure == RemoteStatus::ServerError || report.failure == RemoteStatus::NetworkError) {
            ScheduleRetry();
        }
        break;
    }
    emit StateChanged();
    emit SyncEnded(report);
    if (FState.needsPassword) {
        emit PasswordNeeded();
        return;
    }
    // Restarts at once when Start was called during the sync, or a change arrived and no quiet
    // timer is still counting down for it.
    if (FAgain || (FChanged && !FQuietTimer->isActive()))
        Start();
}

void SyncRunner::ScheduleRetry()
{
    if (FTimings.retryMs.isEmpty())
        return;
    // Delays climb the list, then repeat its last entry: with retryMs {5000, 30000} the first
    // retry waits 5 s, all later ones 30 s, until a success or SetAccount resets FRetries.
    const int wait = FTimings.retryMs.at(std::min<qsizetype>(FRetries, FTimings.retryMs.size() - 1));
    ++FRetries;
    FRetryTimer->start(wait);
}

bool SyncRunner::WaitIdle(int ms)
{
    std::unique_lock lock(FShared->mutex);
    // Blocks the window's thread; a negative time counts as zero. `busy` clears before Ended is
    // posted, so this can return true while FState.running is still set.
    return FShared->changed.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)), [this] { return !FShared->busy; });
}

bool SyncRunner::CancelAndWait(int ms)
{
    // Otherwise the flag ends the sync after the request in hand.
    if (!FState.running)
        return true;
    FShared->cancel = true;
    return WaitIdle(ms);
}

bool SyncRunner::Shutdown()
{
    // A second call only reports whether anything was left unsynced or running.
    if (FShutDown)
        return !FChanged && !FState.running;
    FQuietTimer->stop();
    FPeriodicTimer->stop();
    FRetryTimer->stop();
    QElapsedTimer waited;
    waited.start();
    // Most of the time for the syncs to end by themselves, the rest for them to stop.
    const int ownTime = FTimings.closeWaitMs * 5 / 6;
    // A sync in hand may not have seen the last change: it ends first, then
    // one more sync takes the change, within the same time.
    if (FState.running && FChanged && WaitIdle(ownTime))
        FState.running = false;
    // Start still runs here because FShutDown is set only afterwards.
    if (FChanged && !FState.running && FState.enabled && !FState.needsPassword)
        Start();
    // Start clears FChanged, so this is true only when no last sync could be started.
    const bool unsynced = FChanged;
    FShutDown = true;
    if (!FState.running)
        return !unsynced;
    // The remainder may be negative; WaitIdle then checks once without waiting.
    bool idle = WaitIdle(ownTime - int(waited.elapsed()));
    if (!idle) {
        FShared->cancel = true;
        idle = WaitIdle(FTimings.closeWaitMs - int(waited.elapsed()));
    }
    FState.running = !idle;
    std::lock_guard lock(FShared->mutex);
    // True only when nothing was left unsynced, no sync runs any more and the last one ended Done.
    return idle && !unsynced && FShared->lastOutcome == SyncReport::Outcome::Done;
}

} // namespace notesync
