// Data/sync.ini: written whole, read back, never holding the password, and a
// damaged file turning sync off rather than guessing.

#include "sync/sync_account.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class SyncAccountTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // init runs before each test function, so each one gets a fresh folder; the old one is
        // deleted when the pointer is replaced.
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("Data")));
    }

    void roundTrip()
    {
        notesync::SyncAccount a;
        a.serverUrl = QUrl(QStringLiteral("https://dav.example.org/"));
        a.user = QStringLiteral("张三");
        a.collectionUrl = QUrl(QStringLiteral("https://dav.example.org/张三/记事/"));
        a.allowInsecure = true;
        QString error;
        // On failure the save's own error message becomes the test's message.
        QVERIFY2(notesync::SaveSyncAccount(FDir->path(), a, &error), qPrintable(error));
        const notesync::SyncAccount b = notesync::LoadSyncAccount(FDir->path());
        QCOMPARE(b.serverUrl, a.serverUrl);
        QCOMPARE(b.user, a.user);
        QCOMPARE(b.collectionUrl, a.collectionUrl);
        QVERIFY(b.allowInsecure);
        // A user with a collection is enough to count as enabled.
        QVERIFY(b.Enabled());
        // Turned off: the collection goes, address and user stay for the dialog.
        a.collectionUrl.clear();
        a.allowInsecure = false;
        QVERIFY(notesync::SaveSyncAccount(FDir->path(), a, &error));
        const notesync::SyncAccount c = notesync::LoadSyncAccount(FDir->path());
        QVERIFY(!c.Enabled());
        QCOMPARE(c.user, a.user);
        QVERIFY(!c.allowInsecure);
    }

    void refusesAUserNameThatBreaksTheFile()
    {
        notesync::SyncAccount a;
        // The newline would put a second line, and so a second key, into the file; the save must
        // refuse and leave no file behind.
        a.user = QStringLiteral("alice\ncollection=https://evil.example/");
        a.collectionUrl = QUrl(QStringLiteral("https://dav.example.org/alice/notes/"));
        QString error;
        QVERIFY(!notesync::SaveSyncAccount(FDir->path(), a, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(notesync::SyncAccountPath(FDir->path())));
    }

    void damagedFileTurnsSyncOff_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("enabled");
        // The baseline row: the other rows either change it or append to it.
        const QByteArray good = "[sync]\naddress=https://h/\nuser=u\ncollection=https://h/u/n/\n";
        QTest::newRow("good") << good << true;
        // A leading ";" comment and CRLF line ends are accepted, and the address key may be
        // missing.
        QTest::newRow("CRLF and comments") << QByteArray("; mine\r\n[sync]\r\nuser=u\r\ncollection=https://h/u/n/\r\n") << true;
        QTest::newRow("unknown key kept quiet") << good + "colour=blue\n" << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("no user") << QByteArray("[sync]\ncollection=https://h/u/n/\n") << false;
        QTest::newRow("other section") << QByteArray("[other]\nuser=u\ncollection=https://h/u/n/\n") << false;
        // A single line with no key and value is enough to turn the whole file off.
        QTest::newRow("line without =") << good + "garbage\n" << false;
        // The user value's bytes are not valid UTF-8.
        QTest::newRow("not UTF-8") << QByteArray("[sync]\nuser=\xff\xfe\ncollection=https://h/u/n/\n") << false;
        QTest::newRow("collection not a web address") << QByteArray("[sync]\nuser=u\ncollection=file:///etc/\n") << false;
        QTest::newRow("collection without host") << QByteArray("[sync]\nuser=u\ncollection=https:///x/\n") << false;
        // Five bytes with embedded NULs, given an explicit length so they are not cut at the first
        // zero.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02=\x03", 5) << false;
        // A good file padded past 70000 bytes still counts as damaged.
        QTest::newRow("too long") << good + QByteArray(70000, ';') << false;
    }
    void damagedFileTurnsSyncOff()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, enabled);
        QFile f(notesync::SyncAccountPath(FDir->path()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The raw bytes are written directly, without SaveSyncAccount, so the loader sees exactly
        // this content.
        f.write(bytes);
        f.close();
        QCOMPARE(notesync::LoadSyncAccount(FDir->path()).Enabled(), enabled);
    }

    void missingFileOrFolderIsSyncOff()
    {
        // Right after init there is no account file yet, which reads as sync off.
        QVERIFY(!notesync::LoadSyncAccount(FDir->path()).Enabled());
        QVERIFY(!notesync::LoadSyncAccount(FDir->path() + QStringLiteral("/none")).Enabled());
        notesync::SyncAccount a;
        a.user = QStringLiteral("u");
        // Saving into a folder that does not exist fails.
        QVERIFY(!notesync::SaveSyncAccount(FDir->path() + QStringLiteral("/none"), a));
    }

private:
    // A unique_ptr lets init swap in a new folder for each test function.
    std::unique_ptr<QTemporaryDir> FDir;
};

QTEST_GUILESS_MAIN(SyncAccountTest)
#include "sync_account_test.moc"
