/*
 * Makes, checks, thins and restores copies of the note database in a Backup folder beside it. A
 * backup is written by VACUUM INTO under a .part name, checked by CheckBackup and renamed into
 * place by ReplaceFile. Only after that are older backups thinned by BackupsToThin. A restore
 * takes two calls in order. PrepareRestore backs up the current database and builds a checked copy
 * of the chosen backup that carries the current history and the replaced texts. CommitRestore then
 * renames that copy over the database, once the write-ahead log is empty.
 */
#include "notes/note_backup.h"

#include "notes/note_connection.h"
#include "notes/note_history.h"
#include "notes/note_schema.h"
#include "notes/note_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>
#include <map>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace notes {

namespace {

// The quoted parts are literal. BackupFileName and BackupMoment use this one format, so a name and
// its moment convert back and forth to the second.
const QString NameFormat = QStringLiteral("'UserData-'yyyyMMdd-HHmmss'.mdb'");

// Writes the file's data to the disk before it is renamed into place, and the
// folder's entry after, so that a crash of the machine leaves either name
// whole.
void SyncPath(const QString& path)
{
#ifndef _WIN32
    // A read-only descriptor is enough for fsync, on a file and on a folder alike. If the open
    // fails, nothing is synced and nothing is reported.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    // Nothing is synced on Windows here; ReplaceFile passes MOVEFILE_WRITE_THROUGH for the move
    // instead.
    Q_UNUSED(path);
#endif
}

// Renames over an existing file in one step (QFile::rename refuses to).
bool ReplaceFile(const QString& from, const QString& to, QString* error)
{
    // The source's data reaches the disk before the rename, so after a crash the new name never
    // points at unwritten pages.
    SyncPath(from);
#ifdef _WIN32
    const bool ok = MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(from).utf16()),
                                reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(to).utf16()),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    // On POSIX, rename replaces an existing target in one atomic step.
    const bool ok = std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
    if (!ok) {
        if (error)
            *error = QStringLiteral("无法把 %1 改名为 %2").arg(from, to);
        return false;
    }
    // Syncing the parent folder makes the new directory entry itself durable.
    SyncPath(QFileInfo(to).absolutePath());
    return true;
}

bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// Copies the open database into a new file with VACUUM INTO: one consistent
// snapshot, without the write-ahead log, even while the program writes.
bool VacuumInto(const QSqlDatabase& db, const QString& target, QString* error)
{
    // VACUUM INTO will not write over an existing non-empty file, so a leftover at target is
    // removed first.
    QFile::remove(target);
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("vacuum into ?")))
        return Fail(error, q.lastError().text());
    q.addBindValue(target);
    if (!q.exec()) {
        // A failed vacuum may leave a partial file behind; it is removed.
        QFile::remove(target);
        return Fail(error, q.lastError().text());
    }
    return true;
}

// A backup's path with a moment that no other backup of the folder has.
QString FreeBackupPath(const QString& folder, QDateTime made)
{
    for (;;) {
        const QString path = folder + QLatin1Char('/') + BackupFileName(made);
        if (!QFileInfo::exists(path))
            return path;
        // The name is stepped one second per taken name, so two backups made in the same second
        // get names one second apart.
        made = made.addSecs(1);
    }
}

QStringList BackupNames(const QString& folder)
{
    QStringList names;
    // The moment in each name has fixed-width digits, so sorting by name also sorts from oldest to
    // newest. BackupMoment then drops names that match the glob but not the exact pattern.
    for (const QString& name : QDir(folder).entryList({QStringLiteral("UserData-*.mdb")}, QDir::Files, QDir::Name))
        if (BackupMoment(name).isValid())
            names.append(name);
    return names;
}

} // namespace

QString BackupFolder(const QString& databasePath)
{
    return QFileInfo(databasePath).absolutePath() + QStringLiteral("/Backup");
}

QString BackupFileName(const QDateTime& made)
{
    return made.toString(NameFormat);
}

