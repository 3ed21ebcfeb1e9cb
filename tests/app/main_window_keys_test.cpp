// The main window with the keyboard alone and through Qt's accessibility
// interfaces (no bus): the picture buttons' names and presses, the tab order,
// Ctrl+Tab out of the note, the menus' keys, the focus frame and the note's name.

#include "program_fixture.h"

#include "calendar/chn_calendar_picker.h"
#include "calendar/draw_grid.h"
#include "lunar/date_time.h"
#include "widgets/caption_button.h"
#include "widgets/picture.h"

#include <QAccessible>
#include <QFocusFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <functional>

namespace {

using WidgetOf = std::function<QWidget*()>;

// Looks the button up by object name among the main window's CaptionButton children, so the lookup
// only works once start() has built MainFrm; findChild gives nullptr when no child matches.
QWidget* captionButton(const char* name)
{
    return MainFrm->findChild<widgets::CaptionButton*>(QLatin1String(name));
}

// Prefers the accessible name and falls back to the object name, so the expected tab order can mix
// Chinese names with "FGrid". When nothing has the focus it gives an empty string.
QString focusName()
{
    QWidget* w = QApplication::focusWidget();
    if (!w)
        return {};
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    return w->objectName();
}

} // namespace

// Registering the std::function type lets a data row carry a lambda. The lambda defers the widget
// lookup until the test body has called start(), because the widgets do not exist while the data
// function runs.
Q_DECLARE_METATYPE(WidgetOf)

class MainWindowKeysTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { fx.reset(); }
    void buttonsAreNamedAndPressable_data();
    void buttonsAreNamedAndPressable();
    void keysPressTheFocusedButton();
    void colourFromTheKeyboardIsTheNote();
    void tabGoesRoundInReadingOrder();
    void ctrlTabLeavesTheNote();
    void menusOpenFromTheKeyboard();
    void focusFrameLeavesTheLookAlone();
    void noteIsNamedForItsDay();
    void enterInTheGridGoesIntoTheNote();

private:
    // Rebuilt in init() and destroyed in cleanup(), so each test function and each data row starts
    // from a fresh fixture.
    std::unique_ptr<ProgramFixture> fx;
    bool start();
};

void MainWindowKeysTest::init()
{
    fx = std::make_unique<ProgramFixture>();
    // The fixed clock makes today 2024-02-10. The expected date text "2024.02.10 (六)" and the 春节
    // description both depend on this day.
    platform::SetNowForTesting(QDateTime(QDate(2024, 2, 10), QTime(8, 0))); // 春节
}

bool MainWindowKeysTest::start()
{
    // The first line is the note page (1), then width 750, height 500, left 10 and top 20.
    fx->write("Data/FormSize.ini", "1\r\n750\r\n500\r\n10\r\n20\r\n");
    // fx->ok is checked first, so StartUp never runs on a fixture whose setup failed.
    if (!fx->ok || !fx->StartUp())
        return false;
    fx->ShowMainWindow();
    // Key clicks and focus checks need the active window, so start() fails unless the window is
    // both exposed and active.
    MainFrm->activateWindow();
    return QTest::qWaitForWindowExposed(MainFrm) && QTest::qWaitForWindowActive(MainFrm);
}

void MainWindowKeysTest::buttonsAreNamedAndPressable_data()
{
    QTest::addColumn<WidgetOf>("widget");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    // The role is kept as an int to fit the column. The settings label expects ButtonMenu and may
    // offer only the show-menu action, which is why the check at 113 accepts either action.
    const int button = QAccessible::Button;
    QTest::newRow("minimise") << WidgetOf([] { return captionButton("img_mini"); }) << "最小化" << button;
    QTest::newRow("close") << WidgetOf([] { return captionButton("img_close"); }) << "关闭" << button;
    QTest::newRow("apply") << WidgetOf([] { return MainFrm->imgAppToDesk; }) << "应用到桌面" << button;
    QTest::newRow("pictures") << WidgetOf([] { return MainFrm->imgAddToDesk; }) << "壁纸图片" << button;
    QTest::newRow("date") << WidgetOf([] { return MainFrm->imgDate; }) << "插入日期" << button;
    QTest::newRow("colour") << WidgetOf([] { return MainFrm->imgRedColor; }) << "字体颜色" << button;
    QTest::newRow("tick") << WidgetOf([] { return MainFrm->btnGou; }) << "插入对勾" << button;
    QTest::newRow("cross") << WidgetOf([] { return MainFrm->btnX; }) << "插入叉号" << button;
    QTest::newRow("settings") << WidgetOf([] { return MainFrm->lblSet; }) << "选项" << int(QAccessible::ButtonMenu);
}

void MainWindowKeysTest::buttonsAreNamedAndPressable()
{
    QFETCH(WidgetOf, widget);
    QFETCH(QString, name);
    QFETCH(int, role);
    QVERIFY(start());
    // widget() is called only here, after start(), so the lambda finds the live widget.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget());
    QVERIFY(iface);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QVERIFY(iface->actionInterface());
    const QStringList actions = iface->actionInterface()->actionNames();
    QVERIFY(actions.contains(QAccessibleActionInterface::pressAction()) ||
            actions.contains(QAccessibleActionInterface::showMenuAction()));
    QCOMPARE(iface->childCount(), 0); // a caption button's three pictures are its look
    QCOMPARE(widget()->focusPolicy(), Qt::TabFocus); // a click never takes the focus
}

