// The WebDAV answers as servers write them: any namespace prefix, hrefs in
// any spelling, missing properties, and documents cut short.

#include "sync/dav_xml.h"

#include <QTest>

using namespace notesync;

// Data-driven Qt tests: each _data slot fills a table of rows, and the slot with the same name
// minus the suffix runs once per row.
class DavXmlTest : public QObject {
    Q_OBJECT
private slots:
    void multistatus_data();
    void multistatus();
    void propertiesOfACalendar();
    void errorConditions_data();
    void errorConditions();
    void requestBodiesReadBack();
};

namespace {

// The collection URL that parsed hrefs are resolved against. Every expected href below is a path
// under it, whether the answer gave a bare name, a path, a ../ form or a full URL on the same
// host.
const QUrl Base(QStringLiteral("https://dav.example.org/cal/alice/notes/"));

} // namespace

void DavXmlTest::multistatus_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("hrefs");  // in order
    QTest::addColumn<QStringList>("etags");  // in order, "" where none
    // This is the status given on the response itself. It is 0 when a response has no status of
    // its own, for example when its status appears only inside a propstat.
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QByteArray>("token");

    QTest::newRow("default namespace, Radicale's spelling")
        << QByteArray("<?xml version='1.0' encoding='utf-8'?>\n<multistatus xmlns=\"DAV:\"><response>"
                      "<href>/cal/alice/notes/20240210.ics</href><propstat><prop><getetag>\"abc\"</getetag></prop>"
                      "<status>HTTP/1.1 200 OK</status></propstat></response>"
                      "<sync-token>http://radicale.org/ns/sync/42</sync-token></multistatus>")
        << true << QStringList{"/cal/alice/notes/20240210.ics"} << QStringList{"\"abc\""} << QList<int>{0}
        << QByteArray("http://radicale.org/ns/sync/42");
    // Prefixed DAV: elements must parse the same as the default namespace. The removed member
    // carries its 404 on the response, and the weak ETag of b.ics is kept verbatim, W/ included.
    QTest::newRow("other prefixes, removed member with its own status")
        << QByteArray("<x:multistatus xmlns:x=\"DAV:\"><x:response><x:href>a.ics</x:href>"
                      "<x:status>HTTP/1.1 404 Not Found</x:status></x:response>"
                      "<x:response><x:href>b.ics</x:href><x:propstat><x:prop><x:getetag>W/\"1\"</x:getetag></x:prop>"
                      "<x:status>HTTP/1.1 200 OK</x:status></x:propstat></x:response></x:multistatus>")
        << true << QStringList{"/cal/alice/notes/a.ics", "/cal/alice/notes/b.ics"} << QStringList{"", "W/\"1\""}
        << QList<int>{404, 0} << QByteArray();
    // Three spellings of two paths. Percent-escapes are decoded, a same-host absolute URL is
    // reduced to its path, and a ../ step out of the collection and back in resolves to the same
    // path as the escaped form, so hrefs compare as plain strings.
    QTest::newRow("percent-encoded, absolute URL and relative hrefs compare equal")
        << QByteArray("<d:multistatus xmlns:d=\"DAV:\">"
                      "<d:response><d:href>/cal/alice/notes/%E5%91%A8%20%E8%AE%B0.ics</d:href></d:response>"
                      "<d:response><d:href>https://dav.example.org/cal/alice/notes/%7Ex.ics</d:href></d:response>"
                      "<d:response><d:href>../notes/周 记.ics</d:href></d:response></d:multistatus>")
        << true << QStringList{"/cal/alice/notes/周 记.ics", "/cal/alice/notes/~x.ics", "/cal/alice/notes/周 记.ics"}
        << QStringList{"", "", ""} << QList<int>{0, 0, 0} << QByteArray();
    // Only a propstat with a 200 status supplies the ETag. A value under a 404 propstat is
    // dropped, which leaves the etag empty.
    QTest::newRow("etag only in a 404 propstat is no etag")
        << QByteArray("<multistatus xmlns=\"DAV:\"><response><href>x.ics</href>"
                      "<propstat><prop><getetag>\"no\"</getetag></prop><status>HTTP/1.1 404 Not Found</status></propstat>"
                      "</response></multistatus>")
        << true << QStringList{"/cal/alice/notes/x.ics"} << QStringList{""} << QList<int>{0} << QByteArray();
    // Each href in a multi-href response becomes its own Response, and the shared 404 is given to
    // both.
    QTest::newRow("one response naming two hrefs")
        << QByteArray("<multistatus xmlns=\"DAV:\"><response><href>a.ics</href><href>b.ics</href>"
                      "<status>HTTP/1.1 404 Not Found</status></response></multistatus>")
        << true << QStringList{"/cal/alice/notes/a.ics", "/cal/alice/notes/b.ics"} << QStringList{"", ""}
        << QList<int>{404, 404} << QByteArray();
    // The failing rows expect ok false and no responses. They cover an unclosed root, a root other
    // than multistatus, a multistatus outside the DAV: namespace, content after the root, and an
    // HTML error page.
    QTest::newRow("cut short") << QByteArray("<multistatus xmlns=\"DAV:\"><response><href>a.ics</href></response>")
                               << false << QStringList() << QStringList() << QList<int>() << QByteArray();
    QTest::newRow("another root") << QByteArray("<error xmlns=\"DAV:\"/>") << false << QStringList() << QStringList()
                                  << QList<int>() << QByteArray();
    QTest::newRow("multistatus of another namespace")
        << QByteArray("<multistatus xmlns=\"urn:x\"><response/></multistatus>") << false << QStringList()
        << QStringList() << QList<int>() << QByteArray();
    QTest::newRow("trailing junk") << QByteArray("<multistatus xmlns=\"DAV:\"/><x/>") << false << QStringList()
                                   << QStringList() << QList<int>() << QByteArray();
    QTest::newRow("html error page") << QByteArray("<html><body>502 Bad Gateway</body></html>") << false
                                     << QStringList() << QStringList() << QList<int>() << QByteArray();
}

