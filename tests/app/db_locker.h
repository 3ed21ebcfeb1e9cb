#pragma once
// Another program (the sqlite3 tool) holding a lock on a note database, for the
// tests and benchmarks of a busy database.

#include <QByteArray>
#include <QProcess>
#include <QString>

// Another program holding a lock on the database until it is stopped: the whole
// file (no reader gets in), or the write lock of a database in WAL mode (readers
// go on, writers wait).
class Locker {
public:
    enum Kind { WholeFile, Writes };
    Locker(const QString& db, Kind kind)
    {
        p.start(QStringLiteral("sqlite3"), {db});
        p.waitForStarted();
        if (kind == WholeFile)
            p.write("pragma locking_mode=exclusive;\n");
        p.write("begin exclusive;\nselect 'locked';\n");
        QByteArray out;
        for (int i = 0; i < 50 && !out.contains("locked"); ++i) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
        }
        locked = out.contains("locked");
    }
    ~Locker()
    {
        p.closeWriteChannel();
        p.kill();
        p.waitForFinished();
    }
    bool locked = false;

private:
    QProcess p;
};
