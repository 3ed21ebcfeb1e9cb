/*
 * Makes the links of a QTextBrowser visible to assistive technology. ExposeLinks marks the browser
 * with a property, installs a factory once, and drops any interface Qt built for it earlier, so
 * the next query builds a BrowserAccessible. That interface serves the page's text and gives one
 * LinkAccessible child per link. Each child holds only its index and looks its link up again on
 * every query, so it follows the current content of the document. LinkFocusWatcher reports the
 * selected link as focused after Tab or Shift+Tab has moved the selection.
 */
#include "widgets/text_links.h"

#include "widgets/accessible_part.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <vector>

namespace widgets {

namespace {

// Marks the browsers that Factory serves; ExposeLinks sets it.
constexpr char LinksProperty[] = "accessibleLinks";

// A link as character positions in the browser's document.
struct Link {
    int Start = 0;
    int End = 0; // one past the last character
    QString Href;
};

// The links of the page in reading order; adjacent pieces of one link are one.
std::vector<Link> LinksOf(const QTextDocument* doc)
{
    // Walks every fragment of every block. Pieces are merged only when the href is the same and
    // one starts where the last ended: a link split into "foo " at 10..14 and bold "bar" at 14..17
    // becomes one Link 10..17.
    std::vector<Link> links;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!fragment.isValid() || !format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            const int start = fragment.position();
            const int end = start + fragment.length();
            if (!links.empty() && links.back().Href == format.anchorHref() && links.back().End == start)
                links.back().End = end;
            else
                links.push_back({start, end, format.anchorHref()});
        }
    }
    return links;
}

// Declared ahead because LinkAccessible keeps a pointer to its page.
class BrowserAccessible;

// A link child known only by its index: its range and address come from Find on every call, so
// after the page changes the same child stands for whatever link now has that index.
class LinkAccessible : public AccessiblePart, public QAccessibleActionInterface {
public:
    LinkAccessible(BrowserAccessible* page, int index);

    bool isValid() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& action) override;

private:
    // Copies the link at FIndex into `link`; false when the page now has fewer links.
    bool Find(Link& link) const;

    BrowserAccessible* FPage;
    int FIndex;
};

class BrowserAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit BrowserAccessible(QTextBrowser* browser) : QAccessibleWidget(browser, QAccessible::Document) {}
    // Each child was registered in child(), so it is deleted through its id.
    ~BrowserAccessible() override
    {
        for (const QAccessible::Id id : FIds)
            QAccessible::deleteAccessibleInterface(id);
    }

    QTextBrowser* Browser() const { return static_cast<QTextBrowser*>(widget()); }
    // Computed anew on each call; nothing is cached between queries.
    std::vector<Link> Links() const { return LinksOf(Browser()->document()); }

    // The child of the link the keyboard selected; none when no link is selected.
    QAccessibleInterface* SelectedLink()
    {
        // Matches only when the selection covers a link exactly: a selection 10..17 matches
        // Link{10, 17}, while 10..15 matches none.
        const QTextCursor cursor = Browser()->textCursor();
        const std::vector<Link> links = Links();
        for (std::size_t i = 0; i < links.size(); ++i)
            if (cursor.hasSelection() && cursor.selectionStart() == links[i].Start &&
                cursor.selectionEnd() == links[i].End)
                return child(int(i));
        return nullptr;
    }

    // Screen rectangle of the characters start..end.
    QRect RangeRect(int start, int end) const
    {
        // Unites the cursor rectangles at every position from start to end inclusive, in viewport
        // coordinates, then moves the result to screen coordinates; characterRect(5) unites those
        // at 5 and 6.
        QTextCursor c(Browser()->document());
        QRect r;
        for (int pos = start; pos <= end; ++pos) {
            c.setPosition(pos);
            r = r.united(Browser()->cursorRect(c));
        }
        return QRect(Browser()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    // QAccessibleInterface
    int childCount() const override { return int(Links().size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Children are made lazily and in order, so each one's position in FChildren equals its
        // index. They are never removed: when links disappear, the extra children stay and report
        // themselves invalid.
        while (int(FChildren.size()) <= index) {
            auto* link = new LinkAccessible(const_cast<BrowserAccessible*>(this), int(FChildren.size()));
            FChildren.push_back(link);
            FIds.push_back(QAccessible::registerAccessibleInterface(link));
        }
        return FChildren[std::size_t(index)];
    }
    // A child whose index lies past the current link count gets -1.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (std::size_t i = 0; i < FChildren.size(); ++i)
            if (FChildren[i] == child)
                return i < std::size_t(childCount()) ? int(i) : -1;
        return -1;
    }
    // x and y are screen coordinates, as rect() of a link is.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (child(i)->rect().contains(x, y))
                return child(i);
        return nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

    // QAccessibleTextInterface: the page's text, read-only.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    // No selection is reported, and setting or removing one does nothing.
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return Browser()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor c = Browser()->textCursor();
        // Clamped so an offset past the end lands on the last position instead.
        c.setPosition(qBound(0, position, characterCount()));
        Browser()->setTextCursor(c);
    }
    QString text(int startOffset, int endOffset) const override
    {
        return Browser()->document()->toPlainText().mid(startOffset, endOffset - startOffset);
    }
    // QTextDocument counts the final paragraph separator, which the plain text does not hold.
    int characterCount() const override { return Browser()->document()->characterCount() - 1; }
    QRect characterRect(int offset) const override { return RangeRect(offset, offset + 1); }
    int offsetAtPoint(const QPoint& point) const override
    {
        // The point comes in screen coordinates; cursorForPosition wants viewport ones.
        return Browser()->cursorForPosition(Browser()->viewport()->mapFromGlobal(point)).position();
    }
    void scrollToSubstring(int startIndex, int) override
    {
        QTextCursor c = Browser()->textCursor();
        c.setPosition(qBound(0, startIndex, characterCount()));
        Browser()->setTextCursor(c);
        Browser()->ensureCursorVisible();
    }
    // No text attributes: an empty range at the offset.
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    // Mutable because the const child() creates children on demand.
    mutable std::vector<LinkAccessible*> FChildren;
    mutable std::vector<QAccessible::Id> FIds;
};

