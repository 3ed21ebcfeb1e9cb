#include "widgets/owned_window.h"

#include <QWidget>
#include <QWindow>

namespace widgets {

void BelongTo(QWidget* window, QWidget* owner)
{
    if (!window || !owner)
        return;
    QWidget* ownerWindow = owner->window();
    // Both need their window-system windows to name one as the other's parent.
    window->winId();
    ownerWindow->winId();
    if (window->windowHandle() && ownerWindow->windowHandle() && window->windowHandle() != ownerWindow->windowHandle())
        window->windowHandle()->setTransientParent(ownerWindow->windowHandle());
}

} // namespace widgets
