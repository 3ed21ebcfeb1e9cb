#include "notes/note_history.h"

#include "notes/note_store.h"
#include "platform/clock.h"
#include "platform/rtf.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace notes {

namespace {

constexpr auto StampFormat = Qt::ISODateWithMs;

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
    if (!q.prepare(QStringLiteral("select data from NoteHistory where conIndex = ? order by keptAt desc, id desc limit 1")))
        return Fail(q, error);
    q.addBindValue(key);
    if (!q.exec())
        return Fail(q, error);
    if (q.next() && q.value(0).toByteArray() == data)
        return true;
    q.finish();
    if (!q.prepare(QStringLiteral("insert into NoteHistory (conIndex, keptAt, reason, data) values (?, ?, ?, ?)")))
        return Fail(q, error);
    q.addBindValue(key);
    q.addBindValue(platform::Now().toUTC().toString(StampFormat));
    q.addBindValue(reason);
    q.addBindValue(data);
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

} // namespace notes
