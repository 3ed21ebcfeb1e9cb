#include "radicale_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace synctest {

namespace {

quint16 FreePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// True once something accepts connections on the port and answers HTTP.
bool Answers(quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(200))
        return false;
    s.write("OPTIONS / HTTP/1.0\r\n\r\n");
    if (!s.waitForBytesWritten(500))
        return false;
    return s.waitForReadyRead(2000) && s.peek(5) == "HTTP/";
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

RadicaleServer::RadicaleServer(Users users) : users_(std::move(users)) {}

RadicaleServer::~RadicaleServer()
{
    Stop();
}

QString RadicaleServer::StorageDir() const
{
    return dir_.filePath(QStringLiteral("storage"));
}

QUrl RadicaleServer::BaseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port_));
}

QUrl RadicaleServer::UserUrl(const QString& user) const
{
    return BaseUrl().resolved(QUrl(user + QLatin1Char('/')));
}

QString RadicaleServer::Log() const
{
    QFile f(dir_.filePath(QStringLiteral("radicale.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool RadicaleServer::IsRunning() const
{
    return process_ && process_->state() == QProcess::Running;
}

bool RadicaleServer::Start()
{
    if (IsRunning())
        return true;
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    QByteArray htpasswd;
    for (const auto& [user, password] : users_)
        htpasswd += user.toUtf8() + ':' + password.toUtf8() + '\n';
    const QString users = dir_.filePath(QStringLiteral("users"));
    const QString config = dir_.filePath(QStringLiteral("config"));
    // A port taken between the probe and Radicale's bind is tried again.
    const bool restart = port_ != 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!restart)
            port_ = FreePort();
        const QByteArray ini = "[server]\nhosts = 127.0.0.1:" + QByteArray::number(port_)
            + "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " + users.toUtf8()
            + "\nhtpasswd_encryption = plain\ndelay = 0\n"
              "[storage]\nfilesystem_folder = " + StorageDir().toUtf8()
            + "\n[web]\ntype = none\n[logging]\nlevel = warning\n";
        if (!WriteFile(users, htpasswd) || !WriteFile(config, ini)) {
            error_ = QStringLiteral("cannot write Radicale's configuration");
            return false;
        }
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::MergedChannels);
        process_->setStandardOutputFile(dir_.filePath(QStringLiteral("radicale.log")), QIODevice::Append);
        process_->start(QStringLiteral("radicale"), {QStringLiteral("-C"), config});
        if (!process_->waitForStarted(5000)) {
            error_ = QStringLiteral("radicale did not start: ") + process_->errorString();
            process_.reset();
            return false;
        }
        const QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired() && process_->state() == QProcess::Running) {
            if (Answers(port_))
                return true;
            QThread::msleep(50);
        }
        Stop();
        if (deadline.hasExpired())
            break;
        QThread::msleep(200); // the old process may still hold the port on a restart
    }
    error_ = QStringLiteral("radicale did not answer on port %1: %2").arg(port_).arg(Log());
    return false;
}

void RadicaleServer::Stop()
{
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
    process_.reset();
}

QString ResourcePath(const QString& user, const QString& collection, const QString& fileName)
{
    return QLatin1Char('/') + user + QLatin1Char('/') + collection + QLatin1Char('/') + fileName;
}

} // namespace synctest
