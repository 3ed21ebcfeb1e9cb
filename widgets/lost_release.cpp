#include "widgets/lost_release.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

namespace widgets {

namespace {

class LostReleaseRepair : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only what the window system hands to a window; Qt passes it on to the widgets.
        if (!watched->isWindowType())
            return false;
        auto* window = static_cast<QWindow*>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            FHeld = static_cast<QMouseEvent*>(event)->buttons();
            FWindow = FHeld ? window : nullptr;
            break;
        case QEvent::MouseMove:
            if (FHeld && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
                ReleaseOutside();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void ReleaseOutside()
    {
        const Qt::MouseButtons held = FHeld;
        QWindow* window = FWindow;
        FHeld = Qt::NoButton;
        FWindow = nullptr;
        if (!window)
            return;
        // One release of the first button held, with none held after it, far
        // outside the window: no widget takes it for a click.
        const Qt::MouseButton button = Qt::MouseButton(held.toInt() & -held.toInt());
        const QPointF outside(-100000.0, -100000.0);
        QMouseEvent release(QEvent::MouseButtonRelease, outside, outside, window->mapToGlobal(outside), button,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &release);
    }

    Qt::MouseButtons FHeld;
    QPointer<QWindow> FWindow;
};

} // namespace

void RepairLostReleases()
{
    static QPointer<LostReleaseRepair> repair;
    if (!repair && QCoreApplication::instance()) {
        repair = new LostReleaseRepair(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(repair);
    }
}

} // namespace widgets
