#include "app/web/web_panel.h"

#include "app/web/app_event.h"
#include "app/web/navigate_thr.h"
#include "app/web/web_link.h"

#include "platform/program_dir.h"
#include "platform/user_dialogs.h"
#include "settings/program_files.h"
#include "settings/settings_files.h"

#include "widgets/text_links.h"

#include <QApplication>
#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <optional>

#include <unistd.h>

#if QT_CONFIG(opengl)
// Exported by Qt GUI: sets the context Qt::AA_ShareOpenGLContexts would make at
// the start of every run (loading the OpenGL driver, some 30 MB with a software
// driver). The browser engine needs one, so it is set only before the browser.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
#endif

namespace {

QByteArray switchName(const QByteArray& flag)
{
    const qsizetype eq = flag.indexOf('=');
    return eq < 0 ? flag : flag.left(eq);
}

// Adds the switches to QTWEBENGINE_CHROMIUM_FLAGS whose names are not in it yet.
void addChromiumFlags(const QByteArrayList& flags)
{
    QByteArray value = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    QByteArrayList present;
    for (const QByteArray& flag : value.simplified().split(' '))
        present.append(switchName(flag));
    for (const QByteArray& flag : flags) {
        if (present.contains(switchName(flag)))
            continue;
        if (!value.isEmpty())
            value += ' ';
        value += flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", value);
}

// The browser engine reads the format of the global shared OpenGL context when
// it starts. The panel draws in software, so the context is never created: no
// OpenGL driver is loaded for it.
void setSharedOpenGlContext()
{
#if QT_CONFIG(opengl)
    if (!QOpenGLContext::globalShareContext())
        qt_gl_set_global_share_context(new QOpenGLContext); // used to the end of the process
#endif
}

// The variables PrepareBrowserEnvironment may set. They matter only while the
// browser engine starts; restored afterwards, so programs started later (the
// user's own browser for a link) do not inherit them.
class BrowserEnvironmentScope {
public:
    BrowserEnvironmentScope()
    {
        for (const char* name : Names)
            FSaved.append(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    ~BrowserEnvironmentScope()
    {
        for (int i = 0; i < FSaved.size(); ++i) {
            if (FSaved[i])
                qputenv(Names[i], *FSaved[i]);
            else
                qunsetenv(Names[i]);
        }
    }
    BrowserEnvironmentScope(const BrowserEnvironmentScope&) = delete;
    BrowserEnvironmentScope& operator=(const BrowserEnvironmentScope&) = delete;

private:
    static constexpr const char* Names[] = {"QTWEBENGINE_CHROMIUM_FLAGS", "QTWEBENGINE_DISABLE_SANDBOX",
                                             "QT_XCB_GL_INTEGRATION"};
    QList<std::optional<QByteArray>> FSaved;
};

// The module's entry, or null when the module cannot be loaded.
CreateWebLinkFunction loadBrowserModule()
{
    QLibrary module(WebPanel::BrowserModule.isEmpty()
                        ? QCoreApplication::applicationDirPath() + QStringLiteral("/" DORVEL_WEBLINK_MODULE)
                        : WebPanel::BrowserModule);
    // Loaded once and kept: a second load only counts a reference.
    if (!module.load())
        return nullptr;
    return reinterpret_cast<CreateWebLinkFunction>(module.resolve(CreateWebLinkSymbol));
}

// The text of an HTML file in the charset its meta element names (UTF-8 when it
// names none or one nobody knows).
QString readHtml(const QByteArray& bytes)
{
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder(bytes);
}

} // namespace

void PrepareBrowserEnvironment()
{
    addChromiumFlags({// Chromium keeps off the network on its own.
                      "--disable-background-networking", "--disable-component-update",
                      "--disable-domain-reliability", "--no-pings",
                      // One small page: one renderer process at most, drawn in software.
                      "--renderer-process-limit=1", "--disable-gpu"});
    // Chromium refuses to run as root with its sandbox (such runs are containers and CI).
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Without the sandbox, the zygote processes that prepare sandboxed renderers serve nothing.
    const bool sandboxOff = (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
                             && qgetenv("QTWEBENGINE_DISABLE_SANDBOX") != "0")
        || qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").simplified().split(' ').contains("--no-sandbox");
    if (sandboxOff)
        addChromiumFlags({"--no-zygote"});
    // Nothing in the program draws with OpenGL: on X11, Qt then never loads the
    // driver (Qt reads this when OpenGL is first asked for, which is here).
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

QString RemotePageAddress(const QString& base)
{
    return settings::SitePageAddress(base, QString::fromUtf16(RemotePagePath));
}

QString LocalPagePath()
{
    return platform::ResolvePath(settings::OfflinePage);
}

namespace {

// Runs the work once the window that holds the widget has painted its first
// frame, or after a second at the latest (a window that starts hidden).
class AfterFirstFrame : public QObject {
public:
    AfterFirstFrame(QWidget* widget, std::function<void()> work)
        : QObject(widget), FWidget(widget), FWork(std::move(work))
    {
        QTimer::singleShot(1000, this, &AfterFirstFrame::run);
        QWindow* window = widget->window()->windowHandle();
        if (window && window->isExposed())
            QTimer::singleShot(0, this, &AfterFirstFrame::run);
        else
            widget->window()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Seen before the paint is done: run on the next turn of the loop.
        if (event->type() == QEvent::Paint && FWidget && watched == FWidget->window()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, &AfterFirstFrame::run);
        }
        return false;
    }

private:
    void run()
    {
        if (FDone)
            return;
        FDone = true;
        if (FWidget) {
            FWidget->window()->removeEventFilter(this);
            FWork();
        }
        deleteLater();
    }

    QPointer<QWidget> FWidget;
    std::function<void()> FWork;
    bool FDone = false;
};

} // namespace

QString WebPanel::BrowserModule;

WebPanel::WebPanel(QWidget* pnlWeb) : QObject(pnlWeb), FPnlWeb(pnlWeb), FAppEvent(new AppEvents(pnlWeb, this))
{
    setObjectName(QStringLiteral("webPanel"));
    qApp->installEventFilter(FAppEvent);
}

WebPanel::~WebPanel() = default;

QTextBrowser* WebPanel::webLocal() const
{
    return FWebLocal;
}

QWidget* WebPanel::webLink() const
{
    return FWebLink;
}

void WebPanel::StartNavigateThr()
{
    // Once per start of the program: a second show of the window changes nothing.
    if (FStarted)
        return;
    FStarted = true;
    const QString local = LocalPagePath();
    if (QFileInfo(local).isFile())
        ShowLocalPage(local);
    new AfterFirstFrame(FPnlWeb, [panel = QPointer<WebPanel>(this)] {
        if (panel)
            panel->startThread();
    });
}

void WebPanel::startThread()
{
    const QString remote = RemotePageAddress(settings::ReadSiteBase());
    if (remote.isEmpty())
        return;
    auto* thread = new NavigateThr(remote, LocalPagePath());
    connect(thread, &NavigateThr::Navigate, this, &WebPanel::navigate, Qt::QueuedConnection);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // A check still pending when the program ends is cut short, so the thread
    // never outlives the objects it uses.
    connect(qApp, &QCoreApplication::aboutToQuit, thread, [thread] {
        thread->requestInterruption();
        thread->wait();
    });
    thread->start();
    if (!thread->isRunning() && !thread->isFinished())
        delete thread; // the thread could not be made: the local page stays
}

void WebPanel::navigate(const QUrl& url)
{
    if (url.isLocalFile())
        ShowLocalPage(url.toLocalFile());
    else
        ShowRemotePage(url);
}

void WebPanel::ShowLocalPage(const QString& path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    if (FWebLink || (FWebLocal && FLocalPage == url))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return; // a missing page leaves the panel as it is
    const QString html = readHtml(file.readAll());

    if (!FWebLocal) {
        FWebLocal = new QTextBrowser(FPnlWeb);
        FWebLocal->setObjectName(QStringLiteral("webLocal"));
        FWebLocal->setGeometry(FPnlWeb->rect());
        FWebLocal->setFrameShape(QFrame::NoFrame);
        FWebLocal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FWebLocal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab reaches its links one by one and Enter opens the focused one; a
        // click on the page leaves the focus where it was (in the note).
        FWebLocal->setFocusPolicy(Qt::TabFocus);
        widgets::ExposeLinks(FWebLocal); // a screen reader reads its links as links
        FWebLocal->setAccessibleName(QStringLiteral("网页"));
        FWebLocal->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        FWebLocal->setOpenLinks(false);
        // The page's own margins place its content, as in a web browser.
        FWebLocal->document()->setDocumentMargin(0);
        connect(FWebLocal, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
            const QUrl target = FLocalPage.resolved(link);
            if (target.hasFragment() && target.adjusted(QUrl::RemoveFragment) == FLocalPage) {
                FWebLocal->scrollToAnchor(target.fragment());
                return;
            }
            // Pages and mail only; a script address means nothing outside the page.
            static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"),
                                             QStringLiteral("file"), QStringLiteral("mailto")};
            if (schemes.contains(target.scheme().toLower()))
                platform::Dialogs().OpenUrl(target);
        });
    }
    FLocalPage = url;
    // Pictures named relative to the page are found beside it.
    FWebLocal->setSearchPaths({QFileInfo(path).absolutePath()});
    FWebLocal->setHtml(html);
    FWebLocal->show();
    emit PageShown(url, true);
}

void WebPanel::ShowRemotePage(const QUrl& url)
{
    if (FWebLink)
        return;
    const BrowserEnvironmentScope environment;
    PrepareBrowserEnvironment();
    setSharedOpenGlContext();
    const CreateWebLinkFunction create = loadBrowserModule();
    if (!create)
        return; // no browser on this machine: the local page stays
    FWebLink = create(FPnlWeb, url, [panel = QPointer<WebPanel>(this), url](bool ok) {
        if (!panel || panel->FRemoteShown)
            return;
        panel->FRemoteShown = true;
        // The browser comes to the front now that its page is there.
        if (panel->FWebLocal) {
            panel->FWebLocal->hide();
            panel->FWebLocal->deleteLater();
            panel->FWebLocal = nullptr;
        }
        emit panel->PageShown(url, ok);
    });
    if (FWebLink && FWebLocal)
        FWebLink->stackUnder(FWebLocal);
}

