/*
 * Runs on its own thread to choose the panel's page: when the remote address answers it emits
 * Navigate with that address, otherwise with the local file if it exists, otherwise nothing.
 */
#include "app/web/navigate_thr.h"

#include "platform/internet.h"

#include <QFileInfo>

NavigateThr::NavigateThr(QString remoteAddress, QString localPage, QObject* parent)
    : QThread(parent), FRemoteAddress(std::move(remoteAddress)), FLocalPage(std::move(localPage))
{
}

void NavigateThr::run()
{
    LoadWebPanel();
}

// Returns 0 when the address answers within FCheckTimeoutMs, 1 when connected but it does not
// answer, and 2 with no connection at all.
int NavigateThr::CheckOnline(const QString& address)
{
    if (!platform::IsConnected())
        return 2;
    return platform::CanConnect(address, FCheckTimeoutMs) ? 0 : 1;
}

void NavigateThr::LoadWebPanel()
{
    if (CheckOnline(FRemoteAddress) == 0) {
        QThread::msleep(100);
        // An interruption requested during the check drops the remote address, and the return
        // below skips the local page as well.
        if (!QThread::currentThread()->isInterruptionRequested())
            emit Navigate(QUrl(FRemoteAddress));
        return;
    }
    if (QFileInfo(FLocalPage).isFile())
        emit Navigate(QUrl::fromLocalFile(FLocalPage));
    // Otherwise nothing: the panel stays white.
}
