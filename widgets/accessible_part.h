#pragma once
// A part of a widget that assistive technology sees on its own but that is no
// widget (a cell of a drawn grid, a link in a text): it has no object and no
// children, lives in its owner's window and is valid while its owner is.

#include <QAccessible>

namespace widgets {

class AccessiblePart : public QAccessibleInterface {
public:
    explicit AccessiblePart(QAccessibleInterface* owner) : FOwner(owner) {}

    bool isValid() const override { return FOwner->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FOwner->window(); }
    QAccessibleInterface* parent() const override { return FOwner; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

private:
    QAccessibleInterface* FOwner;
};

} // namespace widgets
