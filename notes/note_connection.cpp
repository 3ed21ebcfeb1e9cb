#include "notes/note_connection.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <atomic>

namespace notes {

OwnConnection::OwnConnection(const QString& path, Mode mode, int busyTimeoutMs)
{
    static std::atomic<int> serial{0};
    FName = QStringLiteral("own-connection-%1").arg(++serial);
    if (!QFileInfo(path).isFile()) {
        FError = QStringLiteral("找不到文件 %1").arg(path);
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)
                       + (mode == Mode::ReadOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!db.open()) {
        FError = db.lastError().text();
        return;
    }
    // Opening is lazy: reading the schema proves the file is a database.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select count(*) from sqlite_master")) || !q.next()) {
        FError = q.lastError().text();
        return;
    }
    FOk = true;
}

OwnConnection::~OwnConnection()
{
    if (QSqlDatabase::contains(FName)) {
        QSqlDatabase::database(FName, false).close();
        QSqlDatabase::removeDatabase(FName);
    }
}

QSqlDatabase OwnConnection::Db() const
{
    return QSqlDatabase::database(FName, false);
}

} // namespace notes
