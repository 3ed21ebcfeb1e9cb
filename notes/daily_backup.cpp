#include "notes/daily_backup.h"

#include "notes/note_backup.h"
#include "platform/clock.h"

#include <QThread>

namespace notes {

DailyBackup::DailyBackup(QObject* parent) : QObject(parent) {}

DailyBackup::~DailyBackup()
{
    if (FThread) {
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
    FThread = QThread::create([this, databasePath, now] {
        bool ok = true;
        QString result;
        if (!HasBackupOf(databasePath, now.date())) {
            QString error;
            result = MakeBackup(databasePath, now, &error);
            ok = !result.isEmpty();
            if (!ok)
                result = error;
        }
        QMetaObject::invokeMethod(this, [this, ok, result] {
            if (OnFinished)
                OnFinished(ok, result);
        }, Qt::QueuedConnection);
    });
    FThread->start(QThread::LowPriority);
}

} // namespace notes
