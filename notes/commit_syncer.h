#pragma once
// Commits of the window's connection that never wait for the disk.
//
// A save runs at every keystroke. With the log synced inside each commit, one
// save took up to 140 ms while the indexer or a backup kept the disk busy: the
// sync also had to write what those had left in the disk's queue. Attached to a
// connection, a CommitSyncer makes its commits return once the log is written
// to the system (synchronous=NORMAL), and a thread of its own syncs the log to
// the disk right after each one. A note is then on the disk as soon as before,
// only the window does not wait for it. The same thread copies a long log into
// the database (the checkpoint SQLite would otherwise run inside a commit).
// A crash of the program loses nothing either way: what is written to the
// system is the system's to keep.

#include <QSqlDatabase>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

namespace notes {

class CommitSyncer {
public:
    // Log frames after which a commit has the log copied into the database,
    // as SQLite's own default.
    static constexpr int CheckpointFrames = 1000;

    // Attaches to the open connection db of the database file at path. Without
    // a SQLite handle (another driver), the connection keeps syncing itself.
    CommitSyncer(const QSqlDatabase& db, QString path);
    // Syncs what is still to be synced, then gives the connection back its
    // own syncing: the connection may be used and closed afterwards.
    ~CommitSyncer();
    CommitSyncer(const CommitSyncer&) = delete;
    CommitSyncer& operator=(const CommitSyncer&) = delete;

    bool Attached() const { return FHandle != nullptr; }
    // Waits until every commit so far is on the disk; false after timeoutMs.
    bool WaitSynced(int timeoutMs);
    // Syncs of the log done so far, and checkpoints (for the tests).
    int Syncs() const;
    int Checkpoints() const;

private:
    static int OnCommit(void* self, sqlite3* db, const char* schema, int frames);
    void Run();
    void SyncLog();
    void Checkpoint();

    sqlite3* FHandle = nullptr;
    const QString FPath;
    mutable std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FIdle;
    quint64 FRequested = 0; // commits seen
    quint64 FSynced = 0;    // commits known to be on the disk
    bool FCheckpoint = false;
    bool FStop = false;
    int FSyncs = 0;
    int FCheckpoints = 0;
    std::thread FThread;
};

} // namespace notes
