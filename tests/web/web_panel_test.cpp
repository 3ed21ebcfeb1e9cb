// The web panel with a remote page and the real browser: the switch from the
// local page, the browser's place in pnlWeb, and the filter that swallows right
// clicks in it.

#include "http_server.h"
#include "web_fixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QMenu>
#include <QSignalSpy>

namespace {

// Waits for the panel to show the page at url; returns whether it loaded.
bool WaitShown(QSignalSpy& shown, const QUrl& url)
{
    QDeadlineTimer patience(30000);
    while (!patience.hasExpired()) {
        for (const QList<QVariant>& args : shown)
            if (args.at(0).toUrl() == url)
                return args.at(1).toBool();
        shown.wait(200);
    }
    return false;
}

QUrl RemotePage(const TinyHttpServer& server)
{
    return QUrl(server.base() + QStringLiteral("/rs/RiLi.htm"));
}

} // namespace

class WebPanelTest : public QObject {
    Q_OBJECT
private slots:
    void startSwitchesToRemotePage();
    void localPageStaysUntilLoaded_data();
    void localPageStaysUntilLoaded();
    void loadKeepsEditorFocus();
    void filterDecisions_data();
    void filterDecisions();
    void rightClickOpensNoBrowserMenu();
};

// The site answers: the local page is shown at once, the browser is made when
// the worker chooses the remote page, and takes the panel once the page is there.
void WebPanelTest::startSwitchesToRemotePage()
{
    WebFixture fx;
    QVERIFY(fx.ok);
    TinyHttpServer server;
    QVERIFY(server.ok());
    QVERIFY(fx.writeSite(server.base()));
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    Frame f;
    QSignalSpy shown(f.panel, &WebPanel::PageShown);
    f.panel->StartNavigateThr();
    QVERIFY(f.panel->webLocal());
    QVERIFY(!f.panel->webLink());
    f.show();
    QVERIFY(WaitShown(shown, RemotePage(server)));

    QWidget* webLink = f.panel->webLink();
    QVERIFY(webLink);
    QCOMPARE(webLink->property("url").toUrl(), RemotePage(server));
    QCOMPARE(server.paths.value(0), QStringLiteral("/rs/RiLi.htm"));
    QCOMPARE(shown.at(0).at(0).toUrl(), QUrl::fromLocalFile(fx.localPage()));
    QTRY_VERIFY(!f.panel->webLocal());
    QCOMPARE(f.pageInFront(), webLink);
    // Its place: 2000 x 841 at (-11, -16) in pnlWeb, of which only the 300 x 250
    // window starting 11 pixels right of and 16 below its corner shows.
    QCOMPARE(webLink->objectName(), QStringLiteral("webLink"));
    QCOMPARE(webLink->parentWidget(), f.pnlWeb);
    QCOMPARE(webLink->geometry(), QRect(-11, -16, 2000, 841));
    QWidget* surface = webLink->focusProxy(); // the browser's drawing surface fills it
    QVERIFY(surface);
    QCOMPARE(surface->size(), QSize(2000, 841));
    QCOMPARE(surface->visibleRegion(), QRegion(11, 16, 300, 250));
    // The engine's start-up environment is not left to programs started later.
    QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), flags);
    QVERIFY(!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"));
}

void WebPanelTest::localPageStaysUntilLoaded_data()
{
    QTest::addColumn<bool>("serverUp");
    QTest::newRow("page loads") << true;
    // The browser then shows its own account of the failure.
    QTest::newRow("page fails to load") << false;
}

void WebPanelTest::localPageStaysUntilLoaded()
{
    QFETCH(bool, serverUp);
    WebFixture fx;
    TinyHttpServer server;
    const QUrl url = serverUp ? RemotePage(server)
                              : QUrl(QStringLiteral("http://127.0.0.1:%1/rs/RiLi.htm").arg(ClosedPort()));
    Frame f;
    f.panel->ShowLocalPage(fx.localPage());
    f.show();
    QSignalSpy shown(f.panel, &WebPanel::PageShown);
    f.panel->ShowRemotePage(url);
    QVERIFY(f.panel->webLink());
    QVERIFY(f.panel->webLink()->isVisible());
    QCOMPARE(f.pageInFront(), f.panel->webLocal());
    QCOMPARE(WaitShown(shown, url), serverUp);
    QTRY_COMPARE(f.pageInFront(), f.panel->webLink());
    QVERIFY(!f.panel->webLocal());
    // A second remote page makes no second browser.
    QWidget* webLink = f.panel->webLink();
    f.panel->ShowRemotePage(url);
    QCOMPARE(f.pnlWeb->findChildren<QWidget*>(QStringLiteral("webLink")), QList<QWidget*>{webLink});
}

// The note editor keeps the keyboard while the browser loads its page.
void WebPanelTest::loadKeepsEditorFocus()
{
    WebFixture fx;
    TinyHttpServer server;
    Frame f;
    f.show();
    f.window.activateWindow();
    f.editor->setFocus();
    QTRY_VERIFY(f.editor->hasFocus());
    QSignalSpy shown(f.panel, &WebPanel::PageShown);
    f.panel->ShowRemotePage(RemotePage(server));
    QVERIFY(WaitShown(shown, RemotePage(server)));
    QTest::qWait(100);
    QVERIFY(f.editor->hasFocus());
}

