// The web panel without a remote page: the light widget that shows the local
// page, its links and right clicks, and the proof that the browser engine never
// comes into this process (its module is at hand, so a wrong load would show).

#include "http_server.h"
#include "web_fixture.h"

#include "tests/platform/test_dialogs.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include <cstdio>

namespace {

// Writes a page into the program directory's Navigate folder.
bool writePage(const WebFixture& fx, const QByteArray& bytes)
{
    QDir(fx.tmp.path()).mkpath(QStringLiteral("source/Navigate"));
    QFile f(fx.localPage());
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The time for the first frame (a second at the latest) and a failed check.
void letCheckFinish()
{
    QTest::qWait(1500);
}

} // namespace

class WebLocalTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void choosesLocalPage_data();
    void choosesLocalPage();
    void localPageLooksAsDesigned();
    void suppliedLinkOpensHelp();
    void linksOpenThroughDesktop_data();
    void linksOpenThroughDesktop();
    void pageInItsCharset();
    void filterDecisions_data();
    void filterDecisions();
    void rightClickOpensNoMenu();
    void pageKeepsEditorFocus();
    void missingBrowserModuleKeepsLocalPage();
    void quitDuringCheckIsPrompt();

private:
    TestDialogs dialogs; // records the addresses handed to the desktop
};

void WebLocalTest::init()
{
    dialogs.opened.clear();
}

void WebLocalTest::cleanup()
{
    // Whatever a test did, the browser engine never came into the process.
    QVERIFY(!BrowserEngineLoaded());
}

void WebLocalTest::choosesLocalPage_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("site"); // "%server" and "%closed" stand for the test's ports; empty: no file
    QTest::addColumn<bool>("localPage");
    QTest::newRow("no site file") << true << "" << true;
    QTest::newRow("unusable site address") << true << "ftp://dorvel.example" << true;
    QTest::newRow("site unreachable") << true << "%closed" << true;
    QTest::newRow("offline, site up") << false << "%server" << true;
    QTest::newRow("offline, no local page") << false << "%server" << false;
    QTest::newRow("site unreachable, no local page") << true << "%closed" << false;
}

// The local page is in the first frame, in the light widget at the panel's
// geometry, and stays: no browser is made for it.
void WebLocalTest::choosesLocalPage()
{
    QFETCH(bool, online);
    QFETCH(QString, site);
    QFETCH(bool, localPage);
    WebFixture fx(localPage);
    QVERIFY(fx.ok);
    WebFixture::setOnline(online);
    TinyHttpServer server;
    QVERIFY(server.ok());
    if (!site.isEmpty()) {
        site.replace(QStringLiteral("%server"), server.base());
        site.replace(QStringLiteral("%closed"), QStringLiteral("http://127.0.0.1:%1").arg(ClosedPort()));
        QVERIFY(fx.writeSite(site));
    }
    Frame f;
    QSignalSpy shown(f.panel, &WebPanel::PageShown);
    f.panel->StartNavigateThr(); // as the main window's show does, before its first paint
    QCOMPARE(shown.count(), localPage ? 1 : 0);
    f.show();
    letCheckFinish();

    QVERIFY(!f.panel->webLink());
    QVERIFY(!f.pnlWeb->findChild<QWidget*>(QStringLiteral("webLink")));
    QVERIFY(server.paths.isEmpty());
    QCOMPARE(shown.count(), localPage ? 1 : 0); // the worker's choice changes nothing
    if (!localPage) {
        QVERIFY(!f.panel->webLocal()); // the panel stays white
        return;
    }
    QTextBrowser* webLocal = f.panel->webLocal();
    QVERIFY(webLocal);
    QCOMPARE(shown.at(0).at(0).toUrl(), QUrl::fromLocalFile(fx.localPage()));
    QCOMPARE(webLocal->objectName(), QStringLiteral("webLocal"));
    QCOMPARE(webLocal->parentWidget(), f.pnlWeb);
    QCOMPARE(webLocal->geometry(), QRect(0, 0, 300, 250));
    QVERIFY(webLocal->isVisible());
    QCOMPARE(webLocal->frameShape(), QFrame::NoFrame);
    QVERIFY(!webLocal->verticalScrollBar()->isVisible());
    QVERIFY(webLocal->toPlainText().contains(QStringLiteral("Dorvel桌面日历")));
    QCOMPARE(f.pageInFront(), webLocal);
}

