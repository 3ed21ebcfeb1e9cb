#pragma once
// Runs the searches of the search window on a thread of its own, with a
// connection of its own, so that typing never waits for one. A request
// replaces any that has not begun; every result comes back on the thread of
// the finder, with the number of its request.

#include "notes/note_search.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace notes {

class NoteFinder : public QObject {
    Q_OBJECT
public:
    explicit NoteFinder(QString databasePath, QObject* parent = nullptr);
    // Waits for the search in hand, if any.
    ~NoteFinder() override;

    // The days whose note holds query (SearchNotes), or with an empty query
    // the notes of earlier years on day (NotesOnThisDay). Returns the request's number.
    int Find(const QString& query, const QDate& day);

    // Called with each request's number and its result.
    std::function<void(int request, const SearchResult& result)> OnFound;

    // How many hits a search window lists at most.
    static inline int Limit = 500;

private:
    QString FPath;
    std::unique_ptr<QThread> FThread;
    QObject* FWorker = nullptr; // lives in FThread
    std::atomic<int> FLatest{0};
};

} // namespace notes
