/*
 * An in-memory RemoteJournal for sync tests. Each request passes through Begin, which numbers it
 * and lets the before hook fail it or change items first. It then ends in End, which swaps the
 * answer for NetworkError when its number equals loseAnswerOf, after the change has already been
 * made. Store and Drop share one revision counter: it numbers ETags, records in FChanged each
 * href's latest change, and serves as the sync token that List compares against.
 */
#include "fake_journal.h"

using notesync::RemoteResult;
using notesync::RemoteStatus;

namespace {
RemoteResult Answer(RemoteStatus status, int http)
{
    RemoteResult r;
    r.status = status;
    r.httpStatus = http;
    return r;
}
// The UIDs of a resource's components (one line each, unfolded as our tests write them).
QList<QByteArray> UidsOf(const QByteArray& ics)
{
    QList<QByteArray> uids;
    // Splitting on LF leaves a CR on CRLF lines, which trimmed removes. A UID folded onto a
    // continuation line is not seen.
    for (const QByteArray& line : ics.split('\n'))
        if (line.startsWith("UID:"))
            uids.append(line.mid(4).trimmed());
    return uids;
}
} // namespace

bool FakeJournal::Begin(const char* name, RemoteResult& r)
{
    // The counter advances even when the hook fails the request. Such a failure is returned
    // without going through End, so loseAnswerOf never replaces it.
    const int index = requests++;
    if (before) {
        r = before(index, name);
        if (!r.Ok())
            return false;
    }
    r = Answer(RemoteStatus::Ok, 200);
    return true;
}

RemoteResult FakeJournal::End(const RemoteResult& r) const
{
    if (requests - 1 != loseAnswerOf)
        return r;
    RemoteResult lost;
    lost.status = RemoteStatus::NetworkError;
    lost.message = QStringLiteral("connection dropped");
    return lost;
}

QByteArray FakeJournal::NextEtag()
{
    // For example, at revision 4 this returns "e5" in quotes and leaves the counter at 5.
    ++FRevision;
    return QByteArray("\"e") + QByteArray::number(FRevision) + "\"";
}

void FakeJournal::Store(const QString& href, const QByteArray& ics)
{
    items.insert(href, {NextEtag(), ics});
    FChanged.insert(href, FRevision);
}

void FakeJournal::Drop(const QString& href)
{
    items.remove(href);
    ++FRevision;
    FChanged.insert(href, FRevision);
}

RemoteResult FakeJournal::List(const QByteArray& syncToken, notesync::RemoteListing& out)
{
    RemoteResult r;
    if (!Begin("list", r))
        return r;
    out = {};
    if (tokens && !syncToken.isEmpty()) {
        bool ok = false;
        const qint64 since = syncToken.toLongLong(&ok);
        // Only tokens from FOldestToken up to the current revision are accepted. After
        // InvalidateTokens at revision 3 both values are 4, so the earlier token 3 is refused with
        // 403.
        if (!ok || since < FOldestToken || since > FRevision)
            return End(Answer(RemoteStatus::TokenInvalid, 403));
        out.complete = false;
        // FChanged keeps one revision per href, so an href that was stored and then dropped since
        // the token appears once, as removed.
        for (auto it = FChanged.cbegin(); it != FChanged.cend(); ++it) {
            if (it.value() <= since)
                continue;
            if (items.contains(it.key()))
                out.entries.append({it.key(), items.value(it.key()).etag});
            else
                out.removed.append(it.key());
        }
    } else {
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            out.entries.append({it.key(), it->etag});
    }
    if (tokens)
        out.syncToken = QByteArray::number(FRevision);
    return End(r);
}

RemoteResult FakeJournal::Fetch(const QStringList& hrefs, QList<notesync::RemoteResource>& out)
{
    RemoteResult r;
    if (!Begin("fetch", r))
        return r;
    out.clear();
    for (const QString& href : hrefs)
        if (items.contains(href))
            out.append({href, items.value(href).etag, items.value(href).ics});
    return End(r);
}

RemoteResult FakeJournal::Put(const QString& href, const QByteArray& ics, const QByteArray& ifMatch)
{
    RemoteResult r;
    if (!Begin("put", r))
        return r;
    const auto it = items.constFind(href);
    // An empty ifMatch means create-only, so any existing item fails the request. Otherwise the
    // item must exist and carry exactly that ETag.
    if (ifMatch.isEmpty() ? it != items.cend() : (it == items.cend() || it->etag != ifMatch))
        return End(Answer(RemoteStatus::PreconditionFailed, 412));
    // As CalDAV servers do: a UID lives in one resource of the collection.
    for (const QByteArray& uid : UidsOf(ics))
        for (auto other = items.cbegin(); other != items.cend(); ++other)
            if (other.key() != href && UidsOf(other->ics).contains(uid))
                return End(Answer(RemoteStatus::UidConflict, 409));
    Store(href, ics);
    r.httpStatus = 201;
    r.etag = items.value(href).etag;
    return End(r);
}

RemoteResult FakeJournal::Remove(const QString& href, const QByteArray& ifMatch)
{
    RemoteResult r;
    if (!Begin("delete", r))
        return r;
    const auto it = items.constFind(href);
    if (it == items.cend())
        return End(Answer(RemoteStatus::NotFound, 404));
    if (it->etag != ifMatch)
        return End(Answer(RemoteStatus::PreconditionFailed, 412));
    Drop(href);
    r.httpStatus = 204;
    return End(r);
}

RemoteResult FakeJournal::FindUid(const QString& uid, QStringList& hrefs)
{
    RemoteResult r;
    if (!Begin("find", r))
        return r;
    hrefs.clear();
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        for (const QByteArray& held : UidsOf(it->ics))
            if (held.contains(uid.toUtf8())) {
                hrefs.append(it.key());
                break;
            }
    return End(r);
}
