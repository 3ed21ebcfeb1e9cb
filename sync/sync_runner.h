#pragma once
// Runs the sync on a thread of its own, so that a keystroke, a month step or
// the window's close never waits on the server: at start, a few seconds after
// the user stops typing (or leaves a day with changes), every 15 minutes, on
// request, and at close for a few seconds at most. Never two syncs at once.
// Each sync opens its own connection to the note database and its own
// connection to the server, and closes both when it ends; between syncs only
// the idle thread remains.

#include "sync/caldav.h"
#include "sync/sync_account.h"
#include "sync/sync_engine.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;
class QTimer;

namespace notesync {

// What the window shows of the sync without a dialog.
struct SyncState {
    bool enabled = false;       // an account and a password to sync with
    bool running = false;
    bool needsPassword = false; // none given, or the server refused it
    QDateTime lastSuccess;      // invalid before the first successful sync of this run
    QString lastError;          // empty when the last sync ended well
    // The tooltip's text: the last successful sync's time, "正在同步…", or the
    // last error with its reason.
    QString Describe() const;
};

struct SyncTimings {
    int quietMs = 5000;                // after the last keystroke
    int periodicMs = 15 * 60 * 1000;   // between syncs while nothing happens
    QList<int> retryMs = {60000, 120000, 300000, 900000}; // after a server error or a dropped connection, in turn
    int closeWaitMs = 3000;            // the longest the close waits
};

class SyncRunner : public QObject {
    Q_OBJECT
public:
    // How a sync reaches the server and runs: the CalDAV client and the sync
    // by default, fakes in tests. Both are called on the runner's thread.
    using OpenRemote = std::function<std::unique_ptr<RemoteJournal>(const SyncAccount& account, const Credentials& credentials,
                                                                     const ConnectionPolicy& policy)>;
    using SyncFunction = std::function<SyncReport(const QSqlDatabase& db, RemoteJournal& remote, const SyncOptions& options)>;

    SyncRunner(const QString& databasePath, OpenRemote open, SyncFunction sync, QObject* parent = nullptr);
    // Stops as Shutdown does.
    ~SyncRunner() override;

    void SetTimings(const SyncTimings& timings);

    // The account and its password; sync is off while the account is off, and
    // waits for a password while it has none. A new account starts a sync.
    void SetAccount(const SyncAccount& account, const QString& password);
    // Asked on the window's thread before a sync empties or deletes many notes;
    // no function: such a sync stops.
    std::function<bool(int notesAffected, int notesHeld)> ConfirmMassChange;

    // "立即同步", and the start: now, or right after the sync in hand.
    void SyncNow();
    // A note was typed in: a sync once the typing has paused.
    void NoteChanged();
    // The user left a day whose note changed: a sync soon.
    void DayLeftWithChanges();
    // Whether the quiet time after the last keystroke is still running.
    bool TypingRecently() const;

    // At close: when notes changed since the last sync, or a sync runs, gives it
    // up to closeWaitMs, then cancels it; returns whether everything reached the
    // server. Nothing starts afterwards.
    bool Shutdown();

    const SyncState& State() const { return FState; }
    // The report of the last sync that ended (not cancelled).
    const SyncReport& LastReport() const { return FLastReport; }

signals:
    void StateChanged();
    // The server refused the password, or there is none: ask the user.
    void PasswordNeeded();
    // A sync ended; days may have changed in the database.
    void SyncEnded(const notesync::SyncReport& report);

private:
    struct Shared;
    void Start();
    static void Work(const std::shared_ptr<Shared>& shared, const SyncAccount& account, const QString& password);
    void Ended(const SyncReport& report); // back on the window's thread
    void ScheduleRetry();
    bool WaitIdle(int ms);

    SyncTimings FTimings;
    SyncAccount FAccount;
    QString FPassword;

    // What the runner's thread uses; it outlives the runner when a sync that
    // ignores its cancel flag keeps the thread past the close.
    std::shared_ptr<Shared> FShared;
    QThread* FThread = nullptr;
    QObject* FWorker = nullptr; // lives on FThread: the syncs' event loop
    QTimer* FQuietTimer = nullptr;
    QTimer* FPeriodicTimer = nullptr;
    QTimer* FRetryTimer = nullptr;
    QElapsedTimer FSinceKeystroke;
    int FRetries = 0;
    bool FAgain = false;   // asked for while one ran
    bool FChanged = false; // notes changed since the last sync began
    bool FShutDown = false;
    SyncState FState;
    SyncReport FLastReport;
};

} // namespace notesync