void MainWindowKeysTest::keysPressTheFocusedButton()
{
    QVERIFY(start());
    // The grid holding the focus at start is what makes the keyboard path below begin from a known
    // place.
    QCOMPARE(QApplication::focusWidget(), MainFrm->chnRili->Grid()); // where the window starts
    // Clearing first makes the compared text exactly what the three presses insert.
    MainFrm->rdtAbc->clear();
    MainFrm->btnGou->setFocus();
    // Space on the tick appends "√". Return on the date then appends " 2024.02.10 (六)" with its
    // leading space, giving the text compared below.
    QTest::keyClick(MainFrm->btnGou, Qt::Key_Space);
    MainFrm->imgDate->setFocus();
    QTest::keyClick(MainFrm->imgDate, Qt::Key_Return);
    QCOMPARE(MainFrm->rdtAbc->toPlainText(), QStringLiteral("√ 2024.02.10 (六)"));
    // The press action of assistive technology runs from the event loop.
    QAccessibleInterface* cross = QAccessible::queryAccessibleInterface(MainFrm->btnX);
    // doAction only queues the press, so the next check retries until the event loop has run it.
    cross->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(MainFrm->rdtAbc->toPlainText(), QStringLiteral("√ 2024.02.10 (六)×"));
    // The note is stored under the day's key in yyyyMMdd form.
    QCOMPARE(fx->storedText("20240210"), QStringLiteral("√ 2024.02.10 (六)×"));
}

void MainWindowKeysTest::colourFromTheKeyboardIsTheNote()
{
    QVERIFY(start());
    // The fake dialog hands back pure blue, and exactly one dialog must have run.
    fx->dialogs.chosenColor = QColor(0, 0, 0xFF);
    MainFrm->imgRedColor->setFocus();
    QTest::keyClick(MainFrm->imgRedColor, Qt::Key_Space);
    QCOMPARE(fx->dialogs.colorDialogs, 1);
    // The focus has to be back in the note for the chosen colour to become its text colour.
    QVERIFY(MainFrm->rdtAbc->hasFocus());
    QCOMPARE(MainFrm->rdtAbc->textColor(), QColor(0, 0, 0xFF));
}

void MainWindowKeysTest::tabGoesRoundInReadingOrder()
{
    QVERIFY(start());
    MainFrm->chnRili->Grid()->setFocus();
    // Sixteen stops. The last is the grid itself, known only by its object name, so one forward
    // round ends where it began.
    const QStringList expected{QStringLiteral("记事"), QStringLiteral("最小化"), QStringLiteral("关闭"),
                               QStringLiteral("插入对勾"), QStringLiteral("插入叉号"), QStringLiteral("插入日期"),
                               QStringLiteral("字体颜色"), QStringLiteral("选项"), QStringLiteral("应用到桌面"),
                               QStringLiteral("壁纸图片"), QStringLiteral("选择月份"), QStringLiteral("月"),
                               QStringLiteral("选择年份"), QStringLiteral("年"), QStringLiteral("今天"),
                               QStringLiteral("FGrid")};
    QStringList order;
    // Each Tab is sent to whichever widget has the focus now, and the name of the widget that
    // takes the focus next is recorded.
    for (int i = 0; i < expected.size(); ++i) {
        QWidget* w = QApplication::focusWidget();
        // In the note Tab types a tab; Ctrl+Tab moves on.
        QTest::keyClick(w, Qt::Key_Tab, w == MainFrm->rdtAbc ? Qt::ControlModifier : Qt::NoModifier);
        order << focusName();
    }
    QCOMPARE(order, expected);
    QStringList back;
    for (int i = 0; i < expected.size(); ++i) {
        QWidget* w = QApplication::focusWidget();
        QTest::keyClick(w, Qt::Key_Backtab, w == MainFrm->rdtAbc ? Qt::ControlModifier | Qt::ShiftModifier
                                                                   : Qt::ShiftModifier);
        back << focusName();
    }
    // Backtab from the grid visits entries 14 down to 0 ("今天" … "记事"), then the note's
    // Ctrl+Shift+Tab returns to "FGrid". So the expected list is the reverse without its last
    // entry, with that entry appended.
    QStringList reversed(expected.rbegin() + 1, expected.rend());
    reversed << expected.last();
    QCOMPARE(back, reversed);
}

