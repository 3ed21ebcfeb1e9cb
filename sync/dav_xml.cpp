/*
 * Reads the multistatus and DAV:error bodies of WebDAV and CalDAV with a namespace-aware stream
 * reader, and writes the request bodies for PROPFIND, sync-collection, calendar-multiget,
 * calendar-query and MKCALENDAR. ParseMultistatus walks multistatus, response, propstat and prop
 * in turn. ReadPropstat gathers a propstat into a scratch Response and merges it only on a 2xx
 * status. ReadResponse then copies the result once per href. Hrefs are stored as absolute decoded
 * paths via NormaliseHref, and UrlForHref and EncodedPath turn them back into request addresses.
 * Every writer opens with Start and closes all open elements with writeEndDocument.
 */
#include "sync/dav_xml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace notesync::dav {

namespace {

// Elements are matched by namespace URI, not prefix, so a:href with xmlns:a set to DAV: reads the
// same as D:href.
const QString Dav = QStringLiteral("DAV:");
const QString CalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");

bool Is(const QXmlStreamReader& r, const QString& ns, const char* name)
{
    return r.namespaceUri() == ns && r.name() == QLatin1String(name);
}

// "HTTP/1.1 404 Not Found" -> 404; 0 when unreadable.
int StatusCode(const QString& line)
{
    // Example: "  HTTP/1.1   207  Multi-Status" simplifies to three words and gives 207. "HTTP/1.1
    // abc", a missing HTTP/ prefix, or a code outside 100–999 gives 0.
    const QStringList parts = line.simplified().split(QLatin1Char(' '));
    if (parts.size() < 2 || !parts[0].startsWith(QLatin1String("HTTP/")))
        return 0;
    bool ok = false;
    const int code = parts[1].toInt(&ok);
    return ok && code >= 100 && code <= 999 ? code : 0;
}

// The text of the element, its children skipped.
QString Text(QXmlStreamReader& r)
{
    // Text of nested elements is dropped and surrounding whitespace trimmed, so an indented href
    // element holding " /cal/ " gives "/cal/".
    return r.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
}

// The DAV:href children of the current element (current-user-principal, calendar-home-set).
QStringList Hrefs(QXmlStreamReader& r, const QUrl& base)
{
    QStringList out;
    // Hrefs that normalise to empty, because they are blank or invalid, are left out.
    while (r.readNextStartElement()) {
        if (Is(r, Dav, "href")) {
            const QString h = NormaliseHref(Text(r), base);
            if (!h.isEmpty())
                out << h;
        } else {
            r.skipCurrentElement();
        }
    }
    return out;
}

void ReadResourceType(QXmlStreamReader& r, Response& p)
{
    while (r.readNextStartElement()) {
        if (Is(r, Dav, "collection"))
            p.isCollection = true;
        else if (Is(r, CalDav, "calendar"))
            p.isCalendar = true;
        // Each child is skipped after being inspected, the recognised markers included, since only
        // their presence matters.
        r.skipCurrentElement();
    }
}

void ReadComponentSet(QXmlStreamReader& r, Response& p)
{
    // Set even when the set lists no comp, so an empty set can be told apart from an absent one.
    p.hasComponentSet = true;
    while (r.readNextStartElement()) {
        if (Is(r, CalDav, "comp")) {
            // Names are trimmed and upper-cased, so name=" vjournal " is stored as VJOURNAL; a
            // comp without a name adds nothing.
            const QString name = r.attributes().value(QLatin1String("name")).toString().trimmed().toUpper();
            if (!name.isEmpty())
                p.components << name;
        }
        r.skipCurrentElement();
    }
}

// supported-report-set / supported-report / report / <the report's element>
void ReadReports(QXmlStreamReader& r, Response& p)
{
    // Only report elements inside supported-report are looked into, and the local name of every
    // element inside a report is recorded, whatever its namespace.
    while (r.readNextStartElement()) {
        if (!Is(r, Dav, "supported-report")) {
            r.skipCurrentElement();
            continue;
        }
        while (r.readNextStartElement()) {
            if (!Is(r, Dav, "report")) {
                r.skipCurrentElement();
                continue;
            }
            while (r.readNextStartElement()) {
                p.supportedReports << r.name().toString();
                r.skipCurrentElement();
            }
        }
    }
}

void ReadProp(QXmlStreamReader& r, const QUrl& base, Response& p)
{
    while (r.readNextStartElement()) {
        if (Is(r, Dav, "getetag")) {
            p.etag = Text(r).toUtf8();
        } else if (Is(r, Dav, "getcontenttype")) {
            p.contentType = Text(r);
        } else if (Is(r, Dav, "displayname")) {
            p.displayName = Text(r);
        } else if (Is(r, Dav, "resourcetype")) {
            ReadResourceType(r, p);
        } else if (Is(r, CalDav, "supported-calendar-component-set")) {
            ReadComponentSet(r, p);
        } else if (Is(r, Dav, "current-user-principal")) {
            // Only the first href of current-user-principal is kept.
            const QStringList h = Hrefs(r, base);
            if (!h.isEmpty())
                p.currentUserPrincipal = h.first();
        } else if (Is(r, CalDav, "calendar-home-set")) {
            p.calendarHomeSet = Hrefs(r, base);
        } else if (Is(r, Dav, "supported-report-set")) {
            ReadReports(r, p);
        } else if (Is(r, Dav, "sync-token")) {
            p.syncToken = Text(r).toUtf8();
        } else if (Is(r, CalDav, "calendar-data")) {
            p.hasCalendarData = true;
            // Unlike the other texts, calendar-data is not trimmed, so the iCalendar text keeps
            // its exact content.
            p.calendarData = r.readElementText(QXmlStreamReader::SkipChildElements).toUtf8();
        } else {
            r.skipCurrentElement();
        }
    }
}

// Takes the properties of a propstat into p only when its status is 2xx.
void ReadPropstat(QXmlStreamReader& r, const QUrl& base, Response& p)
{
    Response found;
    int status = 0;
    while (r.readNextStartElement()) {
        if (Is(r, Dav, "prop"))
            ReadProp(r, base, found);
        else if (Is(r, Dav, "status"))
            status = StatusCode(Text(r));
        else
            r.skipCurrentElement();
    }
    // A propstat with no readable status (0) or a non-2xx status, such as 404 for properties the
    // server lacks, contributes nothing.
    if (status < 200 || status > 299)
        return;
    // Only non-empty values overwrite, so a later 2xx propstat can add to an earlier one without
    // erasing it. Flags are OR-ed and reports appended, while a component set or calendar data
    // that is given replaces the earlier one.
    if (!found.etag.isEmpty())
        p.etag = found.etag;
    if (!found.contentType.isEmpty())
        p.contentType = found.contentType;
    if (!found.displayName.isEmpty())
        p.displayName = found.displayName;
    p.isCollection = p.isCollection || found.isCollection;
    p.isCalendar = p.isCalendar || found.isCalendar;
    if (found.hasComponentSet) {
        p.hasComponentSet = true;
        p.components = found.components;
    }
    if (!found.currentUserPrincipal.isEmpty())
        p.currentUserPrincipal = found.currentUserPrincipal;
    if (!found.calendarHomeSet.isEmpty())
        p.calendarHomeSet = found.calendarHomeSet;
    p.supportedReports += found.supportedReports;
    if (!found.syncToken.isEmpty())
        p.syncToken = found.syncToken;
    if (found.hasCalendarData) {
        p.hasCalendarData = true;
        p.calendarData = found.calendarData;
    }
}

// One <response>; a response naming several hrefs with one status gives one entry each.
void ReadResponse(QXmlStreamReader& r, const QUrl& base, QList<Response>& out)
{
    // All fields but href are shared: each href gets a copy of the same Response, including the
    // same status and properties.
    Response p;
    QStringList hrefs;
    while (r.readNextStartElement()) {
        if (Is(r, Dav, "href"))
            hrefs << NormaliseHref(Text(r), base);
        else if (Is(r, Dav, "status"))
            p.status = StatusCode(Text(r));
        else if (Is(r, Dav, "propstat"))
            ReadPropstat(r, base, p);
        else
            r.skipCurrentElement();
    }
    // Empty normalised hrefs are dropped, so a response with no usable href yields no entry.
    for (const QString& h : hrefs) {
        if (h.isEmpty())
            continue;
        p.href = h;
        out << p;
    }
}

} // namespace

