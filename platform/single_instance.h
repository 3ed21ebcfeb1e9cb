#pragma once
// One running copy of the program per program directory. Two copies on one
// note database would overwrite each other's note of the same day at every
// keystroke, so a second start hands over to the first: it asks the running
// copy to show its window and ends without touching any file. A copy started
// from another program directory has its own database and runs beside it.
//
// The running copy holds a lock that dies with its process (flock on a file in
// XDG_RUNTIME_DIR; a named mutex on Windows), so a copy that was killed never
// keeps a later start out, and listens on a local socket beside it for the
// starts that follow. Both are named after the program directory.

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& programDir, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        First,      // no other copy runs here: this one now does
        HandedOver, // the running copy was asked to show its window
        NoAnswer,   // another copy holds the directory but did not answer
    };
    // Takes the program directory, or hands over to the copy that has it. A
    // copy that is itself still starting (it holds the lock before it
    // listens) is waited for, up to timeoutMs.
    Claim ClaimDirectory(int timeoutMs);

    // Whether a running copy holds the program directory now (this object, or
    // another process), asked without claiming it: the terminal tool refuses to
    // replace notes under a running program.
    bool IsHeld() const;

    // Called in the running copy when a later start asks for its window, with
    // the XDG_ACTIVATION_TOKEN the desktop gave that start (often empty).
    std::function<void(const QString& activationToken)> OnActivate;

    // Called in the running copy when the terminal tool asks it to sync its
    // notes now (it never syncs beside the program); true when it starts one.
    std::function<bool()> OnSyncRequest;

    enum class SyncAnswer {
        Syncing,    // the running copy starts a sync
        NotSyncing, // it runs, but has no sync set up (or cannot start one)
        NoAnswer,   // nothing answered on the socket
    };
    // Asks the copy that holds the program directory to sync now.
    SyncAnswer AskToSync() const;

    // The local socket's name (a path on Unix).
    QString SocketName() const { return FSocketName; }

private:
    bool TakeLock();
    bool AskRunningCopy();
    void Listen();

    QString FLockName;
    QString FSocketName;
#ifdef _WIN32
    void* FMutex = nullptr;
#else
    int FLockFd = -1;
#endif
    QLocalServer* FServer = nullptr;
};
