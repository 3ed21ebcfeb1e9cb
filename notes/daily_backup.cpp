/*
 * Runs the day's backup and then the history thinning on a low-priority QThread, so the caller
 * never waits for either. FStop is shared with the worker: the destructor sets it, and ThinHistory
 * reads it through its pointer. Start keeps one worker at a time and deletes a finished one before
 * making the next.
 */
#include "notes/daily_backup.h"

#include "notes/note_backup.h"
#include "notes/note_connection.h"
#include "notes/note_history.h"
#include "platform/clock.h"

#include <QDebug>
#include <QThread>

namespace notes {

DailyBackup::DailyBackup(QObject* parent) : QObject(parent) {}

DailyBackup::~DailyBackup()
{
    if (FThread) {
        FStop = true;
        FThread->wait();
        delete FThread;
    }
}

bool DailyBackup::Running() const
{
    return FThread && !FThread->isFinished();
}

void DailyBackup::Start(const QString& databasePath)
{
    if (Running())
        return;
    delete FThread;
    const QDateTime now = platform::Now();
    // now is read once on the calling thread, so the day checked, the backup's name and the
    // thinning all use one moment.
    FThread = QThread::create([this, databasePath, now] {
        bool ok = true;
        QString result;
        if (!HasBackupOf(databasePath, now.date())) {
            QString error;
            result = MakeBackup(databasePath, now, &error);
            // MakeBackup returns an empty path on failure, and result then carries the error text
            // instead.
            ok = !result.isEmpty();
            if (!ok)
                result = error;
        }
        if (ok && !FStop) {
            const OwnConnection con(databasePath, OwnConnection::Mode::ReadWrite);
            const ThinResult thinned = con.Ok() ? ThinHistory(con.Db(), now.date(), &FStop) : ThinResult{};
            // Not the backup's failure: the next start thins again.
            if (!thinned.ok)
                qWarning("The notes' history was not thinned: %s",
                         qPrintable(con.Ok() ? thinned.error : con.Error()));
        }
        // Queued, so OnFinished runs on this object's thread and not on the worker's.
        QMetaObject::invokeMethod(this, [this, ok, result] {
            if (OnFinished)
                OnFinished(ok, result);
        }, Qt::QueuedConnection);
    });
    FThread->start(QThread::LowPriority);
}

} // namespace notes
