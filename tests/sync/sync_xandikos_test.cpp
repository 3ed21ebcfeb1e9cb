// The sync against a second real server, Xandikos, so that nothing in the
// client leans on what only Radicale does: finding the calendar from the
// server's root, the two computers' scenario, and a phone app's entry.

#include "tests/sync/local_dav_server.h"
#include "tests/sync/sync_scenarios.h"

#include "platform/clock.h"
#include "sync/caldav.h"

#include <QTest>

#include <algorithm>

using namespace notesync;
using namespace synctest;

namespace {

// Xandikos has no accounts; the client still sends these when asked.
const Credentials Anyone{QStringLiteral("user"), QStringLiteral("pw")};

} // namespace

class SyncXandikosTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void findsTheCalendarFromTheRoot();
    void twoComputers();
    void phoneEntry();

private:
    std::unique_ptr<RemoteJournal> Emptied();

    XandikosServer FServer;
};

void SyncXandikosTest::initTestCase()
{
    platform::SetNowForTesting(QDateTime(QDate(2024, 2, 12), QTime(9, 30)));
    QVERIFY2(FServer.Start(), qPrintable(FServer.Error()));
}

// The calendar, with whatever an earlier test left there deleted.
std::unique_ptr<RemoteJournal> SyncXandikosTest::Emptied()
{
    auto remote = OpenCollection(FServer.CalendarUrl(), Anyone, Quick());
    RemoteListing listing;
    if (!remote->List({}, listing).Ok())
        return remote;
    for (const RemoteEntry& e : listing.entries)
        if (!remote->Remove(e.href, e.etag).Ok())
            qWarning() << "could not delete" << e.href;
    return remote;
}

void SyncXandikosTest::findsTheCalendarFromTheRoot()
{
    const DiscoveryResult d = Discover(FServer.BaseUrl(), Anyone, Quick());
    QVERIFY2(d.result.Ok(), qPrintable(d.result.message));
    QVERIFY(!d.addressIsCollection);
    const auto calendar = std::find_if(d.collections.cbegin(), d.collections.cend(),
                                       [&](const CollectionInfo& c) { return c.url == FServer.CalendarUrl(); });
    QVERIFY2(calendar != d.collections.cend(), qPrintable(FServer.Log()));
    QVERIFY(calendar->takesJournals);
}

void SyncXandikosTest::twoComputers()
{
    const auto remote = Emptied();
    TwoComputers(*remote, [this] { return FServer.Log().right(3000); });
}

void SyncXandikosTest::phoneEntry()
{
    const auto remote = Emptied();
    PhoneEntryJoinsTheDay(*remote);
}

QTEST_GUILESS_MAIN(SyncXandikosTest)
#include "sync_xandikos_test.moc"
