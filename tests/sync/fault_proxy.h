#pragma once
// A small HTTP proxy in front of a test server that misbehaves on purpose:
// it passes requests through, cuts an answer's body short, answers 500 by
// itself, drops the connection, or stalls (accepts and never answers). It
// runs on a thread of its own, so a client blocking the test's thread (or any
// other) still gets its answers. One request per connection; it closes the
// connection after each answer.

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>

class QThread;

namespace synctest {

class FaultProxyCore;

// The length of the first whole HTTP request in buffer (its headers and a
// Content-Length body), or 0 while it is incomplete.
qsizetype HttpRequestLength(const QByteArray& buffer);

class FaultProxy {
public:
    enum class Mode {
        PassThrough,  // every byte as the server sent it
        TruncateBody, // the server's headers and half of its body, then the connection closes
        Answer500,    // "500 Internal Server Error" without asking the server
        Answer501,    // "501 Not Implemented": a server that lacks the request's method or report
        Drop,         // the connection closes without an answer
        Stall,        // no answer at all; the connection stays open
    };

    explicit FaultProxy(quint16 upstreamPort);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    // Listens on 127.0.0.1 with a free port; false when it cannot.
    bool Start();
    quint16 Port() const { return port_; }
    QUrl BaseUrl() const; // http://127.0.0.1:PORT/

    // From now on: the next passFirst requests go through untouched, the ones
    // after them get the fault; with a method (e.g. "REPORT"), only its
    // requests count and get the fault, the others pass.
    void SetMode(Mode mode, int passFirst = 0, const QByteArray& method = {});
    // Requests seen so far (complete ones, whatever happened to them).
    int Requests() const { return requests_.load(); }

private:
    friend class FaultProxyCore;

// The length of the first whole HTTP request in buffer (its headers and a
// Content-Length body), or 0 while it is incomplete.
qsizetype HttpRequestLength(const QByteArray& buffer);
    Mode ModeForNextRequest(const QByteArray& method);

    quint16 upstreamPort_;
    quint16 port_ = 0;
    std::atomic<int> mode_{int(Mode::PassThrough)};
    std::atomic<int> passFirst_{0};
    std::atomic<int> requests_{0};
    QMutex methodLock_;
    QByteArray method_; // under methodLock_
    std::unique_ptr<QThread> thread_;
    FaultProxyCore* core_ = nullptr; // lives on thread_
};

} // namespace synctest
