#pragma once
// What the sync keeps beside the notes, in the notes' database: per day the
// resource last synced (SyncState: href, ETag, hash of the note document and
// of its plain text), a few values of the collection (SyncMeta: the sync
// token, the collection's address) and the days marked after a conflict
// (SyncConflict). UserCon is never touched here.

#include <QByteArray>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace notesync {

// Creates the sync's tables when missing. False (and error) when the
// database cannot be written; the notes keep working without them.
bool EnsureSyncSchema(const QSqlDatabase& db, QString* error = nullptr);

// The state of one day as last synced.
struct SyncedDay {
    bool known = false;     // a row exists: the day was synced before
    QString href;
    QByteArray etag;
    qint64 dataHash = 0;    // notes::NoteDataHash of the note document both sides held
    QByteArray textHash;    // TextHash of its plain text
};

class SyncStateTable {
public:
    explicit SyncStateTable(QSqlDatabase db) : FDb(std::move(db)) {}

    // Every day's row, by day key. ok false (and error) when unreadable.
    QMap<QString, SyncedDay> All(bool* ok = nullptr, QString* error = nullptr) const;
    // Writes or (for a day not known) deletes the day's row. Used inside the
    // note's transaction as well as on its own.
    bool Put(const QString& day, const SyncedDay& state, QString* error = nullptr);

    QString Meta(const QString& key) const;
    bool SetMeta(const QString& key, const QString& value, QString* error = nullptr);

    bool Mark(const QString& day, QString* error = nullptr);
    bool Unmark(const QString& day, QString* error = nullptr);
    QStringList Marked() const;

    // Drops every row and value (the marks stay: the user has not seen them).
    bool Clear(QString* error = nullptr);

private:
    QSqlDatabase FDb;
};

// The SyncMeta keys.
inline QString MetaSyncToken() { return QStringLiteral("syncToken"); }
inline QString MetaCollection() { return QStringLiteral("collection"); }

} // namespace notesync
