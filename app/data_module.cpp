#include "app/data_module.h"

#include "platform/program_dir.h"
#include "platform/user_dialogs.h"
#include "settings/program_files.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

TDM* DM = nullptr;

TDM::TDM(QObject* parent) : QObject(parent), FConnectionName(QStringLiteral("AdoCon"))
{
    setObjectName(QStringLiteral("DM"));
}

TDM::~TDM()
{
    if (QSqlDatabase::contains(FConnectionName)) {
        QSqlDatabase::database(FConnectionName, false).close();
        QSqlDatabase::removeDatabase(FConnectionName);
    }
}

QSqlDatabase TDM::AdoCon() const
{
    return QSqlDatabase::database(FConnectionName, false);
}

bool TDM::ConnectDatabase()
{
    FConnected = false;
    if (QSqlDatabase::contains(FConnectionName)) {
        QSqlDatabase::database(FConnectionName, false).close();
        QSqlDatabase::removeDatabase(FConnectionName);
    }
    const QString path = platform::ResolvePath(settings::NoteDatabase);
    bool ok = QFileInfo(path).isFile();
    if (ok) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
        // mode=rw: an existing file only; SQLite would otherwise create an empty one.
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
        // With another program holding the file, a load waits LoadLockWaitMs for
        // its lock. A save, which runs at every keystroke, waits much less (it
        // sets its own wait) and, when it fails, keeps its note to try again
        // and shows a sign.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(LoadLockWaitMs));
        ok = db.open();
        if (ok) {
            // Opening is lazy: reading the schema proves the file is a database we can read.
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("select count(*) from sqlite_master")) && q.next();
        }
        if (ok) {
            // The write-ahead log keeps every committed note through a crash of the
            // program, and a save costs one short append instead of a journal rewrite.
            QSqlQuery q(db);
            q.exec(QStringLiteral("pragma journal_mode=WAL"));
            q.exec(QStringLiteral("pragma synchronous=FULL"));
        }
    }
    if (!ok) {
        if (QSqlDatabase::contains(FConnectionName)) {
            QSqlDatabase::database(FConnectionName, false).close();
            QSqlDatabase::removeDatabase(FConnectionName);
        }
        platform::Dialogs().ShowMessage(nullptr, QStringLiteral("配置文件加载失败，请重试！"));
        return false;
    }
    FConnected = true;
    return true;
}

void TDM::DataModuleCreate()
{
    if (!ConnectDatabase())
        QCoreApplication::exit(1);
}
