#pragma once
// The program's smaller windows (the background list, the confirmation box, the
// dialogs) open over the window they belong to, not wherever the window manager
// or compositor puts a new window: each is transient for its owner, which keeps
// it in front of the owner and places it over it (on Wayland the owner is its
// parent toplevel).
//
// Every window the program shows besides the main window belongs to the window
// it opens from: call BelongTo before its first show. A dialog constructed with
// its owner as parent (QDialog(owner)) already belongs to it.

class QWidget;

namespace widgets {

// Makes the top-level `window` transient for the window of `owner`, without
// making it a child of it: whoever owns `window` still deletes it. Does nothing
// when either is null.
void BelongTo(QWidget* window, QWidget* owner);

} // namespace widgets
