// One running copy per program directory: a second start hands over to the
// first, a copy of another directory runs beside it, and a copy that was killed
// keeps no later start out.

#include "platform/single_instance.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// A running copy in another process (instance_holder).
class Holder {
public:
    explicit Holder(const QString& dir)
    {
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/instance_holder"), {dir});
        p.waitForStarted();
    }
    ~Holder()
    {
        p.kill();
        p.waitForFinished();
    }
    // Waits for the next line the holder prints.
    QByteArray line()
    {
        for (int i = 0; i < 50 && !p.canReadLine(); ++i)
            p.waitForReadyRead(100);
        return p.readLine().trimmed();
    }
    QProcess p;
};

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void secondStartHandsOverToTheFirst();
    void otherDirectoryRunsBeside();
    void killedCopyKeepsNoStartOut();
};

void SingleInstanceTest::secondStartHandsOverToTheFirst()
{
    QTemporaryDir dir;
    Holder first(dir.path());
    QCOMPARE(first.line(), QByteArray("first"));
    SingleInstance second(dir.path());
    QCOMPARE(second.ClaimDirectory(3000), SingleInstance::Claim::HandedOver);
    QCOMPARE(first.line(), QByteArray("activated"));
    // The desktop's activation token of a start goes along.
    qputenv("XDG_ACTIVATION_TOKEN", "token-42");
    SingleInstance withToken(dir.path());
    QCOMPARE(withToken.ClaimDirectory(3000), SingleInstance::Claim::HandedOver);
    qunsetenv("XDG_ACTIVATION_TOKEN");
    QCOMPARE(first.line(), QByteArray("activated token-42"));
    // A third start from another spelling of the same folder does the same.
    SingleInstance third(dir.path() + QStringLiteral("/./"));
    QCOMPARE(third.ClaimDirectory(3000), SingleInstance::Claim::HandedOver);
    QCOMPARE(first.line(), QByteArray("activated"));
    QCOMPARE(first.p.state(), QProcess::Running);
}

void SingleInstanceTest::otherDirectoryRunsBeside()
{
    QTemporaryDir one, other;
    Holder first(one.path());
    QCOMPARE(first.line(), QByteArray("first"));
    SingleInstance beside(other.path());
    QCOMPARE(beside.ClaimDirectory(3000), SingleInstance::Claim::First);
    // And it answers the starts of its own directory.
    Holder later(other.path());
    QTRY_VERIFY(later.p.canReadLine()); // runs this copy's event loop meanwhile
    QCOMPARE(later.line(), QByteArray("handed over"));
}

void SingleInstanceTest::killedCopyKeepsNoStartOut()
{
    QTemporaryDir dir;
    {
        Holder killed(dir.path());
        QCOMPARE(killed.line(), QByteArray("first"));
        ::kill(pid_t(killed.p.processId()), SIGKILL);
        killed.p.waitForFinished();
    }
    SingleInstance next(dir.path());
    QVERIFY(QFileInfo::exists(next.SocketName())); // the killed copy's socket is still there
    QCOMPARE(next.ClaimDirectory(3000), SingleInstance::Claim::First);
    // The new copy answers the starts after it.
    int activated = 0;
    next.OnActivate = [&activated](const QString&) { ++activated; };
    Holder after(dir.path());
    QTRY_VERIFY(after.p.canReadLine()); // runs this copy's event loop meanwhile
    QCOMPARE(after.line(), QByteArray("handed over"));
    QCOMPARE(activated, 1);
}

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
