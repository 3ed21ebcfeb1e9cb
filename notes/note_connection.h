#pragma once
// A connection of its own to a database file, for the work beside the
// program's connection (backups, restores, the terminal tool): opened with a
// name no other connection has, closed and removed when the object goes.
// Made, used and destroyed on one thread.

#include <QSqlDatabase>
#include <QString>

namespace notes {

class OwnConnection {
public:
    enum class Mode { ReadOnly, ReadWrite };
    // Opens the existing file (never creates one), waiting up to busyTimeoutMs
    // for another program's lock.
    OwnConnection(const QString& path, Mode mode, int busyTimeoutMs = 5000);
    ~OwnConnection();
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;

    // Whether the file opened and reads as a database; else Error() says why.
    bool Ok() const { return FOk; }
    QString Error() const { return FError; }
    QSqlDatabase Db() const;

private:
    QString FName;
    bool FOk = false;
    QString FError;
};

} // namespace notes
