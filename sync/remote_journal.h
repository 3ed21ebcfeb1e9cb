#pragma once
// The server side of the sync: one calendar collection holding one VJOURNAL
// resource per day. Every call blocks until the server answered (or failed);
// the sync runs them on a thread of its own, never on the window's thread.
// The CalDAV client (caldav.h) implements it over HTTP; the tests also use an
// in-memory fake.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace notesync {

enum class RemoteStatus {
    Ok,
    PreconditionFailed, // 412: the ETag given (If-Match) or the absence (If-None-Match: *) no longer holds
    NotFound,           // 404 or 410
    UidConflict,        // 409 no-uid-conflict: the UID lives at another href
    TokenInvalid,       // 403 valid-sync-token: list in full instead
    Unauthorized,       // 401: the password is wrong or missing
    Forbidden,          // any other 403
    ServerError,        // 5xx
    NetworkError,       // refused, dropped, timed out, truncated
    TlsError,           // the certificate is not trusted, or plain http was refused
    BadResponse,        // unreadable, or over the size limit
    Cancelled,          // stopped from outside (the program closes)
};

struct RemoteResult {
    RemoteStatus status = RemoteStatus::Ok;
    int httpStatus = 0;  // 0 when no answer came
    QByteArray etag;     // the resource's ETag after a PUT, when the server sent one
    QString message;     // what went wrong, in Chinese, for the state line and the terminal
    bool Ok() const { return status == RemoteStatus::Ok; }
};

struct RemoteEntry {
    QString href;    // the path as the server gives it, e.g. "/alice/notes/20240210.ics"
    QByteArray etag; // with its quotes, as the server sent it
};

struct RemoteListing {
    // True for a full listing (no token, or the token was refused): a resource
    // that is not in `entries` is gone. False: only what changed since the token.
    bool complete = true;
    QList<RemoteEntry> entries; // full: every resource; incremental: those added or changed
    QStringList removed;        // incremental only: hrefs deleted since the token
    QByteArray syncToken;       // the new token; empty when the server has no sync tokens
};

struct RemoteResource {
    QString href;
    QByteArray etag;
    QByteArray ics; // the iCalendar text as stored on the server
};

// A short Chinese text for the status, used when the answer brought no better one.
QString DescribeStatus(RemoteStatus status);

class RemoteJournal {
public:
    virtual ~RemoteJournal() = default;
    // The collection's resources: the changes since syncToken (WebDAV sync), or
    // every resource with its ETag when the token is empty or the server has no
    // sync tokens. A refused token gives TokenInvalid; the caller lists in full.
    virtual RemoteResult List(const QByteArray& syncToken, RemoteListing& out) = 0;
    // The bodies of the given resources (calendar-multiget); one that is gone is
    // left out of `out`.
    virtual RemoteResult Fetch(const QStringList& hrefs, QList<RemoteResource>& out) = 0;
    // Writes a resource. ifMatch empty: only when none exists (If-None-Match: *);
    // else only while its ETag is still ifMatch.
    virtual RemoteResult Put(const QString& href, const QByteArray& ics, const QByteArray& ifMatch) = 0;
    // Deletes a resource while its ETag is still ifMatch.
    virtual RemoteResult Remove(const QString& href, const QByteArray& ifMatch) = 0;
    // The resources holding a component with that UID (a calendar-query; the
    // server matches text, so the caller reads what it gets before trusting it).
    virtual RemoteResult FindUid(const QString& uid, QStringList& hrefs) = 0;
    // The href of a new resource of that file name in the collection.
    virtual QString HrefFor(const QString& fileName) const = 0;
};

} // namespace notesync
