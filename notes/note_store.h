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

    enum class SaveOutcome { Saved, Stale, Failed };
    // Stores the document only while the day's stored note is still `expected`
    // (bytes; empty: no row or an empty one) and runs alongside in the same
    // transaction. For writers that read the note earlier and must not
    // overwrite a save made since (the sync, while the user types in that
    // day): Stale, nothing written, when it changed. Failed (and error) when
    // the database refused or alongside returned false.
    SaveOutcome SaveIfStill(const QString& key, const QByteArray& expected, const QByteArray& data,
                            const std::function<bool()>& alongside, QString* error = nullptr);

    // Calls visit with every day key from fromKey through toKey (both day keys,
    // or empty for no bound) that has a row, in the order of the days, with its
    // note (of several rows, the first); stops early when visit returns false.
    // False (and error) when the select fails.
    bool ForEachNote(const QString& fromKey, const QString& toKey,
                     const std::function<bool(const QString& key, const QByteArray& data)>& visit,
                     QString* error = nullptr) const;

private:
    // One transaction: the note's row, and whatever alongside writes with it.
    // With expected given, writes only while the stored note is still that
    // (else *stale is set and nothing written).
    bool Write(const QString& key, const QByteArray& data, QString* error, const std::function<bool()>& alongside,
               const QByteArray* expected = nullptr, bool* stale = nullptr);
    // Save's and SaveIfStill's work: the note's plain text written with it.
    bool SaveWithText(const QString& key, const QByteArray& data, QString* error, int lockWaitMs,
                      const std::function<bool()>& alongside, const QByteArray* expected, bool* stale);

    QSqlDatabase FDb;
};
