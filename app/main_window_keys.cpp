// The main window without a mouse: what the keyboard reaches and in which order,
// the keys of the menus, and the names that assistive technology (a screen
// reader on the desktop's accessibility bus) reads for the window's pictures,
// buttons and note.
//
// Keys: Tab and Shift+Tab go through the controls as the window reads; in the
// note Tab types a tab and Ctrl+Tab / Ctrl+Shift+Tab move on. Space or Enter
// presses a focused picture button. F10 opens the settings menu, Alt+M and
// Alt+Y the month and year menus (the calendar's own), Shift+F10 or the menu
// key the note's edit menu. In the calendar grid the arrows move the day, Page
// Up / Page Down the month (Ctrl: the year), Home / End go to the first and last
// day, and Enter goes into that day's note.

#include "app/main_window.h"

#include "app/web/web_panel.h"

#include "calendar/chn_calendar_picker.h"
#include "calendar/draw_grid.h"
#include "lunar/date_time.h"
#include "widgets/button_role.h"
#include "widgets/caption_button.h"
#include "widgets/picture.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextEdit>

// Gives the note its day's reading as soon as assistive technology comes: it
// may start after the program.
class NoteReadingObserver : public QAccessible::ActivationObserver {
public:
    explicit NoteReadingObserver(TMainFrm* window) : FWindow(window) { QAccessible::installActivationObserver(this); }
    ~NoteReadingObserver() override { QAccessible::removeActivationObserver(this); }
    void accessibilityActiveChanged(bool active) override
    {
        FWindow->FNoteReadingOn = active;
        FWindow->ShowNoteReading();
    }

private:
    TMainFrm* FWindow;
};

void TMainFrm::SetUpKeyboard()
{
    using widgets::ButtonKind;
    widgets::MakeButton(FMiniButton, QStringLiteral("最小化"), [this] { img_mini_highlightClick(); });
    widgets::MakeButton(FCloseButton, QStringLiteral("关闭"), [this] { img_close_highlightClick(); });
    widgets::MakeButton(btnGou, QStringLiteral("插入对勾"), [this] { btnGouClick(); });
    widgets::MakeButton(btnX, QStringLiteral("插入叉号"), [this] { btnXClick(); });
    widgets::MakeButton(imgDate, QStringLiteral("插入日期"), [this] { imgDateClick(); });
    // The colour is the note's: pressed from the keyboard, the note takes the
    // focus back and the dialog opens for its selection.
    widgets::MakeButton(imgRedColor, QStringLiteral("字体颜色"), [this] {
        rdtAbc->setFocus(Qt::OtherFocusReason);
        imgRedColorClick();
    });
    widgets::MakeButton(lblSet, QStringLiteral("选项"), [this] { OpenSettingsMenu(); }, ButtonKind::MenuButton);
    widgets::MakeButton(imgAppToDesk, QStringLiteral("应用到桌面"), [this] { imgAppToDesk->OnClick(); });
    widgets::MakeButton(imgAddToDesk, QStringLiteral("壁纸图片"), [this] { imgAddToDesk->OnClick(); });
    // The rest is the window, its panels and its pictures.
    widgets::SetAccessibleRole(this, QAccessible::Window);
    widgets::SetAccessibleRole(imgBG, QAccessible::Graphic);
    widgets::SetAccessibleRole(imgLogo, QAccessible::Graphic, QStringLiteral("Dorvel桌面日历"));
    for (QWidget* panel : {pnlLeft, pnlWeb, pngRight, static_cast<QWidget*>(pnlABC)})
        widgets::SetAccessibleRole(panel, QAccessible::Pane);

    rdtAbc->setAccessibleName(QStringLiteral("记事"));
    chnRili->SetMarkedDaysText(QStringLiteral("有记事"));
    chnRili->OnDateEnter = [this](QObject*) { rdtAbc->setFocus(Qt::OtherFocusReason); };

    auto* settingsKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    settingsKey->setContext(Qt::WindowShortcut);
    connect(settingsKey, &QShortcut::activated, this, &TMainFrm::OpenSettingsMenu);
    // The menu key opens the edit menu by itself; Shift+F10 is its other key.
    auto* editKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), rdtAbc);
    editKey->setContext(Qt::WidgetShortcut);
    connect(editKey, &QShortcut::activated, this, [this] {
        pmDeskTopMonCal->popup(rdtAbc->viewport()->mapToGlobal(rdtAbc->cursorRect().bottomLeft()));
    });

    ApplyTabOrder();
    chnRili->Grid()->setFocus(); // the window starts in the calendar, as it always has
    FNoteReading = new NoteReadingObserver(this);
}

void TMainFrm::TearDownKeyboard()
{
    delete FNoteReading;
    FNoteReading = nullptr;
}

void TMainFrm::ApplyTabOrder()
{
    // As the window reads: the caption buttons, the row of note tools and
    // menus, the left panel, then the calendar's title and grid, and the note.
    QList<QWidget*> order{FMiniButton, FCloseButton, btnGou, btnX, imgDate, imgRedColor, lblSet, imgAppToDesk};
    if (webPanel && webPanel->webLink())
        order << webPanel->webLink();
    else if (webPanel && webPanel->webLocal())
        order << webPanel->webLocal();
    order << imgAddToDesk << chnRili->findChild<QWidget*>(QStringLiteral("FMonthLabel"))
          << chnRili->findChild<QWidget*>(QStringLiteral("FMonthUpDown"))
          << chnRili->findChild<QWidget*>(QStringLiteral("FYearLabel"))
          << chnRili->findChild<QWidget*>(QStringLiteral("FYearUpDown"))
          << chnRili->findChild<QWidget*>(QStringLiteral("FTodayLabel"))
          // The calendar hands its focus to its grid: it stands right before it,
          // after its title, so that Tab meets the title first.
          << chnRili << chnRili->Grid() << rdtAbc;
    // A tab stop in the chain, passed on to the grid (whose policy it sets, too).
    chnRili->setFocusPolicy(Qt::TabFocus);
    chnRili->Grid()->setFocusPolicy(Qt::StrongFocus);
    order.removeAll(nullptr);
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TMainFrm::OpenSettingsMenu()
{
    lblSetClick();
    // Opened from the keyboard, the menu starts on its first item.
    if (!popSysset->actions().isEmpty())
        popSysset->setActiveAction(popSysset->actions().first());
}

bool TMainFrm::HandleFocusKey(QKeyEvent* event)
{
    // Ctrl+Tab and Ctrl+Shift+Tab move on from anywhere, the note included,
    // where Tab itself types a tab.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (!tab || !(event->modifiers() & Qt::ControlModifier))
        return false;
    const bool backward = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
    focusNextPrevChild(!backward);
    return true;
}

void TMainFrm::ShowNoteReading()
{
    // Built only for assistive technology: the day the note belongs to.
    if (!FNoteReadingOn && !QAccessible::isActive())
        return;
    int year = 0, month = 0, day = 0;
    if (lunar::DecodeDate(chnRili->DateTime(), year, month, day))
        rdtAbc->setAccessibleDescription(chnRili->DayReading(day));
}
