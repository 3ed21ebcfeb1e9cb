// The password's store: the memory of a run in front of the desktop's store,
// the real GNOME Keyring (run by CTest under its own session bus), and
// QtKeychain without any session bus.

#include "sync/secret_store.h"

#include <QTest>

namespace {

// A desktop store that answers as the test says, and counts its calls.
class FakeDesktopStore : public notesync::SecretStore {
public:
    Status status = Status::Ok;
    QString kept;
    int calls = 0;
    Status Read(const QString&, QString& secret, QString* error) override
    {
        ++calls;
        if (status == Status::Ok && kept.isEmpty())
            return Status::NotFound;
        if (status == Status::Ok)
            secret = kept;
        else if (error)
            *error = QStringLiteral("no store");
        return status;
    }
    Status Write(const QString&, const QString& secret, QString* error) override
    {
        ++calls;
        if (status == Status::Ok)
            kept = secret;
        else if (error)
            *error = QStringLiteral("no store");
        return status;
    }
    Status Remove(const QString&, QString*) override
    {
        ++calls;
        if (status == Status::Ok)
            kept.clear();
        return status;
    }
};

using Status = notesync::SecretStore::Status;

} // namespace

class SecretStoreTest : public QObject {
    Q_OBJECT
private slots:
    void sessionStoreAsksTheDesktopOncePerRun()
    {
        auto desktop = std::make_unique<FakeDesktopStore>();
        FakeDesktopStore* fake = desktop.get();
        fake->kept = QStringLiteral("pw");
        notesync::SessionSecretStore store(std::move(desktop));
        QString secret;
        QCOMPARE(store.Read(QStringLiteral("k"), secret), Status::Ok);
        QCOMPARE(secret, QStringLiteral("pw"));
        QCOMPARE(store.Read(QStringLiteral("k"), secret), Status::Ok);
        QCOMPARE(fake->calls, 1);
    }

    void sessionStoreKeepsThePasswordInMemoryWhenTheDesktopFails_data()
    {
        QTest::addColumn<int>("failure");
        QTest::newRow("unavailable") << int(Status::Unavailable);
        QTest::newRow("failed") << int(Status::Failed);
    }
    void sessionStoreKeepsThePasswordInMemoryWhenTheDesktopFails()
    {
        QFETCH(int, failure);
        auto desktop = std::make_unique<FakeDesktopStore>();
        desktop->status = Status(failure);
        notesync::SessionSecretStore store(std::move(desktop));
        QString secret, error;
        QCOMPARE(store.Read(QStringLiteral("k"), secret, &error), Status(failure));
        QVERIFY(!store.DesktopAnswers());
        // The user typed it: kept for the run, and the caller is told it is only that.
        QCOMPARE(store.Write(QStringLiteral("k"), QStringLiteral("typed"), &error), Status(failure));
        QVERIFY(!error.isEmpty());
        QCOMPARE(store.Read(QStringLiteral("k"), secret), Status::Ok);
        QCOMPARE(secret, QStringLiteral("typed"));
        QCOMPARE(store.Remove(QStringLiteral("k")), Status(failure));
        QCOMPARE(store.Read(QStringLiteral("k"), secret), Status(failure));
    }

    void removeForgetsBothCopies()
    {
        auto desktop = std::make_unique<FakeDesktopStore>();
        FakeDesktopStore* fake = desktop.get();
        notesync::SessionSecretStore store(std::move(desktop));
        QCOMPARE(store.Write(QStringLiteral("k"), QStringLiteral("pw")), Status::Ok);
        QCOMPARE(fake->kept, QStringLiteral("pw"));
        QCOMPARE(store.Remove(QStringLiteral("k")), Status::Ok);
        QString secret;
        QCOMPARE(store.Read(QStringLiteral("k"), secret), Status::NotFound);
        QVERIFY(fake->kept.isEmpty());
    }

    // Run by CTest under dbus-run-session with an unlocked gnome-keyring-daemon.
    void realKeyring()
    {
        if (qEnvironmentVariableIsEmpty("DORVEL_TEST_KEYRING"))
            QSKIP("needs the keyring CTest starts");
        const auto store = notesync::MakeKeychainStore(20000);
        const QString key = notesync::SecretKey(QStringLiteral("张三"), QStringLiteral("https://h/张三/记事/"));
        QString secret, error;
        QCOMPARE(store->Read(key, secret, &error), Status::NotFound);
        QCOMPARE(store->Write(key, QStringLiteral("密码 pw"), &error), Status::Ok);
        QCOMPARE(store->Read(key, secret, &error), Status::Ok);
        QCOMPARE(secret, QStringLiteral("密码 pw"));
        // Another account's key does not see it.
        QCOMPARE(store->Read(notesync::SecretKey(QStringLiteral("李四"), QStringLiteral("https://h/张三/记事/")), secret, &error),
                 Status::NotFound);
        QCOMPARE(store->Remove(key, &error), Status::Ok);
        QCOMPARE(store->Read(key, secret, &error), Status::NotFound);
        QCOMPARE(store->Remove(key, &error), Status::Ok);
    }

    // Run by CTest with no session bus at all: an error, never a hang or a crash,
    // and the run's memory takes the password.
    void noSessionBus()
    {
        if (qEnvironmentVariableIsEmpty("DORVEL_TEST_NO_BUS"))
            QSKIP("needs the environment CTest sets");
        QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
        notesync::SessionSecretStore store(notesync::MakeKeychainStore(20000));
        QString secret, error;
        const Status read = store.Read(QStringLiteral("k"), secret, &error);
        QVERIFY2(read == Status::Unavailable || read == Status::Failed, qPrintable(error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!store.DesktopAnswers());
        error.clear();
        QVERIFY(store.Write(QStringLiteral("k"), QStringLiteral("pw"), &error) != Status::Ok);
        QVERIFY(!error.isEmpty());
        QCOMPARE(store.Read(QStringLiteral("k"), secret), Status::Ok);
        QCOMPARE(secret, QStringLiteral("pw"));
    }
};

QTEST_GUILESS_MAIN(SecretStoreTest)
#include "secret_store_test.moc"
