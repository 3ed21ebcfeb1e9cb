#pragma once
// Reading and writing the XML of WebDAV and CalDAV: the multistatus answers of
// PROPFIND and REPORT, the error bodies of a refused request, and the request
// bodies. Namespace-aware (any prefix); a server's text is never trusted.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace notesync::dav {

// One <response> of a multistatus, with the properties a 2xx propstat gave.
struct Response {
    QString href;          // normalised: absolute path, percent-decoded
    int status = 0;        // the response's own status (a removed member in a sync listing: 404); 0 if none
    QByteArray etag;
    QString contentType;
    QString displayName;
    bool isCollection = false;
    bool isCalendar = false;
    bool hasComponentSet = false; // supported-calendar-component-set given
    QStringList components;       // its component names, upper case ("VJOURNAL")
    QString currentUserPrincipal; // normalised href
    QStringList calendarHomeSet;  // normalised hrefs
    QStringList supportedReports; // local names, e.g. "sync-collection"
    QByteArray syncToken;         // the DAV:sync-token property
    bool hasCalendarData = false;
    QByteArray calendarData;      // UTF-8
};

struct Multistatus {
    bool ok = false;
    QString error;             // why it could not be read (for the log; the user sees a Chinese text)
    QList<Response> responses;
    QByteArray syncToken;      // a sync-collection's new token
};

Multistatus ParseMultistatus(const QByteArray& xml, const QUrl& base);

// The precondition names in a DAV:error body (e.g. "valid-sync-token",
// "no-uid-conflict"); empty when the body is not one.
QStringList ParseErrorConditions(const QByteArray& xml);

// The absolute, percent-decoded path of an href given relative to base, so
// that one resource always compares equal however a server spells it.
QString NormaliseHref(const QString& href, const QUrl& base);
// The URL of a normalised href on base's server.
QUrl UrlForHref(const QUrl& base, const QString& href);

// Request bodies.
QByteArray PropfindBody(const QStringList& davProps, const QStringList& caldavProps);
QByteArray SyncCollectionBody(const QByteArray& syncToken);
QByteArray MultigetBody(const QStringList& hrefs);
// A calendar-query for the journals whose UID holds uid, asking for their ETags.
QByteArray UidQueryBody(const QString& uid);
QByteArray MkcalendarBody(const QString& displayName, const QString& component);

} // namespace notesync::dav
