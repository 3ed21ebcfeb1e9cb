// The browser module: webLink, a QWebEngineView on a profile of its own that
// keeps everything in memory. Built as a loadable module (see web_link.h).

#include "app/web/web_link.h"

#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// The panel shows one small page: a few megabytes of HTTP cache hold it and its
// pictures many times over.
constexpr int HttpCacheBytes = 4 * 1024 * 1024;

class WebLink : public QWebEngineView {
public:
    explicit WebLink(QWidget* parent) : QWebEngineView(parent)
    {
        // Off the record: cache, cookies and storage stay in memory, so the
        // program writes nothing outside its folder.
        auto* profile = new QWebEngineProfile(this);
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setHttpCacheMaximumSize(HttpCacheBytes);
        auto* page = new QWebEnginePage(profile, profile);
        // A page that finishes loading must not take the keyboard from the note editor.
        page->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
        setPage(page);
    }
    // The page goes before its profile (the profile, a child, goes after this body).
    ~WebLink() override { delete page(); }
};

} // namespace

extern "C" Q_DECL_EXPORT QWidget* DorvelCreateWebLink(QWidget* pnlWeb, const QUrl& url,
                                                        const std::function<void(bool)>& loaded)
{
    // The browser draws into a Qt Quick item: in software, like the page itself
    // (no OpenGL in the program; 35 MB less than Qt Quick's OpenGL drawing).
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    auto* webLink = new WebLink(pnlWeb);
    webLink->setObjectName(QStringLiteral("webLink"));
    webLink->setGeometry(-11, -16, 2000, 841);
    QObject::connect(webLink, &QWebEngineView::loadFinished, webLink, loaded);
    webLink->show();
    webLink->load(url);
    return webLink;
}
