// The main window: editor commands, note pages, saved bounds, layout on resize,
// caption buttons and the settings menu.

#include "program_fixture.h"

#include "app/anniversary_dlg.h"
#include "calendar/cal_paint.h"
#include "calendar/chn_calendar_picker.h"
#include "calendar/draw_grid.h"
#include "lunar/date_time.h"
#include "platform/rtf.h"
#include "widgets/picture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>

namespace {
// Gives the note editor the keyboard focus, as a click in it does.
bool focusEditor()
{
    MainFrm->activateWindow();
    MainFrm->rdtAbc->setFocus();
    return QTest::qWaitFor([] { return MainFrm->rdtAbc->hasFocus(); });
}

QRgb editorBackground()
{
    // A spot in the lower right corner of the editor, away from any text.
    const QImage img = MainFrm->rdtAbc->grab().toImage();
    return img.pixel(img.width() - 5, img.height() - 5) & 0xFFFFFF;
}
} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void marksReplaceTheSelection();
    void dateIsTodaysOnASunday();
    void colorDialogOnlyWithEditorFocus();
    void notePages_data();
    void notePages();
    void leavingTheEditorSavesUnderTheOldDay();
    void titleUpDownKeepsTheNoteUnderItsDay();
    void closeWritesTheBounds();
    void exitWritesNothing();
    void resizeKeepsTheAnchors();
    void captionButtonStates();
    void aPressTheWindowSystemKeptSwallowsNoClick();
    void secondStartBringsTheWindowBack();
    void offScreenBoundsComeBackOnTheScreen();
    void failedLoadIsNeverSavedOverAnotherDay();
    void helpOpensLocalOrSitePage();
    void darkDesktopSchemeKeepsTheWindowLight();
    void qtTextsAreChinese();
    void taskBarTitleIconAndDesktopName();
    void autostartItem();
    void weekStartItem();
    void anniversariesItem();

private:
    std::unique_ptr<ProgramFixture> fx;
    bool start(int notePage = 1, const QByteArray& bounds = "750\r\n500\r\n10\r\n20\r\n");
};

void MainWindowTest::init()
{
    fx.reset();
    fx = std::make_unique<ProgramFixture>();
    platform::SetNowForTesting(QDateTime(QDate(2024, 3, 3), QTime(8, 0))); // a Sunday
}

void MainWindowTest::cleanup()
{
    fx.reset();
}

bool MainWindowTest::start(int notePage, const QByteArray& bounds)
{
    fx->write("Data/FormSize.ini", QByteArray::number(notePage) + "\r\n" + bounds);
    if (!fx->ok || !fx->StartUp())
        return false;
    fx->ShowMainWindow();
    return QTest::qWaitForWindowExposed(MainFrm);
}

void MainWindowTest::marksReplaceTheSelection()
{
    QVERIFY(start());
    MainFrm->rdtAbc->setPlainText(QStringLiteral("buy milk"));
    QTextCursor c = MainFrm->rdtAbc->textCursor();
    c.setPosition(4);
    c.setPosition(8, QTextCursor::KeepAnchor); // "milk"
    MainFrm->rdtAbc->setTextCursor(c);
    QTest::mouseClick(MainFrm->btnX, Qt::LeftButton);
    QCOMPARE(MainFrm->rdtAbc->toPlainText(), QStringLiteral("buy ×"));
    c.setPosition(0);
    MainFrm->rdtAbc->setTextCursor(c);
    QTest::mouseClick(MainFrm->btnGou, Qt::LeftButton);
    QCOMPARE(MainFrm->rdtAbc->toPlainText(), QStringLiteral("√buy ×"));
    QCOMPARE(fx->storedText("20240303"), QStringLiteral("√buy ×"));
    // The menu items do the same.
    MainFrm->rdtAbc->selectAll();
    MainFrm->pmDeskTopMonCal->findChild<QAction*>("X1")->trigger();
    QCOMPARE(MainFrm->rdtAbc->toPlainText(), QStringLiteral("×"));
    // The keyboard reaches the buttons; a click leaves the focus in the editor.
    QCOMPARE(MainFrm->btnX->focusPolicy(), Qt::TabFocus);
}

