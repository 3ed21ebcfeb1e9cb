#pragma once
// Copies of the note database in "Data\Backup\": made once a day by the
// program (and on demand), each named UserData-YYYYMMDD-HHMMSS.mdb after the
// moment it was made, checked before it counts, and thinned so that the
// newest copy of each of the last 7 days and of each of the last 8 weeks
// stays. A restore puts one back in place of the database.
//
// Every file is written under a temporary name and renamed only once it is
// complete and checked, so a kill at any moment leaves either the old file or
// the new one where the program reads, never half of one.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace notes {

// The folder of the backups beside the database file.
QString BackupFolder(const QString& databasePath);
// The name of the backup made at the moment: UserData-YYYYMMDD-HHMMSS.mdb.
QString BackupFileName(const QDateTime& made);
// The moment in a backup's file name; invalid when the name is not one.
QDateTime BackupMoment(const QString& fileName);

// Copies the database into the backup folder (made when missing) as a backup of
// the moment, checks the copy with PRAGMA integrity_check, and thins the folder.
// The path of the new file, or empty with the reason in error. The backup spare
// (a path) is never thinned.
QString MakeBackup(const QString& databasePath, const QDateTime& now, QString* error = nullptr,
                   const QString& spare = {});

// Whether the file is a sound note database: it opens, passes its integrity
// check and has table UserCon; notes (when given) is its number of days with a note.
bool CheckBackup(const QString& path, int* notes = nullptr, QString* error = nullptr);

struct BackupInfo {
    QString path;
    QDateTime made;
    int notes = 0;
};
// The sound backups of the folder, newest first; damaged ones (a file that is
// not a database, or fails its check) are left out and named in damaged.
QList<BackupInfo> GoodBackups(const QString& databasePath, QStringList* damaged = nullptr);

// Whether a backup was made on the day (the program makes one a day).
bool HasBackupOf(const QString& databasePath, const QDate& day);

// The backups to delete so that, of the backups made up to today, the newest
// one of each of the last 7 days (today and the 6 before) and the newest one
// of each of the last 8 weeks (Monday to Sunday, this week and the 7 before)
// are kept. The newest backup of all is always kept.
QStringList BackupsToThin(const QStringList& fileNames, const QDate& today);

// Puts the backup in place of the database: the database as it is now is
// backed up first; the backup is copied beside it under a temporary name,
// the texts of the days it replaces (and the earlier versions the database
// kept since) go into the copy's history, and the copy is checked.
// PrepareRestore does all that and returns the copy's path; CommitRestore
// then renames it over the database in one step, once no connection to the
// database is open (the caller closes its own first).
QString PrepareRestore(const QString& databasePath, const QString& backupPath, const QDateTime& now,
                       QString* error = nullptr);
bool CommitRestore(const QString& databasePath, const QString& preparedPath, QString* error = nullptr);

} // namespace notes
