#pragma once
// Brings a top-level window to the front with the keyboard focus at the request
// of another process (a second start of the program). Window managers refuse
// focus to a program that takes it on its own; this asks the way a task bar
// does, which the user's new start of the program stands behind.

class QString;
class QWindow;

namespace platform {

// Gives the shown top-level window the focus, in front. activationToken: the
// XDG_ACTIVATION_TOKEN the desktop gave to the start that asked (Wayland), or
// empty. Under Wayland, where no activation may come (no token, or a compositor
// without xdg-activation) and a program cannot unminimise its window itself, a
// window still off the screen a moment later is shown afresh; the caller has
// it repainted (QWidget::update) so that it shows whether it is on the screen.
void ActivateAtRequest(QWindow* window, const QString& activationToken);

} // namespace platform
