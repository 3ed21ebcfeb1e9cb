// The CalDAV client against a real Radicale on 127.0.0.1: finding the
// calendars, writing with preconditions, listings full and incremental, and a
// proxy in front of the server that cuts answers, fails and stalls.

#include "tests/sync/fault_proxy.h"
#include "tests/sync/radicale_server.h"

#include "sync/caldav.h"
#include "sync/dav_http.h"
#include "sync/dav_xml.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>

#include <thread>

using namespace notesync;
using synctest::FaultProxy;

// QTest::addColumn and QFETCH need these types known to the meta-type system, or the data-driven
// slots would not compile.
Q_DECLARE_METATYPE(notesync::RemoteStatus)
Q_DECLARE_METATYPE(synctest::FaultProxy::Mode)

namespace {

// The Radicale user whose home holds every collection made here; discover_data also tries this
// name with a wrong password.
const Credentials Alice{QStringLiteral("alice"), QStringLiteral("secret")};

// Builds a minimal iCalendar VJOURNAL with CRLF line endings as UTF-8 bytes. Callers give each
// resource its own uid, because the same UID at a second href is refused with UidConflict.
QByteArray Journal(const QString& uid, const QString& day, const QString& text)
{
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//caldav client//EN\r\nBEGIN:VJOURNAL\r\nUID:" + uid
            + "\r\nDTSTAMP:20240210T080000Z\r\nDTSTART;VALUE=DATE:" + day + "\r\nSUMMARY:" + text
            + "\r\nEND:VJOURNAL\r\nEND:VCALENDAR\r\n")
        .toUtf8();
}

// A 5 second timeout keeps failing requests short; faults lowers it to 1 second, and
// cancelWhileStalled raises it to 30.
ConnectionPolicy Quick()
{
    ConnectionPolicy p;
    p.timeoutMs = 5000;
    return p;
}

// Collects the hrefs as a set, so listings are compared without depending on the order the server
// gives.
QSet<QString> Hrefs(const QList<RemoteEntry>& entries)
{
    QSet<QString> out;
    for (const RemoteEntry& e : entries)
        out.insert(e.href);
    return out;
}

// Gives an empty array when the href is absent, so a comparison against a real ETag then fails.
QByteArray EtagOf(const QList<RemoteEntry>& entries, const QString& href)
{
    for (const RemoteEntry& e : entries)
        if (e.href == href)
            return e.etag;
    return {};
}

// Listening on port 0 makes the system pick a free port; the probe closes on return, so a
// connection to that port is refused.
quint16 ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when probe goes
}

// Returns empty bytes when the file cannot be opened, which leaves the certificate or key null and
// SelfSignedServer::Ready false.
QByteArray ReadTestFile(const char* name)
{
    QFile f(QStringLiteral(DORVEL_SYNC_TEST_DATA "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A TLS server with a certificate nobody signed.
class SelfSignedServer : public QTcpServer {
public:
    SelfSignedServer()
        : certificate_(ReadTestFile("self_signed_cert.pem")), key_(ReadTestFile("self_signed_key.pem"), QSsl::Rsa)
    {
    }
    // Lets the test fail on a clear check when the PEM files are not there, instead of failing
    // later in the handshake.
    bool Ready() const { return !certificate_.isNull() && !key_.isNull(); }

protected:
    // Each accepted connection becomes a QSslSocket owned by the server and starts the server side
    // of the handshake; no HTTP is ever answered, so only the client's verdict on the certificate
    // matters.
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(certificate_);
        socket->setPrivateKey(key_);
        socket->startServerEncryption();
    }

private:
    QSslCertificate certificate_;
    QSslKey key_;
};

// A tiny HTTP/1.1 server with canned answers by path, keeping connections
// open: it shows how many connections the client opens and what it sends.
class CannedServer : public QTcpServer {
public:
    // The keys are request paths exactly as the client sends them, percent-encoding included; a
    // path that is not here gets a 404.
    QMap<QString, QByteArray> answers; // path -> the whole answer
    // Counts accepted TCP connections, so a test can tell whether the client reused one
    // connection.
    int connections = 0;
    // Holds the request line and headers of each request, without the blank line and the body, in
    // arrival order.
    QList<QByteArray> heads; // every request's line and headers

    // Always sets Content-Length so the client finds the end of the answer and can keep the
    // connection; each header passed in must end in CRLF. Answer("404 Not Found") gives "HTTP/1.1
    // 404 Not Found\r\nContent-Length: 0\r\n\r\n".
    static QByteArray Answer(const QByteArray& statusLine, const QByteArray& headers = {}, const QByteArray& body = {})
    {
        return "HTTP/1.1 " + statusLine + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size())
            + "\r\n\r\n" + body;
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        ++connections;
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        // The buffer is shared with the lambda so bytes that arrive over several readyRead signals
        // add up to one request.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // The loop runs while a non-zero length comes back, taking one whole request off the
            // front each time, so several requests that arrive together are each answered in turn.
            while (const qsizetype length = synctest::HttpRequestLength(*buffer)) {
                const QByteArray head = buffer->left(buffer->indexOf("\r\n\r\n"));
                buffer->remove(0, length);
                heads << head;
                // The path is the second space-separated word of the request line: "PUT /cal/0.ics
                // HTTP/1.1" gives "/cal/0.ics".
                const QString path = QString::fromLatin1(head.split(' ').value(1));
                socket->write(answers.value(path, Answer("404 Not Found")));
            }
        });
    }
};