void MainWindowKeysTest::ctrlTabLeavesTheNote()
{
    QVERIFY(start());
    MainFrm->rdtAbc->setFocus();
    MainFrm->rdtAbc->clear();
    // A plain Tab in the note types a tab character and keeps the focus there.
    QTest::keyClick(MainFrm->rdtAbc, Qt::Key_Tab);
    QCOMPARE(MainFrm->rdtAbc->toPlainText(), QStringLiteral("\t"));
    QVERIFY(MainFrm->rdtAbc->hasFocus());
    // Backward from the note leads to the grid, because the grid comes just before the note in the
    // cycle.
    QTest::keyClick(MainFrm->rdtAbc, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), MainFrm->chnRili->Grid());
    // Leaving the note stored it.
    QCOMPARE(fx->storedText("20240210"), QStringLiteral("\t"));
}

void MainWindowKeysTest::menusOpenFromTheKeyboard()
{
    QVERIFY(start());
    // F10 anywhere, Enter on the label: the settings menu, on its first item.
    QTest::keyClick(MainFrm->chnRili->Grid(), Qt::Key_F10);
    QTRY_VERIFY(MainFrm->popSysset->isVisible());
    QCOMPARE(MainFrm->popSysset->activeAction(), MainFrm->popSysset->actions().first());
    // Hiding the menu before the next key makes the next visibility check prove that this key
    // opened it.
    MainFrm->popSysset->hide();
    MainFrm->lblSet->setFocus();
    QTest::keyClick(MainFrm->lblSet, Qt::Key_Return);
    QTRY_VERIFY(MainFrm->popSysset->isVisible());
    MainFrm->popSysset->hide();
    // Shift+F10 in the note: the edit menu.
    MainFrm->rdtAbc->setFocus();
    QTest::keyClick(MainFrm->rdtAbc, Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(MainFrm->pmDeskTopMonCal->isVisible());
    MainFrm->pmDeskTopMonCal->hide();
    // Alt+M: the calendar's month menu.
    QTest::keyClick(MainFrm->rdtAbc, Qt::Key_M, Qt::AltModifier);
    auto* monthMenu = MainFrm->chnRili->findChild<QMenu*>(QStringLiteral("FMonthMenu"));
    QTRY_VERIFY(monthMenu->isVisible());
    monthMenu->hide();
}

void MainWindowKeysTest::focusFrameLeavesTheLookAlone()
{
    QVERIFY(start());
    // The picture is grabbed before it takes the focus, so the later grab shows the frame added no
    // pixels to the button itself.
    const QImage before = MainFrm->imgAppToDesk->grab().toImage();
    MainFrm->imgAppToDesk->setFocus(Qt::TabFocusReason);
    // Finds the QFocusFrame among the window's children that currently follows the given widget,
    // or nullptr.
    const auto frameOf = [](QWidget* w) -> QFocusFrame* {
        for (QFocusFrame* f : MainFrm->findChildren<QFocusFrame*>())
            if (f->widget() == w)
                return f;
        return nullptr;
    };
    QFocusFrame* frame = nullptr;
    // The frame is assigned inside the retried condition, because it may only be created or moved
    // from the event loop.
    QTRY_VERIFY((frame = frameOf(MainFrm->imgAppToDesk)) && frame->isVisible());
    QVERIFY(frame->geometry().contains(MainFrm->imgAppToDesk->geometry()));
    QCOMPARE(MainFrm->imgAppToDesk->grab().toImage(), before);
    MainFrm->rdtAbc->setFocus();
    // The same frame object hides when the focus moves to the note.
    QTRY_VERIFY(!frame->isVisible());
}

void MainWindowKeysTest::noteIsNamedForItsDay()
{
    QVERIFY(start());
    // Activating accessibility stands in for a screen reader starting up.
    QAccessible::setActive(true); // a screen reader comes
    QAccessibleInterface* note = QAccessible::queryAccessibleInterface(MainFrm->rdtAbc);
    QCOMPARE(note->text(QAccessible::Name), QStringLiteral("记事"));
    QCOMPARE(note->text(QAccessible::Description),
             QStringLiteral("2024年2月10日 星期六 农历正月初一 春节 休"));
    double d = 0;
    // EncodeDate writes the day's serial value into d through its out-parameter.
    lunar::EncodeDate(2024, 2, 19, d);
    MainFrm->chnRili->SetDateTime(d);
    // The description follows the calendar's day: 19 Feb 2024 is 正月初十 and carries the solar term
    // 雨水, with no holiday mark.
    QCOMPARE(note->text(QAccessible::Description), QStringLiteral("2024年2月19日 星期一 农历正月初十 雨水"));
}

void MainWindowKeysTest::enterInTheGridGoesIntoTheNote()
{
    QVERIFY(start());
    calendar::DrawGrid* grid = MainFrm->chnRili->Grid();
    grid->setFocus();
    // End moves to the month's last day, which for February 2024 is the 29th. Return then moves
    // the focus into the note.
    QTest::keyClick(grid, Qt::Key_End);
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(MainFrm->rdtAbc->hasFocus());
    int y = 0, m = 0, day = 0;
    // DecodeDate fills y, m and day through references; only the day is checked.
    lunar::DecodeDate(MainFrm->chnRili->DateTime(), y, m, day);
    QCOMPARE(day, 29);
}

// QTEST_MAIN makes the application and runs the slots. The .moc include is needed because the
// Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(MainWindowKeysTest)
#include "main_window_keys_test.moc"
