// The browser module: webLink, a QWebEngineView. Built as a loadable module
// (see web_link.h).

#include "web_link.h"

#include <QQuickWindow>
#include <QWebEngineSettings>
#include <QWebEngineView>

extern "C" Q_DECL_EXPORT QWidget* DorvelCreateWebLink(QWidget* pnlWeb, const QUrl& url,
                                                        const std::function<void(bool)>& loaded)
{
    // What Qt WebEngine itself chooses when it is linked into the program; the
    // widgets it draws into are Qt Quick items.
    const auto api = QQuickWindow::graphicsApi();
    if (api != QSGRendererInterface::OpenGLRhi && api != QSGRendererInterface::Vulkan)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGLRhi);
    auto* webLink = new QWebEngineView(pnlWeb);
    // A page that finishes loading must not take the keyboard from the note editor.
    webLink->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    webLink->setObjectName(QStringLiteral("webLink"));
    webLink->setGeometry(-11, -16, 2000, 841);
    QObject::connect(webLink, &QWebEngineView::loadFinished, webLink, loaded);
    webLink->show();
    webLink->load(url);
    return webLink;
}