// Wraps the given response elements in a 207 multistatus, with DAV: as the default namespace and
// C: bound to the CalDAV namespace used by PropResponse callers.
QByteArray Multistatus(const QByteArray& responses)
{
    return CannedServer::Answer("207 Multi-Status", "Content-Type: application/xml\r\n",
                                "<multistatus xmlns=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">" + responses
                                    + "</multistatus>");
}

// One response element for href, with a single propstat that reports the given properties as 200
// OK.
QByteArray PropResponse(const QByteArray& href, const QByteArray& props)
{
    return "<response><href>" + href + "</href><propstat><prop>" + props
        + "</prop><status>HTTP/1.1 200 OK</status></propstat></response>";
}

} // namespace

// QTest runs the slots in their declared order after initTestCase. They share one Radicale server
// and one collection, and discover must run before the slots that add collections under alice, or
// its check that only two calendars exist would fail.
class CalDavClientTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void discover_data();
    void discover();
    void conditionalWrites();
    void listings();
    void multiget();
    void faults_data();
    void faults();
    void answerOverTheSizeCap();
    void listingWithoutSyncReports();
    void untrustedCertificate();
    void wellKnownAndRedirects();
    void oneConnectionForManyRequests();
    void cancelWhileStalled();

private:
    // Makes a new journal collection under alice each time it is called. It returns the created
    // URL, or an empty one after a warning if creation failed.
    QUrl NewCollection();

    // Started once in initTestCase and kept for every slot.
    std::unique_ptr<synctest::RadicaleServer> server_;
    // The journal collection made in initTestCase, used by discover, conditionalWrites,
    // cancelWhileStalled and, by path, through the proxy.
    QUrl collection_;
};

QUrl CalDavClientTest::NewCollection()
{
    QUrl created;
    const RemoteResult r =
        CreateJournalCollection(server_->UserUrl(QStringLiteral("alice")), QStringLiteral("Dorvel记事"), Alice, Quick(), &created);
    if (!r.Ok())
        qWarning() << r.message;
    return created;
}

// Starts Radicale and makes the shared journal collection. It then adds an events-only calendar
// with a plain MKCALENDAR, so alice's home holds exactly two calendars, of which only one takes
// notes.
void CalDavClientTest::initTestCase()
{
    server_ = std::make_unique<synctest::RadicaleServer>();
    QVERIFY2(server_->Start(), qPrintable(server_->Error()));
    collection_ = NewCollection();
    QVERIFY(collection_.isValid());
    // The collection must sit under alice's home and end in a slash, because HrefFor appends file
    // names to this path.
    QVERIFY(collection_.path().startsWith(QLatin1String("/alice/")));
    QVERIFY(collection_.path().endsWith(QLatin1Char('/')));
    // A calendar for events only, which the discovery must not offer for notes.
    DavHttp http(Alice, Quick());
    const HttpAnswer a = http.Send("MKCALENDAR", server_->UserUrl(QStringLiteral("alice")).resolved(QUrl("events/")),
                                   dav::MkcalendarBody(QStringLiteral("日程"), QStringLiteral("VEVENT")));
    // 201 Created confirms the events calendar exists before discovery runs.
    QCOMPARE(a.status, 201);
}