void DavXmlTest::multistatus()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, ok);
    QFETCH(QStringList, hrefs);
    QFETCH(QStringList, etags);
    QFETCH(QList<int>, statuses);
    QFETCH(QByteArray, token);
    const dav::Multistatus m = dav::ParseMultistatus(xml, Base);
    QCOMPARE(m.ok, ok);
    // ok and an empty error go together: a failure must carry a message and a success must not.
    QCOMPARE(m.error.isEmpty(), ok);
    QStringList gotHrefs, gotEtags;
    QList<int> gotStatuses;
    for (const dav::Response& r : m.responses) {
        gotHrefs << r.href;
        gotEtags << QString::fromUtf8(r.etag);
        gotStatuses << r.status;
    }
    QCOMPARE(gotHrefs, hrefs);
    QCOMPARE(gotEtags, etags);
    QCOMPARE(gotStatuses, statuses);
    QCOMPARE(m.syncToken, token);
}

// The discovery's properties, as a server with its own prefixes writes them.
void DavXmlTest::propertiesOfACalendar()
{
    // The first response carries the principal and the home set, whose href is a full URL. The
    // second carries the calendar's properties, plus a 404 propstat listing getetag that must not
    // set an etag.
    const QByteArray xml =
        "<A:multistatus xmlns:A=\"DAV:\" xmlns:B=\"urn:ietf:params:xml:ns:caldav\">"
        "<A:response><A:href>/cal/alice/</A:href><A:propstat><A:prop>"
        "<A:current-user-principal><A:href>/principals/alice/</A:href></A:current-user-principal>"
        "<B:calendar-home-set><A:href>https://dav.example.org/cal/alice/</A:href></B:calendar-home-set>"
        "<A:resourcetype><A:collection/></A:resourcetype></A:prop><A:status>HTTP/1.1 200 OK</A:status></A:propstat>"
        "</A:response>"
        "<A:response><A:href>/cal/alice/notes/</A:href><A:propstat><A:prop>"
        "<A:resourcetype><A:collection/><B:calendar/></A:resourcetype><A:displayname> Dorvel记事 </A:displayname>"
        "<B:supported-calendar-component-set><B:comp name=\"vjournal\"/><B:comp name=\"VTODO\"/>"
        "</B:supported-calendar-component-set>"
        "<A:supported-report-set><A:supported-report><A:report><A:sync-collection/></A:report></A:supported-report>"
        "</A:supported-report-set><A:sync-token>tok-1</A:sync-token>"
        "<B:calendar-data><![CDATA[BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n]]></B:calendar-data>"
        "</A:prop><A:status>HTTP/1.1 200 OK</A:status></A:propstat>"
        "<A:propstat><A:prop><A:getetag/></A:prop><A:status>HTTP/1.1 404 Not Found</A:status></A:propstat>"
        "</A:response></A:multistatus>";
    const dav::Multistatus m = dav::ParseMultistatus(xml, Base);
    QVERIFY(m.ok);
    QCOMPARE(m.responses.size(), 2);
    const dav::Response& home = m.responses[0];
    QCOMPARE(home.currentUserPrincipal, QStringLiteral("/principals/alice/"));
    // The home set's absolute URL comes back as its path alone.
    QCOMPARE(home.calendarHomeSet, QStringList{"/cal/alice/"});
    QVERIFY(home.isCollection && !home.isCalendar && !home.hasComponentSet);
    const dav::Response& cal = m.responses[1];
    QVERIFY(cal.isCollection && cal.isCalendar && cal.hasComponentSet);
    // The display name is expected with its surrounding spaces trimmed.
    QCOMPARE(cal.displayName, QStringLiteral("Dorvel记事"));
    // Component names come back upper-cased, whatever case the comp name attribute used.
    QCOMPARE(cal.components, (QStringList{"VJOURNAL", "VTODO"}));
    QCOMPARE(cal.supportedReports, QStringList{"sync-collection"});
    QCOMPARE(cal.syncToken, QByteArray("tok-1"));
    QCOMPARE(cal.calendarData, QByteArray("BEGIN:VCALENDAR\nEND:VCALENDAR\n")); // XML reads line ends as LF
    QVERIFY(cal.etag.isEmpty());
}