QDateTime BackupMoment(const QString& fileName)
{
    // The pattern runs before fromString, so a name with extra text or the wrong number of digits
    // is rejected outright.
    static const QRegularExpression pattern(QStringLiteral("^UserData-\\d{8}-\\d{6}\\.mdb$"));
    if (!pattern.match(fileName).hasMatch())
        return {};
    return QDateTime::fromString(fileName, NameFormat);
}

bool CheckBackup(const QString& path, int* notes, QString* error)
{
    const OwnConnection con(path, OwnConnection::Mode::ReadOnly);
    if (!con.Ok())
        return Fail(error, QStringLiteral("不是记事数据库：%1").arg(con.Error()));
    QSqlQuery q(con.Db());
    // integrity_check yields a single "ok" row for a sound file and otherwise rows of problems;
    // only the first row is read.
    if (!q.exec(QStringLiteral("pragma integrity_check")) || !q.next())
        return Fail(error, QStringLiteral("无法检查：%1").arg(q.lastError().text()));
    if (q.value(0).toString() != QLatin1String("ok"))
        return Fail(error, QStringLiteral("文件已损坏：%1").arg(q.value(0).toString()));
    // finish releases the statement before the same query object runs the next one.
    q.finish();
    // This query fails when table UserCon is missing, and that failure is what marks a file as no
    // note database.
    if (!q.exec(QStringLiteral("select count(distinct conIndex) from UserCon")) || !q.next())
        return Fail(error, QStringLiteral("不是记事数据库：%1").arg(q.lastError().text()));
    if (notes)
        *notes = q.value(0).toInt();
    return true;
}

QString MakeBackup(const QString& databasePath, const QDateTime& now, QString* error, const QString& spare)
{
    const QString folder = BackupFolder(databasePath);
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) {
        Fail(error, QStringLiteral("无法建立备份文件夹 %1").arg(folder));
        return {};
    }
    const QString path = FreeBackupPath(folder, now);
    const QString part = path + QStringLiteral(".part");
    {
        // This connection is closed at the block's end, before CheckBackup opens the copy with its
        // own connection.
        const OwnConnection con(databasePath, OwnConnection::Mode::ReadOnly);
        if (!con.Ok()) {
            Fail(error, con.Error());
            return {};
        }
        if (!VacuumInto(con.Db(), part, error))
            return {};
    }
    // A copy that fails its check or cannot be renamed is deleted. Thinning is skipped in that
    // case, so the older backups all stay.
    if (!CheckBackup(part, nullptr, error) || !ReplaceFile(part, path, error)) {
        QFile::remove(part);
        return {};
    }
    // Only a good new backup lets older ones go; a .part left by a kill goes
    // too, once it is old enough not to be another backup under way.
    for (const QString& name : BackupsToThin(BackupNames(folder), now.date()))
        if (spare.isEmpty() || QFileInfo(folder + QLatin1Char('/') + name) != QFileInfo(spare))
            QFile::remove(folder + QLatin1Char('/') + name);
    // This uses the real clock, not now, because lastModified is compared against it. A .part
    // older than an hour counts as left by a killed run.
    const QDateTime stale = QDateTime::currentDateTime().addSecs(-3600);
    for (const QFileInfo& left : QDir(folder).entryInfoList({QStringLiteral("UserData-*.mdb.part")}, QDir::Files))
        if (left.lastModified() < stale)
            QFile::remove(left.filePath());
    return path;
}

QList<BackupInfo> GoodBackups(const QString& databasePath, QStringList* damaged)
{
    QList<BackupInfo> good;
    const QString folder = BackupFolder(databasePath);
    const QStringList names = BackupNames(folder);
    // Names are walked backwards, so the list comes out newest first. Every backup is opened and
    // fully checked, so the time taken grows with the folder.
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        BackupInfo info;
        info.path = folder + QLatin1Char('/') + *it;
        info.made = BackupMoment(*it);
        // A backup that fails to open or to pass its check is named in damaged when that list is
        // given, and is otherwise just left out.
        if (CheckBackup(info.path, &info.notes))
            good.append(info);
        else if (damaged)
            damaged->append(info.path);
    }
    return good;
}