// Each row gives the address to discover, a password, the expected status, whether the address is
// itself a collection, and a fragment the user-facing message must contain.
void CalDavClientTest::discover_data()
{
    QTest::addColumn<QUrl>("address");
    QTest::addColumn<QString>("password");
    QTest::addColumn<RemoteStatus>("status");
    QTest::addColumn<bool>("isCollection");
    QTest::addColumn<QString>("messagePart");

    const QUrl base = server_->BaseUrl();
    QTest::newRow("server root") << base << "secret" << RemoteStatus::Ok << false << "其中 1 个可以存放记事";
    // The two calendars are collection_ and the events calendar from initTestCase.
    QTest::newRow("user's home") << server_->UserUrl("alice") << "secret" << RemoteStatus::Ok << false << "找到 2 个日历";
    QTest::newRow("the collection") << collection_ << "secret" << RemoteStatus::Ok << true << "连接成功";
    QTest::newRow("wrong password") << base << "wrong" << RemoteStatus::Unauthorized << false << "密码不正确";
    QTest::newRow("no such address") << base.resolved(QUrl("/alice/nothing/")) << "secret" << RemoteStatus::NotFound
                                     << false << "/alice/nothing/";
    // Plain http to a non-loopback host comes back as TlsError, with a message carrying the
    // wording of the option to go on without encryption.
    QTest::newRow("plain http to another host") << QUrl("http://192.0.2.1/dav/") << "secret" << RemoteStatus::TlsError
                                                << false << "不加密，仍然使用";
    QTest::newRow("not a web address") << QUrl("ftp://127.0.0.1/") << "secret" << RemoteStatus::NotFound << false
                                       << "https://";
    // The port from ClosedPort has nothing listening, so the connection is refused.
    QTest::newRow("nothing listening") << QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(ClosedPort())) << "secret"
                                       << RemoteStatus::NetworkError << false << "拒绝连接";
}

void CalDavClientTest::discover()
{
    QFETCH(QUrl, address);
    QFETCH(QString, password);
    QFETCH(RemoteStatus, status);
    QFETCH(bool, isCollection);
    QFETCH(QString, messagePart);

    const DiscoveryResult d = Discover(address, {QStringLiteral("alice"), password}, Quick());
    QVERIFY2(d.result.message.contains(messagePart), qPrintable(d.result.message));
    QCOMPARE(d.result.status, status);
    // Failing rows end after the status and message checks; the rest holds only for rows that
    // succeed.
    if (status != RemoteStatus::Ok)
        return;
    QCOMPARE(d.addressIsCollection, isCollection);
    // Every successful row finds alice's home, even when starting from the server root.
    QCOMPARE(d.homeSet, server_->UserUrl(QStringLiteral("alice")));
    bool foundNotes = false;
    // Every calendar other than collection_ must be the events one, and it must not take journals.
    for (const CollectionInfo& c : d.collections) {
        if (c.url == collection_) {
            foundNotes = true;
            QCOMPARE(c.displayName, QStringLiteral("Dorvel记事"));
            QVERIFY(c.takesJournals);
        } else {
            QCOMPARE(c.displayName, QStringLiteral("日程"));
            QVERIFY(!c.takesJournals);
        }
    }
    QVERIFY(foundNotes);
}