QString NormaliseHref(const QString& href, const QUrl& base)
{
    const QString trimmed = href.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QUrl url(trimmed, QUrl::TolerantMode);
    if (!url.isValid())
        return {};
    QString path = base.resolved(url).path(QUrl::FullyDecoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return path;
}

QUrl UrlForHref(const QUrl& base, const QString& href)
{
    QUrl url = base;
    url.setPath(href, QUrl::DecodedMode);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

Multistatus ParseMultistatus(const QByteArray& xml, const QUrl& base)
{
    Multistatus m;
    QXmlStreamReader r(xml);
    // The root must be DAV:multistatus; otherwise the reader's error or a fixed text is returned
    // with ok false.
    if (!r.readNextStartElement() || !Is(r, Dav, "multistatus")) {
        m.error = r.hasError() ? r.errorString() : QStringLiteral("not a multistatus");
        return m;
    }
    while (r.readNextStartElement()) {
        if (Is(r, Dav, "response"))
            ReadResponse(r, base, m.responses);
        else if (Is(r, Dav, "sync-token"))
            m.syncToken = Text(r).toUtf8();
        else
            r.skipCurrentElement();
    }
    // The rest of the document must be well-formed too: a cut answer is no answer.
    while (!r.atEnd() && !r.hasError())
        r.readNext();
    // Any parse error other than a premature end discards the responses already read.
    if (r.hasError() && r.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        m.error = r.errorString();
        m.responses.clear();
        return m;
    }
    // A document that just stops, such as a body cut mid-transfer, is refused the same way: ok
    // stays false and no partial list is returned.
    if (r.error() == QXmlStreamReader::PrematureEndOfDocumentError || r.tokenType() != QXmlStreamReader::EndDocument) {
        m.error = QStringLiteral("the document ends early");
        m.responses.clear();
        return m;
    }
    m.ok = true;
    return m;
}

QStringList ParseErrorConditions(const QByteArray& xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    // Returns the local names of the DAV:error children, whatever their namespace. A body that is
    // not a DAV:error gives an empty list, and so does a malformed one rather than a partial list.
    if (!r.readNextStartElement() || !Is(r, Dav, "error"))
        return out;
    while (r.readNextStartElement()) {
        out << r.name().toString();
        r.skipCurrentElement();
    }
    return r.hasError() ? QStringList() : out;
}

namespace {

// Percent-encodes a decoded path for a request body, e.g. "/cal/a b.ics" becomes "/cal/a%20b.ics".
QString EncodedPath(const QString& href)
{
    QUrl url;
    url.setPath(href, QUrl::DecodedMode);
    return url.path(QUrl::FullyEncoded);
}

// Declares the DAV: and CalDAV namespaces on the root so later elements use the D and C prefixes;
// writeEndDocument in each caller closes every element still open.
void Start(QXmlStreamWriter& w, const char* root, const QString& ns)
{
    w.setAutoFormatting(false);
    w.writeStartDocument();
    w.writeNamespace(Dav, QStringLiteral("D"));
    w.writeNamespace(CalDav, QStringLiteral("C"));
    w.writeStartElement(ns, QLatin1String(root));
}

} // namespace

// Names are written as given, as empty elements of their namespace, so each must be a valid XML
// local name.
QByteArray PropfindBody(const QStringList& davProps, const QStringList& caldavProps)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    Start(w, "propfind", Dav);
    w.writeStartElement(Dav, QStringLiteral("prop"));
    for (const QString& p : davProps)
        w.writeEmptyElement(Dav, p);
    for (const QString& p : caldavProps)
        w.writeEmptyElement(CalDav, p);
    w.writeEndDocument();
    return out;
}

QByteArray SyncCollectionBody(const QByteArray& syncToken)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    Start(w, "sync-collection", Dav);
    w.writeTextElement(Dav, QStringLiteral("sync-token"), QString::fromUtf8(syncToken));
    // A sync-level of 1 asks only for the collection's direct members.
    w.writeTextElement(Dav, QStringLiteral("sync-level"), QStringLiteral("1"));
    w.writeStartElement(Dav, QStringLiteral("prop"));
    w.writeEmptyElement(Dav, QStringLiteral("getetag"));
    w.writeEmptyElement(Dav, QStringLiteral("getcontenttype"));
    w.writeEndDocument();
    return out;
}

