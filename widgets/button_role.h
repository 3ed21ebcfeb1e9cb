#pragma once
// Pictures and labels that act as buttons, made usable without a mouse: the
// keyboard reaches them with Tab (a click still leaves the focus where it was,
// so the note keeps its caret), Space or Enter presses them, a focus frame is
// drawn over them while they have the focus, and assistive technology sees a
// named button with a press action. Nothing about them changes otherwise.

#include <QAccessible>
#include <QString>
#include <QWidget>

#include <functional>

namespace widgets {

// How assistive technology presents the control.
enum class ButtonKind {
    PushButton, // does something at once
    Link,       // goes somewhere ("今天")
    MenuButton, // opens a menu
};

// Makes widget a button named name (in Chinese, saying what it does). press
// runs for Space, Return and Enter while the widget has the focus and for the
// press action of assistive technology; mouse clicks stay the widget's own. The
// widget's accessible children (the pictures of a caption button) are not
// shown: a button has none.
void MakeButton(QWidget* widget, const QString& name, std::function<void()> press,
                ButtonKind kind = ButtonKind::PushButton);

// Gives a widget that is no button its part for assistive technology: a window,
// a panel, a picture (and a name where it has one).
void SetAccessibleRole(QWidget* widget, QAccessible::Role role, const QString& name = {});

// Presses a widget made a button; false for any other widget.
bool PressButton(QWidget* widget);

// Draws a focus frame over widget (inside its edges) while it has the focus,
// leaving its own painting untouched. MakeButton does this already.
void AddFocusFrame(QWidget* widget);

} // namespace widgets