void MainWindowTest::dateIsTodaysOnASunday()
{
    QVERIFY(start());
    SelectDay(2024, 7, 15); // the calendar shows another month
    MainFrm->rdtAbc->clear();
    MainFrm->imgDateClick();
    QCOMPARE(MainFrm->rdtAbc->toPlainText(), QStringLiteral(" 2024.03.03 (日)"));
}

void MainWindowTest::colorDialogOnlyWithEditorFocus()
{
    QVERIFY(start());
    MainFrm->activateWindow();
    MainFrm->chnRili->setFocus();
    MainFrm->imgRedColorClick();
    QCOMPARE(fx->dialogs.colorDialogs, 0);

    MainFrm->rdtAbc->setFocus();
    QVERIFY(QTest::qWaitFor([] { return MainFrm->rdtAbc->hasFocus(); }));
    fx->dialogs.chosenColor = QColor(0xFF, 0, 0);
    QTest::mouseClick(MainFrm->imgRedColor, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(fx->dialogs.colorDialogs, 1);
    QVERIFY(MainFrm->rdtAbc->hasFocus()); // the picture never takes the focus
    QTest::keyClicks(MainFrm->rdtAbc, "red");
    QCOMPARE(MainFrm->rdtAbc->textColor(), QColor(0xFF, 0, 0));
    // The colour is stored with the note.
    QTextDocument back;
    platform::LoadNoteDocument(fx->query("select data from UserCon").value(0).toByteArray(), back);
    QTextCursor c(&back);
    c.setPosition(1);
    QCOMPARE(c.charFormat().foreground().color(), QColor(0xFF, 0, 0));
}

void MainWindowTest::notePages_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QRgb>("background");
    QTest::addColumn<bool>("savesOnChange");
    QTest::newRow("page 1") << 1 << QRgb(0xFAFCE1) << true;
    QTest::newRow("page 2") << 2 << QRgb(0xFBF0FC) << true;
    QTest::newRow("page 3") << 3 << QRgb(0xE0FFE3) << true;
    QTest::newRow("page 5") << 5 << QRgb(0xC0DCC0) << true;
    QTest::newRow("page 0") << 0 << QRgb(0xC0DCC0) << false;
}

void MainWindowTest::notePages()
{
    QFETCH(int, page);
    QFETCH(QRgb, background);
    QFETCH(bool, savesOnChange);
    QVERIFY(start(page));
    QCOMPARE(editorBackground(), background);
    QTest::keyClicks(MainFrm->rdtAbc, "x");
    QCOMPARE(fx->storedText("20240303"), savesOnChange ? QStringLiteral("x") : QStringLiteral("<no row>"));
}

void MainWindowTest::leavingTheEditorSavesUnderTheOldDay()
{
    QVERIFY(start(0));
    QVERIFY(focusEditor());
    QTest::keyClicks(MainFrm->rdtAbc, "march 3");
    QCOMPARE(fx->storedText("20240303"), QStringLiteral("<no row>")); // page 0: no save per keystroke
    // A click on the calendar first takes the focus from the editor, then selects the day.
    MainFrm->chnRili->Grid()->setFocus();
    SelectDay(2024, 3, 4);
    QCOMPARE(fx->storedText("20240303"), QStringLiteral("march 3"));
    QCOMPARE(fx->storedText("20240304"), QStringLiteral("<no row>"));
    QVERIFY(MainFrm->rdtAbc->document()->isEmpty());
}

