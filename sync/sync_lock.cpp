#include "sync/sync_lock.h"

namespace notesync {

SyncLock::SyncLock(const QString& databasePath) : FLock(databasePath + QStringLiteral(".sync-lock"))
{
    // A sync of thousands of notes takes minutes: a lock is stale only when its
    // process is gone, never by its age.
    FLock.setStaleLockTime(0);
}

bool SyncLock::TryLock()
{
    return FLock.tryLock(0);
}

} // namespace notesync
