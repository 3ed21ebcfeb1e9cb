#pragma once
// The web panel of the main window. pnlWeb shows the local page in webLocal, a
// light text browser of Qt's own, and a remote page in webLink, the embedded
// browser, which is made only when a remote page is to be shown: the browser
// engine and its helper process cost about 150 MB, the local page under 10.
// AppEvent1 swallows right clicks on both; NavigateThr chooses the page.
//
// The main window makes a WebPanel on pnlWeb while it builds its controls and
// calls StartNavigateThr as the last step of its show.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QTextBrowser;
class QWidget;
class AppEvents;

// Path of the remote page on the maker's site.
inline constexpr char16_t RemotePagePath[] = u"/rs/RiLi.htm";

class WebPanel : public QObject {
    Q_OBJECT
public:
    // Becomes a child of pnlWeb and installs AppEvent1 on the application; makes
    // no page yet.
    explicit WebPanel(QWidget* pnlWeb);
    ~WebPanel() override;

    // The light widget, while the local page is shown; else null.
    QTextBrowser* webLocal() const;
    // The browser, once a remote page is to be shown; else null.
    QWidget* webLink() const;
    AppEvents* appEvent() const { return FAppEvent; }

    // Shows the local page at once (when its file exists), so the window's first
    // frame has it, and, once that frame is painted (a second at the latest),
    // reads the site address. Without a usable one nothing more happens and no
    // thread is made. Otherwise NavigateThr is started; it hands its choice to
    // the panel through a queued signal, deletes itself when done, and is asked
    // to stop (and awaited, a few tens of milliseconds) when the application
    // quits. A thread that cannot be made leaves the local page. Only the first
    // call acts.
    void StartNavigateThr();

    // Shows the file in webLocal at the panel's geometry, 300 x 250 from its
    // corner: without frame, scroll bars or keyboard focus; a link opens in the
    // user's browser (platform::Dialogs().OpenUrl). The same file again changes nothing.
    void ShowLocalPage(const QString& path);

    // Makes webLink (the first call only; the browser module is loaded then, in
    // the environment of PrepareBrowserEnvironment) and has it load the address.
    // The local page stays in front until the first load ends, with success or
    // not; then webLocal goes and the browser shows. When the module cannot be
    // loaded the local page stays.
    void ShowRemotePage(const QUrl& url);

    // Path of the browser module; empty: beside the executable.
    static QString BrowserModule;

signals:
    // The page is on the screen: the local page once rendered, the remote page
    // once its first load ended (ok false when it failed).
    void PageShown(const QUrl& url, bool ok);

private:
    void navigate(const QUrl& url);
    void startThread();

    QWidget* FPnlWeb;
    AppEvents* FAppEvent;
    QPointer<QTextBrowser> FWebLocal;
    QUrl FLocalPage; // the file webLocal shows
    QPointer<QWidget> FWebLink;
    bool FStarted = false;
    bool FRemoteShown = false;
};

// Sets the environment the browser engine reads when it starts. Chromium keeps
// off the network on its own (no background requests, component updates or
// pings), runs one renderer process at most and draws in software. When the
// program runs as root, Chromium's sandbox is switched off (Chromium refuses to
// run as root with it); without the sandbox no zygote processes are started. On
// X11, Qt is kept from loading the OpenGL driver: nothing in the program draws
// with it. A switch or variable the user set already is kept as the user set
// it. ShowRemotePage calls it before it makes the browser and restores the
// environment afterwards; calling it again is harmless.
void PrepareBrowserEnvironment();

// The remote page's address for a base address, by the rules of
// settings::SitePageAddress: empty for a base that is not usable; the panel then shows
// the local page.
QString RemotePageAddress(const QString& base);

// Program directory + "source\Navigate\default.htm".
QString LocalPagePath();
