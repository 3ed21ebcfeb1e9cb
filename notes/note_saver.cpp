#include "notes/note_saver.h"

#include "notes/note_store.h"

#include <QDate>

NoteSaver::NoteSaver(Connection connection, QObject* parent) : QObject(parent), FConnection(std::move(connection))
{
    FRetry.setSingleShot(true);
    connect(&FRetry, &QTimer::timeout, this, [this] { Flush(LockWaitMs); });
}

QSqlDatabase NoteSaver::Database() const
{
    QSqlDatabase db = FConnection ? FConnection() : QSqlDatabase();
    return db.isOpen() ? db : QSqlDatabase();
}

bool NoteSaver::Store(const QString& key, const QByteArray& rtf, int lockWaitMs)
{
    QString error;
    const QSqlDatabase db = Database();
    const bool stored = db.isValid() ? NoteStore(db).Save(key, rtf, &error, lockWaitMs) : false;
    if (!stored && error.isEmpty())
        error = QStringLiteral("记事数据库没有打开");
    if (stored) {
        FPending.remove(key);
    } else {
        FPending.insert(key, rtf);
        SetError(error);
    }
    return stored;
}

bool NoteSaver::Save(const QString& key, const QByteArray& rtf)
{
    const bool wasFailed = Failed();
    // While saves fail, a keystroke only tries: the wait for the lock is the
    // retry's, so a keystroke that meets a retry still does not wait twice.
    const bool stored = Store(key, rtf, wasFailed ? 0 : LockWaitMs);
    // The database takes writes again: the documents kept before go in now.
    if (stored)
        StoreKept(LockWaitMs);
    Settle(wasFailed);
    return stored;
}

NoteStore::LoadResult NoteSaver::Load(const QString& key) const
{
    if (const auto it = FPending.constFind(key); it != FPending.cend())
        return {true, true, *it, {}};
    const QSqlDatabase db = Database();
    if (!db.isValid())
        return {};
    return NoteStore(db).Load(key);
}

NoteStore::MonthResult NoteSaver::LoadMonth(int year, int month) const
{
    const QSqlDatabase db = Database();
    if (!db.isValid())
        return {};
    NoteStore::MonthResult r = NoteStore(db).LoadMonth(year, month);
    if (!r.ok)
        return r;
    // The kept documents of the month sit together in the sorted map, from
    // the first key with the month's prefix on.
    const QString prefix = NoteStore::DayKey(QDate(year, month, 1)).left(6);
    for (auto it = FPending.lowerBound(prefix); it != FPending.cend() && it.key().startsWith(prefix); ++it) {
        if (!NoteStore::IsDayKey(it.key()))
            continue;
        const int day = QStringView(it.key()).mid(6).toInt();
        if (QDate::isValid(year, month, day))
            r.notes.insert(day, it.value());
    }
    return r;
}

bool NoteSaver::Flush(int lockWaitMs)
{
    const bool wasFailed = Failed();
    StoreKept(lockWaitMs);
    Settle(wasFailed);
    return !Failed();
}

void NoteSaver::StoreKept(int lockWaitMs)
{
    const QMap<QString, QByteArray> kept = FPending;
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        if (!Store(it.key(), it.value(), lockWaitMs))
            return; // the database still refuses: the rest waits as well
}

void NoteSaver::Settle(bool wasFailed)
{
    if (Failed())
        FRetry.start(RetryIntervalMs);
    else if (wasFailed)
        SetError({}); // the sign goes
}

void NoteSaver::SetError(const QString& error)
{
    // A failure is never without its text and the text goes when the failure
    // ends, so an unchanged text means an unchanged state: nothing to report.
    if (error == FLastError)
        return;
    FLastError = error;
    if (OnStateChanged)
        OnStateChanged();
}