void CalDavClientTest::conditionalWrites()
{
    const auto remote = OpenCollection(collection_, Alice, Quick());
    // HrefFor appends the file name to the collection's path.
    const QString href = remote->HrefFor(QStringLiteral("20240210.ics"));
    QCOMPARE(href, collection_.path() + "20240210.ics");
    const QByteArray v1 = Journal("note-20240210@dorvel-calendar", "20240210", "除夕");

    // An empty ETag makes the write create-only, so it succeeds here and the server's new ETag
    // comes back.
    const RemoteResult created = remote->Put(href, v1, {});
    QVERIFY2(created.Ok(), qPrintable(created.message));
    QVERIFY(!created.etag.isEmpty());
    QCOMPARE(remote->Put(href, v1, {}).status, RemoteStatus::PreconditionFailed); // If-None-Match: * again

    // Writing with the current ETag replaces the resource and yields a different ETag.
    const RemoteResult updated = remote->Put(href, Journal("note-20240210@dorvel-calendar", "20240210", "春节"), created.etag);
    QVERIFY2(updated.Ok(), qPrintable(updated.message));
    QVERIFY(!updated.etag.isEmpty() && updated.etag != created.etag);
    // created.etag is now stale, so the server answers 412, which maps to PreconditionFailed with
    // a message.
    const RemoteResult stale = remote->Put(href, v1, created.etag);
    QCOMPARE(stale.status, RemoteStatus::PreconditionFailed);
    QCOMPARE(stale.httpStatus, 412);
    QVERIFY(!stale.message.isEmpty());

    // The same UID at another href.
    QCOMPARE(remote->Put(remote->HrefFor("other.ics"), v1, {}).status, RemoteStatus::UidConflict);

    // Removal is conditional too: the stale ETag is refused, the current one works, and a second
    // removal finds nothing.
    QCOMPARE(remote->Remove(href, created.etag).status, RemoteStatus::PreconditionFailed);
    QVERIFY(remote->Remove(href, updated.etag).Ok());
    QCOMPARE(remote->Remove(href, updated.etag).status, RemoteStatus::NotFound);
}

void CalDavClientTest::listings()
{
    // A new collection, so the listings hold only the three resources written here.
    const auto remote = OpenCollection(NewCollection(), Alice, Quick());
    QMap<QString, QByteArray> etags;
    for (const QString day : {"20240101", "20240102", "20240103"}) {
        const RemoteResult r = remote->Put(remote->HrefFor(day + ".ics"), Journal("u-" + day, day, day), {});
        QVERIFY(r.Ok());
        // The ETag from each write, keyed by href, for the comparison with the full listing.
        etags[remote->HrefFor(day + ".ics")] = r.etag;
    }
    RemoteListing full;
    // An empty token asks for a full listing, which is complete and brings a sync token.
    QVERIFY(remote->List({}, full).Ok());
    QVERIFY(full.complete);
    QVERIFY(!full.syncToken.isEmpty());
    QCOMPARE(Hrefs(full.entries), QSet<QString>(etags.keyBegin(), etags.keyEnd()));
    for (const RemoteEntry& e : full.entries)
        QCOMPARE(e.etag, etags[e.href]);

    RemoteListing same;
    // The same token with nothing changed gives an incremental, incomplete listing with no entries
    // and no removals.
    QVERIFY(remote->List(full.syncToken, same).Ok());
    QVERIFY(!same.complete);
    QVERIFY(same.entries.isEmpty() && same.removed.isEmpty());

    // Added (a name that needs percent-encoding), changed, removed.
    const QString added = remote->HrefFor(QStringLiteral("周 记.ics"));
    const QString changed = remote->HrefFor("20240102.ics");
    const QString removed = remote->HrefFor("20240103.ics");
    const RemoteResult a = remote->Put(added, Journal("u-phone", "20240104", "手机"), {});
    const RemoteResult c = remote->Put(changed, Journal("u-20240102", "20240102", "changed"), etags[changed]);
    QVERIFY(a.Ok() && c.Ok());
    QVERIFY(remote->Remove(removed, etags[removed]).Ok());

    // From the old token, the delta holds the added and changed hrefs with their new ETags, the
    // removed href in removed, and a new token.
    RemoteListing delta;
    QVERIFY(remote->List(full.syncToken, delta).Ok());
    QVERIFY(!delta.complete);
    QCOMPARE(Hrefs(delta.entries), (QSet<QString>{added, changed}));
    QCOMPARE(EtagOf(delta.entries, added), a.etag);
    QCOMPARE(EtagOf(delta.entries, changed), c.etag);
    QCOMPARE(delta.removed, QStringList{removed});
    QVERIFY(!delta.syncToken.isEmpty() && delta.syncToken != full.syncToken);

    RemoteListing refused;
    // A token in the server's form that it never issued is refused with 403, which maps to
    // TokenInvalid.
    const RemoteResult bad = remote->List("http://radicale.org/ns/sync/0000000000000000000000000000000000000000", refused);
    QCOMPARE(bad.status, RemoteStatus::TokenInvalid);
    QCOMPARE(bad.httpStatus, 403);

    RemoteListing again;
    // A fresh full listing shows the two remaining originals plus the added resource.
    QVERIFY(remote->List({}, again).Ok());
    QCOMPARE(Hrefs(again.entries), (QSet<QString>{remote->HrefFor("20240101.ics"), changed, added}));
}

