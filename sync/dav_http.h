#pragma once
// Blocking HTTP for the CalDAV client: one request at a time on the calling
// thread (a local event loop), over one QNetworkAccessManager that keeps its
// connection alive between requests. Basic authentication goes with every
// request; redirects are followed on the same host only, never from https to
// http; certificates are always verified.

#include "sync/caldav.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QThread;

namespace notesync {

struct HttpAnswer {
    RemoteResult result;  // Ok when an HTTP answer came whole (any status); else why not
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QUrl url;             // where the answer came from, after redirects
    QByteArray Header(const QByteArray& name) const;
};

class DavHttp {
public:
    DavHttp(Credentials credentials, ConnectionPolicy policy);
    ~DavHttp();
    DavHttp(const DavHttp&) = delete;
    DavHttp& operator=(const DavHttp&) = delete;

    using Headers = QList<QPair<QByteArray, QByteArray>>;
    HttpAnswer Send(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                    const Headers& headers = {});

    const ConnectionPolicy& Policy() const { return policy_; }

private:
    HttpAnswer SendOnce(const QByteArray& method, const QUrl& url, const QByteArray& body, const Headers& headers);
    QNetworkAccessManager* Manager();

    Credentials credentials_;
    ConnectionPolicy policy_;
    QNetworkAccessManager* manager_ = nullptr;
    QThread* managerThread_ = nullptr;
};

// A refusal for an address that is neither https nor loopback (unless the
// policy allows plain http); Ok otherwise.
RemoteResult CheckTransport(const QUrl& url, const ConnectionPolicy& policy);

// A failed result; the message is DescribeStatus(status) when none is given.
RemoteResult Failure(RemoteStatus status, QString message = {}, int httpStatus = 0);

// The result of an answer's HTTP status for a request of that kind; body gives
// the server's precondition (valid-sync-token, no-uid-conflict).
RemoteResult ResultOfStatus(int status, const QByteArray& body);

} // namespace notesync
