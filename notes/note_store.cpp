#include "notes/note_store.h"

#include "notes/note_search_text.h"
#include "platform/rtf.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <mutex>

QString NoteStore::DayKey(const QDate& day)
{
    return QStringLiteral("%1%2%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

bool NoteStore::IsDayKey(const QString& key)
{
    if (key.size() != 8)
        return false;
    for (const QChar c : key)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

NoteStore::LoadResult NoteStore::Load(const QString& key) const
{
    LoadResult r;
    if (!IsDayKey(key)) {
        r.error = QStringLiteral("bad day key");
        return r;
    }
    QSqlQuery q(FDb);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select data from UserCon where conIndex = ? order by rowid limit 1"))) {
        r.error = q.lastError().text();
        return r;
    }
    q.addBindValue(key);
    if (!q.exec()) {
        r.error = q.lastError().text();
        return r;
    }
    if (q.next()) {
        r.found = true;
        r.data = q.value(0).toByteArray();
    } else if (q.lastError().isValid()) {
        r.error = q.lastError().text();
        return r;
    }
    r.ok = true;
    return r;
}

NoteStore::MonthResult NoteStore::LoadMonth(int year, int month) const
{
    MonthResult r;
    if (!QDate::isValid(year, month, 1)) {
        r.error = QStringLiteral("bad month");
        return r;
    }
    const QString prefix = DayKey(QDate(year, month, 1)).left(6);
    QSqlQuery q(FDb);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select conIndex, data from UserCon where conIndex >= ? and conIndex <= ? "
                                  "order by rowid"))) {
        r.error = q.lastError().text();
        return r;
    }
    q.addBindValue(prefix + QStringLiteral("01"));
    q.addBindValue(prefix + QStringLiteral("31"));
    if (!q.exec()) {
        r.error = q.lastError().text();
        return r;
    }
    while (q.next()) {
        // Only real day keys of the month; of several rows of a day, the first
        // (the one a load reads).
        const QString key = q.value(0).toString();
        if (!IsDayKey(key) || !key.startsWith(prefix))
            continue;
        const int day = QStringView(key).mid(6).toInt();
        if (QDate::isValid(year, month, day) && !r.notes.contains(day))
            r.notes.insert(day, q.value(1).toByteArray());
    }
    if (q.lastError().isValid()) {
        r.error = q.lastError().text();
        return r;
    }
    r.ok = true;
    return r;
}

bool NoteStore::ForEachNote(const QString& fromKey, const QString& toKey,
                            const std::function<bool(const QString&, const QByteArray&)>& visit, QString* error) const
{
    QSqlQuery q(FDb);
    q.setForwardOnly(true);
    // Ordered by key and then by rowid, so the first row of a day comes first.
    bool ok = q.prepare(QStringLiteral("select conIndex, data from UserCon where conIndex >= ? and conIndex <= ? "
                                       "order by conIndex, rowid"));
    if (ok) {
        q.addBindValue(fromKey.isEmpty() ? QStringLiteral("00000000") : fromKey);
        q.addBindValue(toKey.isEmpty() ? QStringLiteral("99999999") : toKey);
        ok = q.exec();
    }
    QString last;
    while (ok && q.next()) {
        const QString key = q.value(0).toString();
        if (!IsDayKey(key) || key == last)
            continue;
        last = key;
        if (!visit(key, q.value(1).toByteArray()))
            return true;
    }
    if (!ok || q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

int NoteStore::CountDays(const QString& fromKey, const QString& toKey) const
{
    QSqlQuery q(FDb);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select count(distinct conIndex) from UserCon where conIndex >= ? and conIndex <= ? "
                                  "and length(conIndex) = 8")))
        return 0;
    q.addBindValue(fromKey.isEmpty() ? QStringLiteral("00000000") : fromKey);
    q.addBindValue(toKey.isEmpty() ? QStringLiteral("99999999") : toKey);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

QString NoteStore::FirstDayKey() const
{
    QSqlQuery q(FDb);
    if (q.exec(QStringLiteral("select min(conIndex) from UserCon")) && q.next())
        return q.value(0).toString();
    return {};
}

namespace {

// Sets the connection's busy timeout for the life of the object and puts the
// old one back afterwards.
class LockWait {
public:
    LockWait(const QSqlDatabase& db, int ms) : FDb(db)
    {
        if (ms < 0)
            return;
        QSqlQuery q(FDb);
        if (q.exec(QStringLiteral("pragma busy_timeout")) && q.next()) {
            FPrevious = q.value(0).toInt();
            q.finish();
            q.exec(QStringLiteral("pragma busy_timeout = %1").arg(ms));
        }
    }
    ~LockWait()
    {
        if (FPrevious >= 0)
            QSqlQuery(FDb).exec(QStringLiteral("pragma busy_timeout = %1").arg(FPrevious));
    }
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;

private:
    QSqlDatabase FDb;
    int FPrevious = -1;
};

} // namespace