// Five resources, the fifth with a space and non-ASCII letters in its name, then one fetch for
// three of them and a missing one.
void CalDavClientTest::multiget()
{
    const auto remote = OpenCollection(NewCollection(), Alice, Quick());
    QStringList hrefs;
    for (int i = 1; i <= 5; ++i) {
        // The day is zero-padded to two digits: i = 1 gives "20240201".
        const QString day = QStringLiteral("202402%1").arg(i, 2, 10, QLatin1Char('0'));
        hrefs << remote->HrefFor(i == 5 ? QStringLiteral("记 %1.ics").arg(day) : day + ".ics");
        QVERIFY(remote->Put(hrefs.last(), Journal("m-" + day, day, "第" + QString::number(i) + "天"), {}).Ok());
    }
    RemoteListing listing;
    QVERIFY(remote->List({}, listing).Ok());

    const QStringList wanted{hrefs[0], hrefs[4], remote->HrefFor("gone.ics"), hrefs[2]};
    QList<RemoteResource> got;
    // The missing href is left out rather than failing the fetch, so three resources come back, in
    // no assumed order.
    QVERIFY(remote->Fetch(wanted, got).Ok());
    QCOMPARE(got.size(), 3);
    for (const RemoteResource& r : got) {
        // The position in hrefs gives the day, so the body must hold the text for day i + 1.
        const int i = int(hrefs.indexOf(r.href));
        QVERIFY2(i == 0 || i == 2 || i == 4, qPrintable(r.href));
        QCOMPARE(r.etag, EtagOf(listing.entries, r.href));
        QVERIFY(r.ics.contains("UID:m-"));
        QVERIFY(QString::fromUtf8(r.ics).contains(QStringLiteral("第%1天").arg(i + 1)));
    }
}

// httpStatus 207 means the status line arrived before the body was cut; 0 means no answer came at
// all.
void CalDavClientTest::faults_data()
{
    QTest::addColumn<FaultProxy::Mode>("mode");
    QTest::addColumn<QString>("call");
    QTest::addColumn<RemoteStatus>("status");
    QTest::addColumn<int>("httpStatus");

    QTest::newRow("listing cut short") << FaultProxy::Mode::TruncateBody << "list" << RemoteStatus::NetworkError << 207;
    QTest::newRow("bodies cut short") << FaultProxy::Mode::TruncateBody << "fetch" << RemoteStatus::NetworkError << 207;
    QTest::newRow("500 on a write") << FaultProxy::Mode::Answer500 << "put" << RemoteStatus::ServerError << 500;
    QTest::newRow("500 on a listing") << FaultProxy::Mode::Answer500 << "list" << RemoteStatus::ServerError << 500;
    QTest::newRow("connection dropped") << FaultProxy::Mode::Drop << "remove" << RemoteStatus::NetworkError << 0;
    QTest::newRow("stalled") << FaultProxy::Mode::Stall << "list" << RemoteStatus::NetworkError << 0;
}

