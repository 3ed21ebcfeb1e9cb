#pragma once
// The notes: one RTF document per day in table UserCon (conIndex = YYYYMMDD, data).
// Only this class speaks SQL to UserCon; it never creates, alters or drops a
// table and never deletes a row. A save also stores the note's plain text for
// the search (note_search_text.h) in the same transaction.

#include <QByteArray>
#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class QDate;

class NoteStore {
public:
    explicit NoteStore(QSqlDatabase db) : FDb(std::move(db)) {}

    // The day key: four-digit year, two-digit month and day, e.g. 20100601.
    static QString DayKey(const QDate& day);
    // Whether the text is a day key: exactly eight ASCII digits.
    static bool IsDayKey(const QString& key);

    struct LoadResult {
        bool ok = false;    // the select and the read succeeded
        bool found = false; // a row exists for the key
        QByteArray data;    // its document (empty for a null or empty column)
        QString error;
    };
    // The note of the day; with several rows, the first one.
    LoadResult Load(const QString& key) const;

    struct MonthResult {
        bool ok = false;               // the select succeeded
        QMap<int, QByteArray> notes;   // day of month -> its document (the first row's)
        QString error;
    };
    // The notes of every day of a month that has a row, in one select.
    MonthResult LoadMonth(int year, int month) const;

    // The number of day keys from fromKey through toKey (as ForEachNote takes
    // them) that have a row; 0 when the select fails.
    int CountDays(const QString& fromKey, const QString& toKey) const;

    // The smallest day key of the table; empty when it has no row.
    QString FirstDayKey() const;

    // Stores the document: updates the first row of the key, or inserts one. One
    // transaction; false (and nothing stored) on any failure. lockWaitMs: how
    // long to wait for another program's write lock (-1: the connection's own
    // busy timeout).
    bool Save(const QString& key, const QByteArray& data, QString* error = nullptr, int lockWaitMs = -1);

    // Calls visit with every day key from fromKey through toKey (both day keys,
    // or empty for no bound) that has a row, in the order of the days, with its
    // note (of several rows, the first); stops early when visit returns false.
    // False (and error) when the select fails.
    bool ForEachNote(const QString& fromKey, const QString& toKey,
                     const std::function<bool(const QString& key, const QByteArray& data)>& visit,
                     QString* error = nullptr) const;

private:
    // One transaction: the note's row, and whatever alongside writes with it.
    bool Write(const QString& key, const QByteArray& data, QString* error, const std::function<bool()>& alongside);

    QSqlDatabase FDb;
};