QByteArray MultigetBody(const QStringList& hrefs)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    Start(w, "calendar-multiget", CalDav);
    w.writeStartElement(Dav, QStringLiteral("prop"));
    w.writeEmptyElement(Dav, QStringLiteral("getetag"));
    w.writeEmptyElement(CalDav, QStringLiteral("calendar-data"));
    // prop is closed here so that the hrefs follow it as siblings rather than children.
    w.writeEndElement();
    for (const QString& h : hrefs)
        w.writeTextElement(Dav, QStringLiteral("href"), EncodedPath(h));
    w.writeEndDocument();
    return out;
}

QByteArray UidQueryBody(const QString& uid)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    Start(w, "calendar-query", CalDav);
    w.writeStartElement(Dav, QStringLiteral("prop"));
    w.writeEmptyElement(Dav, QStringLiteral("getetag"));
    w.writeEndElement();
    w.writeStartElement(CalDav, QStringLiteral("filter"));
    w.writeStartElement(CalDav, QStringLiteral("comp-filter"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("VCALENDAR"));
    w.writeStartElement(CalDav, QStringLiteral("comp-filter"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("VJOURNAL"));
    w.writeStartElement(CalDav, QStringLiteral("prop-filter"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("UID"));
    w.writeStartElement(CalDav, QStringLiteral("text-match"));
    w.writeAttribute(QStringLiteral("collation"), QStringLiteral("i;octet"));
    // The uid is written as escaped character data, and i;octet makes the match compare bytes
    // exactly, with letter case significant.
    w.writeCharacters(uid);
    w.writeEndDocument();
    return out;
}

QByteArray MkcalendarBody(const QString& displayName, const QString& component)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    Start(w, "mkcalendar", CalDav);
    w.writeStartElement(Dav, QStringLiteral("set"));
    w.writeStartElement(Dav, QStringLiteral("prop"));
    w.writeTextElement(Dav, QStringLiteral("displayname"), displayName);
    w.writeStartElement(CalDav, QStringLiteral("supported-calendar-component-set"));
    // writeEmptyElement leaves the element open for attributes, so the name attribute lands on
    // comp.
    w.writeEmptyElement(CalDav, QStringLiteral("comp"));
    w.writeAttribute(QStringLiteral("name"), component);
    w.writeEndDocument();
    return out;
}

} // namespace notesync::dav