// The supplied page in the light widget: its gradient background, its title
// where a web browser puts it, every line inside the panel.
void WebLocalTest::localPageLooksAsDesigned()
{
    WebFixture fx;
    QVERIFY(fx.ok);
    Frame f;
    f.panel->ShowLocalPage(fx.localPage());
    f.show();
    const QImage shot = f.panel->webLocal()->grab().toImage();
    QCOMPARE(shot.size(), QSize(300, 250));
    // From white at the top left to #eef3fa at the bottom right.
    QVERIFY2(qGray(shot.pixel(2, 2)) >= 252, qPrintable(QColor(shot.pixel(2, 2)).name()));
    const QColor corner = shot.pixel(297, 247);
    QVERIFY2(qAbs(corner.red() - 0xee) <= 3 && qAbs(corner.green() - 0xf3) <= 3 && qAbs(corner.blue() - 0xfa) <= 3,
             qPrintable(corner.name()));
    // The title's blue (#2c5693) lies between 18 and 46 pixels from the top, as in a web browser.
    int titleTop = -1, titleBottom = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixel(x, y);
            if (qAbs(c.red() - 0x2c) < 24 && qAbs(c.green() - 0x56) < 24 && qAbs(c.blue() - 0x93) < 24) {
                titleTop = titleTop < 0 ? y : titleTop;
                titleBottom = y;
                break;
            }
        }
    QVERIFY2(titleTop >= 18 && titleBottom <= 46, qPrintable(QStringLiteral("%1..%2").arg(titleTop).arg(titleBottom)));
    // Nothing runs past the bottom: the whole page fits the panel.
    QVERIFY(f.panel->webLocal()->document()->size().height() <= 250);
}

void WebLocalTest::suppliedLinkOpensHelp()
{
    WebFixture fx;
    QVERIFY(fx.ok);
    Frame f;
    f.panel->ShowLocalPage(fx.localPage());
    f.show();
    QTextBrowser* webLocal = f.panel->webLocal();
    const QRect link = LinkRect(webLocal, QStringLiteral("help.htm"));
    QVERIFY(link.isValid());
    QTest::mouseClick(webLocal->viewport(), Qt::LeftButton, {}, link.center());
    QCOMPARE(dialogs.opened,
             QList<QUrl>{QUrl::fromLocalFile(fx.tmp.filePath(QStringLiteral("source/Navigate/help.htm")))});
}

void WebLocalTest::linksOpenThroughDesktop_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("opened"); // "%dir" stands for the page's folder; empty: nothing opened
    QTest::newRow("relative file") << "feedback.htm" << "file://%dir/feedback.htm";
    QTest::newRow("web page") << "https://www.example.com/rili?a=1" << "https://www.example.com/rili?a=1";
    QTest::newRow("mail") << "mailto:service@example.com" << "mailto:service@example.com";
    QTest::newRow("script") << "javascript:alert(1)" << "";
    QTest::newRow("place on the page") << "#end" << "";
}

