#include "notes/commit_syncer.h"

#include <QFile>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <chrono>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace notes {

CommitSyncer::CommitSyncer(const QSqlDatabase& db, QString path) : FPath(std::move(path))
{
    const QVariant handle = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    FHandle = *static_cast<sqlite3* const*>(handle.constData());
    if (!FHandle)
        return;
    // The hook replaces SQLite's own checkpoint after a commit; Checkpoint
    // does that work here.
    sqlite3_wal_hook(FHandle, &CommitSyncer::OnCommit, this);
    sqlite3_exec(FHandle, "pragma synchronous=NORMAL", nullptr, nullptr, nullptr);
    FThread = std::thread([this] { Run(); });
}

CommitSyncer::~CommitSyncer()
{
    if (!FHandle)
        return;
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FStop = true;
    }
    FWake.notify_all();
    FThread.join();
    sqlite3_wal_hook(FHandle, nullptr, nullptr);
    sqlite3_wal_autocheckpoint(FHandle, CheckpointFrames);
    sqlite3_exec(FHandle, "pragma synchronous=FULL", nullptr, nullptr, nullptr);
}

int CommitSyncer::OnCommit(void* self, sqlite3*, const char*, int frames)
{
    auto* syncer = static_cast<CommitSyncer*>(self);
    {
        const std::lock_guard<std::mutex> lock(syncer->FMutex);
        ++syncer->FRequested;
        if (frames >= CheckpointFrames)
            syncer->FCheckpoint = true;
    }
    syncer->FWake.notify_one();
    return SQLITE_OK;
}

void CommitSyncer::Run()
{
    std::unique_lock<std::mutex> lock(FMutex);
    for (;;) {
        FWake.wait(lock, [this] { return FStop || FRequested > FSynced; });
        if (FRequested == FSynced)
            return; // stopped with nothing left to sync
        // Commits made while this sync runs are synced by the next turn.
        const quint64 target = FRequested;
        const bool checkpoint = std::exchange(FCheckpoint, false);
        lock.unlock();
        SyncLog();
        if (checkpoint)
            Checkpoint();
        lock.lock();
        FSynced = target;
        FIdle.notify_all();
    }
}

void CommitSyncer::SyncLog()
{
    // Syncing any descriptor of the log writes every page of it the system holds.
    const int fd = ::open(QFile::encodeName(FPath + QStringLiteral("-wal")).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return; // no log: the last connection closed and copied it into the database
    const bool ok = ::fdatasync(fd) == 0;
    ::close(fd);
    const std::lock_guard<std::mutex> lock(FMutex);
    if (ok)
        ++FSyncs;
}

void CommitSyncer::Checkpoint()
{
    // A connection of this thread's own: the window's connection is the
    // window's thread's. A passive checkpoint never waits for a lock. The
    // connection learns that the file keeps a log when it first reads it.
    sqlite3* db = nullptr;
    int frames = -1;
    if (sqlite3_open_v2(QFile::encodeName(FPath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, nullptr) == SQLITE_OK
        && frames >= 0) {
        const std::lock_guard<std::mutex> lock(FMutex);
        ++FCheckpoints;
    }
    sqlite3_close(db);
}

bool CommitSyncer::WaitSynced(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(FMutex);
    return FIdle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return FSynced >= FRequested; });
}

int CommitSyncer::Syncs() const
{
    const std::lock_guard<std::mutex> lock(FMutex);
    return FSyncs;
}

int CommitSyncer::Checkpoints() const
{
    const std::lock_guard<std::mutex> lock(FMutex);
    return FCheckpoints;
}

} // namespace notes