void WebPanelTest::filterDecisions_data()
{
    QTest::addColumn<QString>("target"); // "webLink" or "inner" (the browser's own widget)
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("button"); // for mouse events; for context menus 0 mouse, 1 keyboard
    QTest::addColumn<bool>("swallowed");
    const int press = QEvent::MouseButtonPress, release = QEvent::MouseButtonRelease,
              dbl = QEvent::MouseButtonDblClick, menu = QEvent::ContextMenu;
    QTest::newRow("right press on webLink") << "webLink" << press << int(Qt::RightButton) << true;
    QTest::newRow("right press inside webLink") << "inner" << press << int(Qt::RightButton) << true;
    QTest::newRow("right release inside webLink") << "inner" << release << int(Qt::RightButton) << true;
    QTest::newRow("right double click inside webLink") << "inner" << dbl << int(Qt::RightButton) << true;
    QTest::newRow("left press inside webLink") << "inner" << press << int(Qt::LeftButton) << false;
    QTest::newRow("left release inside webLink") << "inner" << release << int(Qt::LeftButton) << false;
    QTest::newRow("mouse context menu inside webLink") << "inner" << menu << 0 << true;
    QTest::newRow("keyboard context menu inside webLink") << "inner" << menu << 1 << false;
}

void WebPanelTest::filterDecisions()
{
    QFETCH(QString, target);
    QFETCH(int, type);
    QFETCH(int, button);
    QFETCH(bool, swallowed);
    WebFixture fx;
    TinyHttpServer server;
    Frame f;
    f.show();
    f.panel->ShowRemotePage(RemotePage(server));
    QWidget* webLink = f.panel->webLink();
    QVERIFY(webLink);
    QTRY_VERIFY(webLink->focusProxy());
    QWidget* inner = webLink->focusProxy();
    QVERIFY(inner != webLink && webLink->isAncestorOf(inner));
    QWidget* w = target == QStringLiteral("webLink") ? webLink : inner;
    CheckFilterDecision(f.appEvent, w, type, button, swallowed);
}

// Through the whole event path: without the filter a right click on the page
// makes the browser ask for its context menu; with it, it does not, while a
// left click still reaches the page and the editor still gets its menu.
void WebPanelTest::rightClickOpensNoBrowserMenu()
{
    WebFixture fx;
    TinyHttpServer server;
    // The whole page is one link, so a left click anywhere follows it.
    server.page = "<!DOCTYPE html><html><body style='margin:0'>"
                  "<a href='#clicked' style='display:block;width:100vw;height:100vh'>link</a></body></html>";
    Frame f;
    f.show();
    QSignalSpy shown(f.panel, &WebPanel::PageShown);
    f.panel->ShowRemotePage(RemotePage(server));
    QVERIFY(WaitShown(shown, RemotePage(server)));
    QWidget* webLink = f.panel->webLink();
    webLink->setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy browserMenu(webLink, &QWidget::customContextMenuRequested);
    QWidget* inner = webLink->focusProxy();
    const QPoint inPanel(11 + 150, 16 + 125); // middle of the visible window

    // The page takes input only once its first frame is up: click until it answers.
    qApp->removeEventFilter(f.appEvent);
    QDeadlineTimer patience(15000);
    while (browserMenu.isEmpty() && !patience.hasExpired()) {
        QTest::mouseClick(inner, Qt::RightButton, {}, inPanel);
        browserMenu.wait(300);
    }
    QVERIFY(!browserMenu.isEmpty());

    qApp->installEventFilter(f.appEvent);
    browserMenu.clear();
    QTest::mouseClick(inner, Qt::RightButton, {}, inPanel);
    QCOMPARE(f.appEvent->FSwallowed, 2);
    QTest::mouseDClick(inner, Qt::RightButton, {}, inPanel);
    QVERIFY(f.appEvent->FSwallowed > 2);
    // The widget system follows a right press with a context-menu event.
    QContextMenuEvent fromMouse(QContextMenuEvent::Mouse, inPanel, inner->mapToGlobal(inPanel));
    QApplication::sendEvent(inner, &fromMouse);
    QTest::qWait(1000);
    QCOMPARE(browserMenu.count(), 0);
    // No popup either: an empty one would be invisible yet eat the next click.
    QVERIFY(!f.appEvent->pmEmpty()->isVisible());
    QVERIFY(!QApplication::activePopupWidget());

    QTest::mouseClick(inner, Qt::LeftButton, {}, inPanel);
    QTRY_COMPARE_WITH_TIMEOUT(webLink->property("url").toUrl().fragment(), QStringLiteral("clicked"), 10000);

    // The editor's own menu still opens (QTest delivers a click straight to the
    // widget, so the context-menu event is sent here as the widget system would).
    QTest::mouseClick(f.editor->viewport(), Qt::RightButton, {}, QPoint(30, 30));
    QContextMenuEvent inEditor(QContextMenuEvent::Mouse, QPoint(30, 30), f.editor->viewport()->mapToGlobal(QPoint(30, 30)));
    QApplication::sendEvent(f.editor->viewport(), &inEditor);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    QApplication::activePopupWidget()->close();
}

QTEST_MAIN(WebPanelTest)
#include "web_panel_test.moc"
