// The web panel's choice of page: the connection check, the page chosen for each
// outcome, the site address and the hand-over to the GUI thread. No browser here.

#include "http_server.h"
#include "web_fixture.h"

#include "app/web/navigate_thr.h"
#include "app/web/web_panel.h"
#include "settings/settings_files.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

#include <unistd.h>

// Each private slot is a QtTest case; a slot ending in _data supplies the rows for the slot of the
// same name.
class NavigateTest : public QObject {
    Q_OBJECT
private slots:
    void checkOnline_data();
    void checkOnline();
    void loadWebPanel_data();
    void loadWebPanel();
    void workerHandsAddressToGuiThread();
    void systemStateFromWorker();
    void checkGivesUpAfterTimeout();
    void stopRequestEndsPendingCheck();
    void remotePageAddress_data();
    void remotePageAddress();
    void readSiteBase_data();
    void readSiteBase();
    void browserEnvironment_data();
    void browserEnvironment();
};

void NavigateTest::checkOnline_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("address"); // "%server" and "%closed" stand for the test's ports
    QTest::addColumn<int>("expected");
    // The rows show the codes: 0 when online and the page answers, 1 when online but the address
    // is unusable or unreachable, 2 whenever the connection state says offline, whatever the
    // server does.
    QTest::newRow("online, server answers") << true << "%server/rs/RiLi.htm" << 0;
    QTest::newRow("online, port closed") << true << "%closed/rs/RiLi.htm" << 1;
    QTest::newRow("no connection, server up") << false << "%server/rs/RiLi.htm" << 2;
    QTest::newRow("no connection, port closed") << false << "%closed/rs/RiLi.htm" << 2;
    QTest::newRow("online, address without host") << true << "http:///rs/RiLi.htm" << 1;
    QTest::newRow("online, not a web address") << true << "ftp://127.0.0.1/rs/RiLi.htm" << 1;
    QTest::newRow("online, empty address") << true << "" << 1;
}

void NavigateTest::checkOnline()
{
    QFETCH(bool, online);
    QFETCH(QString, address);
    QFETCH(int, expected);
    WebFixture fx;
    TinyHttpServer server;
    QVERIFY(server.ok());
    WebFixture::setOnline(online);
    // The placeholders become the running server's base address and an address on a port from
    // ClosedPort().
    address.replace(QStringLiteral("%server"), server.base());
    address.replace(QStringLiteral("%closed"), QStringLiteral("http://127.0.0.1:%1").arg(ClosedPort()));
    NavigateThr thr(address, fx.localPage());
    // CheckOnline is called directly on this thread; the worker thread is never started here.
    QCOMPARE(thr.CheckOnline(address), expected);
}

void NavigateTest::loadWebPanel_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("server"); // "up", "closed" or "none" (no remote address)
    QTest::addColumn<bool>("localPage");
    QTest::addColumn<QString>("expected"); // "remote", "local" or "none"
    // Remote is chosen only when online and the site answers; otherwise the local page is used,
    // and with no local page nothing is emitted.
    QTest::newRow("online, site answers") << true << "up" << true << "remote";
    QTest::newRow("online, site answers, no local page") << true << "up" << false << "remote";
    QTest::newRow("online, site unreachable") << true << "closed" << true << "local";
    QTest::newRow("online, site unreachable, no local page") << true << "closed" << false << "none";
    QTest::newRow("offline") << false << "up" << true << "local";
    QTest::newRow("offline, no local page") << false << "up" << false << "none";
    QTest::newRow("no remote address") << true << "none" << true << "local";
}