bool HasBackupOf(const QString& databasePath, const QDate& day)
{
    // The date prefix matches any backup of the day, whatever its time.
    const QString prefix = QStringLiteral("UserData-") + day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-');
    for (const QString& name : BackupNames(BackupFolder(databasePath)))
        if (name.startsWith(prefix))
            return true;
    return false;
}

QStringList BackupsToThin(const QStringList& fileNames, const QDate& today)
{
    // The newest backup of each day and of each week in reach, by the moment in its name.
    std::map<QDateTime, QString> byMoment;
    // The map orders the valid names from oldest to newest. For a duplicated moment, emplace keeps
    // the first name.
    for (const QString& name : fileNames)
        if (const QDateTime made = BackupMoment(name); made.isValid())
            byMoment.emplace(made, name);
    if (byMoment.empty())
        return {};
    // dayOfWeek is 1 for Monday, so a Wednesday (3) steps back 2 days to its Monday.
    const QDate thisMonday = today.addDays(1 - today.dayOfWeek());
    std::map<qint64, QString> newestOfDay, newestOfWeek; // ascending moments: the last one wins
    for (const auto& [made, name] : byMoment) {
        const QDate day = made.date();
        if (day > today)
            continue; // a clock set back: not thinned by days that have not come
        // daysTo from 0 to 6 covers today and the six days before.
        if (day.daysTo(today) < 7)
            newestOfDay[day.toJulianDay()] = name;
        const QDate monday = day.addDays(1 - day.dayOfWeek());
        // Week keys reach back 56 days from this week's Monday: a Monday 49 days back is kept,
        // while one 56 days back is not.
        if (monday.daysTo(thisMonday) < 7 * 8)
            newestOfWeek[monday.toJulianDay()] = name;
    }
    // The newest backup of all is kept even when its name is dated after today.
    QStringList keep{byMoment.rbegin()->second};
    for (const auto& [day, name] : newestOfDay)
        keep.append(name);
    for (const auto& [week, name] : newestOfWeek)
        keep.append(name);
    QStringList thin;
    // Names dated after today are never returned, whether or not they were kept.
    for (const auto& [made, name] : byMoment)
        if (!keep.contains(name) && made.date() <= today)
            thin.append(name);
    return thin;
}

