#pragma once
// A temporary program directory with the supplied local page, and the
// connection state pinned, for one test; and a frame standing for the main
// window's left panel with the web panel in pnlWeb.

#include "app/web/app_event.h"
#include "app/web/web_panel.h"
#include "platform/gbk_text.h"
#include "platform/internet.h"
#include "platform/program_dir.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>

class WebFixture {
public:
    explicit WebFixture(bool withLocalPage = true)
    {
        platform::SetProgramDirOverride(tmp.path());
        QDir(tmp.path()).mkpath(QStringLiteral("data"));
        if (withLocalPage) {
            QDir(tmp.path()).mkpath(QStringLiteral("source/Navigate"));
            const QString supplied = qEnvironmentVariable("DORVEL_DIST_DIR") + QStringLiteral("/source/Navigate/default.htm");
            ok = QFile::copy(supplied, localPage());
        } else {
            ok = tmp.isValid();
        }
        setOnline(true);
        // The real browser module, so a browser made where none should be is seen.
        WebPanel::BrowserModule = QStringLiteral(DORVEL_WEBLINK_MODULE);
    }
    ~WebFixture()
    {
        platform::SetProgramDirOverride({});
        platform::SetConnectionStateProviderForTesting({});
    }
    WebFixture(const WebFixture&) = delete;
    WebFixture& operator=(const WebFixture&) = delete;

    QString localPage() const { return tmp.filePath(QStringLiteral("source/Navigate/default.htm")); }

    static void setOnline(bool online)
    {
        platform::SetConnectionStateProviderForTesting([online] { return online; });
    }

    bool writeSite(const QString& firstLine) const
    {
        return platform::WriteGbkLines(tmp.filePath(QStringLiteral("data/site.ini")), {firstLine});
    }

    QTemporaryDir tmp;
    bool ok = false;
};

// pnlLeft with pnlWeb at 1, 1 and its web panel and, beside it, an editor
// standing for the note editor.
struct Frame {
    Frame()
    {
        window.resize(760, 520);
        pnlLeft = new QWidget(&window);
        pnlLeft->setGeometry(4, 80, 302, 441);
        pnlWeb = new QWidget(pnlLeft);
        pnlWeb->setObjectName(QStringLiteral("pnlWeb"));
        pnlWeb->setGeometry(1, 1, 300, 250);
        editor = new QTextEdit(&window);
        editor->setGeometry(315, 80, 423, 381);
        panel = new WebPanel(pnlWeb);
        appEvent = panel->appEvent();
    }
    void show()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // The widget of the panel's page under the middle of the panel.
    QWidget* pageInFront() const
    {
        QWidget* w = pnlWeb->childAt(150, 125);
        while (w && w->parentWidget() != pnlWeb)
            w = w->parentWidget();
        return w;
    }
    QWidget window;
    QWidget* pnlLeft = nullptr;
    QWidget* pnlWeb = nullptr;
    QTextEdit* editor = nullptr;
    WebPanel* panel = nullptr;
    AppEvents* appEvent = nullptr;
};

// Whether the browser engine's library is in this process.
inline bool BrowserEngineLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// The rectangle, in the viewport's coordinates, of the first link to href.
inline QRect LinkRect(QTextBrowser* browser, const QString& href)
{
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorHref() == href) {
                QTextCursor c(browser->document());
                c.setPosition(it.fragment().position() + it.fragment().length() / 2);
                return browser->cursorRect(c);
            }
    return {};
}

// Hands AppEvent1 one event of the type (a mouse button event with the button,
// or for QEvent::ContextMenu one from the mouse, button 0, or the keyboard,
// button 1) aimed at w, and checks that it is swallowed or passed as expected.
inline void CheckFilterDecision(AppEvents* appEvent, QWidget* w, int type, int button, bool swallowed)
{
    const QPoint local(20, 20);
    std::unique_ptr<QEvent> event;
    if (type == QEvent::ContextMenu)
        event = std::make_unique<QContextMenuEvent>(button == 0 ? QContextMenuEvent::Mouse : QContextMenuEvent::Keyboard,
                                                    local, w->mapToGlobal(local));
    else
        event = std::make_unique<QMouseEvent>(QEvent::Type(type), QPointF(local), QPointF(w->mapToGlobal(local)),
                                              Qt::MouseButton(button),
                                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButton(button),
                                              Qt::NoModifier);
    const int before = appEvent->FSwallowed;
    QCOMPARE(appEvent->AppEvent1Message(w, event.get()), swallowed);
    // Every swallowed button event counts; the context-menu event that follows does not.
    QCOMPARE(appEvent->FSwallowed - before, swallowed && type != QEvent::ContextMenu ? 1 : 0);
    QVERIFY(!appEvent->pmEmpty()->isVisible());
}
