/*
 * Speaks CalDAV by building requests with the dav:: XML helpers, sending them through DavHttp and
 * reading the multistatus answers. Discover starts at the given address and, if needed, follows
 * current-user-principal, /.well-known/caldav and calendar-home-set to a home set whose calendars
 * it lists. CreateJournalCollection sends MKCALENDAR under that home set, and OpenCollection wraps
 * one collection as a CalDavCollection. That object lists members with a sync-collection REPORT
 * when a one-time probe (cached in syncSupported_) finds support, and with a Depth 1 PROPFIND
 * otherwise. It fetches bodies by calendar-multiget in batches and writes or deletes single
 * resources under ETag preconditions; every answer becomes a RemoteResult through Checked or
 * ResultOfStatus.
 */
#include "sync/caldav.h"

#include "sync/dav_http.h"
#include "sync/dav_xml.h"

#include <QSet>
#include <QUuid>

namespace notesync {

namespace {

// Hrefs per calendar-multiget REPORT. For example, 250 hrefs go out as three requests of 100, 100
// and 50.
constexpr int MultigetBatch = 100;
constexpr int MaxSyncPages = 100; // a server that truncates its sync listing, page by page

const QByteArray Propfind = "PROPFIND";
const QByteArray Report = "REPORT";

// Lets SamePath treat "/cal" and "/cal/" as the same collection; callers also use it to give
// collection hrefs a trailing slash before resolving them.
QString WithSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

bool SamePath(const QString& a, const QString& b)
{
    return WithSlash(a) == WithSlash(b);
}

// The answer's result: its transport failure, or its HTTP status when that is not `expected`.
RemoteResult Checked(const HttpAnswer& a, int expected)
{
    if (!a.result.Ok())
        return a.result;
    // Only the exact expected code passes. A PROPFIND answered with 200 instead of 207 becomes
    // BadResponse below, while a 404 keeps the failure that ResultOfStatus gives it.
    if (a.status == expected)
        return a.result;
    RemoteResult r = ResultOfStatus(a.status, a.body);
    if (r.Ok()) // another 2xx than the one a DAV request answers with
        r = Failure(RemoteStatus::BadResponse, QStringLiteral("服务器的回应无法读取（HTTP %1），它可能不支持 CalDAV").arg(a.status), a.status);
    return r;
}

// Reads a 207 answer; BadResponse when it cannot be read.
RemoteResult ReadMultistatus(const HttpAnswer& a, dav::Multistatus& m)
{
    RemoteResult r = Checked(a, 207);
    if (!r.Ok())
        return r;
    m = dav::ParseMultistatus(a.body, a.url);
    if (!m.ok)
        return Failure(RemoteStatus::BadResponse, QStringLiteral("服务器的回应无法读取（%1）").arg(m.error), a.status);
    return r;
}

HttpAnswer PropfindAt(DavHttp& http, const QUrl& url, int depth, const QStringList& davProps,
                      const QStringList& caldavProps)
{
    // Depth 0 asks about the URL alone; Depth 1 also asks about its direct members.
    return http.Send(Propfind, url, dav::PropfindBody(davProps, caldavProps),
                     {{"Depth", QByteArray::number(depth)}});
}

// Finds the response for `path`. When no href matches but the answer holds exactly one response,
// that one is taken, so a server that spells the href differently still counts; otherwise null.
const dav::Response* ResponseFor(const dav::Multistatus& m, const QString& path)
{
    for (const dav::Response& r : m.responses)
        if (SamePath(r.href, path))
            return &r;
    return m.responses.size() == 1 ? &m.responses.first() : nullptr;
}

bool TakesJournals(const dav::Response& r)
{
    // A calendar that states no component set is taken to accept any component, journals included.
    return !r.hasComponentSet || r.components.contains(QLatin1String("VJOURNAL"));
}

CollectionInfo InfoOf(const dav::Response& r, const QUrl& base)
{
    CollectionInfo c;
    // The href gets a trailing slash before it is resolved, so every collection URL reported ends
    // in "/".
    c.url = dav::UrlForHref(base, WithSlash(r.href));
    c.displayName = r.displayName;
    c.takesJournals = TakesJournals(r);
    return c;
}

// A member the sync cares about: an iCalendar resource, not a sub-collection.
bool IsCalendarObject(const dav::Response& r)
{
    if (r.isCollection)
        return false;
    // A content type, when present, decides on its own; only without one does an ".ics" suffix
    // count.
    if (!r.contentType.isEmpty())
        return r.contentType.startsWith(QLatin1String("text/calendar"), Qt::CaseInsensitive);
    return r.href.endsWith(QLatin1String(".ics"), Qt::CaseInsensitive);
}

class CalDavCollection final : public RemoteJournal {
public:
    // The path is normalised and given a trailing slash. path_ keeps the decoded form of it, which
    // is used to spot the collection's own entry in answers and to build new hrefs in HrefFor.
    CalDavCollection(const QUrl& url, const Credentials& credentials, const ConnectionPolicy& policy)
        : url_(dav::UrlForHref(url, WithSlash(dav::NormaliseHref(url.path(QUrl::FullyEncoded), url)))),
          path_(url_.path(QUrl::FullyDecoded)), http_(credentials, policy)
    {
    }

