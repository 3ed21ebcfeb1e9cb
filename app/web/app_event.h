#pragma once
// AppEvent1: the application-wide event filter that keeps a right click in the
// web panel from opening the context menu of the page shown there.

#include <QObject>
#include <QPointer>
#include <memory>

class QEvent;
class QMenu;
class QWidget;

class AppEvents : public QObject {
    Q_OBJECT
public:
    // pnlWeb: the panel whose pages (webLink, the browser, and the light widget
    // of the local page, with every widget inside them) have their right clicks
    // swallowed; the panel itself is not a page. Install the object with
    // qApp->installEventFilter.
    explicit AppEvents(QWidget* pnlWeb, QObject* parent = nullptr);
    ~AppEvents() override;

    // Sees every event before it is delivered; true marks it handled, which
    // stops its delivery. Right-button presses, releases and double clicks aimed
    // at a page in pnlWeb or any widget inside it are swallowed and pop up
    // pmEmpty at the cursor; so is the context-menu event a right click
    // produces. Everything else passes, the context-menu key included.
    bool AppEvent1Message(QObject* target, QEvent* event);

    // The empty menu popped up in place of the browser's.
    QMenu* pmEmpty() const { return FPmEmpty.get(); }

    // Right clicks swallowed so far.
    int FSwallowed = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool insidePage(QObject* target) const;

    QPointer<QWidget> FPnlWeb;
    // Not inside pnlWeb, so events aimed at the menu are never taken for
    // events inside the panel.
    std::unique_ptr<QMenu> FPmEmpty;
};