void CalDavClientTest::faults()
{
    QFETCH(FaultProxy::Mode, mode);
    QFETCH(QString, call);
    QFETCH(RemoteStatus, status);
    QFETCH(int, httpStatus);

    const QUrl direct = NewCollection();
    const auto straight = OpenCollection(direct, Alice, Quick());
    const QString href = straight->HrefFor("20240301.ics");
    // The body holds 400 CJK characters, about 1200 bytes of UTF-8, written directly to the
    // server.
    const RemoteResult put = straight->Put(href, Journal("f-1", "20240301", QString(400, QChar(u'记'))), {});
    QVERIFY(put.Ok());
    RemoteListing before;
    // The direct listing's token is the base from which both the faulty and the later listing are
    // asked.
    QVERIFY(straight->List({}, before).Ok());

    FaultProxy proxy(server_->Port());
    QVERIFY(proxy.Start());
    ConnectionPolicy policy = Quick();
    // A 1 second timeout makes the stall end quickly; the 8 second check allows for Qt's one
    // resend.
    policy.timeoutMs = 1000;
    const auto remote = OpenCollection(proxy.BaseUrl().resolved(QUrl(direct.path())), Alice, policy);
    // The mode is set after opening, so it applies to the request under test.
    proxy.SetMode(mode);
    QElapsedTimer clock;
    clock.start();
    RemoteResult r;
    if (call == "list") {
        RemoteListing listing;
        r = remote->List(before.syncToken, listing);
        QVERIFY(listing.entries.isEmpty());
    } else if (call == "fetch") {
        QList<RemoteResource> got;
        r = remote->Fetch({href}, got);
        QVERIFY(got.isEmpty());
    } else if (call == "put") {
        r = remote->Put(href, Journal("f-1", "20240301", "x"), put.etag);
    } else {
        r = remote->Remove(href, put.etag);
    }
    QVERIFY2(r.status == status, qPrintable(r.message));
    QCOMPARE(r.httpStatus, httpStatus);
    QVERIFY(!r.message.isEmpty());
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed()))); // the timeout, not a hang
    QVERIFY(proxy.Requests() >= 1); // Qt sends again once when a connection closes unanswered

    // Nothing was changed behind the failure, and the next request goes through.
    proxy.SetMode(FaultProxy::Mode::PassThrough);
    RemoteListing after;
    // A new remote through the same proxy, now passing through, lists from the old token; an empty
    // delta shows the failed call left the collection unchanged.
    const auto patient = OpenCollection(proxy.BaseUrl().resolved(QUrl(direct.path())), Alice, Quick());
    QVERIFY(patient->List(before.syncToken, after).Ok());
    QVERIFY(after.entries.isEmpty() && after.removed.isEmpty());
}

void CalDavClientTest::answerOverTheSizeCap()
{
    const QUrl url = NewCollection();
    const auto writer = OpenCollection(url, Alice, Quick());
    const QString href = writer->HrefFor("20240401.ics");
    // About 3000 bytes of body, so the fetch answer is larger than the 2048-byte cap set below.
    QVERIFY(writer->Put(href, Journal("big", "20240401", QString(3000, QLatin1Char('x'))), {}).Ok());

    ConnectionPolicy small = Quick();
    // Answers larger than this many bytes are refused with BadResponse, and the message names the
    // limit in MB.
    small.maxResponseBytes = 2048;
    const auto reader = OpenCollection(url, Alice, small);
    QList<RemoteResource> got;
    const RemoteResult r = reader->Fetch({href}, got);
    QCOMPARE(r.status, RemoteStatus::BadResponse);
    QVERIFY2(r.message.contains("MB"), qPrintable(r.message));
    QVERIFY(got.isEmpty());
    // The listing's answer is small enough to pass under the same cap and shows the one resource.
    RemoteListing listing; // a short answer still goes through
    QVERIFY(reader->List({}, listing).Ok());
    QCOMPARE(listing.entries.size(), 1);
}

