/*
 * Turns the typed server address into a URL, orders the discovered collections that accept
 * journals with the typed address first, and builds the one-line Chinese verdict of a connection
 * test. DescribeDiscovery checks the discovery status first and returns on any failure. Only after
 * a successful discovery does it look at the journal collections from JournalCollections, and then
 * at the home set, to tell the user whether a notes calendar exists or can be made.
 */
#include "sync/sync_setup.h"

namespace notesync {

namespace {

// Both sides drop a trailing slash and resolve dot segments before comparing, so a collection URL
// ending in "/cal/" equals one ending in "/cal".
bool SameCollection(const QUrl& a, const QUrl& b)
{
    return a.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments)
           == b.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
}

} // namespace

QUrl AddressOf(const QString& text)
{
    const QString t = text.trimmed();
    // Trimming comes first, so spaces around the address are accepted, but a space inside it
    // rejects the text.
    if (t.isEmpty() || t.contains(QLatin1Char(' ')))
        return {};
    // Text without "://" is given https, so a bare host name becomes an https URL; StrictMode
    // makes malformed text invalid instead of silently repairing it.
    QUrl url(t.contains(QStringLiteral("://")) ? t : QStringLiteral("https://") + t, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return {};
    // A bare host gets the root path, so every returned URL has a path.
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    return url;
}

QList<CollectionInfo> JournalCollections(const DiscoveryResult& found, const QUrl& address)
{
    QList<CollectionInfo> list;
    for (const CollectionInfo& c : found.collections) {
        if (!c.takesJournals)
            continue;
        // The collection matching the typed address goes to the front; the others keep their
        // discovery order.
        if (SameCollection(c.url, address))
            list.prepend(c);
        else
            list.append(c);
    }
    return list;
}

QString DescribeDiscovery(const DiscoveryResult& found, const QUrl& address)
{
    const RemoteResult& r = found.result;
    // The server's own message is preferred; the generic text for the status is the fallback.
    const QString why = r.message.isEmpty() ? DescribeStatus(r.status) : r.message;
    switch (r.status) {
    case RemoteStatus::Ok:
        break;
    case RemoteStatus::Unauthorized:
        return QStringLiteral("密码：服务器不接受这个用户名和密码（%1）").arg(why);
    case RemoteStatus::TlsError:
        return QStringLiteral("加密连接（TLS）：%1").arg(why);
    default:
        return QStringLiteral("地址：%1").arg(why);
    }
    const QList<CollectionInfo> journals = JournalCollections(found, address);
    if (!journals.isEmpty()) {
        // The "this address is the calendar" wording needs both the discovery flag and the first
        // journal collection matching the address; otherwise only the count is reported.
        if (found.addressIsCollection && SameCollection(journals.first().url, address))
            return QStringLiteral("连接成功：这个地址就是一个可以存放记事的日历");
        return QStringLiteral("连接成功：找到 %1 个可以存放记事的日历").arg(journals.size());
    }
    // With no journal collection and no home set, there is nowhere to create one, so this is
    // reported as unsupported.
    if (found.homeSet.isEmpty())
        return QStringLiteral("不支持记事：服务器上没有可以存放记事（VJOURNAL）的日历，也找不到新建日历的位置");
    return QStringLiteral("连接成功，但服务器上还没有可以存放记事（VJOURNAL）的日历：可以新建“%1”").arg(NewCollectionName);
}

} // namespace notesync