void WebLocalTest::linksOpenThroughDesktop()
{
    QFETCH(QString, href);
    QFETCH(QString, opened);
    WebFixture fx(false);
    QVERIFY(writePage(fx, "<html><body><p><a href=\"" + href.toUtf8() + "\">link</a></p>"
                          "<p style='margin-top:600px'><a name='end'>end</a></p></body></html>"));
    Frame f;
    f.panel->ShowLocalPage(fx.localPage());
    f.show();
    QTextBrowser* webLocal = f.panel->webLocal();
    const QRect link = LinkRect(webLocal, href);
    QVERIFY(link.isValid());
    QTest::mouseClick(webLocal->viewport(), Qt::LeftButton, {}, link.center());
    opened.replace(QStringLiteral("%dir"), QFileInfo(fx.localPage()).absolutePath());
    QCOMPARE(dialogs.opened, opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
    if (href.startsWith(u'#'))
        QVERIFY(webLocal->verticalScrollBar()->value() > 0); // the page moved to the place instead
}

// A page in the code page of the system's files reads as Chinese.
void WebLocalTest::pageInItsCharset()
{
    WebFixture fx(false);
    QByteArray gbk;
    QVERIFY(platform::EncodeGbk(QStringLiteral("本地页面"), gbk));
    QVERIFY(writePage(fx, "<html><head><meta charset=\"gbk\"></head><body><p>" + gbk + "</p></body></html>"));
    Frame f;
    f.panel->ShowLocalPage(fx.localPage());
    QCOMPARE(f.panel->webLocal()->toPlainText().trimmed(), QStringLiteral("本地页面"));
}

void WebLocalTest::filterDecisions_data()
{
    QTest::addColumn<QString>("target"); // "webLocal", "viewport" (the widget inside it), "pnlWeb", "editor"
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("button"); // for mouse events; for context menus 0 mouse, 1 keyboard
    QTest::addColumn<bool>("swallowed");
    const int press = QEvent::MouseButtonPress, release = QEvent::MouseButtonRelease,
              dbl = QEvent::MouseButtonDblClick, menu = QEvent::ContextMenu;
    QTest::newRow("right press on webLocal") << "webLocal" << press << int(Qt::RightButton) << true;
    QTest::newRow("right press inside webLocal") << "viewport" << press << int(Qt::RightButton) << true;
    QTest::newRow("right release inside webLocal") << "viewport" << release << int(Qt::RightButton) << true;
    QTest::newRow("right double click inside webLocal") << "viewport" << dbl << int(Qt::RightButton) << true;
    QTest::newRow("left press inside webLocal") << "viewport" << press << int(Qt::LeftButton) << false;
    QTest::newRow("middle press inside webLocal") << "viewport" << press << int(Qt::MiddleButton) << false;
    QTest::newRow("mouse context menu inside webLocal") << "viewport" << menu << 0 << true;
    QTest::newRow("keyboard context menu inside webLocal") << "viewport" << menu << 1 << false;
    QTest::newRow("right press on pnlWeb itself") << "pnlWeb" << press << int(Qt::RightButton) << false;
    QTest::newRow("right press in the editor") << "editor" << press << int(Qt::RightButton) << false;
    QTest::newRow("mouse context menu in the editor") << "editor" << menu << 0 << false;
}

void WebLocalTest::filterDecisions()
{
    QFETCH(QString, target);
    QFETCH(int, type);
    QFETCH(int, button);
    QFETCH(bool, swallowed);
    WebFixture fx;
    Frame f;
    f.panel->ShowLocalPage(fx.localPage());
    f.show();
    QTextBrowser* webLocal = f.panel->webLocal();
    QWidget* w = target == QStringLiteral("webLocal") ? webLocal
        : target == QStringLiteral("viewport")        ? webLocal->viewport()
        : target == QStringLiteral("pnlWeb")          ? f.pnlWeb
                                                      : f.editor->viewport();
    CheckFilterDecision(f.appEvent, w, type, button, swallowed);
}

// Through the event path: without the filter a right click on the local page's
// link opens the text widget's own menu ("copy link location"); with it,
// nothing opens.
void WebLocalTest::rightClickOpensNoMenu()
{
    WebFixture fx;
    Frame f;
    f.panel->ShowLocalPage(fx.localPage());
    f.show();
    QWidget* viewport = f.panel->webLocal()->viewport();
    const QPoint at = LinkRect(f.panel->webLocal(), QStringLiteral("help.htm")).center();
    // QTest delivers a click straight to the widget, so the context-menu event
    // is sent here as the widget system would.
    auto rightClick = [&] {
        QTest::mouseClick(viewport, Qt::RightButton, {}, at);
        QContextMenuEvent fromMouse(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &fromMouse);
    };

    qApp->removeEventFilter(f.appEvent);
    rightClick();
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    QApplication::activePopupWidget()->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());

    qApp->installEventFilter(f.appEvent);
    rightClick();
    QTest::qWait(200);
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(f.appEvent->FSwallowed, 2);
}

