#pragma once
// Saves the notes of the editor without ever holding up the window. A save
// waits for another program's write lock a few milliseconds at most (and not
// at all while saves fail); a save that fails (the database locked, read-only,
// or on a full disk) keeps its document in memory and is tried again a little
// later, and after any save that succeeds, until it is stored. While one
// waits, Failed() is true and LastError() says why, so the window can show it.

#include "notes/note_store.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include <QSqlDatabase>

#include <functional>

class NoteSaver : public QObject {
    Q_OBJECT
public:
    // The connection to the note database as it is now: an invalid or closed
    // one while the database is not open.
    using Connection = std::function<QSqlDatabase()>;

    explicit NoteSaver(Connection connection, QObject* parent = nullptr);

    // Stores the document as the note of the day key now, or keeps it to be
    // tried again. True when it is stored.
    bool Save(const QString& key, const QByteArray& rtf);

    // The note of the day key as the editor should see it: a document kept
    // because its save has not gone through is newer than the database row, so
    // it comes first; else the database's note. Without a connection and
    // nothing kept, a result that is not ok.
    NoteStore::LoadResult Load(const QString& key) const;
    // The month's notes (day -> document) from the database, with the kept
    // documents of that month laid over them. Not ok without a connection.
    NoteStore::MonthResult LoadMonth(int year, int month) const;

    // Tries every kept document now, waiting up to lockWaitMs for a lock. True
    // when none is left.
    bool Flush(int lockWaitMs);

    // Whether a document waits to be stored, and the last failure's text.
    bool Failed() const { return !FPending.isEmpty(); }
    QString LastError() const { return FLastError; }

    // Called whenever Failed() or LastError() changes.
    std::function<void()> OnStateChanged;

    // How long a save waits for another program's write lock: long enough for
    // another writer's commit, short enough that a keystroke (and a retry in
    // the same turn of the event loop) never keeps the window waiting.
    static inline int LockWaitMs = 10;
    // How long after a failure the kept documents are tried again.
    static inline int RetryIntervalMs = 2000;

private:
    // One save; a failure keeps the document and records its text.
    bool Store(const QString& key, const QByteArray& rtf, int lockWaitMs);
    // Tries the kept documents, stopping at the first that fails.
    void StoreKept(int lockWaitMs);
    // Schedules the next try while documents are kept; reports the end of a failure.
    void Settle(bool wasFailed);
    void SetError(const QString& error);

    // The open connection, or an invalid one.
    QSqlDatabase Database() const;

    Connection FConnection;
    QMap<QString, QByteArray> FPending; // day key -> document not stored yet
    QString FLastError;
    QTimer FRetry;
};
