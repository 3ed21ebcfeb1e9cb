/*
 * Implements the misbehaving proxy. FaultProxy::Start creates a QThread, moves a FaultProxyCore
 * onto it, and blocks until the core has started listening and reported its port. For each
 * connection, the core buffers bytes until HttpRequestLength reports one whole request, counts it
 * in the owner's requests_, and asks ModeForNextRequest what to do with it, passing the request's
 * first word as the method. The fault modes answer or close at once. PassThrough and TruncateBody
 * open a fresh upstream socket for that request and relay the answer. The mode, the pass count and
 * the method filter are atomics or mutex-guarded, so SetMode on the test's thread can race with
 * requests on the proxy's thread.
 */
#include "fault_proxy.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <memory>

namespace synctest {

// The listening socket and the connections, on the proxy's thread.
class FaultProxyCore : public QObject {
public:
    FaultProxyCore(FaultProxy* owner, quint16 upstreamPort) : owner_(owner), upstreamPort_(upstreamPort) {}

    quint16 Listen()
    {
        // Port 0 lets the system pick a free port; returning 0 tells Start that listening failed.
        if (!server_.listen(QHostAddress::LocalHost, 0))
            return 0;
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the loop
            // drains them all.
            while (QTcpSocket* client = server_.nextPendingConnection())
                Accept(client);
        });
        return server_.serverPort();
    }

private:
    void Accept(QTcpSocket* client)
    {
        // Parenting the socket to the core means any socket still open is deleted with the core
        // when the thread ends.
        client->setParent(this);
        // Each connection gets its own buffer, kept alive by the lambda across readyRead calls.
        auto buffer = std::make_shared<QByteArray>();
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QTcpSocket::readyRead, this, [this, client, buffer] {
            buffer->append(client->readAll());
            // Zero means the headers or the body are still incomplete, so the proxy waits for more
            // bytes.
            const qsizetype length = HttpRequestLength(*buffer);
            if (length == 0)
                return;
            const QByteArray request = buffer->left(length);
            *buffer = QByteArray(); // taken; later bytes are ignored
            disconnect(client, &QTcpSocket::readyRead, this, nullptr);
            ++owner_->requests_;
            // The method is the text before the first space, e.g. "REPORT /x HTTP/1.1" gives
            // "REPORT"; with no space, indexOf is -1 and left(-1) yields the whole request.
            Handle(client, request, owner_->ModeForNextRequest(request.left(request.indexOf(' '))));
        });
    }

    static void CloseAfterWrite(QTcpSocket* client)
    {
        // A socket that is already closing or closed is left as it is.
        if (client->state() == QAbstractSocket::ConnectedState)
            client->disconnectFromHost(); // sends what is buffered first
    }

    void Handle(QTcpSocket* client, const QByteArray& request, FaultProxy::Mode mode)
    {
        switch (mode) {
        case FaultProxy::Mode::Answer500:
            client->write("HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain\r\n"
                          "Content-Length: 6\r\nConnection: close\r\n\r\nbroken");
            CloseAfterWrite(client);
            return;
        case FaultProxy::Mode::Answer501:
            client->write("HTTP/1.1 501 Not Implemented\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            CloseAfterWrite(client);
            return;
        case FaultProxy::Mode::Drop:
            // abort() resets the connection at once and throws away anything still buffered.
            client->abort();
            return;
        case FaultProxy::Mode::Stall:
            return; // kept open until the client gives up or the proxy stops
        case FaultProxy::Mode::PassThrough:
        case FaultProxy::Mode::TruncateBody:
            break;
        }
        const bool truncate = mode == FaultProxy::Mode::TruncateBody;
        auto* upstream = new QTcpSocket(this);
        // The client may be deleted by its deleteLater on disconnect before the server replies;
        // the QPointer then reads as null and the writes are skipped.
        QPointer<QTcpSocket> peer(client);
        auto answer = std::make_shared<QByteArray>();
        // The request is forwarded only after the connection is up.
        connect(upstream, &QTcpSocket::connected, upstream, [upstream, request] { upstream->write(request); });
        // TruncateBody needs the full answer to know where half of the body is, so it collects
        // everything until the server closes.
        connect(upstream, &QTcpSocket::readyRead, this, [upstream, peer, answer, truncate] {
            const QByteArray bytes = upstream->readAll();
            if (truncate)
                answer->append(bytes);
            else if (peer)
                peer->write(bytes);
        });
        // The flag is needed because disconnected and errorOccurred can both call finish for one
        // socket.
        auto done = std::make_shared<bool>(false);
        auto finish = [upstream, peer, answer, truncate, done] {
            if (*done)
                return;
            *done = true;
            if (peer && truncate) {
                const qsizetype head = answer->indexOf("\r\n\r\n");
                // If the header ends at offset 36 of a 100-byte answer, body is 40 and 40 + 60/2 =
                // 70 bytes go out; with no blank line, 100 bytes give 50 + 25 = 75.
                const qsizetype body = head < 0 ? answer->size() / 2 : head + 4;
                peer->write(answer->left(body + (answer->size() - body) / 2));
            }
            if (peer)
                CloseAfterWrite(peer);
            upstream->deleteLater();
        };
        connect(upstream, &QTcpSocket::disconnected, this, finish);
        // Errors such as a refused connection never reach disconnected, so they end the exchange
        // here.
        connect(upstream, &QTcpSocket::errorOccurred, this, [finish](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError) // that one also ends in disconnected()
                finish();
        });
        upstream->connectToHost(QHostAddress::LocalHost, upstreamPort_);
    }

    FaultProxy* owner_;
    quint16 upstreamPort_;
    QTcpServer server_{this};
};

