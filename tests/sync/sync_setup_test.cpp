// Setting sync up: the address as typed, the journal collections offered, and
// what a test of the connection says, for each way it can end.

#include "sync/sync_setup.h"

#include <QTest>

using notesync::RemoteStatus;

// Data-driven checks of the setup helpers: how a typed address becomes a URL, how a discovery
// result is put into words, and which collections are offered for journals.
class SyncSetupTest : public QObject {
    Q_OBJECT
private slots:
    void addressAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("url"); // empty: refused
        // These rows expect a missing scheme to become https, surrounding blanks to be trimmed and
        // a bare host to gain a trailing slash; plain http is accepted.
        QTest::newRow("no scheme") << "dav.example.com" << "https://dav.example.com/";
        QTest::newRow("blanks around") << "  https://h/dav/ " << "https://h/dav/";
        QTest::newRow("plain http kept") << "http://127.0.0.1:5232" << "http://127.0.0.1:5232/";
        // The refused rows: a scheme other than http or https, blanks only, a blank inside the
        // path, or no host at all.
        QTest::newRow("not web") << "ftp://h/" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("empty") << "   " << "";
        QTest::newRow("blank inside") << "https://h/my notes/" << "";
        QTest::newRow("no host") << "https:///x" << "";
    }
    void addressAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, url);
        const QUrl got = notesync::AddressOf(typed);
        // An invalid QUrl is turned into the empty string, which is how the refused rows give
        // their expected url.
        QCOMPARE(got.isValid() ? got.toString() : QString(), url);
    }

    void whatTheTestSays_data()
    {
        // The status is stored as an int so that the column does not need RemoteStatus registered
        // as a metatype.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("journals");     // collections found that take journals
        QTest::addColumn<bool>("homeSet");
        QTest::addColumn<QString>("startsWith");
        QTest::newRow("password") << int(RemoteStatus::Unauthorized) << 0 << false << "密码：";
        QTest::newRow("TLS") << int(RemoteStatus::TlsError) << 0 << false << "加密连接（TLS）：";
        QTest::newRow("address") << int(RemoteStatus::NetworkError) << 0 << false << "地址：";
        // A server that answers "not found" gets the same address advice as one that cannot be
        // reached.
        QTest::newRow("not found") << int(RemoteStatus::NotFound) << 0 << false << "地址：";
        QTest::newRow("found two") << int(RemoteStatus::Ok) << 2 << true << "连接成功：找到 2 个";
        // With no journal collection, whether a home set was found decides between offering to
        // make one and saying the server cannot hold notes.
        QTest::newRow("none, can make one") << int(RemoteStatus::Ok) << 0 << true << "连接成功，但";
        QTest::newRow("no journals at all") << int(RemoteStatus::Ok) << 0 << false << "不支持记事：";
    }
    void whatTheTestSays()
    {
        QFETCH(int, status);
        QFETCH(int, journals);
        QFETCH(bool, homeSet);
        QFETCH(QString, startsWith);
        notesync::DiscoveryResult found;
        found.result.status = RemoteStatus(status);
        if (homeSet)
            found.homeSet = QUrl(QStringLiteral("https://h/cal/alice/"));
        // Every case also holds one events collection that takes no journals, so the count checked
        // below must leave it out.
        found.collections.append({QUrl(QStringLiteral("https://h/cal/alice/events/")), QStringLiteral("事件"), false});
        for (int i = 0; i < journals; ++i)
            found.collections.append({QUrl(QStringLiteral("https://h/cal/alice/j%1/").arg(i)), QString(), true});
        const QString said = notesync::DescribeDiscovery(found, QUrl(QStringLiteral("https://h/")));
        QVERIFY2(said.startsWith(startsWith), qPrintable(said));
        // The empty URL gives no typed address to put first.
        QCOMPARE(notesync::JournalCollections(found, QUrl()).size(), journals);
    }

    void theAddressItselfComesFirst()
    {
        notesync::DiscoveryResult found;
        found.addressIsCollection = true;
        found.collections = {{QUrl(QStringLiteral("https://h/a/x/")), QString(), true},
                             {QUrl(QStringLiteral("https://h/a/notes/")), QString(), true}};
        // x is listed before notes, and the typed address lacks the trailing slash, so notes
        // coming first shows that the match ignores that slash.
        const QUrl typed(QStringLiteral("https://h/a/notes")); // without its slash
        QCOMPARE(notesync::JournalCollections(found, typed).first().url, QUrl(QStringLiteral("https://h/a/notes/")));
        QCOMPARE(notesync::DescribeDiscovery(found, typed), QStringLiteral("连接成功：这个地址就是一个可以存放记事的日历"));
    }
};

QTEST_GUILESS_MAIN(SyncSetupTest)
#include "sync_setup_test.moc"
