#include "app/data_module.h"

#include "notes/commit_syncer.h"
#include "notes/note_database.h"
#include "platform/program_dir.h"
#include "platform/user_dialogs.h"
#include "settings/program_files.h"

#include <QCoreApplication>

TDM* DM = nullptr;

TDM::TDM(QObject* parent) : QObject(parent), FConnectionName(QStringLiteral("AdoCon"))
{
    setObjectName(QStringLiteral("DM"));
}

TDM::~TDM()
{
    CloseDatabase();
}

QSqlDatabase TDM::AdoCon() const
{
    return QSqlDatabase::database(FConnectionName, false);
}

bool TDM::ConnectDatabase()
{
    FConnected = false;
    // With another program holding the file, a load waits LoadLockWaitMs for
    // its lock. A save, which runs at every keystroke, waits much less (it sets
    // its own wait) and, when it fails, keeps its note to try again and shows a sign.
    FSyncer.reset();
    const QString path = platform::ResolvePath(settings::NoteDatabase);
    if (!notes::OpenNoteDatabase(path, FConnectionName, LoadLockWaitMs)) {
        platform::Dialogs().ShowMessage(nullptr, QStringLiteral("配置文件加载失败，请重试！"));
        return false;
    }
    FSyncer = std::make_unique<notes::CommitSyncer>(AdoCon(), path);
    FConnected = true;
    return true;
}

void TDM::CloseDatabase()
{
    // The last commits reach the disk before the connection closes.
    FSyncer.reset();
    notes::CloseNoteDatabase(FConnectionName);
    FConnected = false;
}

void TDM::DataModuleCreate()
{
    if (!ConnectDatabase())
        QCoreApplication::exit(1);
}
