/*
 * Runs a CalDAV server as a child process. Start picks a port with FreePort, asks the subclass's
 * Command for the command line, and starts the program with its output appended to server.log in
 * the temporary folder. It then polls Answers until the server speaks HTTP or 15 seconds pass.
 * Stop kills the process but keeps dir_ and port_, so a later Start reuses the same storage and
 * port. XandikosServer only supplies its command line.
 */
#include "local_dav_server.h"

#include <QDeadlineTimer>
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
    // The probe closes when it goes out of scope, which frees the port for the server; someone
    // else can take it in between, hence the retries in Start.
    return probe.serverPort();
}

// True once something accepts connections on the port and answers HTTP.
bool Answers(quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    // Short timeouts, because this is called over and over in Start's polling loop.
    if (!s.waitForConnected(200))
        return false;
    s.write("OPTIONS / HTTP/1.0\r\n\r\n");
    if (!s.waitForBytesWritten(500))
        return false;
    // peek leaves the bytes unread, and any status line counts as an answer.
    return s.waitForReadyRead(2000) && s.peek(5) == "HTTP/";
}

} // namespace

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write counts as a failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

LocalDavServer::~LocalDavServer()
{
    Stop();
}

QString LocalDavServer::StorageDir() const
{
    return dir_.filePath(QStringLiteral("storage"));
}

QUrl LocalDavServer::BaseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port_));
}

QString LocalDavServer::Log() const
{
    QFile f(dir_.filePath(QStringLiteral("server.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool LocalDavServer::IsRunning() const
{
    return process_ && process_->state() == QProcess::Running;
}

bool LocalDavServer::Start()
{
    if (IsRunning())
        return true;
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    // A port taken between the probe and the server's bind is tried again.
    const bool restart = port_ != 0;
    QString program;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!restart)
            port_ = FreePort();
        QStringList arguments;
        if (!Command(port_, program, arguments))
            return false;
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::MergedChannels);
        process_->setStandardOutputFile(dir_.filePath(QStringLiteral("server.log")), QIODevice::Append);
        process_->start(program, arguments);
        if (!process_->waitForStarted(5000)) {
            error_ = program + QStringLiteral(" did not start: ") + process_->errorString();
            process_.reset();
            return false;
        }
        const QDeadlineTimer deadline(15000);
        // The loop ends early if the process exits, e.g. because the port was taken, and the outer
        // loop then tries again, up to five attempts.
        while (!deadline.hasExpired() && process_->state() == QProcess::Running) {
            if (Answers(port_))
                return true;
            QThread::msleep(50);
        }
        Stop();
        // A server that ran for the whole deadline without answering is not retried.
        if (deadline.hasExpired())
            break;
        QThread::msleep(200); // the old process may still hold the port on a restart
    }
    // The server's log goes into the error so a failed test shows what the server printed.
    error_ = QStringLiteral("%1 did not answer on port %2: %3").arg(program).arg(port_).arg(Log());
    return false;
}

void LocalDavServer::Stop()
{
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
    process_.reset();
}

QUrl XandikosServer::CalendarUrl() const
{
    return BaseUrl().resolved(QUrl(QStringLiteral("user/calendars/calendar/")));
}

bool XandikosServer::Command(quint16 port, QString& program, QStringList& arguments)
{
    program = QStringLiteral("xandikos");
    arguments = {QStringLiteral("--defaults"), QStringLiteral("-d"), StorageDir(), QStringLiteral("-l"),
                 QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port)};
    return true;
}

} // namespace synctest
