#pragma once
// The data module: owns the connection to the note database "Data\UserData.mdb".

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace notes {
class CommitSyncer;
}

class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    // Opens (again) the note database beside the program. On failure shows
    // "配置文件加载失败，请重试！" and returns false. The file is never created.
    bool ConnectDatabase();

    // Closes the connection (a restore replaces the file under it); ConnectDatabase opens it again.
    void CloseDatabase();

    // The creation handler: connects, and asks the application to end when that fails.
    void DataModuleCreate();

    bool Connected() const { return FConnected; }

    // How long a load, and the last try to store the kept notes before the
    // program ends, waits for another program's write lock: the connection's
    // own busy timeout. A save sets its own shorter wait (NoteSaver::LockWaitMs).
    static constexpr int LoadLockWaitMs = 1000;

    QSqlDatabase AdoCon() const;

private:
    QString FConnectionName;
    // Syncs the connection's commits to the disk off the window's thread.
    std::unique_ptr<notes::CommitSyncer> FSyncer;
    bool FConnected = false;
};

extern TDM* DM;