    RemoteResult List(const QByteArray& syncToken, RemoteListing& out) override
    {
        // Starts from an empty listing so that nothing from an earlier call remains in `out`.
        out = RemoteListing();
        // With a token only the changes since it are asked for, and no fallback is tried, so a
        // refusal goes back to the caller.
        if (!syncToken.isEmpty())
            return SyncList(syncToken, out);
        // The first token-less listing probes for sync support. A failed probe is returned as it
        // is rather than guessed around.
        if (syncSupported_ < 0) {
            const RemoteResult probe = ProbeSync();
            if (!probe.Ok())
                return probe;
        }
        if (syncSupported_ > 0) {
            const RemoteResult r = SyncList({}, out);
            // A server that advertises sync yet refuses the report is listed the plain way.
            const bool refused = r.status == RemoteStatus::BadResponse || r.httpStatus == 400 || r.httpStatus == 403
                || r.httpStatus == 405 || r.httpStatus == 501;
            if (!refused)
                return r;
            // Remembered, so later token-less listings go straight to PROPFIND. `out` is reset
            // because SyncList may have filled part of it before failing.
            syncSupported_ = 0;
            out = RemoteListing();
        }
        return PropfindList(out);
    }

    RemoteResult Fetch(const QStringList& hrefs, QList<RemoteResource>& out) override
    {
        out.clear();
        for (qsizetype from = 0; from < hrefs.size(); from += MultigetBatch) {
            const QStringList batch = hrefs.mid(from, MultigetBatch);
            QSet<QString> wanted;
            for (const QString& h : batch)
                wanted.insert(dav::NormaliseHref(h, url_));
            const HttpAnswer a = http_.Send(Report, url_, dav::MultigetBody(QStringList(wanted.begin(), wanted.end())),
                                            {{"Depth", "1"}});
            dav::Multistatus m;
            const RemoteResult r = ReadMultistatus(a, m);
            if (!r.Ok())
                return r;
            for (const dav::Response& resp : m.responses) {
                // Keeps only responses that carry calendar-data for an href asked for in this
                // batch. Each href is kept at most once, because remove succeeds only the first
                // time.
                if (!resp.hasCalendarData || !wanted.remove(resp.href))
                    continue;
                // A per-resource status of 0 is accepted like a 2xx; any other non-2xx status
                // skips that href.
                if (resp.status != 0 && (resp.status < 200 || resp.status > 299))
                    continue;
                out << RemoteResource{resp.href, resp.etag, resp.calendarData};
            }
        }
        // Hrefs the server left out are simply absent from `out`, and the call still succeeds.
        return {};
    }

    RemoteResult Put(const QString& href, const QByteArray& ics, const QByteArray& ifMatch) override
    {
        DavHttp::Headers headers{{"Content-Type", "text/calendar; charset=utf-8"}};
        // An empty ifMatch means a new resource: If-None-Match * makes the server refuse to
        // overwrite an existing one. Otherwise, If-Match makes the PUT fail if the resource
        // changed since that ETag.
        if (ifMatch.isEmpty())
            headers.append(qMakePair(QByteArray("If-None-Match"), QByteArray("*")));
        else
            headers.append(qMakePair(QByteArray("If-Match"), ifMatch));
        const HttpAnswer a = http_.Send("PUT", ResourceUrl(href), ics, headers);
        RemoteResult r = a.result.Ok() ? ResultOfStatus(a.status, a.body) : a.result;
        const QByteArray etag = a.Header("ETag").trimmed();
        if (r.Ok() && !etag.startsWith("W/")) // a weak tag would not do for If-Match
            r.etag = etag;
        return r;
    }

    RemoteResult Remove(const QString& href, const QByteArray& ifMatch) override
    {
        DavHttp::Headers headers;
        // Without an ETag the DELETE is sent with no condition.
        if (!ifMatch.isEmpty())
            headers.append(qMakePair(QByteArray("If-Match"), ifMatch));
        const HttpAnswer a = http_.Send("DELETE", ResourceUrl(href), {}, headers);
        return a.result.Ok() ? ResultOfStatus(a.status, a.body) : a.result;
    }