// With note page 0 a note is saved only when the editor loses the focus; the
// title's controls never take it. A date moved from the title still stores the
// typed note under its own day before the next day is loaded.
void MainWindowTest::titleUpDownKeepsTheNoteUnderItsDay()
{
    QVERIFY(start(0));
    QVERIFY(focusEditor());
    QTest::keyClicks(MainFrm->rdtAbc, "march 3");
    auto* monthUpDown = MainFrm->chnRili->findChild<QWidget*>("FMonthUpDown");
    QVERIFY(monthUpDown);
    QTest::mousePress(monthUpDown, Qt::LeftButton, {}, QPoint(monthUpDown->width() / 2, 2)); // the upper arrow
    QTest::mouseRelease(monthUpDown, Qt::LeftButton, {}, QPoint(monthUpDown->width() / 2, 2));
    QVERIFY(MainFrm->rdtAbc->hasFocus());
    int y = 0, m = 0, d = 0;
    QVERIFY(lunar::DecodeDate(MainFrm->chnRili->DateTime(), y, m, d));
    QCOMPARE(QDate(y, m, d), QDate(2024, 4, 3));
    QCOMPARE(fx->storedText("20240303"), QStringLiteral("march 3"));
    QVERIFY(MainFrm->rdtAbc->document()->isEmpty());
    // The close stores the shown day's (empty) note, never March's text under it.
    MainFrm->img_close_highlightClick();
    QCOMPARE(fx->storedText("20240403"), QString());
    QCOMPARE(fx->storedText("20240303"), QStringLiteral("march 3"));
}

void MainWindowTest::closeWritesTheBounds()
{
    QVERIFY(start(1, "750\r\n500\r\n100\r\n100\r\n"));
    MainFrm->move(10, 20);
    MainFrm->resize(800, 600);
    MainFrm->img_close_highlightClick();
    QCOMPARE(fx->read("Data/FormSize.ini"), QByteArray("1\r\n800\r\n600\r\n10\r\n20\r\n"));
    // The next start restores them.
    fx->ShutDown();
    QVERIFY(fx->StartUp());
    fx->ShowMainWindow();
    QCOMPARE(MainFrm->geometry(), QRect(10, 20, 800, 600));
}

void MainWindowTest::exitWritesNothing()
{
    QVERIFY(start(0));
    const QByteArray before = fx->read("Data/FormSize.ini");
    QTest::keyClicks(MainFrm->rdtAbc, "unsaved");
    MainFrm->resize(900, 700);
    MainFrm->popSysset->findChild<QAction*>("N_ExitPrj")->trigger();
    fx->ShutDown();
    QCOMPARE(fx->read("Data/FormSize.ini"), before);
    QCOMPARE(fx->storedText("20240303"), QStringLiteral("<no row>"));
}

void MainWindowTest::resizeKeepsTheAnchors()
{
    QVERIFY(start());
    MainFrm->resize(750, 500);
    QApplication::processEvents();
    const QRect calendar = MainFrm->chnRili->geometry();
    const QRect editor = MainFrm->rdtAbc->geometry();
    const QRect left = MainFrm->pnlLeft->geometry();
    // How far a control's right edge is from the window's.
    auto gap = [](const QWidget* w) { return MainFrm->width() - w->mapTo(MainFrm, w->rect().topRight()).x(); };
    const int closeGap = gap(MainFrm->img_close_normal);
    const int setGap = gap(MainFrm->lblSet);
    const int appGap = gap(MainFrm->imgAppToDesk);

    MainFrm->resize(900, 600);
    QApplication::processEvents();
    QCOMPARE(MainFrm->chnRili->width(), calendar.width() + 150);
    QCOMPARE(MainFrm->chnRili->height(), 250);
    QCOMPARE(MainFrm->rdtAbc->height(), editor.height() + 100);
    QCOMPARE(MainFrm->rdtAbc->width(), editor.width() + 150);
    QCOMPARE(MainFrm->pngRight->size(), QSize(423 + 8 + 150, 381 + 34 + 100));
    QCOMPARE(MainFrm->pnlLeft->geometry(), left);
    QCOMPARE(gap(MainFrm->img_close_normal), closeGap);
    QCOMPARE(gap(MainFrm->lblSet), setGap);
    QCOMPARE(gap(MainFrm->imgAppToDesk), appGap);

    MainFrm->resize(300, 200);
    QCOMPARE(MainFrm->size(), QSize(750, 500));
}

