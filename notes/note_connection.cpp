#include "notes/note_connection.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <atomic>

namespace notes {

namespace {

// Opens the connection and reads the schema (opening is lazy: the read proves
// the file is a database); the reason in error when that fails.
bool OpenAndRead(QSqlDatabase db, const QString& path, OwnConnection::Mode mode, int busyTimeoutMs,
                 QString* error, QString* nativeCode = nullptr)
{
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)
                       + (mode == OwnConnection::Mode::ReadOnly ? QStringLiteral("?mode=ro")
                                                                : QStringLiteral("?mode=rw")));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select count(*) from sqlite_master")) || !q.next()) {
        *error = q.lastError().text();
        if (nativeCode)
            *nativeCode = q.lastError().nativeErrorCode();
        q.finish();
        db.close();
        return false;
    }
    return true;
}

} // namespace

OwnConnection::OwnConnection(const QString& path, Mode mode, int busyTimeoutMs)
{
    static std::atomic<int> serial{0};
    FName = QStringLiteral("own-connection-%1").arg(++serial);
    if (!QFileInfo(path).isFile()) {
        FError = QStringLiteral("找不到文件 %1").arg(path);
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
    QString code;
    FOk = OpenAndRead(db, path, mode, busyTimeoutMs, &FError, &code);
    // A reader cannot replay the write-ahead log that a writer killed in the
    // middle left behind (SQLITE_READONLY and its variants): a writing
    // connection replays it once, then the reader opens again. A file that
    // cannot be written keeps the first error.
    if (!FOk && mode == Mode::ReadOnly && (code == QLatin1String("8") || code.toInt() % 256 == 8)) {
        bool replayed = false;
        {
            const OwnConnection writer(path, Mode::ReadWrite, busyTimeoutMs);
            replayed = writer.Ok();
        }
        QString again;
        if (replayed && OpenAndRead(db, path, mode, busyTimeoutMs, &again)) {
            FOk = true;
            FError.clear();
        }
    }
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