QString PrepareRestore(const QString& databasePath, const QString& backupPath, const QDateTime& now, QString* error)
{
    QString why;
    // The chosen backup is checked before anything is touched, so a bad choice changes no file.
    if (!CheckBackup(backupPath, nullptr, &why)) {
        Fail(error, QStringLiteral("备份文件不能使用（%1）").arg(why));
        return {};
    }
    // backupPath is passed as spare, so the thinning inside this MakeBackup cannot delete the very
    // backup being restored.
    if (MakeBackup(databasePath, now, &why, backupPath).isEmpty()) {
        Fail(error, QStringLiteral("恢复前无法备份当前的记事（%1）").arg(why));
        return {};
    }
    // The name is fixed; VacuumInto first removes any earlier file left under it.
    const QString prepared = databasePath + QStringLiteral(".restoring");
    {
        const OwnConnection backup(backupPath, OwnConnection::Mode::ReadOnly);
        if (!backup.Ok() || !VacuumInto(backup.Db(), prepared, &why)) {
            Fail(error, backup.Ok() ? why : backup.Error());
            return {};
        }
    }
    // From here on, every failure deletes the prepared copy.
    auto fail = [&](const QString& text) {
        QFile::remove(prepared);
        Fail(error, text);
        return QString();
    };
    {
        // The copy is written while the current database is only read: its history rows and note
        // texts are the sources below.
        const OwnConnection copy(prepared, OwnConnection::Mode::ReadWrite);
        const OwnConnection current(databasePath, OwnConnection::Mode::ReadOnly);
        if (!copy.Ok() || !current.Ok())
            return fail(copy.Ok() ? current.Error() : copy.Error());
        QSqlDatabase db = copy.Db();
        if (!EnsureSchema(db, &why))
            return fail(why);
        QSqlQuery q(db);
        // All carried rows go in one transaction, so a failure rolls the copy back as a whole.
        q.exec(QStringLiteral("begin"));
        // The versions the database kept since the backup was made stay.
        bool ok = true;
        {
            QSqlQuery from(current.Db());
            from.setForwardOnly(true);
            QSqlQuery has(db), put(db);
            // "is" compares with NULL-safe equality, so a version whose data is null still matches
            // an identical row.
            has.prepare(QStringLiteral("select 1 from NoteHistory where conIndex = ? and keptAt = ? and data is ?"));
            put.prepare(QStringLiteral("insert into NoteHistory (conIndex, keptAt, reason, data) values (?, ?, ?, ?)"));
            // A database from before the history has none: nothing to carry.
            if (from.exec(QStringLiteral("select conIndex, keptAt, reason, data from NoteHistory order by id"))) {
                // A history row goes in only when the copy lacks one with the same conIndex,
                // keptAt and data, so versions already in the backup are not doubled.
                while (ok && from.next()) {
                    has.addBindValue(from.value(0));
                    has.addBindValue(from.value(1));
                    has.addBindValue(from.value(3));
                    ok = has.exec();
                    const bool there = ok && has.next();
                    // finish resets has, so it can be bound and run again for the next row.
                    has.finish();
                    if (ok && !there) {
                        for (int i = 0; i < 4; ++i)
                            put.addBindValue(from.value(i));
                        ok = put.exec();
                    }
                }
                // The error text is taken from whichever query reports one.
                if (!ok)
                    why = has.lastError().isValid() ? has.lastError().text() : put.lastError().text();
            }
        }
        // The texts the backup replaces are kept as versions of their days.
        const NoteStore restored(db);
        NoteHistory history(db);
        // Each current note is compared with the copy's text for the same key. An equal text adds
        // nothing, while a different or missing one is kept as history with ReasonRestoreBackup. A
        // false from the callback stops the walk, and any text in why also counts as failure.
        ok = ok && NoteStore(current.Db()).ForEachNote({}, {}, [&](const QString& key, const QByteArray& data) {
            const NoteStore::LoadResult there = restored.Load(key);
            if (!there.ok) {
                why = there.error;
                return false;
            }
            if (there.found && there.data == data)
                return true;
            return history.Keep(key, data, ReasonRestoreBackup(), &why);
        }, &why) && why.isEmpty();
        // The copy rolls back both when a step failed and when the commit itself fails; why, when
        // set, wins over the query's own error.
        if (!ok || !q.exec(QStringLiteral("commit"))) {
            q.exec(QStringLiteral("rollback"));
            return fail(why.isEmpty() ? q.lastError().text() : why);
        }
    }
    // The finished copy is checked once more before its path is handed back.
    if (!CheckBackup(prepared, nullptr, &why))
        return fail(why);
    // Synced here, so that CommitRestore's rename puts complete data in place.
    SyncPath(prepared);
    return prepared;
}

bool CommitRestore(const QString& databasePath, const QString& preparedPath, QString* error)
{
    // The write-ahead log of the old file would be replayed into the new one.
    // A log left by a program that was killed goes into the old file first;
    // a log that stays belongs to a connection of another program.
    {
        const OwnConnection con(databasePath, OwnConnection::Mode::ReadWrite);
        if (con.Ok()) {
            QSqlQuery q(con.Db());
            // A TRUNCATE checkpoint copies the log into the database and empties the -wal file.
            q.exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
        }
    }
    const QFileInfo wal(databasePath + QStringLiteral("-wal"));
    // A log that still has content after the checkpoint would be replayed into the replaced file,
    // so the restore stops.
    if (wal.exists() && wal.size() > 0) {
        // The prepared copy is deleted on this failure, so a new PrepareRestore is needed before
        // trying again.
        QFile::remove(preparedPath);
        return Fail(error, QStringLiteral("记事数据库正被其他程序使用，请关闭后再试"));
    }
    if (!ReplaceFile(preparedPath, databasePath, error)) {
        QFile::remove(preparedPath);
        return false;
    }
    return true;
}

} // namespace notes