void NavigateTest::loadWebPanel()
{
    QFETCH(bool, online);
    QFETCH(QString, server);
    QFETCH(bool, localPage);
    QFETCH(QString, expected);
    WebFixture fx(localPage);
    QVERIFY(fx.ok);
    WebFixture::setOnline(online);
    TinyHttpServer http;
    QVERIFY(http.ok());
    QString remote;
    if (server == QStringLiteral("up"))
        remote = http.base() + QStringLiteral("/rs/RiLi.htm");
    else if (server == QStringLiteral("closed"))
        remote = QStringLiteral("http://127.0.0.1:%1/rs/RiLi.htm").arg(ClosedPort());

    NavigateThr thr(remote, fx.localPage());
    // The count is read right after LoadWebPanel returns, so the rows rely on the signal being
    // emitted during that call on this thread.
    QSignalSpy spy(&thr, &NavigateThr::Navigate);
    thr.LoadWebPanel();
    if (expected == QStringLiteral("none")) {
        QCOMPARE(spy.count(), 0);
        return;
    }
    QCOMPARE(spy.count(), 1);
    const QUrl url = spy.at(0).at(0).toUrl();
    // The local page is expected as a file URL, not as a plain path.
    QCOMPARE(url, expected == QStringLiteral("remote") ? QUrl(remote) : QUrl::fromLocalFile(fx.localPage()));
}

// The check runs on the worker; the chosen address arrives on the GUI thread.
void NavigateTest::workerHandsAddressToGuiThread()
{
    WebFixture fx;
    TinyHttpServer http;
    const QString remote = http.base() + QStringLiteral("/rs/RiLi.htm");
    NavigateThr thr(remote, fx.localPage());
    QObject receiver;
    QUrl received;
    QThread* deliveredOn = nullptr;
    QThread* emittedOn = nullptr;
    // The direct connection runs in the emitting thread and so records where Navigate was emitted;
    // the queued one runs in receiver's thread, here the test's thread, once the event loop
    // delivers it.
    QObject::connect(&thr, &NavigateThr::Navigate, &thr, [&](const QUrl&) { emittedOn = QThread::currentThread(); },
                     Qt::DirectConnection);
    QObject::connect(&thr, &NavigateThr::Navigate, &receiver, [&](const QUrl& url) {
        received = url;
        deliveredOn = QThread::currentThread();
    }, Qt::QueuedConnection);
    thr.start();
    QVERIFY(thr.wait(10000));
    // QTRY_COMPARE spins the event loop, which is what delivers the queued call.
    QTRY_COMPARE(received, QUrl(remote));
    QCOMPARE(deliveredOn, QThread::currentThread());
    QCOMPARE(emittedOn, &thr);
}

// Without a replacement the state comes from the system; the first question
// may come from the worker thread, which loads the system's backend there.
void NavigateTest::systemStateFromWorker()
{
    // An empty provider drops any replacement, so IsConnected asks the system.
    platform::SetConnectionStateProviderForTesting({});
    bool fromWorker = false;
    std::unique_ptr<QThread> worker(QThread::create([&] { fromWorker = platform::IsConnected(); }));
    worker->start();
    // fromWorker is read only after wait() returns, once the worker has finished writing it.
    QVERIFY(worker->wait(10000));
    QCOMPARE(platform::IsConnected(), fromWorker);
    QCOMPARE(platform::SystemConnectionState(), fromWorker);
}

