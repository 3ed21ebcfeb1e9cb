/*
 * Runs note searches on a worker object that lives in a thread the finder owns. Find numbers each
 * request from FLatest and queues a closure to the worker. The worker drops a request that is no
 * longer the latest, opens its own named connection on first use, and queues the result back to
 * the finder's thread for OnFound. The destructor closes that connection on the worker thread
 * before stopping the thread.
 */
#include "notes/note_finder.h"

#include "notes/note_database.h"

#include <QThread>

namespace notes {

NoteFinder::NoteFinder(QString databasePath, QObject* parent)
    : QObject(parent), FPath(std::move(databasePath)), FThread(std::make_unique<QThread>())
{
    FWorker = new QObject;
    FWorker->moveToThread(FThread.get());
    FThread->start();
}

NoteFinder::~NoteFinder()
{
    // With FLatest at -1, no queued request number matches, so each queued closure returns without
    // searching.
    FLatest = -1; // requests not begun are dropped
    const QString name = QStringLiteral("NoteFinder-%1").arg(quintptr(this), 0, 16);
    QMetaObject::invokeMethod(FWorker, [name] { CloseNoteDatabase(name); }, Qt::BlockingQueuedConnection);
    FThread->quit();
    FThread->wait();
    delete FWorker;
}

int NoteFinder::Find(const QString& query, const QDate& day)
{
    const int request = ++FLatest;
    // The name comes from this object's address, so the destructor can rebuild the same name, and
    // two live finders use different connections.
    const QString name = QStringLiteral("NoteFinder-%1").arg(quintptr(this), 0, 16);
    const QString path = FPath;
    QMetaObject::invokeMethod(
        FWorker,
        [this, request, query, day, name, path] {
            if (request != FLatest)
                return; // a newer request is waiting
            SearchResult r;
            if (QSqlDatabase::contains(name) || OpenNoteDatabase(path, name, 200, &r.error)) {
                const QSqlDatabase db = QSqlDatabase::database(name, false);
                r = query.trimmed().isEmpty() ? NotesOnThisDay(db, day) : SearchNotes(db, query, Limit);
            }
            // The finder waits for this function before it goes; what it
            // posts is dropped when the finder has gone meanwhile.
            QMetaObject::invokeMethod(
                this,
                [this, request, r] {
                    if (OnFound)
                        OnFound(request, r);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return request;
}

} // namespace notes
