/*
 * Sends blocking WebDAV and CalDAV requests and turns each outcome into a RemoteResult. Send runs
 * the redirect loop. It checks every address with CheckTransport first. It then calls SendOnce,
 * which issues one request through the manager owned by the calling thread and spins a local event
 * loop until the reply finishes, goes idle too long, grows too large or is cancelled. Redirects
 * are followed by hand, only where MayFollow allows, for at most MaxRedirects extra hops.
 * Transport failures are mapped to user messages by TransportResult, while HTTP error statuses
 * come back with an Ok result for the caller to judge, for example with ResultOfStatus.
 */
#include "sync/dav_http.h"

#include "sync/dav_xml.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QThread>
#include <QTimer>

namespace notesync {

namespace {

// The loop in Send makes up to MaxRedirects + 1 requests: hop 0 is the given address and hops 1 to
// 5 follow redirects; a sixth answer that is still a redirect ends in the too-many-redirects
// failure.
constexpr int MaxRedirects = 5;
// SendOnce polls the policy's cancel flag at this interval during a transfer, so a cancellation
// takes effect within about 50 ms.
constexpr int CancelPollMs = 50;

bool IsRedirect(int status)
{
    // Only these codes are followed; 300, 304 and every other 3xx are returned to the caller as
    // ordinary answers.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A redirect stays on the same host and port; http may become https, never the reverse.
bool MayFollow(const QUrl& from, const QUrl& to)
{
    // The host is compared case-insensitively, so a redirect from Example.org to example.org stays
    // allowed.
    if (from.host().compare(to.host(), Qt::CaseInsensitive) != 0)
        return false;
    if (from.scheme() == to.scheme())
        return from.port(from.scheme() == QLatin1String("https") ? 443 : 80)
            == to.port(to.scheme() == QLatin1String("https") ? 443 : 80);
    return from.scheme() == QLatin1String("http") && to.scheme() == QLatin1String("https");
}

QString HostOf(const QUrl& url)
{
    return url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
}

// Why a certificate was not taken, in the user's words.
QString CertificateProblem(QSslError::SslError e)
{
    // Names the first certificate error that sslErrors reported. NoError means the handshake
    // failed with no certificate error recorded, and any unlisted kind falls to the
    // untrusted-issuer text.
    switch (e) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain: return QStringLiteral("证书是自签名的");
    case QSslError::CertificateExpired: return QStringLiteral("证书已过期");
    case QSslError::CertificateNotYetValid: return QStringLiteral("证书尚未生效");
    case QSslError::HostNameMismatch: return QStringLiteral("证书与服务器的名称不符");
    case QSslError::CertificateRevoked: return QStringLiteral("证书已被吊销");
    case QSslError::NoError: return QStringLiteral("无法建立加密连接");
    default: return QStringLiteral("证书的签发者不受信任");
    }
}

// What a failed transfer means for the user; Ok when an HTTP answer came.
RemoteResult TransportResult(QNetworkReply::NetworkError e, int status, const QUrl& url, const QString& detail,
                             QSslError::SslError certificate)
{
    if (e == QNetworkReply::NoError)
        return {};
    // Qt reports 4xx and 5xx answers as errors in this range. When a status actually arrived, the
    // answer is Ok and the caller reads the status. The two protocol errors are kept out so that
    // they reach the unreadable-answer case below.
    if (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownServerError
        && e != QNetworkReply::ProtocolFailure && e != QNetworkReply::ProtocolUnknownError && status != 0)
        return {}; // an HTTP error status: the caller reads it
    switch (e) {
    case QNetworkReply::SslHandshakeFailedError:
        return Failure(RemoteStatus::TlsError, QStringLiteral("服务器 %1 的证书不受信任（%2），连接已拒绝")
                                                   .arg(HostOf(url), CertificateProblem(certificate)));
    case QNetworkReply::HostNotFoundError:
        return Failure(RemoteStatus::NetworkError, QStringLiteral("找不到服务器 %1，请检查地址").arg(url.host()));
    case QNetworkReply::ConnectionRefusedError:
        return Failure(RemoteStatus::NetworkError, QStringLiteral("服务器 %1 拒绝连接").arg(HostOf(url)));
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
        return Failure(RemoteStatus::BadResponse, QStringLiteral("服务器 %1 的回应无法读取").arg(HostOf(url)));
    case QNetworkReply::RemoteHostClosedError:
        return Failure(RemoteStatus::NetworkError,
                    QStringLiteral("与服务器 %1 的连接中断，稍后重试").arg(HostOf(url)));
    default:
        // Any other transport error shows Qt's own error string as detail.
        return Failure(RemoteStatus::NetworkError,
                    QStringLiteral("无法连接服务器 %1（%2），稍后重试").arg(HostOf(url), detail));
    }
}

} // namespace

// With an empty message the standard text of DescribeStatus(status) is used, so callers pass {} to
// get the usual wording.
RemoteResult Failure(RemoteStatus status, QString message, int httpStatus)
{
    RemoteResult r;
    r.status = status;
    r.httpStatus = httpStatus;
    r.message = message.isEmpty() ? DescribeStatus(status) : std::move(message);
    return r;
}

QByteArray HttpAnswer::Header(const QByteArray& name) const
{
    // Linear, case-insensitive search that returns the first match; an absent header and an empty
    // value both give an empty array.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool IsSecureOrLoopback(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

RemoteResult CheckTransport(const QUrl& url, const ConnectionPolicy& policy)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return Failure(RemoteStatus::NotFound, QStringLiteral("地址无效，应以 https:// 开头"));
    if (IsSecureOrLoopback(url) || policy.allowInsecure)
        return {};
    return Failure(RemoteStatus::TlsError,
                QStringLiteral("地址未加密（http），只允许用于本机；请改用 https，或选择“不加密，仍然使用”"));
}

// The DAV:error preconditions in the body are checked before the bare status because they are more
// specific. no-uid-conflict gives UidConflict under any status, while valid-sync-token counts only
// with 403.
RemoteResult ResultOfStatus(int status, const QByteArray& body)
{
    RemoteResult r;
    r.httpStatus = status;
    if (status >= 200 && status <= 299)
        return r;
    const QStringList conditions = dav::ParseErrorConditions(body);
    const QString code = QStringLiteral("（HTTP %1）").arg(status);
    if (conditions.contains(QLatin1String("no-uid-conflict")))
        return Failure(RemoteStatus::UidConflict, {}, status);
    if (status == 403 && conditions.contains(QLatin1String("valid-sync-token")))
        return Failure(RemoteStatus::TokenInvalid, {}, status);
    switch (status) {
    case 401: return Failure(RemoteStatus::Unauthorized, {}, status);
    case 403: return Failure(RemoteStatus::Forbidden, QStringLiteral("服务器拒绝了访问") + code, status);
    case 404:
    case 410: return Failure(RemoteStatus::NotFound, {}, status);
    case 412: return Failure(RemoteStatus::PreconditionFailed, {}, status);
    default: break;
    }
    // Remaining 5xx codes are server errors and other 4xx codes are refusals. Anything else that
    // is not 2xx, e.g. 304, is treated as an unreadable answer.
    if (status >= 500)
        return Failure(RemoteStatus::ServerError, QStringLiteral("服务器出错") + code + QStringLiteral("，稍后重试"), status);
    if (status >= 400)
        return Failure(RemoteStatus::Forbidden, QStringLiteral("服务器拒绝了请求") + code, status);
    return Failure(RemoteStatus::BadResponse, QStringLiteral("服务器的回应无法读取") + code, status);
}

DavHttp::DavHttp(Credentials credentials, ConnectionPolicy policy)
    : credentials_(std::move(credentials)), policy_(policy)
{
}

// The manager is deleted directly only on the thread that created it; from any other thread
// deleteLater leaves the deletion to the manager's own thread.
DavHttp::~DavHttp()
{
    if (!manager_)
        return;
    if (managerThread_ == QThread::currentThread())
        delete manager_;
    else
        manager_->deleteLater();
}

QNetworkAccessManager* DavHttp::Manager()
{
    // A manager belongs to the thread that made it; a collection handed to
    // another thread gets a new one there.
    if (manager_ && managerThread_ != QThread::currentThread()) {
        // The old manager belongs to another thread, so it is only scheduled for deletion there
        // and a fresh one is made below for this thread.
        manager_->deleteLater();
        manager_ = nullptr;
    }
    if (!manager_) {
        manager_ = new QNetworkAccessManager;
        // Redirects are manual so that Send can check every Location with MayFollow before
        // following it.
        manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        managerThread_ = QThread::currentThread();
    }
    return manager_;
}

HttpAnswer DavHttp::Send(const QByteArray& method, const QUrl& url, const QByteArray& body, const Headers& headers)
{
    QUrl current = url;
    for (int hop = 0; hop <= MaxRedirects; ++hop) {
        HttpAnswer answer;
        // Every hop, redirect targets included, passes CheckTransport, so a redirect from local
        // http to a remote http address still needs allowInsecure.
        answer.result = CheckTransport(current, policy_);
        if (!answer.result.Ok())
            return answer;
        answer = SendOnce(method, current, body, headers);
        answer.url = current;
        // A transport failure or a non-redirect status ends the loop; a 4xx or 5xx leaves with an
        // Ok result and the code in answer.status.
        if (!answer.result.Ok() || !IsRedirect(answer.status))
            return answer;
        const QUrl next = current.resolved(QUrl(QString::fromUtf8(answer.Header("Location")), QUrl::TolerantMode));
        // A target that is invalid, leaves the host, changes the port or drops from https to http
        // is not followed. The message tells the user the new address to enter directly, and the
        // redirect status is kept.
        if (!next.isValid() || !MayFollow(current, next)) {
            answer.result = Failure(RemoteStatus::NotFound,
                                 QStringLiteral("服务器把请求转到了 %1，请直接填写该地址").arg(next.toDisplayString()),
                                 answer.status);
            return answer;
        }
        current = next;
    }
    // Reached only when all six requests answered with a redirect.
    HttpAnswer answer;
    answer.url = current;
    answer.result = Failure(RemoteStatus::BadResponse, QStringLiteral("服务器的转址次数过多"));
    return answer;
}

HttpAnswer DavHttp::SendOnce(const QByteArray& method, const QUrl& url, const QByteArray& body, const Headers& headers)
{
    HttpAnswer answer;
    // A cancellation that is already set stops the request before anything is sent.
    if (policy_.cancel && policy_.cancel->load()) {
        answer.result = Failure(RemoteStatus::Cancelled, {});
        return answer;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // No cache reads or writes and no automatic cookie storage, so every request reaches the
    // server and no state carries over between requests.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setRawHeader("User-Agent", "Dorvel-Calendar");
    // Uncompressed: Qt reads a gzip body cut short as a whole one, while the
    // length of a plain body shows a cut.
    request.setRawHeader("Accept-Encoding", "identity");
    // Basic credentials are sent up front on every request when a user name is set:
    // "user:password" is encoded as UTF-8, then base64.
    if (!credentials_.user.isEmpty())
        request.setRawHeader("Authorization",
                             "Basic " + (credentials_.user + QLatin1Char(':') + credentials_.password).toUtf8().toBase64());
    // typed notes whether the caller supplied a Content-Type (any letter case), so the XML default
    // below fills in only a missing one, and only for a non-empty body.
    bool typed = false;
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
        typed = typed || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    if (!body.isEmpty() && !typed)
        request.setRawHeader("Content-Type", "application/xml; charset=utf-8");

    // sendCustomRequest allows any verb, such as PROPFIND, REPORT or MKCALENDAR, with its body.
    QNetworkReply* reply = Manager()->sendCustomRequest(request, method, body);
    QEventLoop loop;
    // idle measures inactivity, not total time. Metadata, each chunk read and each upload step
    // restart it, so a slow but steady transfer may run longer than timeoutMs overall.
    QTimer idle;
    idle.setSingleShot(true);
    QTimer poll;
    bool timedOut = false, tooBig = false, cancelled = false;
    // A cap of 0 or less means no limit. The declared Content-Length is checked as soon as headers
    // arrive, and the collected body on every chunk. For example, with a 10 MB cap, a declared 12
    // MB aborts before any body is read.
    auto overCap = [&](qint64 size) { return policy_.maxResponseBytes > 0 && size > policy_.maxResponseBytes; };
    auto progress = [&] { idle.start(policy_.timeoutMs); };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        progress();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && overCap(length.toLongLong())) {
            tooBig = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        progress();
        answer.body += reply->readAll();
        if (overCap(answer.body.size())) {
            tooBig = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, progress);
    QSslError::SslError certificate = QSslError::NoError; // never ignored: only named in the message
    // Errors are recorded, never ignored, so the handshake fails; only the kind of the first error
    // is kept for the message.
    QObject::connect(reply, &QNetworkReply::sslErrors, &loop, [&](const QList<QSslError>& errors) {
        if (!errors.isEmpty())
            certificate = errors.first().error();
    });
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] {
        // The flag is set before abort so that the cancellation error produced by abort is
        // reported as a timeout.
        timedOut = true;
        reply->abort();
    });
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (policy_.cancel && policy_.cancel->load()) {
            cancelled = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start(policy_.timeoutMs);
    if (policy_.cancel)
        poll.start(CancelPollMs);
    // An already finished reply would never emit finished again, and exec would then wait forever.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    idle.stop();
    poll.stop();

    if (!tooBig && !timedOut && !cancelled) {
        // Collects whatever arrived after the last readyRead; after an abort this is skipped
        // because the body is discarded anyway.
        answer.body += reply->readAll();
        tooBig = overCap(answer.body.size());
    }
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.result.httpStatus = answer.status;
    for (const auto& pair : reply->rawHeaderPairs())
        answer.headers << pair;
    QNetworkReply::NetworkError error = reply->error();
    // An answer cut short by a closed connection can reach here as a success;
    // its declared length tells (unless it came compressed).
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    // Example: Content-Length 5000 with only 4200 bytes read, uncompressed, becomes
    // RemoteHostClosedError and so a NetworkError result.
    if (error == QNetworkReply::NoError && !tooBig && !timedOut && !cancelled && declared.isValid()
        && (encoding.isEmpty() || encoding == "identity") && answer.body.size() < declared.toLongLong())
        error = QNetworkReply::RemoteHostClosedError;
    const QString detail = reply->errorString();
    // Deleted at once, after the status, headers, error and message have been copied out.
    delete reply;

    // The flags are checked before Qt's error, because every abort makes Qt report a cancelled
    // operation that would otherwise become a generic network failure.
    if (cancelled)
        answer.result = Failure(RemoteStatus::Cancelled, {});
    else if (tooBig)
        answer.result = Failure(RemoteStatus::BadResponse,
                             QStringLiteral("服务器的回应过大（超过 %1 MB）")
                                 .arg(double(policy_.maxResponseBytes) / (1 << 20), 0, 'f', 1));
    else if (timedOut)
        answer.result = Failure(RemoteStatus::NetworkError,
                             QStringLiteral("服务器 %1 在 %2 秒内没有回应，稍后重试")
                                 .arg(HostOf(url))
                                 .arg(policy_.timeoutMs / 1000.0));
    else
        answer.result = TransportResult(error, answer.status, url, detail, certificate);
    // A failed answer never carries a partial body.
    if (!answer.result.Ok())
        answer.body.clear();
    // Set again because the Failure results assigned above carry httpStatus 0.
    answer.result.httpStatus = answer.status;
    return answer;
}

} // namespace notesync