void NavigateTest::checkGivesUpAfterTimeout()
{
    WebFixture fx;
    SilentServer silent;
    if (!silent.hangs)
        QSKIP("no connection attempt hangs on this machine");
    const QString address = QStringLiteral("http://127.0.0.1:%1/rs/RiLi.htm").arg(silent.port());
    NavigateThr thr(address, fx.localPage());
    // With a 300 ms limit against a server that never answers, the check must give 1 after at
    // least 250 ms, leaving slack for timer rounding, and well under 5 seconds.
    thr.FCheckTimeoutMs = 300;
    QElapsedTimer t;
    t.start();
    QCOMPARE(thr.CheckOnline(address), 1);
    QVERIFY2(t.elapsed() >= 250 && t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
}

// The program may end while the check waits: a stop request cuts the wait short,
// so the application can wait for the thread before it goes away.
void NavigateTest::stopRequestEndsPendingCheck()
{
    WebFixture fx;
    SilentServer silent;
    if (!silent.hangs)
        QSKIP("no connection attempt hangs on this machine");
    NavigateThr thr(QStringLiteral("http://127.0.0.1:%1/rs/RiLi.htm").arg(silent.port()), fx.localPage());
    // A 60 second limit means only the interruption can end the run within the 3 seconds checked
    // below.
    thr.FCheckTimeoutMs = 60000;
    thr.start();
    // The 200 ms pause lets the worker reach its pending check before the stop request.
    QTest::qWait(200);
    QVERIFY(thr.isRunning());
    QElapsedTimer t;
    t.start();
    thr.requestInterruption();
    QVERIFY(thr.wait(5000));
    // Far under the 60 s check; the slack is for a loaded machine.
    QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
}

void NavigateTest::remotePageAddress_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");
    // Rows: trailing slashes are trimmed before rs/RiLi.htm is added, a missing scheme becomes
    // http, surrounding spaces are dropped, and an empty base, no host, a non-web scheme, a query,
    // a fragment or a space in the host gives an empty address.
    QTest::newRow("host") << "http://www.dorvel.example" << "http://www.dorvel.example/rs/RiLi.htm";
    QTest::newRow("trailing slashes") << "http://www.dorvel.example//" << "http://www.dorvel.example/rs/RiLi.htm";
    QTest::newRow("https, port and folder") << "https://dorvel.example:8443/cal/" << "https://dorvel.example:8443/cal/rs/RiLi.htm";
    QTest::newRow("no scheme means http") << "www.dorvel.example" << "http://www.dorvel.example/rs/RiLi.htm";
    QTest::newRow("spaces around") << "  http://127.0.0.1:8080  " << "http://127.0.0.1:8080/rs/RiLi.htm";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("no host") << "http://" << "";
    QTest::newRow("other scheme") << "ftp://dorvel.example" << "";
    QTest::newRow("local file") << "file:///tmp" << "";
    QTest::newRow("query") << "http://dorvel.example/?a=1" << "";
    QTest::newRow("fragment") << "http://dorvel.example/#top" << "";
    QTest::newRow("space in host") << "http://dorvel example" << "";
}

void NavigateTest::remotePageAddress()
{
    QFETCH(QString, base);
    QFETCH(QString, expected);
    QCOMPARE(RemotePageAddress(base), expected);
}

void NavigateTest::readSiteBase_data()
{
    QTest::addColumn<QString>("file"); // relative to the program directory; empty: no file
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // Only the first line counts, trimmed; an empty first line gives an empty result even when
    // later lines hold an address, and the file name is matched without regard to letter case.
    QTest::newRow("no file") << "" << QByteArray() << "";
    QTest::newRow("empty file") << "data/site.ini" << QByteArray() << "";
    QTest::newRow("empty first line") << "data/site.ini" << QByteArray("\r\nhttp://second.example\r\n") << "";
    QTest::newRow("first line of several, trimmed") << "data/site.ini"
                                                    << QByteArray(" http://dorvel.example \r\nignored\r\n")
                                                    << "http://dorvel.example";
    QTest::newRow("no line ending") << "data/site.ini" << QByteArray("http://dorvel.example") << "http://dorvel.example";
    QTest::newRow("other letter case") << "data/Site.INI" << QByteArray("http://dorvel.example\r\n") << "http://dorvel.example";
}

