/*
 * Runs one export or import at a time on a QThread created by Start, which refuses while a run is
 * going and deletes a finished thread first. Each worker opens its own connection, hands Report
 * and FCancel to ExportNotes or ImportNotes, and posts its result back to the object's thread with
 * a queued call.
 */
#include "notes/note_transfer.h"

#include "notes/note_connection.h"

#include <QDateTime>
#include <QFileInfo>
#include <QThread>

namespace notes {

NoteTransfer::NoteTransfer(QObject* parent) : QObject(parent) {}

NoteTransfer::~NoteTransfer()
{
    // Setting FCancel first lets the worker stop at its next check instead of finishing the whole
    // run before wait returns.
    if (FThread) {
        FCancel = true;
        FThread->wait();
        delete FThread;
    }
}

bool NoteTransfer::Running() const
{
    return FThread && !FThread->isFinished();
}

void NoteTransfer::Cancel()
{
    FCancel = true;
}

bool NoteTransfer::Start(const std::function<void()>& work)
{
    if (Running())
        return false;
    if (FThread) {
        FThread->wait();
        delete FThread;
    }
    FCancel = false;
    FLastReport = 0;
    FThread = QThread::create(work);
    FThread->start();
    return true;
}

void NoteTransfer::Report(int done, int total, bool force)
{
    // Only the worker calls this: FLastReport is its own.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With ProgressMs 50 and a report sent at 1000 ms, one at 1030 is dropped and one at 1050 goes
    // through; a fresh run's FLastReport of zero lets its first report pass.
    if (!force && now - FLastReport < ProgressMs)
        return;
    FLastReport = now;
    QMetaObject::invokeMethod(this, [this, done, total] {
        if (OnProgress)
            OnProgress(done, total);
    }, Qt::QueuedConnection);
}

bool NoteTransfer::StartExport(const QString& databasePath, ExportFormat format, const QString& fromKey,
                               const QString& toKey, const QString& path)
{
    return Start([=, this] {
        ExportResult r;
        {
            // The connection lives in this block, so it is closed before the result is posted.
            const OwnConnection con(databasePath, OwnConnection::Mode::ReadOnly);
            if (con.Ok()) {
                r = ExportNotes(con.Db(), format, fromKey, toKey, path,
                                [this](int done, int total) { Report(done, total, done == total); }, &FCancel);
            } else {
                r.error = QStringLiteral("无法打开记事数据库：%1").arg(con.Error());
            }
        }
        QMetaObject::invokeMethod(this, [this, r] {
            if (OnExported)
                OnExported(r);
        }, Qt::QueuedConnection);
    });
}

bool NoteTransfer::StartImport(const QString& databasePath, const QString& icsPath)
{
    return Start([=, this] {
        Report(0, 0, true);
        IcsNotes read = ReadIcsFile(icsPath);
        ImportResult r;
        // Cancellation is checked once the file is read, before the database is opened; a failed
        // read leaves r empty and its reason in read.
        if (read.ok && FCancel) {
            r.cancelled = true;
            r.error = QStringLiteral("导入已取消");
        } else if (read.ok) {
            const OwnConnection con(databasePath, OwnConnection::Mode::ReadWrite);
            if (con.Ok())
                r = ImportNotes(con.Db(), read.notes, QFileInfo(icsPath).fileName(),
                                [this](int done, int total) { Report(done, total, done == total); }, &FCancel);
            else
                r.error = QStringLiteral("无法打开记事数据库：%1").arg(con.Error());
        }
        // The notes are dropped before read is copied into the posted call, so OnImported gets
        // only the read's status.
        read.notes.clear();
        QMetaObject::invokeMethod(this, [this, read, r] {
            if (OnImported)
                OnImported(read, r);
        }, Qt::QueuedConnection);
    });
}

} // namespace notes