void MainWindowTest::captionButtonStates()
{
    QVERIFY(start());
    auto visible = [](std::initializer_list<const char*> names) {
        QStringList shown;
        for (const char* n : {"img_close_normal", "img_close_highlight", "img_close_down", "img_mini_normal",
                              "img_mini_highlight", "img_mini_down"})
            if (MainFrm->findChild<widgets::Picture*>(n)->isVisible())
                shown << n;
        QStringList expected;
        for (const char* n : names)
            expected << n;
        return shown == expected;
    };
    QVERIFY(visible({"img_close_normal", "img_mini_normal"}));
    QTest::mouseMove(MainFrm->img_close_normal, QPoint(10, 10));
    QTRY_VERIFY(visible({"img_close_highlight", "img_mini_normal"}));
    QTest::mouseMove(MainFrm->imgBG, QPoint(300, 40)); // a spot no other control covers
    QTRY_VERIFY(visible({"img_close_normal", "img_mini_normal"}));
    QTest::mouseMove(MainFrm->img_mini_normal, QPoint(5, 5));
    QTRY_VERIFY(visible({"img_close_normal", "img_mini_highlight"}));
    MainFrm->img_mini_highlightMouseDown();
    QVERIFY(MainFrm->img_mini_down->isVisible());
    MainFrm->img_mini_highlightClick();
    QVERIFY(visible({"img_close_normal", "img_mini_normal"}));
}