void CalDavClientTest::cancelWhileStalled()
{
    FaultProxy proxy(server_->Port());
    QVERIFY(proxy.Start());
    proxy.SetMode(FaultProxy::Mode::Stall);
    // Atomic because the stopper thread writes it while List reads it through the policy.
    std::atomic<bool> cancel{false};
    ConnectionPolicy policy = Quick();
    // With a 30 second timeout, only the cancel flag can end the stalled request within the 8
    // seconds checked below.
    policy.timeoutMs = 30000;
    policy.cancel = &cancel;
    const auto remote = OpenCollection(proxy.BaseUrl().resolved(QUrl(collection_.path())), Alice, policy);
    std::thread stopper([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    QElapsedTimer clock;
    clock.start();
    RemoteListing listing;
    const RemoteResult r = remote->List({}, listing);
    // The join comes before the checks, so the thread has finished whichever way they go.
    stopper.join();
    QCOMPARE(r.status, RemoteStatus::Cancelled);
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed()))); // not the 30 s timeout
    // The flag stays set, so a later request on the same remote also ends as Cancelled.
    QCOMPARE(remote->Put(remote->HrefFor("x.ics"), Journal("c", "20240501", "c"), {}).status, RemoteStatus::Cancelled);
}

// A server that refuses the sync report is listed with PROPFIND, completely
// and without a token.
void CalDavClientTest::listingWithoutSyncReports()
{
    const QUrl url = NewCollection();
    const auto writer = OpenCollection(url, Alice, Quick());
    QStringList hrefs;
    for (const QString day : {"20240601", "20240602"}) {
        hrefs << writer->HrefFor(day + ".ics");
        QVERIFY(writer->Put(hrefs.last(), Journal("p-" + day, day, day), {}).Ok());
    }
    RemoteListing expected;
    // The direct listing gives the hrefs and ETags that the fallback listing must match.
    QVERIFY(writer->List({}, expected).Ok());

    FaultProxy proxy(server_->Port());
    QVERIFY(proxy.Start());
    proxy.SetMode(FaultProxy::Mode::Answer501, 0, "REPORT");
    const auto remote = OpenCollection(proxy.BaseUrl().resolved(QUrl(url.path())), Alice, Quick());
    RemoteListing listing;
    QVERIFY(remote->List({}, listing).Ok());
    // With no sync report answered, the listing is complete and has no token to start a later
    // delta from.
    QVERIFY(listing.complete);
    QVERIFY(listing.syncToken.isEmpty());
    QCOMPARE(Hrefs(listing.entries), Hrefs(expected.entries));
    for (const RemoteEntry& e : listing.entries)
        QCOMPARE(e.etag, EtagOf(expected.entries, e.href));
}

// A certificate that does not verify is refused, even for a loopback address.
void CalDavClientTest::untrustedCertificate()
{
    // The test is skipped where Qt has no TLS backend, since QSslSocket could not serve at all.
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS backend");
    SelfSignedServer tls;
    QVERIFY(tls.Ready());
    // Port 0 lets the system choose; the URL below uses the port that was actually bound.
    QVERIFY(tls.listen(QHostAddress::LocalHost, 0));
    const QUrl address(QStringLiteral("https://127.0.0.1:%1/").arg(tls.serverPort()));
    const DiscoveryResult d = Discover(address, Alice, Quick());
    QCOMPARE(d.result.status, RemoteStatus::TlsError);
    // The message must name the self-signed certificate as the reason.
    QVERIFY2(d.result.message.contains(QStringLiteral("证书是自签名的")), qPrintable(d.result.message));
    ConnectionPolicy insecure = Quick();
    insecure.allowInsecure = true; // "不加密，仍然使用" is about http, never about certificates
    QCOMPARE(Discover(address, Alice, insecure).result.status, RemoteStatus::TlsError);
}

