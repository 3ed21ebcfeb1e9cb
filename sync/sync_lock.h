#pragma once
// One sync at a time on a note database, whoever runs it: the program's runner
// or the terminal tool. A lock file beside the database names the process
// holding it; one left by a process that died is taken over.

#include <QLockFile>
#include <QString>

namespace notesync {

class SyncLock {
public:
    explicit SyncLock(const QString& databasePath);
    // Takes the lock without waiting; false while another sync holds it.
    bool TryLock();
    // Released when the object goes.

private:
    QLockFile FLock;
};

} // namespace notesync
