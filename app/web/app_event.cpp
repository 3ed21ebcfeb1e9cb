#include "app/web/app_event.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

AppEvents::AppEvents(QWidget* pnlWeb, QObject* parent)
    : QObject(parent), FPnlWeb(pnlWeb), FPmEmpty(std::make_unique<QMenu>())
{
    setObjectName(QStringLiteral("AppEvent1"));
    FPmEmpty->setObjectName(QStringLiteral("pmEmpty"));
}

AppEvents::~AppEvents() = default;

bool AppEvents::eventFilter(QObject* watched, QEvent* event)
{
    return AppEvent1Message(watched, event);
}

bool AppEvents::insidePage(QObject* target) const
{
    if (!FPnlWeb || !target || !target->isWidgetType())
        return false;
    const auto* w = static_cast<QWidget*>(target);
    // Every child of the panel is a page (the pages are made and replaced while
    // the program runs, so the panel is asked rather than a list kept).
    return w != FPnlWeb && FPnlWeb->isAncestorOf(w);
}

bool AppEvents::AppEvent1Message(QObject* target, QEvent* event)
{
    // The type test comes first: this runs for every event of the application.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        // A quick second right press arrives as a double click; it would open
        // the page's menu just the same.
        if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton || !insidePage(target))
            return false;
        ++FSwallowed;
        // An empty menu shows nothing, and Qt would still open an empty frame
        // and grab the mouse: pop it up only once it has items.
        if (!FPmEmpty->isEmpty())
            FPmEmpty->popup(QCursor::pos());
        return true;
    }
    case QEvent::ContextMenu:
        // The widget system sends this after a right press; a page would answer
        // it with its own menu. The keyboard's request passes.
        return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse
            && insidePage(target);
    default:
        return false;
    }
}