// A move of the window by the compositor takes the pointer from the press on the
// background until the button is let go, and the release never arrives (so on
// Wayland). The next move over the close button still shows its highlight, and
// one click closes.
void MainWindowTest::aPressTheWindowSystemKeptSwallowsNoClick()
{
    QVERIFY(start());
    QWindow* window = MainFrm->windowHandle();
    const QPoint background(300, 40); // a spot no other control covers
    const QPoint close = MainFrm->img_close_normal->mapTo(MainFrm, MainFrm->img_close_normal->rect().center());
    QTest::mousePress(window, Qt::LeftButton, {}, background);
    // The pointer comes back over the close button with no button held.
    QMouseEvent move(QEvent::MouseMove, close, close, window->mapToGlobal(close), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QTRY_VERIFY(MainFrm->img_close_highlight->isVisible());
    QTest::mouseClick(window, Qt::LeftButton, {}, close);
    QTRY_VERIFY(!MainFrm->isVisible()); // closed, at the first click
}

// What the running copy does when the program is started again.
void MainWindowTest::secondStartBringsTheWindowBack()
{
    QVERIFY(start());
    MainFrm->img_mini_highlightClick();
    QTRY_VERIFY(MainFrm->isMinimized());
    ActivateMainWindow();
    QVERIFY(!MainFrm->isMinimized());
    QVERIFY(MainFrm->isVisible());
    QTRY_VERIFY(MainFrm->isActiveWindow());
}

void MainWindowTest::offScreenBoundsComeBackOnTheScreen()
{
    QVERIFY(start(1, "800\r\n600\r\n-5000\r\n-5000\r\n"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(MainFrm->geometry(), QRect(screen.left() + 240, screen.top() + 100, 800, 600)); // centred
    fx->ShutDown();
    // Partly on the screen: moved wholly onto it, so that the caption buttons can be reached.
    fx->write("Data/FormSize.ini", "1\r\n800\r\n600\r\n-700\r\n-500\r\n");
    QVERIFY(fx->StartUp());
    fx->ShowMainWindow();
    QCOMPARE(MainFrm->geometry(), QRect(0, 0, 800, 600));
    // Closed there, it saves where it is now.
    MainFrm->img_close_highlightClick();
    QCOMPARE(fx->read("Data/FormSize.ini"), QByteArray("1\r\n800\r\n600\r\n0\r\n0\r\n"));
}

void MainWindowTest::failedLoadIsNeverSavedOverAnotherDay()
{
    fx->query("insert into UserCon (conIndex, data) values ('20240304', 'the 4th')");
    QVERIFY(start(0));
    QTest::keyClicks(MainFrm->rdtAbc, "the 3rd");
    // The table goes away behind the program's back: the next load fails.
    fx->query("alter table UserCon rename to Gone");
    SelectDay(2024, 3, 4);
    QCOMPARE(fx->dialogs.shown, QStringList{QStringLiteral("加载记事内容失败！")});
    QCOMPARE(MainFrm->rdtAbc->toPlainText(), QStringLiteral("the 3rd")); // still the old note
    fx->query("alter table Gone rename to UserCon");
    MainFrm->rdtAbcExit();
    MainFrm->img_close_highlightClick();
    QCOMPARE(fx->query("select data from UserCon where conIndex = '20240304'").value(0).toByteArray(), QByteArray("the 4th"));
}

void MainWindowTest::helpOpensLocalOrSitePage()
{
    QVERIFY(start());
    fx->write("source/Navigate/help.htm", "<p>help</p>");
    MainFrm->N_helpClick();
    QCOMPARE(fx->dialogs.opened, QList<QUrl>{QUrl::fromLocalFile(fx->path("source/Navigate/help.htm"))});
    fx->write("Data/site.ini", "https://www.example.com/\r\n");
    MainFrm->N_SubmitClick();
    QCOMPARE(fx->dialogs.opened.last(), QUrl("https://www.example.com/help4/rili2.htm"));
    fx->write("Data/site.ini", "javascript:alert(1)\r\n");
    MainFrm->N_helpClick();
    QCOMPARE(fx->dialogs.opened.last(), QUrl::fromLocalFile(fx->path("source/Navigate/help.htm")));
}

void MainWindowTest::darkDesktopSchemeKeepsTheWindowLight()
{
    // A dark colour scheme as Plasma or GNOME would hand it to Qt.
    const QPalette previous = QApplication::palette();
    QPalette dark = previous;
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark.setColor(role, QColor(0x2A, 0x2A, 0x2A));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(0xEE, 0xEE, 0xEE));
    QApplication::setPalette(dark);
    const bool started = start();
    if (started) {
        MainFrm->rdtAbc->setPlainText(QStringLiteral("■■■■■■■■"));
        const QImage editor = MainFrm->rdtAbc->grab().toImage();
        // The note page stays light and the letters on it dark.
        int dark = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 150; ++x)
                dark += qGray(editor.pixel(x, y)) < 0x40;
        QVERIFY2(dark > 100, QByteArray::number(dark).constData());
        QCOMPARE(editorBackground(), 0xFAFCE1u);
        for (QWidget* w : {static_cast<QWidget*>(MainFrm), static_cast<QWidget*>(MainFrm->lblSet)})
            QCOMPARE(w->palette().color(QPalette::WindowText).name() + w->objectName(), QColor(Qt::black).name() + w->objectName());
    }
    QApplication::setPalette(previous);
    QVERIFY(started);
}

void MainWindowTest::qtTextsAreChinese()
{
    QVERIFY(start());
    // Whatever the desktop's locale (the suite runs under C.UTF-8).
    QMessageBox box(QMessageBox::Question, QStringLiteral("Dorvel桌面日历"), QStringLiteral("?"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    QCOMPARE(MainFrm->chnRili->Grid()->ColWidth(1) > 38, true);
    QCOMPARE(calendar::WeekDayName(4, true), QStringLiteral("星期三"));
}

void MainWindowTest::taskBarTitleIconAndDesktopName()
{
    QVERIFY(start());
    // The title Qt shows in the task bar: nothing appended to the application title.
    QCOMPARE(MainFrm->windowHandle()->title(), QStringLiteral("Dorvel桌面日历"));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("dorvel-calendar"));
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        QVERIFY2(sizes.contains(QSize(size, size)), QByteArray::number(size).constData());
}

void MainWindowTest::autostartItem()
{
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString entry = config.path() + QStringLiteral("/autostart/dorvel-calendar.desktop");
    const auto run = [&] {
        QVERIFY(start());
        QAction* item = MainFrm->N_AutoStart;
        const QList<QAction*> items = MainFrm->popSysset->actions();
        QCOMPARE(item->text(), QStringLiteral("开机自动启动"));
        QVERIFY(item->isCheckable());
        QCOMPARE(items.indexOf(item) + 1, items.indexOf(MainFrm->popSysset->findChild<QAction*>("N_ExitPrj")));

        // Ticked: the entry starts this program; the menu shows it when it opens.
        item->trigger();
        QVERIFY(QFile::exists(entry));
        QFile f(entry);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\""));
        item->setChecked(false);
        emit MainFrm->popSysset->aboutToShow();
        QVERIFY(item->isChecked());
        // Unticked: the entry is gone.
        item->trigger();
        QVERIFY(!QFile::exists(entry));
        emit MainFrm->popSysset->aboutToShow();
        QVERIFY(!item->isChecked());
        // A failure is reported and the item keeps its state.
        QVERIFY(QDir().mkpath(entry)); // a folder where the file should go
        item->trigger();
        QVERIFY(!item->isChecked());
        QCOMPARE(fx->dialogs.shown.size(), 1);
    };
    run();
    qputenv("XDG_CONFIG_HOME", previous);
}