// A server whose root is no DAV resource: /.well-known/caldav redirects on the
// same host to the principal's place; a redirect to another host is refused.
void CalDavClientTest::wellKnownAndRedirects()
{
    // The canned server has no answer for "/", so a request for the root gets 404, and discovery
    // has to find the service through /.well-known/caldav.
    CannedServer dav;
    QVERIFY(dav.listen(QHostAddress::LocalHost, 0));
    // A 301 to a path on the same host, which the client follows.
    dav.answers["/.well-known/caldav"] = CannedServer::Answer("301 Moved Permanently", "Location: /dav/\r\n");
    // Each answer points to the next step: the principal, then the calendar home set, then the
    // home's listing.
    dav.answers["/dav/"] = Multistatus(PropResponse(
        "/dav/", "<current-user-principal><href>/dav/principals/alice/</href></current-user-principal>"));
    dav.answers["/dav/principals/alice/"] = Multistatus(PropResponse(
        "/dav/principals/alice/", "<C:calendar-home-set><href>/dav/calendars/alice/</href></C:calendar-home-set>"));
    // The home lists itself as a plain collection and one journal calendar whose name is
    // percent-encoded in the href.
    dav.answers["/dav/calendars/alice/"] = Multistatus(
        PropResponse("/dav/calendars/alice/", "<resourcetype><collection/></resourcetype>")
        + PropResponse("/dav/calendars/alice/%E8%AE%B0%E4%BA%8B/",
                       "<resourcetype><collection/><C:calendar/></resourcetype><displayname>记事</displayname>"
                       "<C:supported-calendar-component-set><C:comp name=\"VJOURNAL\"/></C:supported-calendar-component-set>"));
    const QUrl root(QStringLiteral("http://127.0.0.1:%1/").arg(dav.serverPort()));
    const DiscoveryResult d = Discover(root, Alice, Quick());
    QVERIFY2(d.result.Ok(), qPrintable(d.result.message));
    QCOMPARE(d.homeSet, root.resolved(QUrl("/dav/calendars/alice/")));
    // Only the calendar counts; the home's own entry is not offered.
    QCOMPARE(d.collections.size(), 1);
    // QUrl::path() gives the decoded form of the percent-encoded href.
    QCOMPARE(d.collections[0].url.path(), QStringLiteral("/dav/calendars/alice/记事/"));
    QVERIFY(d.collections[0].takesJournals);

    // "/" now redirects to another host; discovery must stop there with NotFound and name that
    // host.
    dav.answers["/"] = CannedServer::Answer("302 Found", "Location: http://192.0.2.1/dav/\r\n");
    // Cleared so the count below covers only the second discovery; a single request means the
    // redirect was not followed and the well-known path was not tried.
    dav.heads.clear();
    const DiscoveryResult elsewhere = Discover(root, Alice, Quick());
    QCOMPARE(elsewhere.result.status, RemoteStatus::NotFound);
    QVERIFY2(elsewhere.result.message.contains("192.0.2.1"), qPrintable(elsewhere.result.message));
    QCOMPARE(dav.heads.size(), 1);
}

// Requests one after another share one kept-alive connection, and each
// carries the password from the start (no round of 401 first).
void CalDavClientTest::oneConnectionForManyRequests()
{
    CannedServer dav;
    QVERIFY(dav.listen(QHostAddress::LocalHost, 0));
    const auto remote =
        OpenCollection(QUrl(QStringLiteral("http://127.0.0.1:%1/cal/").arg(dav.serverPort())), Alice, Quick());
    for (int i = 0; i < 5; ++i) {
        const QString href = remote->HrefFor(QStringLiteral("%1.ics").arg(i));
        // Each answer is registered before its Put, with a 201 and a distinct ETag "e<i>".
        dav.answers[href] = CannedServer::Answer("201 Created", "ETag: \"e" + QByteArray::number(i) + "\"\r\n");
        const RemoteResult r = remote->Put(href, Journal("k", "20240701", "k"), {});
        QVERIFY2(r.Ok(), qPrintable(r.message));
        // The ETag is kept exactly as sent, quotes included.
        QCOMPARE(r.etag, "\"e" + QByteArray::number(i) + '"');
    }
    QCOMPARE(dav.heads.size(), 5);
    // Five requests over one accepted connection show the connection was kept alive and reused.
    QCOMPARE(dav.connections, 1);
    for (const QByteArray& head : dav.heads)
        QVERIFY(head.contains("Authorization: Basic " + QByteArray("alice:secret").toBase64()));
}

// Builds a main on QCoreApplication, with no GUI, that runs this test object's slots.
QTEST_GUILESS_MAIN(CalDavClientTest)
#include "caldav_client_test.moc"
