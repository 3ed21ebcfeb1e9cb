/*
 * Stores, reads and thins earlier versions of day notes in the NoteHistory table. Keep adds a
 * version unless it has no visible text or equals the day's newest version; KeepStored first loads
 * the current note through NoteStore. Stamps are written in UTC as ISO text with milliseconds and
 * read back as local time. VersionsToThin picks the ids that may go, and ThinHistory deletes them
 * in batches under the shared write gate.
 */
#include "notes/note_history.h"

#include "notes/note_search_text.h"
#include "notes/note_store.h"
#include "platform/clock.h"
#include "platform/rtf.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <map>
#include <mutex>
#include <tuple>

namespace notes {

namespace {

constexpr auto StampFormat = Qt::ISODateWithMs;

// Expects the column order id, conIndex, keptAt, reason, data, which both select statements below
// use.
NoteVersion FromRow(const QSqlQuery& q)
{
    NoteVersion v;
    v.id = q.value(0).toLongLong();
    v.key = q.value(1).toString();
    v.keptAt = QDateTime::fromString(q.value(2).toString(), StampFormat).toLocalTime();
    v.reason = q.value(3).toString();
    v.data = q.value(4).toByteArray();
    return v;
}

bool Fail(const QSqlQuery& q, QString* error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace

bool NoteHistory::Keep(const QString& key, const QByteArray& data, const QString& reason, QString* error)
{
    if (!NoteStore::IsDayKey(key)) {
        if (error)
            *error = QStringLiteral("bad day key");
        return false;
    }
    if (!platform::NoteHasText(data))
        return true;
    QSqlQuery q(FDb);
    q.setForwardOnly(true);
    // Ordering by time, then by id for versions kept in the same millisecond, finds the day's
    // newest version; comparing against it stops a repeated save of unchanged text from adding
    // rows.
    if (!q.prepare(QStringLiteral("select data from NoteHistory where conIndex = ? order by keptAt desc, id desc limit 1")))
        return Fail(q, error);
    q.addBindValue(key);
    if (!q.exec())
        return Fail(q, error);
    if (q.next() && q.value(0).toByteArray() == data)
        return true;
    // finish releases the select's result before the same query object is prepared for the insert.
    q.finish();
    if (!q.prepare(QStringLiteral("insert into NoteHistory (conIndex, keptAt, reason, data) values (?, ?, ?, ?)")))
        return Fail(q, error);
    q.addBindValue(key);
    q.addBindValue(platform::Now().toUTC().toString(StampFormat));
    q.addBindValue(reason);
    q.addBindValue(data);
    // Fail returns false in every case, so this is true only when the insert ran.
    return q.exec() || Fail(q, error);
}

bool NoteHistory::KeepStored(const QString& key, const QString& reason, QString* error)
{
    const NoteStore::LoadResult stored = NoteStore(FDb).Load(key);
    if (!stored.ok) {
        if (error)
            *error = stored.error;
        return false;
    }
    return !stored.found || Keep(key, stored.data, reason, error);
}

QList<NoteVersion> NoteHistory::Versions(const QString& key, bool* ok, QString* error) const
{
    QList<NoteVersion> versions;
    QSqlQuery q(FDb);
    q.setForwardOnly(true);
    bool done = q.prepare(QStringLiteral("select id, conIndex, keptAt, reason, data from NoteHistory "
                                         "where conIndex = ? order by keptAt desc, id desc"));
    if (done) {
        q.addBindValue(key);
        done = q.exec();
    }
    while (done && q.next())
        versions.append(FromRow(q));
    // next also returns false on an error, so lastError is checked after the loop to tell a
    // failure from the end of the rows. A partly read list is then discarded.
    done = done && !q.lastError().isValid();
    if (!done && error)
        *error = q.lastError().text();
    if (ok)
        *ok = done;
    return done ? versions : QList<NoteVersion>();
}

NoteVersion NoteHistory::Version(qint64 id) const
{
    QSqlQuery q(FDb);
    q.setForwardOnly(true);
    if (q.prepare(QStringLiteral("select id, conIndex, keptAt, reason, data from NoteHistory where id = ?"))) {
        q.addBindValue(id);
        if (q.exec() && q.next())
            return FromRow(q);
    }
    return {};
}

QList<qint64> VersionsToThin(const QList<VersionStamp>& versions, const QDate& today)
{
    // perDay counts the versions of each day key, so a day with a single version can be left
    // whole.
    std::map<QString, int> perDay;
    for (const VersionStamp& v : versions)
        ++perDay[v.key];
    // A version's bucket: its day and the date it was kept (kind 0) or the
    // ISO week of that date (kind 1, as year * 100 + week); none (kind -1)
    // when it stays whatever the other versions are.
    using Bucket = std::tuple<QString, int, qint64>;
    auto bucketOf = [&](const VersionStamp& v) {
        const QDate kept = v.keptAt.toLocalTime().date();
        // An unreadable stamp gives age 0 and falls in the keep-all bucket. A date after today
        // gives a negative age and stays as well.
        const qint64 age = kept.isValid() ? kept.daysTo(today) : 0;
        if (age < HistoryAllDays || perDay[v.key] < 2)
            return Bucket{v.key, -1, 0};
        if (age < HistoryDailyDays)
            return Bucket{v.key, 0, kept.toJulianDay()};
        int weekYear = 0;
        // The ISO week year is used, not the calendar year, because days near the turn of the year
        // can belong to a week of the neighbouring year; week 1 of year Y becomes Y * 100 + 1.
        const int week = kept.weekNumber(&weekYear);
        return Bucket{v.key, 1, qint64(weekYear) * 100 + week};
    };
    std::map<Bucket, const VersionStamp*> newest;
    for (const VersionStamp& v : versions) {
        // The first pass keeps the newest version of each bucket, comparing time and then id; kind
        // -1 buckets are filled too, but their versions are never named.
        const VersionStamp*& best = newest[bucketOf(v)];
        if (!best || std::tie(best->keptAt, best->id) < std::tie(v.keptAt, v.id))
            best = &v;
    }
    QList<qint64> thin;
    for (const VersionStamp& v : versions) {
        const Bucket bucket = bucketOf(v);
        // The second pass names every version in a thinning bucket except that bucket's newest.
        if (std::get<1>(bucket) >= 0 && newest[bucket] != &v)
            thin.append(v.id);
    }
    return thin;
}

ThinResult ThinHistory(QSqlDatabase db, const QDate& today, const std::atomic<bool>* stop)
{
    ThinResult r;
    QList<VersionStamp> versions;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select id, conIndex, keptAt from NoteHistory"))) {
            r.error = q.lastError().text();
            return r;
        }
        while (q.next())
            versions.append({q.value(0).toLongLong(), q.value(1).toString(),
                             QDateTime::fromString(q.value(2).toString(), StampFormat)});
        if (q.lastError().isValid()) {
            r.error = q.lastError().text();
            return r;
        }
    }
    const QList<qint64> thin = VersionsToThin(versions, today);
    // Batches of 200 ids keep each transaction, and the time the gate is held, short.
    constexpr qsizetype Batch = 200;
    for (qsizetype first = 0; first < thin.size(); first += Batch) {
        if (stop && *stop)
            break;
        // The editor's saves take turns with this program's other writers.
        for (int i = 0; i < 200 && SaveWaiting() > 0; ++i)
            QThread::msleep(1);
        const std::lock_guard<QMutex> gate(NoteWriteGate());
        QSqlQuery q(db);
        // begin immediate takes SQLite's write lock at once, so a lock conflict shows up here
        // rather than in the middle of the deletes.
        if (!q.exec(QStringLiteral("begin immediate"))) {
            r.error = q.lastError().text();
            return r;
        }
        const QList<qint64> batch = thin.mid(first, Batch);
        bool ok = q.prepare(QStringLiteral("delete from NoteHistory where id = ?"));
        for (qsizetype i = 0; ok && i < batch.size(); ++i) {
            q.addBindValue(batch[i]);
            ok = q.exec();
        }
        // On a failure, only this batch is rolled back. Earlier batches stay deleted, and dropped
        // counts only the committed ones.
        if (!ok || !q.exec(QStringLiteral("commit"))) {
            r.error = q.lastError().text();
            QSqlQuery(db).exec(QStringLiteral("rollback"));
            return r;
        }
        r.dropped += int(batch.size());
    }
    r.ok = true;
    return r;
}

} // namespace notes