// "每周从星期一开始": read from data\options.ini at start, written (keeping the
// file's other lines) when ticked; while on, the wallpaper's month picture is
// drawn to agree with the calendar instead of taken from the supplied file.
void MainWindowTest::weekStartItem()
{
    fx->write("Data/options.ini", "# 选项\nFuture=1\nWeekStart=1\n");
    QVERIFY(start());
    QAction* item = MainFrm->N_MondayFirst;
    QCOMPARE(item->text(), QStringLiteral("每周从星期一开始"));
    QVERIFY(item->isCheckable() && item->isChecked());
    QVERIFY(MainFrm->chnRili->MondayFirst());
    QCOMPARE(calendar::HeaderCellText(1, 60, false, MainFrm->chnRili->MondayFirst()), QStringLiteral("星期一"));
    const std::function<QImage()> draw = MainFrm->MonthPictureDrawer();
    QVERIFY(draw);
    QCOMPARE(draw().size(), QSize(350, 300));

    item->trigger();
    QVERIFY(!item->isChecked());
    QVERIFY(!MainFrm->chnRili->MondayFirst());
    QCOMPARE(fx->read("Data/options.ini"), QByteArray("# 选项\nFuture=1\nWeekStart=0\n"));
    QVERIFY(!MainFrm->MonthPictureDrawer());
    // A file that cannot be written: reported, and the item keeps its state.
    QFile::remove(fx->path("Data/options.ini"));
    QVERIFY(QDir().mkpath(fx->path("Data/options.ini")));
    item->trigger();
    QVERIFY(!item->isChecked());
    QVERIFY(!MainFrm->chnRili->MondayFirst());
    QCOMPARE(fx->dialogs.shown.size(), 1);
}

// "纪念日…": the dialog opens over the main window on the file's dates, and
// the calendar shows what it leaves in the file.
void MainWindowTest::anniversariesItem()
{
    fx->write("Data/anniversaries.ini", "公历 03-20 结婚纪念日\n");
    QVERIFY(start());
    const calendar::TChnCalendar* cal = MainFrm->chnRili;
    QCOMPARE(cal->AnniversaryNames(2024, 3, 20), QStringList{QStringLiteral("结婚纪念日")});
    QWidget* parentSeen = nullptr;
    fx->dialogs.runModal = [&](QDialog* d) {
        parentSeen = d->parentWidget();
        auto* dlg = static_cast<TAnniversaryDlg*>(d);
        if (dlg->lstDates->count() != 1)
            return int(QDialog::Rejected);
        dlg->cmbKind->setCurrentIndex(1); // 公历
        dlg->cmbMonth->setCurrentIndex(2); // 3月
        dlg->cmbDay->setCurrentIndex(24);  // 25日
        dlg->edtName->setText(QStringLiteral("开学"));
        dlg->btnAdd->click();
        return int(QDialog::Accepted);
    };
    MainFrm->N_Anniversaries->trigger();
    QCOMPARE(parentSeen, MainFrm);
    QCOMPARE(fx->read("Data/anniversaries.ini"), QByteArray("公历 03-20 结婚纪念日\n公历 03-25 开学\n"));
    QCOMPARE(cal->AnniversaryNames(2024, 3, 25), QStringList{QStringLiteral("开学")});
    int slot = 0;
    for (int s = 1; s <= calendar::TChnCalendar::LastDaySlot; ++s)
        if (cal->DaySlot(s).Valid && cal->DaySlot(s).Day == 25)
            slot = s;
    QCOMPARE(cal->DaySlot(slot).CnText, QStringLiteral("开学"));
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