    RemoteResult FindUid(const QString& uid, QStringList& hrefs) override
    {
        hrefs.clear();
        dav::Multistatus m;
        const RemoteResult r =
            ReadMultistatus(http_.Send(Report, url_, dav::UidQueryBody(uid), {{"Depth", "1"}}), m);
        if (!r.Ok())
            return r;
        // Skips the collection's own entry, and does not count responses with a non-2xx status as
        // holding the UID.
        for (const dav::Response& resp : m.responses)
            if (!SamePath(resp.href, path_) && (resp.status == 0 || (resp.status >= 200 && resp.status <= 299)))
                hrefs << resp.href;
        return r;
    }

    // path_ ends in "/", so the file name is appended directly as the last path segment.
    QString HrefFor(const QString& fileName) const override { return path_ + fileName; }

private:
    QUrl ResourceUrl(const QString& href) const { return dav::UrlForHref(url_, dav::NormaliseHref(href, url_)); }

    // Whether the collection has WebDAV sync: the report is listed, or it has a token.
    RemoteResult ProbeSync()
    {
        dav::Multistatus m;
        const RemoteResult r = ReadMultistatus(
            PropfindAt(http_, url_, 0, {QStringLiteral("supported-report-set"), QStringLiteral("sync-token")}, {}), m);
        if (!r.Ok())
            return r;
        const dav::Response* self = ResponseFor(m, path_);
        // Support means the report is advertised or the collection has a sync-token. When no
        // response matches the collection, the value is 0 and the PROPFIND listing is used.
        syncSupported_ = self && (self->supportedReports.contains(QLatin1String("sync-collection"))
                                  || !self->syncToken.isEmpty());
        return r;
    }

    RemoteResult SyncList(QByteArray token, RemoteListing& out)
    {
        // A token-less request returns the whole collection, so the listing is complete and no
        // removals are collected. With a token the answer is a delta, and its 404 or 410 entries
        // become removals.
        out.complete = token.isEmpty();
        for (int page = 0; page < MaxSyncPages; ++page) {
            dav::Multistatus m;
            const RemoteResult r =
                ReadMultistatus(http_.Send(Report, url_, dav::SyncCollectionBody(token), {{"Depth", "0"}}), m);
            if (!r.Ok())
                return r;
            bool truncated = false;
            for (const dav::Response& resp : m.responses) {
                if (SamePath(resp.href, path_)) {
                    truncated = resp.status == 507; // more to come with the new token
                    continue;
                }
                if (resp.status == 404 || resp.status == 410) {
                    if (!out.complete)
                        out.removed << resp.href;
                } else if (IsCalendarObject(resp)) {
                    out.entries << RemoteEntry{resp.href, resp.etag};
                }
            }
            // The last page's token is the one handed back for the next List.
            out.syncToken = m.syncToken;
            // Stops when the page was not truncated, or when the server gave no new token or the
            // same one again, since asking again would repeat that page. For example, a 507 page
            // with token t2 after a request with t1 asks again from t2.
            if (!truncated || m.syncToken.isEmpty() || m.syncToken == token)
                return r;
            token = m.syncToken;
        }
        // After 100 truncated pages the listing fails; `out` keeps what was gathered so far.
        return Failure(RemoteStatus::BadResponse, QStringLiteral("服务器的同步列表没有结束"));
    }

    RemoteResult PropfindList(RemoteListing& out)
    {
        dav::Multistatus m;
        const RemoteResult r = ReadMultistatus(
            PropfindAt(http_, url_, 1,
                       {QStringLiteral("resourcetype"), QStringLiteral("getetag"), QStringLiteral("getcontenttype")}, {}),
            m);
        if (!r.Ok())
            return r;
        // A PROPFIND listing names every member, so it is complete and `removed` stays empty.
        out.complete = true;
        for (const dav::Response& resp : m.responses)
            if (!SamePath(resp.href, path_) && IsCalendarObject(resp))
                out.entries << RemoteEntry{resp.href, resp.etag};
        return r;
    }