bool NoteStore::Save(const QString& key, const QByteArray& data, QString* error, int lockWaitMs)
{
    return SaveWithText(key, data, error, lockWaitMs, {}, nullptr, nullptr);
}

NoteStore::SaveOutcome NoteStore::SaveIfStill(const QString& key, const QByteArray& expected, const QByteArray& data,
                                              const std::function<bool()>& alongside, QString* error)
{
    bool stale = false;
    if (SaveWithText(key, data, error, -1, alongside, &expected, &stale))
        return SaveOutcome::Saved;
    return stale ? SaveOutcome::Stale : SaveOutcome::Failed;
}

bool NoteStore::SaveWithText(const QString& key, const QByteArray& data, QString* error, int lockWaitMs,
                             const std::function<bool()>& alongside, const QByteArray* expected, bool* stale)
{
    if (!IsDayKey(key)) {
        if (error)
            *error = QStringLiteral("bad day key");
        return false;
    }
    // The text for the search is read before any lock is taken.
    const int textDay = notes::TextDayOfKey(key);
    const QString text = platform::NotePlainText(data);
    const qint64 hash = notes::NoteDataHash(data);
    // The indexer of this program writes in short batches: wait for the end of one.
    ++notes::SaveWaiting();
    const bool gated = notes::NoteWriteGate().tryLock(lockWaitMs < 0 ? 1000 : lockWaitMs);
    --notes::SaveWaiting();
    if (!gated) {
        // The indexer's batch holds the database's write lock: to the user the
        // same as another program's lock, and worded as SQLite words that.
        if (error)
            *error = QStringLiteral("database is locked");
        return false;
    }
    const std::unique_lock<QMutex> gate(notes::NoteWriteGate(), std::adopt_lock);
    const LockWait wait(FDb, lockWaitMs);
    // The day's plain text goes in the same transaction. Should that fail (an
    // index damaged, a database whose tables could not be made), the note is
    // stored without it: the indexer finds the text out of date by its hash.
    QString textError;
    const auto withText = [&] {
        return notes::WriteNoteText(FDb, textDay, hash, text, &textError) && (!alongside || alongside());
    };
    if (Write(key, data, error, withText, expected, stale))
        return true;
    if (textError.isEmpty())
        return false;
    return Write(key, data, error, alongside, expected, stale);
}

bool NoteStore::Write(const QString& key, const QByteArray& data, QString* error,
                      const std::function<bool()>& alongside, const QByteArray* expected, bool* stale)
{
    auto fail = [&](const QSqlQuery& q) {
        if (error)
            *error = q.lastError().text();
        return false;
    };
    QSqlQuery q(FDb);
    // An immediate transaction takes the write lock first, so the select and the
    // write see the same table even with a second program on the file.
    if (!q.exec(QStringLiteral("begin immediate")))
        return fail(q);
    // The stored document is read only when it is to be compared.
    bool ok = q.prepare(expected ? QStringLiteral("select rowid, data from UserCon where conIndex = ? order by rowid limit 1")
                                 : QStringLiteral("select rowid from UserCon where conIndex = ? order by rowid limit 1"));
    if (ok) {
        q.addBindValue(key);
        ok = q.exec();
    }
    if (ok) {
        const bool found = q.next();
        const QVariant rowid = found ? q.value(0) : QVariant();
        const QByteArray current = found && expected ? q.value(1).toByteArray() : QByteArray();
        q.finish();
        if (expected && current != *expected) {
            if (stale)
                *stale = true;
            QSqlQuery(FDb).exec(QStringLiteral("rollback"));
            return false;
        }
        if (found) {
            ok = q.prepare(QStringLiteral("update UserCon set data = ? where rowid = ?"));
            q.addBindValue(data);
            q.addBindValue(rowid);
        } else {
            ok = q.prepare(QStringLiteral("insert into UserCon (conIndex, data) values (?, ?)"));
            q.addBindValue(key);
            q.addBindValue(data);
        }
        ok = ok && q.exec();
    }
    if (!ok) {
        fail(q);
        QSqlQuery(FDb).exec(QStringLiteral("rollback"));
        return false;
    }
    q.finish();
    if (alongside && !alongside()) {
        QSqlQuery(FDb).exec(QStringLiteral("rollback"));
        return false;
    }
    if (!q.exec(QStringLiteral("commit"))) {
        fail(q);
        QSqlQuery(FDb).exec(QStringLiteral("rollback"));
        return false;
    }
    return true;
}
