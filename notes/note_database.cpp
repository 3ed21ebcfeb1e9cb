#include "notes/note_database.h"

#include "notes/note_schema.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace notes {

void CloseNoteDatabase(const QString& connectionName)
{
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase::database(connectionName, false).close();
        QSqlDatabase::removeDatabase(connectionName);
    }
}

bool OpenNoteDatabase(const QString& path, const QString& connectionName, int busyTimeoutMs, QString* error)
{
    CloseNoteDatabase(connectionName);
    auto fail = [&](const QString& why) {
        CloseNoteDatabase(connectionName);
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("找不到记事数据库 %1").arg(path));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        // mode=rw: an existing file only; SQLite would otherwise create an empty one.
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        if (!db.open())
            return fail(db.lastError().text());
        // Opening is lazy: reading the schema proves the file is a database we can read.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select count(*) from sqlite_master")) || !q.next())
            return fail(q.lastError().text());
        // The write-ahead log keeps every committed note through a crash of the
        // program, and a save costs one short append instead of a journal rewrite.
        q.exec(QStringLiteral("pragma journal_mode=WAL"));
        q.exec(QStringLiteral("pragma synchronous=FULL"));
        // A database that cannot be written still opens: its notes can be read.
        EnsureSchema(db);
    }
    return true;
}

} // namespace notes
