/*
 * Keeps the sync's bookkeeping in three SQLite tables beside the notes: one row per synced day,
 * key/value pairs for the collection, and the days marked after a conflict. EnsureSyncSchema must
 * run on a database before SyncStateTable is used on it, since the table methods assume the tables
 * exist. Writes go through Exec, which prepares the statement and binds values in order. Each
 * method reports failure as false, with the driver's message in the optional error string. Put and
 * SetMeta treat an unknown state or an empty value as a delete.
 */
#include "sync/sync_state.h"

#include "platform/clock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace notesync {

namespace {

// Fills error only when the caller passed one, and always returns false, so callers can write
// return Fail(...).
bool Fail(const QSqlQuery& q, QString* error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

// Runs a prepared statement with its values bound in order.
bool Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return Fail(q, error);
    for (const QVariant& v : values)
        q.addBindValue(v);
    // On success this returns true without touching error; on failure Fail records the message and
    // yields false.
    return q.exec() || Fail(q, error);
}

} // namespace

bool EnsureSyncSchema(const QSqlDatabase& db, QString* error)
{
    const QStringList statements = {
        QStringLiteral("create table if not exists SyncState (day text primary key, href text not null, "
                       "etag text not null, dataHash integer not null, textHash text not null)"),
        QStringLiteral("create table if not exists SyncMeta (key text primary key, value text not null)"),
        QStringLiteral("create table if not exists SyncConflict (day text primary key, markedAt text not null)"),
    };
    // Nothing to write when they are all there: a read-only database opens.
    QSqlQuery q(db);
    // Counts how many of the three tables exist and returns without writing only when all are
    // present. A failed count query falls through to creation.
    if (q.exec(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name in "
                              "('SyncState', 'SyncMeta', 'SyncConflict')"))
        && q.next() && q.value(0).toInt() == int(statements.size()))
        return true;
    // Releases the count's result before the same query object starts the transaction.
    q.finish();
    // The three creates run in one transaction, so a failure leaves none of them behind.
    if (!q.exec(QStringLiteral("begin")))
        return Fail(q, error);
    for (const QString& sql : statements) {
        if (!q.exec(sql)) {
            Fail(q, error);
            // The rollback uses a fresh query because q holds the failed statement; the rollback's
            // own result is ignored.
            QSqlQuery(db).exec(QStringLiteral("rollback"));
            return false;
        }
    }
    if (!q.exec(QStringLiteral("commit"))) {
        Fail(q, error);
        QSqlQuery(db).exec(QStringLiteral("rollback"));
        return false;
    }
    return true;
}

QMap<QString, SyncedDay> SyncStateTable::All(bool* ok, QString* error) const
{
    QMap<QString, SyncedDay> rows;
    QSqlQuery q(FDb);
    q.setForwardOnly(true);
    bool done = q.exec(QStringLiteral("select day, href, etag, dataHash, textHash from SyncState"));
    while (done && q.next()) {
        SyncedDay d;
        d.known = true;
        d.href = q.value(1).toString();
        // The ETag is stored as text and read back as UTF-8 bytes, and the text hash as Latin-1,
        // mirroring the conversions in Put.
        d.etag = q.value(2).toString().toUtf8();
        d.dataHash = q.value(3).toLongLong();
        d.textHash = q.value(4).toString().toLatin1();
        rows.insert(q.value(0).toString(), d);
    }
    // If next() stopped because of an error rather than the end of the rows, that counts as a
    // failure, though the rows read so far are still returned.
    done = done && !q.lastError().isValid();
    if (!done && error)
        *error = q.lastError().text();
    if (ok)
        *ok = done;
    return rows;
}

bool SyncStateTable::Put(const QString& day, const SyncedDay& state, QString* error)
{
    // A state with known false removes the day's row, so writing a default SyncedDay forgets the
    // day.
    if (!state.known)
        return Exec(FDb, QStringLiteral("delete from SyncState where day = ?"), {day}, error);
    return Exec(FDb,
                QStringLiteral("insert or replace into SyncState (day, href, etag, dataHash, textHash) "
                               "values (?, ?, ?, ?, ?)"),
                {day, state.href, QString::fromUtf8(state.etag), state.dataHash, QString::fromLatin1(state.textHash)},
                error);
}

QString SyncStateTable::Meta(const QString& key) const
{
    QSqlQuery q(FDb);
    if (q.prepare(QStringLiteral("select value from SyncMeta where key = ?"))) {
        q.addBindValue(key);
        // An unknown key, a failed prepare and a failed query all give an empty string, the same
        // as a value never set.
        if (q.exec() && q.next())
            return q.value(0).toString();
    }
    return {};
}

bool SyncStateTable::SetMeta(const QString& key, const QString& value, QString* error)
{
    // An empty value deletes the key instead of storing it, which matches Meta's empty answer for
    // a missing key.
    if (value.isEmpty())
        return Exec(FDb, QStringLiteral("delete from SyncMeta where key = ?"), {key}, error);
    return Exec(FDb, QStringLiteral("insert or replace into SyncMeta (key, value) values (?, ?)"), {key, value}, error);
}

bool SyncStateTable::Mark(const QString& day, QString* error)
{
    // The mark time is the platform clock in UTC, in ISO format; marking a day again only replaces
    // its time.
    return Exec(FDb, QStringLiteral("insert or replace into SyncConflict (day, markedAt) values (?, ?)"),
                {day, platform::Now().toUTC().toString(Qt::ISODate)}, error);
}

bool SyncStateTable::Unmark(const QString& day, QString* error)
{
    return Exec(FDb, QStringLiteral("delete from SyncConflict where day = ?"), {day}, error);
}

QStringList SyncStateTable::Marked() const
{
    QStringList days;
    QSqlQuery q(FDb);
    q.setForwardOnly(true);
    // Days come back sorted by key; a failed query gives an empty list.
    if (q.exec(QStringLiteral("select day from SyncConflict order by day")))
        while (q.next())
            days.append(q.value(0).toString());
    return days;
}

bool SyncStateTable::Clear(QString* error)
{
    QSqlQuery q(FDb);
    // begin immediate takes the write lock at once, so both deletes apply together or neither
    // does; SyncConflict is not touched.
    if (!q.exec(QStringLiteral("begin immediate")))
        return Fail(q, error);
    if (!q.exec(QStringLiteral("delete from SyncState")) || !q.exec(QStringLiteral("delete from SyncMeta"))) {
        Fail(q, error);
        QSqlQuery(FDb).exec(QStringLiteral("rollback"));
        return false;
    }
    return q.exec(QStringLiteral("commit")) || Fail(q, error);
}

} // namespace notesync