// The note editor keeps the keyboard while the page shows and when it is clicked.
void WebLocalTest::pageKeepsEditorFocus()
{
    WebFixture fx;
    Frame f;
    f.show();
    f.window.activateWindow();
    f.editor->setFocus();
    QTRY_VERIFY(f.editor->hasFocus());
    f.panel->StartNavigateThr();
    QTest::mouseClick(f.panel->webLocal()->viewport(), Qt::LeftButton, {}, QPoint(150, 60));
    QTest::qWait(100);
    QVERIFY(f.editor->hasFocus());
}

// Without the browser module (a machine without the browser engine) the local
// page stays, and the process environment is as it was.
void WebLocalTest::missingBrowserModuleKeepsLocalPage()
{
    WebFixture fx;
    WebPanel::BrowserModule = fx.tmp.filePath(QStringLiteral("no-such-module.so"));
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    Frame f;
    f.panel->ShowLocalPage(fx.localPage());
    f.show();
    QSignalSpy shown(f.panel, &WebPanel::PageShown);
    f.panel->ShowRemotePage(QUrl(QStringLiteral("http://127.0.0.1:1/rs/RiLi.htm")));
    QVERIFY(!f.panel->webLink());
    QCOMPARE(f.pageInFront(), f.panel->webLocal());
    QCOMPARE(shown.count(), 0);
    QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), flags);
    QVERIFY(!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"));
}

// The program ends while the check still waits for a silent server: the thread
// is stopped and awaited at once, and the program ends cleanly. Run in a child
// process, since quitting ends the application.
void WebLocalTest::quitDuringCheckIsPrompt()
{
    SilentServer silent;
    if (!silent.hangs)
        QSKIP("no connection attempt hangs on this machine");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WEB_PANEL_TEST_QUIT_PORT"), QString::number(silent.port()));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    const QByteArray out = child.readAllStandardOutput();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QList<QByteArray> words = out.trimmed().split(' ');
    QCOMPARE(words.value(0), QByteArray("quit-wait-ms"));
    // The check alone would hold the program for up to its 3 s timeout.
    QVERIFY2(words.value(1).toInt() < 1000, out.constData());
}

// The child of quitDuringCheckIsPrompt.
static int QuitDuringCheckChild(int argc, char** argv, quint16 port)
{
    QApplication app(argc, argv);
    WebFixture fx;
    if (!fx.writeSite(QStringLiteral("http://127.0.0.1:%1").arg(port)))
        return 2;
    Frame f;
    f.panel->StartNavigateThr();
    f.window.show();
    // The thread starts once the first frame is painted (a second at the latest).
    QTest::qWait(1200);
    QElapsedTimer sinceQuit;
    // Connected after the panel's own handler, so it runs after the wait.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] {
        std::printf("quit-wait-ms %lld\n", static_cast<long long>(sinceQuit.elapsed()));
        std::fflush(stdout);
    });
    QTimer::singleShot(100, [&] {
        sinceQuit.start();
        QCoreApplication::quit();
    });
    return app.exec();
}

int main(int argc, char** argv)
{
    const QByteArray quitPort = qgetenv("WEB_PANEL_TEST_QUIT_PORT");
    if (!quitPort.isEmpty())
        return QuitDuringCheckChild(argc, argv, static_cast<quint16>(quitPort.toUInt()));
    QApplication app(argc, argv);
    WebLocalTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "web_local_test.moc"