void NavigateTest::readSiteBase()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    WebFixture fx;
    if (!file.isEmpty()) {
        // f is closed when it leaves scope at the closing brace, so the bytes are on disk before
        // ReadSiteBase reads them.
        QFile f(fx.tmp.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QCOMPARE(settings::ReadSiteBase(), expected);
}

void NavigateTest::browserEnvironment_data()
{
    QTest::addColumn<QByteArray>("userFlags");
    QTest::addColumn<QByteArray>("userSandbox"); // QTWEBENGINE_DISABLE_SANDBOX; "-" for unset
    QTest::addColumn<QByteArray>("userGl");      // QT_XCB_GL_INTEGRATION; "-" for unset
    QTest::addColumn<QByteArrayList>("present");
    QTest::addColumn<QByteArrayList>("absent");
    // Rows: with nothing set, our four switches are added, plus --no-zygote only as root; a user's
    // renderer limit replaces ours; --no-zygote appears whenever the sandbox ends up off, by the
    // variable or by --no-sandbox, and not when the user left it on.
    const bool root = geteuid() == 0;
    const QByteArrayList ours{"--disable-background-networking", "--no-pings", "--renderer-process-limit=1",
                              "--disable-gpu"};
    QTest::newRow("nothing set") << QByteArray() << QByteArray("-") << QByteArray("-")
                                 << (root ? ours + QByteArrayList{"--no-zygote"} : ours)
                                 << (root ? QByteArrayList{} : QByteArrayList{"--no-zygote"});
    QTest::newRow("the user's renderer limit") << QByteArray("--renderer-process-limit=3") << QByteArray("1")
                                               << QByteArray("-")
                                               << QByteArrayList{"--renderer-process-limit=3", "--no-zygote"}
                                               << QByteArrayList{"--renderer-process-limit=1"};
    QTest::newRow("sandbox off by switch") << QByteArray("--no-sandbox") << QByteArray("0") << QByteArray("-")
                                           << QByteArrayList{"--no-sandbox", "--no-zygote"} << QByteArrayList{};
    QTest::newRow("sandbox left on by the user") << QByteArray() << QByteArray("0") << QByteArray("xcb_glx")
                                                 << ours << QByteArrayList{"--no-zygote"};
}

// The switches the browser engine starts with; what the user set wins.
void NavigateTest::browserEnvironment()
{
    QFETCH(QByteArray, userFlags);
    QFETCH(QByteArray, userSandbox);
    QFETCH(QByteArray, userGl);
    QFETCH(QByteArrayList, present);
    QFETCH(QByteArrayList, absent);
    // The three variables are saved here and restored right after they are read, before any
    // QVERIFY can return early, so a failing row leaves the environment as it found it.
    const char* names[] = {"QTWEBENGINE_CHROMIUM_FLAGS", "QTWEBENGINE_DISABLE_SANDBOX", "QT_XCB_GL_INTEGRATION"};
    QList<std::optional<QByteArray>> saved;
    for (const char* name : names)
        saved.append(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    auto set = [](const char* name, const QByteArray& value) {
        if (value == "-")
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set(names[0], userFlags);
    set(names[1], userSandbox);
    set(names[2], userGl);

    PrepareBrowserEnvironment();
    PrepareBrowserEnvironment(); // a second call adds nothing
    // The switches are split on single spaces; each expected one must appear exactly once, so a
    // duplicate from the second call fails.
    const QByteArrayList flags = qgetenv(names[0]).split(' ');
    const QByteArray sandbox = qgetenv(names[1]);
    const QByteArray gl = qgetenv(names[2]);
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            qputenv(names[i], *saved[i]);
        else
            qunsetenv(names[i]);
    }

    for (const QByteArray& flag : present)
        QVERIFY2(flags.count(flag) == 1, flag.constData());
    for (const QByteArray& flag : absent)
        QVERIFY2(!flags.contains(flag), flag.constData());
    // The user's sandbox choice stays; as root it is switched off when unset.
    QCOMPARE(sandbox, userSandbox == "-" ? QByteArray(geteuid() == 0 ? "1" : "") : userSandbox);
    // The GL integration is set to none only when the user left it unset.
    QCOMPARE(gl, userGl == "-" ? QByteArray("none") : userGl);
}

QTEST_GUILESS_MAIN(NavigateTest)
#include "navigate_test.moc"