qsizetype HttpRequestLength(const QByteArray& buffer)
{
    // The headers end at the first blank line.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return 0;
    qsizetype length = 0;
    // Lines are split on LF and trimmed so CRLF works; a later Content-Length overrides an earlier
    // one, and a missing or unparsable value counts as no body.
    for (const QByteArray& line : buffer.left(end).split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.toLower().startsWith("content-length:"))
            length = l.mid(15).trimmed().toLongLong();
    }
    // E.g. the blank line found at 46 with Content-Length 10 gives 60; the function returns 0
    // until 60 bytes are buffered.
    const qsizetype total = end + 4 + length;
    return buffer.size() >= total ? total : 0;
}

FaultProxy::FaultProxy(quint16 upstreamPort) : upstreamPort_(upstreamPort) {}

FaultProxy::~FaultProxy()
{
    // A proxy that was never started has no thread to stop.
    if (!thread_)
        return;
    thread_->quit(); // the core and its connections go with the thread's end
    thread_->wait();
}

bool FaultProxy::Start()
{
    // A second Start reuses the running thread and reports whether the first one got a port.
    if (thread_)
        return port_ != 0;
    thread_ = std::make_unique<QThread>();
    core_ = new FaultProxyCore(this, upstreamPort_);
    // The core is moved before the thread starts, so its server and sockets live and signal on the
    // proxy's thread.
    core_->moveToThread(thread_.get());
    QObject::connect(thread_.get(), &QThread::finished, core_, &QObject::deleteLater);
    thread_->start();
    // BlockingQueuedConnection runs Listen on the proxy's thread and waits for it, so port_ is
    // written before it is read here.
    QMetaObject::invokeMethod(core_, [this] { port_ = core_->Listen(); }, Qt::BlockingQueuedConnection);
    return port_ != 0;
}

QUrl FaultProxy::BaseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port_));
}

void FaultProxy::SetMode(Mode mode, int passFirst, const QByteArray& method)
{
    {
        const QMutexLocker lock(&methodLock_);
        method_ = method;
    }
    passFirst_ = passFirst;
    mode_ = int(mode);
}

FaultProxy::Mode FaultProxy::ModeForNextRequest(const QByteArray& method)
{
    {
        const QMutexLocker lock(&methodLock_);
        // An empty method makes every request count; a request with another method passes without
        // using up passFirst.
        if (!method_.isEmpty() && method_ != method)
            return Mode::PassThrough;
    }
    if (passFirst_.load() > 0) {
        --passFirst_;
        return Mode::PassThrough;
    }
    return Mode(mode_.load());
}

} // namespace synctest
