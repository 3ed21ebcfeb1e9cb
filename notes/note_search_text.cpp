#include "notes/note_search_text.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <iterator>

namespace notes {

qint64 NoteDataHash(const QByteArray& data)
{
    quint64 h = 14695981039346656037ULL;
    for (const char c : data) {
        h ^= quint8(c);
        h *= 1099511628211ULL;
    }
    // 0 stands for "no row" in WriteNoteText.
    return h == 0 ? 1 : qint64(h);
}

int TextDayOfKey(const QString& key)
{
    if (key.size() != 8)
        return 0;
    int day = 0;
    for (const QChar c : key) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        day = day * 10 + (c.unicode() - '0');
    }
    return day;
}

bool HasNoteText(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select 1 from sqlite_master where name = 'NoteFts'")) && q.next();
}

bool WriteNoteText(QSqlDatabase& db, int day, qint64 hash, const QString& body, QString* error,
                   const qint64* onlyIfHash)
{
    QSqlQuery q(db);
    const bool update = onlyIfHash && *onlyIfHash != 0;
    bool ok;
    if (update)
        ok = q.prepare(QStringLiteral("update NoteText set srcHash = ?, body = ? where day = ? and srcHash = ?"));
    else if (onlyIfHash)
        ok = q.prepare(QStringLiteral("insert into NoteText (srcHash, body, day) values (?, ?, ?) "
                                      "on conflict(day) do nothing"));
    else
        ok = q.prepare(QStringLiteral("insert into NoteText (srcHash, body, day) values (?, ?, ?) on conflict(day) "
                                      "do update set srcHash = excluded.srcHash, body = excluded.body"));
    if (ok) {
        q.addBindValue(hash);
        q.addBindValue(body);
        q.addBindValue(day);
        if (update)
            q.addBindValue(*onlyIfHash);
        ok = q.exec();
    }
    if (!ok && error)
        *error = q.lastError().text();
    return ok;
}

bool IsDamage(const QString& error)
{
    // SQLite's words for a damaged file, and for a damaged full-text index: its
    // garbled pages may hold a length that SQLite then fails to allocate (the
    // queries on the notes need little memory), its structure record may be
    // lost (the table cannot be opened), or its format record wrong.
    static const QLatin1String signs[] = {QLatin1String("malformed"), QLatin1String("corrupt"),
                                          QLatin1String("out of memory"), QLatin1String("vtable constructor failed"),
                                          QLatin1String("invalid fts5 file format")};
    return std::any_of(std::begin(signs), std::end(signs),
                       [&](QLatin1String sign) { return error.contains(sign, Qt::CaseInsensitive); });
}

QMutex& NoteWriteGate()
{
    static QMutex gate;
    return gate;
}

std::atomic<int>& SaveWaiting()
{
    static std::atomic<int> waiting{0};
    return waiting;
}

} // namespace notes