void DavXmlTest::errorConditions_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("conditions");
    // Conditions are the local names of the error root's children, whatever their namespace. A
    // plain-text body or a cut-short document yields an empty list.
    QTest::newRow("bad token") << QByteArray("<?xml version=\"1.0\"?><D:error xmlns:D=\"DAV:\"><D:valid-sync-token/></D:error>")
                               << QStringList{"valid-sync-token"};
    QTest::newRow("uid elsewhere")
        << QByteArray("<error xmlns=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><C:no-uid-conflict>"
                      "<href>/a/b.ics</href></C:no-uid-conflict></error>")
        << QStringList{"no-uid-conflict"};
    QTest::newRow("plain text") << QByteArray("Forbidden") << QStringList();
    QTest::newRow("cut short") << QByteArray("<error xmlns=\"DAV:\"><valid-sync-token/>") << QStringList();
}

void DavXmlTest::errorConditions()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, conditions);
    QCOMPARE(dav::ParseErrorConditions(xml), conditions);
}

// The hrefs written into a multiget come back as the same normalised paths.
void DavXmlTest::requestBodiesReadBack()
{
    // The second href contains XML special characters, so the body must escape them for the
    // readback to match.
    const QStringList hrefs{"/cal/alice/notes/周 记.ics", "/cal/alice/notes/a&b<c>.ics"};
    const QByteArray body = dav::MultigetBody(hrefs);
    QVERIFY(!body.contains("周"));
    QVERIFY(body.contains("%E5%91%A8%20"));
    // The request is turned into a multistatus answer by text replacement: the root is renamed,
    // each href is wrapped in a response, and the requested prop is removed. This works only while
    // MultigetBody writes these exact prefixes and this prop spelling; otherwise the replacements
    // miss and the parse or the comparison fails.
    QByteArray asAnswer = body;
    asAnswer.replace("C:calendar-multiget", "D:multistatus");
    asAnswer.replace("<D:href>", "<D:response><D:href>");
    asAnswer.replace("</D:href>", "</D:href></D:response>");
    asAnswer.replace("<D:prop><D:getetag/><C:calendar-data/></D:prop>", "");
    const dav::Multistatus m = dav::ParseMultistatus(asAnswer, Base);
    // On failure, the message shows the parser's error followed by the rewritten document.
    QVERIFY2(m.ok, qPrintable(m.error + QString::fromUtf8(asAnswer)));
    QStringList back;
    for (const dav::Response& r : m.responses)
        back << r.href;
    // Decoding the escapes that MultigetBody wrote must give back the original paths exactly.
    QCOMPARE(back, hrefs);
}

// Runs the test class under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(DavXmlTest)
#include "dav_xml_test.moc"