bool LinkAccessible::Find(Link& link) const
{
    const std::vector<Link> links = FPage->Links();
    if (FIndex >= int(links.size()))
        return false;
    link = links[std::size_t(FIndex)];
    return true;
}

LinkAccessible::LinkAccessible(BrowserAccessible* page, int index) : AccessiblePart(page), FPage(page), FIndex(index)
{
}

// Also invalid once the page no longer has a link at this index.
bool LinkAccessible::isValid() const
{
    Link link;
    return AccessiblePart::isValid() && Find(link);
}

QString LinkAccessible::text(QAccessible::Text t) const
{
    Link link;
    if (!Find(link))
        return {};
    if (t == QAccessible::Name)
        return FPage->text(link.Start, link.End).simplified();
    if (t == QAccessible::Description || t == QAccessible::Value)
        return link.Href;
    return {};
}

QRect LinkAccessible::rect() const
{
    Link link;
    return Find(link) ? FPage->RangeRect(link.Start, link.End) : QRect();
}

QAccessible::State LinkAccessible::state() const
{
    QAccessible::State s;
    s.linked = true;
    s.focusable = true;
    s.readOnly = true;
    // Focused only while the browser has the focus and its selection covers exactly this link.
    s.focused = FPage->Browser()->hasFocus() && FPage->SelectedLink() == this;
    return s;
}

void LinkAccessible::doAction(const QString& action)
{
    Link link;
    if (action != pressAction() || !Find(link))
        return;
    // As a click does; later, from the event loop, for the caller is waiting.
    QMetaObject::invokeMethod(
        FPage->Browser(), [browser = FPage->Browser(), href = link.Href] { emit browser->anchorClicked(QUrl(href)); },
        Qt::QueuedConnection);
}

// A child of the browser, so it is deleted together with the browser.
class LinkFocusWatcher : public QObject {
public:
    explicit LinkFocusWatcher(QTextBrowser* browser) : QObject(browser), FBrowser(browser)
    {
        browser->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only while accessibility is active. Queued so that TellFocus runs after the browser has
        // moved its selection for this key.
        if (event->type() == QEvent::KeyPress && QAccessible::isActive()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                QMetaObject::invokeMethod(this, &LinkFocusWatcher::TellFocus, Qt::QueuedConnection);
        }
        // Never consumes the key; the browser still handles it.
        return false;
    }

private:
    void TellFocus()
    {
        if (!FBrowser->hasFocus())
            return;
        // The browser's interface may not be one of ours; the cast gives null then.
        auto* page = dynamic_cast<BrowserAccessible*>(QAccessible::queryAccessibleInterface(FBrowser));
        if (QAccessibleInterface* link = page ? page->SelectedLink() : nullptr) {
            QAccessibleEvent focus(link, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }

    QTextBrowser* FBrowser;
};

// Null for every other object, which leaves those to Qt's own interfaces.
QAccessibleInterface* Factory(const QString&, QObject* object)
{
    if (auto* browser = qobject_cast<QTextBrowser*>(object); browser && browser->property(LinksProperty).toBool())
        return new BrowserAccessible(browser);
    return nullptr;
}

} // namespace

void ExposeLinks(QTextBrowser* browser)
{
    // A function-local static, so the factory is installed only on the first call.
    static const bool installed = (QAccessible::installFactory(&Factory), true);
    (void)installed;
    // Set before the query below, so the interface made anew comes from Factory.
    browser->setProperty(LinksProperty, true);
    // Qt may have made the browser's interface already: it is made anew.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(browser);
    if (iface && !dynamic_cast<BrowserAccessible*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    // A link chosen with the keyboard (Tab, Shift+Tab) takes the screen
    // reader's focus; the browser selects it without a signal.
    new LinkFocusWatcher(browser);
}

} // namespace widgets
