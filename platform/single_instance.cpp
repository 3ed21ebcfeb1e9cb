#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

// What a later start sends (a line "activate", a blank and its activation
// token), and what the running copy answers.
constexpr char Activate[] = "activate";
constexpr char Shown[] = "shown\n";
// What the terminal tool sends to have the running copy sync, and the answers.
constexpr char Sync[] = "sync";
constexpr char Syncing[] = "syncing\n";
constexpr char NotSyncing[] = "not-syncing\n";

} // namespace

SingleInstance::SingleInstance(const QString& programDir, QObject* parent) : QObject(parent)
{
    // The same folder reached by another path (a symbolic link) is the same program.
    const QFileInfo dir(programDir);
    const QString canonical = dir.canonicalFilePath().isEmpty() ? dir.absoluteFilePath() : dir.canonicalFilePath();
    const QString name = QStringLiteral("dorvel-calendar-")
                         + QString::fromLatin1(QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
#ifdef _WIN32
    FLockName = QStringLiteral("Local\\") + name;
    FSocketName = name; // a named pipe
#else
    // XDG_RUNTIME_DIR: private to the user, emptied at log-out.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QDir().mkpath(runtime);
    FLockName = runtime + QLatin1Char('/') + name + QStringLiteral(".lock");
    FSocketName = runtime + QLatin1Char('/') + name + QStringLiteral(".socket");
#endif
}

SingleInstance::~SingleInstance()
{
    delete FServer;
#ifdef _WIN32
    if (FMutex)
        CloseHandle(static_cast<HANDLE>(FMutex));
#else
    if (FLockFd >= 0)
        ::close(FLockFd); // releases the lock
#endif
}

bool SingleInstance::TakeLock()
{
#ifdef _WIN32
    HANDLE mutex = CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(FLockName.utf16()));
    if (!mutex)
        return true; // no lock to be had: start rather than refuse the user
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    FMutex = mutex;
    return true;
#else
    const int fd = ::open(QFile::encodeName(FLockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true; // no lock to be had: start rather than refuse the user
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    FLockFd = fd;
    return true;
#endif
}

bool SingleInstance::IsHeld() const
{
#ifdef _WIN32
    if (FMutex)
        return true;
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, reinterpret_cast<LPCWSTR>(FLockName.utf16()));
    if (!mutex)
        return false;
    CloseHandle(mutex);
    return true;
#else
    if (FLockFd >= 0)
        return true;
    const int fd = ::open(QFile::encodeName(FLockName).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false; // no lock file: no copy ever ran here since log-in
    // A shared lock is refused while a copy holds its exclusive one; taken, it
    // goes again at once.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
#endif
}

void SingleInstance::Listen()
{
    // Holding the lock, no live copy uses the socket: one left by a killed
    // copy goes.
    QLocalServer::removeServer(FSocketName);
    FServer = new QLocalServer;
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = FServer->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (!peer->canReadLine())
                    return;
                const QByteArray line = peer->readLine().trimmed();
                if (line == Activate || line.startsWith(QByteArray(Activate) + ' ')) {
                    if (OnActivate)
                        OnActivate(QString::fromUtf8(line.mid(int(sizeof Activate))).trimmed());
                    peer->write(Shown);
                    peer->flush();
                } else if (line == Sync) {
                    peer->write(OnSyncRequest && OnSyncRequest() ? Syncing : NotSyncing);
                    peer->flush();
                }
                peer->disconnectFromServer();
            });
        }
    });
    FServer->listen(FSocketName); // failing, later starts wait and give up: never worse than no hand-over
}

bool SingleInstance::AskRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(FSocketName);
    if (!socket.waitForConnected(500))
        return false;
    socket.write(QByteArray(Activate) + ' ' + qgetenv("XDG_ACTIVATION_TOKEN") + '\n');
    if (!socket.waitForBytesWritten(500))
        return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(2000))
            return false;
    return socket.readLine() == Shown;
}

SingleInstance::SyncAnswer SingleInstance::AskToSync() const
{
    QLocalSocket socket;
    socket.connectToServer(FSocketName);
    if (!socket.waitForConnected(1000))
        return SyncAnswer::NoAnswer;
    socket.write(QByteArray(Sync) + '\n');
    if (!socket.waitForBytesWritten(1000))
        return SyncAnswer::NoAnswer;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(5000))
            return SyncAnswer::NoAnswer;
    const QByteArray answer = socket.readLine();
    return answer == Syncing ? SyncAnswer::Syncing : answer == NotSyncing ? SyncAnswer::NotSyncing : SyncAnswer::NoAnswer;
}

SingleInstance::Claim SingleInstance::ClaimDirectory(int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (TakeLock()) {
            Listen();
            return Claim::First;
        }
        if (AskRunningCopy())
            return Claim::HandedOver;
        if (waited.elapsed() >= timeoutMs)
            return Claim::NoAnswer;
        QThread::msleep(100);
    }
}