    QUrl url_;
    QString path_; // with its trailing slash
    DavHttp http_;
    int syncSupported_ = -1; // not asked yet
};

// Asked of each candidate: whether it is a calendar, its name and the components it accepts.
const QStringList CollectionDavProps{QStringLiteral("resourcetype"), QStringLiteral("displayname")};
const QStringList CollectionCalDavProps{QStringLiteral("supported-calendar-component-set")};

// The principal's calendar-home-set, or an empty path.
QString HomeSetOf(DavHttp& http, const QUrl& principal, RemoteResult& result)
{
    // The outcome goes to `result` so that each caller decides whether a failure matters. Only the
    // first home-set href is used.
    dav::Multistatus m;
    result = ReadMultistatus(PropfindAt(http, principal, 0, {}, {QStringLiteral("calendar-home-set")}), m);
    if (!result.Ok())
        return {};
    const dav::Response* self = ResponseFor(m, principal.path(QUrl::FullyDecoded));
    return self && !self->calendarHomeSet.isEmpty() ? self->calendarHomeSet.first() : QString();
}

QString FoundMessage(const QList<CollectionInfo>& collections)
{
    qsizetype journals = 0;
    for (const CollectionInfo& c : collections)
        journals += c.takesJournals ? 1 : 0;
    if (collections.isEmpty())
        return QStringLiteral("连接成功，服务器上还没有日历");
    if (journals == 0)
        return QStringLiteral("连接成功，找到 %1 个日历，但都不能存放记事（VJOURNAL）").arg(collections.size());
    return QStringLiteral("连接成功，找到 %1 个日历，其中 %2 个可以存放记事").arg(collections.size()).arg(journals);
}

} // namespace

DiscoveryResult Discover(const QUrl& address, const Credentials& credentials, const ConnectionPolicy& policy)
{
    DiscoveryResult d;
    // CheckTransport's verdict on the address and policy can end discovery before any request is
    // sent.
    d.result = CheckTransport(address, policy);
    if (!d.result.Ok())
        return d;
    DavHttp http(credentials, policy);
    QUrl start = address;
    // An address with no path is asked about at "/".
    if (start.path().isEmpty())
        start.setPath(QStringLiteral("/"));

    // The address itself: a calendar, a principal, a home set, or nothing of DAV.
    const HttpAnswer first = PropfindAt(http, start, 0,
                                        CollectionDavProps + QStringList{QStringLiteral("current-user-principal")},
                                        CollectionCalDavProps + QStringList{QStringLiteral("calendar-home-set")});
    if (!first.result.Ok()) {
        d.result = first.result;
        return d;
    }
    // Hrefs found later are resolved against the URL the answer came from, not the one that was
    // asked.
    QUrl base = first.url;
    QString principal, homeSet;
    bool isCollection = false;
    if (first.status == 207) {
        dav::Multistatus m;
        d.result = ReadMultistatus(first, m);
        if (!d.result.Ok())
            return d;
        if (const dav::Response* self = ResponseFor(m, first.url.path(QUrl::FullyDecoded))) {
            // A calendar address stands alone: it is the only collection reported, and the home
            // set is looked up only as the place for a new collection.
            if (self->isCalendar) {
                d.addressIsCollection = true;
                d.collections << InfoOf(*self, base);
                // Where a new collection would go: the owner's home set, else the parent.
                RemoteResult ignored;
                // A failed home-set lookup is ignored here, and the parent folder stands in.
                if (!self->currentUserPrincipal.isEmpty())
                    homeSet = HomeSetOf(http, dav::UrlForHref(base, self->currentUserPrincipal), ignored);
                if (homeSet.isEmpty()) {
                    QString parent = WithSlash(self->href);
                    parent.chop(1);
                    // For example, the href "/dav/cal/work/" is chopped to "/dav/cal/work" and cut
                    // after its last slash, giving "/dav/cal/".
                    homeSet = parent.left(parent.lastIndexOf(QLatin1Char('/')) + 1);
                }
                d.homeSet = dav::UrlForHref(base, WithSlash(homeSet));
                d.result.message = FoundMessage(d.collections);
                return d;
            }
            // Not a calendar: what it says about its principal and home set feeds the steps below,
            // and isCollection lets a plain folder serve as the home set.
            principal = self->currentUserPrincipal;
            homeSet = self->calendarHomeSet.value(0);
            isCollection = self->isCollection;
        }
    } else if (first.status == 401) {
        d.result = ResultOfStatus(first.status, first.body);
        return d;
    } else if (first.status == 404 && start.path() != QLatin1String("/")) {
        d.result = Failure(RemoteStatus::NotFound, QStringLiteral("服务器上没有这个地址：%1").arg(start.path()), 404);
        return d;
    }

    // The server's root: /.well-known/caldav leads to the user's principal.
    if (principal.isEmpty() && homeSet.isEmpty()) {
        QUrl known = start;
        known.setPath(QStringLiteral("/.well-known/caldav"));
        // The query is cleared so that only the well-known path is asked.
        known.setQuery(QString());
        const HttpAnswer a = PropfindAt(http, known, 0, {QStringLiteral("current-user-principal")}, {});
        // A transport failure or a 401 stops here. Other statuses, such as 404, leave the
        // principal empty and fall through to the NotFound below.
        if (!a.result.Ok() || a.status == 401) {
            d.result = a.result.Ok() ? ResultOfStatus(a.status, a.body) : a.result;
            return d;
        }
        if (a.status == 207) {
            // Parsed without ReadMultistatus, so an unreadable answer just yields no principal;
            // base moves to the answer's URL for resolving that principal.
            const dav::Multistatus m = dav::ParseMultistatus(a.body, a.url);
            for (const dav::Response& r : m.responses)
                if (!r.currentUserPrincipal.isEmpty()) {
                    principal = r.currentUserPrincipal;
                    base = a.url;
                    break;
                }
        }
    }
    // A home set named at the address is used as it is. Only a principal without one needs another
    // PROPFIND, and a failure there ends discovery.
    if (homeSet.isEmpty() && !principal.isEmpty()) {
        RemoteResult r;
        homeSet = HomeSetOf(http, dav::UrlForHref(base, principal), r);
        if (!r.Ok()) {
            d.result = r;
            return d;
        }
    }
    if (homeSet.isEmpty() && isCollection)
        homeSet = first.url.path(QUrl::FullyDecoded); // a folder of calendars given directly
    // No route gave a home set, so the result is NotFound, carrying the status of the first
    // answer.
    if (homeSet.isEmpty()) {
        d.result = Failure(RemoteStatus::NotFound,
                        QStringLiteral("在这个地址找不到日历服务（CalDAV），请检查地址"), first.status);
        return d;
    }

    d.homeSet = dav::UrlForHref(base, WithSlash(homeSet));
    dav::Multistatus m;
    // Depth 1 returns the home set and its members; only calendars other than the home set itself
    // are reported.
    d.result = ReadMultistatus(PropfindAt(http, d.homeSet, 1, CollectionDavProps, CollectionCalDavProps), m);
    if (!d.result.Ok())
        return d;
    for (const dav::Response& r : m.responses)
        if (r.isCalendar && !SamePath(r.href, d.homeSet.path(QUrl::FullyDecoded)))
            d.collections << InfoOf(r, d.homeSet);
    d.result.message = FoundMessage(d.collections);
    return d;
}

RemoteResult CreateJournalCollection(const QUrl& homeSet, const QString& displayName, const Credentials& credentials,
                                     const ConnectionPolicy& policy, QUrl* created)
{
    RemoteResult check = CheckTransport(homeSet, policy);
    if (!check.Ok())
        return check;
    DavHttp http(credentials, policy);
    // A name of our own choosing: safe in any path, never taken by chance.
    const QString path = WithSlash(dav::NormaliseHref(homeSet.path(QUrl::FullyEncoded), homeSet))
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('/');
    // For example, a home set at "/dav/cal" gives "/dav/cal/" plus a fresh UUID and "/", a new
    // collection path ending in a slash.
    const QUrl url = dav::UrlForHref(homeSet, path);
    const HttpAnswer a = http.Send("MKCALENDAR", url, dav::MkcalendarBody(displayName, QStringLiteral("VJOURNAL")));
    RemoteResult r = a.result.Ok() ? ResultOfStatus(a.status, a.body) : a.result;
    // Any 2xx other than 201 is treated as not created. A 403 or 405 keeps its failure status but
    // gets a message about permission.
    if (r.Ok() && a.status != 201)
        r = Failure(RemoteStatus::BadResponse, QStringLiteral("服务器没有新建日历（HTTP %1）").arg(a.status), a.status);
    else if (a.status == 403 || a.status == 405)
        r.message = QStringLiteral("服务器不允许在这里新建日历（HTTP %1）").arg(a.status);
    // `created` is written only on success, and only when the caller passed a pointer.
    if (r.Ok()) {
        r.message = QStringLiteral("已新建“%1”").arg(displayName);
        if (created)
            *created = url;
    }
    return r;
}

std::unique_ptr<RemoteJournal> OpenCollection(const QUrl& collection, const Credentials& credentials,
                                              const ConnectionPolicy& policy)
{
    // The URL is not checked here; a wrong one shows up as the failure of the first method called
    // on the collection.
    return std::make_unique<CalDavCollection>(collection, credentials, policy);
}

} // namespace notesync
