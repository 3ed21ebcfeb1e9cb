#pragma once
// Earlier versions of the day notes, in table NoteHistory beside UserCon. A
// day's stored text is kept here before anything but the user's own typing
// replaces it (an import, a restore), and once per day and run of the
// program before the user's first change of it, each with the time and the
// reason. A version can be brought back.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <atomic>

namespace notes {

// The reasons shown with a version.
inline QString ReasonTyping() { return QStringLiteral("修改前"); }
inline QString ReasonImport(const QString& fileName) { return QStringLiteral("导入 %1 前").arg(fileName); }
inline QString ReasonRestoreBackup() { return QStringLiteral("从备份恢复前"); }
inline QString ReasonRestoreVersion() { return QStringLiteral("恢复旧版本前"); }
// Before the sync replaced or emptied the day's note with the server's.
inline QString ReasonSync() { return QStringLiteral("同步前"); }
// The two texts of a sync conflict, both kept before they were joined.
inline QString ReasonConflictLocal() { return QStringLiteral("同步冲突：本机的版本"); }
inline QString ReasonConflictServer() { return QStringLiteral("同步冲突：服务器的版本"); }

struct NoteVersion {
    qint64 id = 0;
    QString key;      // the day key
    QDateTime keptAt; // local time
    QString reason;
    QByteArray data;  // the note document as it was stored
};

class NoteHistory {
public:
    explicit NoteHistory(QSqlDatabase db) : FDb(std::move(db)) {}

    // Keeps the document as a version of the day, stamped with platform::Now().
    // A document without visible text, or the same as the day's newest version,
    // is not kept again (true: nothing is lost). False with the reason in error
    // when the database refused.
    bool Keep(const QString& key, const QByteArray& data, const QString& reason, QString* error = nullptr);
    // Keeps the day's stored note as it is now; true when the day has none.
    bool KeepStored(const QString& key, const QString& reason, QString* error = nullptr);

    // The versions of the day, newest first. ok false (and error) when the
    // history cannot be read.
    QList<NoteVersion> Versions(const QString& key, bool* ok = nullptr, QString* error = nullptr) const;
    // One version by its id; a version with id 0 when there is none.
    NoteVersion Version(qint64 id) const;

private:
    QSqlDatabase FDb;
};

// Thinning the history. Of each day's versions, by the local date they were
// kept: every version of the last 30 days (today and the 29 before) stays;
// older ones up to a year (365 days) keep the newest version of each date;
// older ones still keep the newest version of each ISO week. A day with
// fewer than 2 versions loses none, and versions dated after today (a clock
// set back) stay.
inline constexpr int HistoryAllDays = 30;
inline constexpr int HistoryDailyDays = 365;

struct VersionStamp {
    qint64 id = 0;
    QString key;
    QDateTime keptAt;
};
// The ids of the versions the rule lets go.
QList<qint64> VersionsToThin(const QList<VersionStamp>& versions, const QDate& today);

struct ThinResult {
    bool ok = false;
    int dropped = 0;
    QString error;
};
// Deletes what VersionsToThin names from the database's history, a few
// hundred versions per transaction, letting a waiting save of the editor go
// first, until done or stop becomes true.
ThinResult ThinHistory(QSqlDatabase db, const QDate& today, const std::atomic<bool>* stop = nullptr);

} // namespace notes
