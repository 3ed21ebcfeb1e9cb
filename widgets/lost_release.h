#pragma once
// Presses whose release the window system kept for itself. When the compositor
// or window manager takes the pointer in the middle of a press (it moves or
// resizes a window for the user, or grabs the pointer), the release may never
// reach the program: Wayland compositors end a move without telling the window.
// Qt then keeps sending every mouse event to the widget that got the press, so
// the caption pictures see no hover and the next click on them is lost.
//
// The repair watches the mouse events that reach the program's windows. The
// first move without a button held that follows a press which was never
// released ends that press with a release outside the window, as if the user
// had let go there (no click), and then goes on to the widget under the pointer.

namespace widgets {

// Installs the repair on the running application; further calls do nothing.
// Needs a QApplication.
void RepairLostReleases();

} // namespace widgets
