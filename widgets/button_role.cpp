#include "widgets/button_role.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace widgets {

namespace {

// A frame in the margin around the widget, so that the widget itself looks as
// always: a line of the highlight colour with a white line inside it, seen on
// light and dark artwork alike. Assistive technology does not see a QFocusFrame.
class DrawnFocusFrame : public QFocusFrame {
public:
    explicit DrawnFocusFrame(QWidget* target) : QFocusFrame(target) { setWidget(target); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.setPen(palette().color(QPalette::Active, QPalette::Highlight));
        p.drawRect(r);
        p.setPen(Qt::white);
        p.drawRect(r.adjusted(1, 1, -1, -1));
    }
};

// Shows the frame while the target has the focus.
class FocusFrameKeeper : public QObject {
public:
    explicit FocusFrameKeeper(QWidget* target) : QObject(target), FTarget(target)
    {
        setObjectName(QStringLiteral("FocusFrameKeeper"));
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            if (!FFrame)
                FFrame = new DrawnFocusFrame(FTarget);
            FFrame->setWidget(FTarget);
            FFrame->show();
            FFrame->raise(); // over the target's neighbours too (the calendar's grid covers its title's edge)
        } else if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) {
            if (FFrame)
                FFrame->hide();
        }
        return false;
    }

private:
    QWidget* FTarget;
    QPointer<DrawnFocusFrame> FFrame;
};

// What MakeButton attaches to a widget: the press, the kind, and the keys.
class ButtonRole : public QObject {
public:
    ButtonRole(QWidget* widget, std::function<void()> press, ButtonKind kind)
        : QObject(widget), FPress(std::move(press)), FKind(kind)
    {
        setObjectName(QStringLiteral("ButtonRole"));
        widget->installEventFilter(this);
    }

    ButtonKind Kind() const { return FKind; }
    void Press()
    {
        if (FPress)
            FPress();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier ||
            (key->key() != Qt::Key_Space && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
            return false;
        if (!key->isAutoRepeat())
            Press();
        return true;
    }

private:
    std::function<void()> FPress;
    ButtonKind FKind;
};

ButtonRole* RoleOf(const QObject* object)
{
    return object ? object->findChild<ButtonRole*>(QStringLiteral("ButtonRole"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

QAccessible::Role AccessibleRole(ButtonKind kind)
{
    switch (kind) {
    case ButtonKind::Link: return QAccessible::Link;
    case ButtonKind::MenuButton: return QAccessible::ButtonMenu;
    case ButtonKind::PushButton: break;
    }
    return QAccessible::Button;
}

class ButtonAccessible : public QAccessibleWidget {
public:
    ButtonAccessible(QWidget* widget, ButtonKind kind) : QAccessibleWidget(widget, AccessibleRole(kind)), FKind(kind) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    // A button's pictures are its look, not parts of their own.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override
    {
        QStringList names{FKind == ButtonKind::MenuButton ? showMenuAction() : pressAction()};
        names += QAccessibleWidget::actionNames();
        return names;
    }
    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action == pressAction() || action == showMenuAction())
            return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }
    void doAction(const QString& action) override
    {
        if (action != pressAction() && action != showMenuAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // Later, from the event loop: a press may open a modal window, and the
        // caller is waiting for its answer.
        QMetaObject::invokeMethod(
            widget(),
            [w = QPointer<QWidget>(widget())] {
                if (ButtonRole* role = RoleOf(w))
                    role->Press();
            },
            Qt::QueuedConnection);
    }

private:
    ButtonKind FKind;
};

constexpr char RoleProperty[] = "accessibleRole";

// A widget whose part is said by its role alone (a window, a panel, a picture).
class RoleAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
};

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (const ButtonRole* role = RoleOf(object))
        return new ButtonAccessible(widget, role->Kind());
    if (const QVariant role = object->property(RoleProperty); role.isValid())
        return new RoleAccessible(widget, QAccessible::Role(role.toInt()));
    return nullptr;
}

void InstallFactory()
{
    static const bool installed = (QAccessible::installFactory(&Factory), true);
    (void)installed;
}

// Qt may have made the widget's interface already, even with accessibility off
// (a label's text change does): it is made anew, by the factory.
void ReplaceCachedInterface(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (iface && !dynamic_cast<ButtonAccessible*>(iface) && !dynamic_cast<RoleAccessible*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace

void MakeButton(QWidget* widget, const QString& name, std::function<void()> press, ButtonKind kind)
{
    InstallFactory();
    new ButtonRole(widget, std::move(press), kind);
    ReplaceCachedInterface(widget);
    widget->setAccessibleName(name);
    // Tab reaches it; a click leaves the focus where it was.
    widget->setFocusPolicy(Qt::TabFocus);
    AddFocusFrame(widget);
}

void SetAccessibleRole(QWidget* widget, QAccessible::Role role, const QString& name)
{
    InstallFactory();
    widget->setProperty(RoleProperty, int(role));
    ReplaceCachedInterface(widget);
    if (!name.isEmpty())
        widget->setAccessibleName(name);
}

bool PressButton(QWidget* widget)
{
    ButtonRole* role = RoleOf(widget);
    if (!role)
        return false;
    role->Press();
    return true;
}

void AddFocusFrame(QWidget* widget)
{
    if (!widget->findChild<FocusFrameKeeper*>(QStringLiteral("FocusFrameKeeper"), Qt::FindDirectChildrenOnly))
        new FocusFrameKeeper(widget);
}

} // namespace widgets
