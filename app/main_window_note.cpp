// The main window's start-up steps, its saved bounds, and the day-note editor
// bound to the note store.

#include "app/main_window.h"

#include "app/data_module.h"
#include "notes/note_saver.h"
#include "notes/note_store.h"
#include "app/web/web_panel.h"
#include "sync/sync_runner.h"

#include "calendar/calendar_clock.h"
#include "calendar/chn_calendar_picker.h"
#include "lunar/date_time.h"
#include "platform/clock.h"
#include "platform/program_dir.h"
#include "platform/rtf.h"
#include "platform/user_dialogs.h"
#include "platform/window_placement.h"
#include "settings/program_files.h"
#include "settings/settings_files.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace {
// 一 .. 日 for Monday .. Sunday.
QString weekdayChar(const QDate& d)
{
    static const char16_t names[] = u"一二三四五六日";
    return QString(QChar(names[d.dayOfWeek() - 1]));
}
} // namespace

void TMainFrm::FormCreate()
{
    // The saver of the notes is there before the first load.
    FNoteSaver = new NoteSaver([] { return DM ? DM->AdoCon() : QSqlDatabase(); }, this);
    FNoteSaver->OnStateChanged = [this] { ShowNoteSaveState(); };

    // 1. The background list starts empty.
    FWallpaper.FBackgroundName.clear();
    FWallpaper.BackgroundCount = 0;
    FWallpaper.BackgroundList.clear();
    FNotePage = 0;

    // 2. The month picture of the start-up month, kept for the whole run.
    const QDateTime now = platform::Now();
    const QDate today = now.date();
    FMonthPicturePath = platform::ResolvePath(settings::MonthPicture(today.year(), today.month()));

    // 3, 4. Setting the calendar raises its change event, which loads today's note.
    NoteReady = false;
    chnRili->SetDateTime(calendar::ToDateTimeValue(now));

    // 5. Set once, never refreshed.
    lblDateTime->setText(QStringLiteral("今天是 %1年%2月%3日(%4)")
                             .arg(today.year())
                             .arg(today.month())
                             .arg(today.day())
                             .arg(weekdayChar(today)));
    lblDateTime->adjustSize();

    // 6, 7. The ask-before-apply flag.
    FWallpaper.AskBeforeApply = true;
    FWallpaper.ApplyConfirmed = false;
    FWallpaper.ConfigSetBgPath = platform::ResolvePath(settings::ConfigSetBgFile);
    bool ask = true;
    if (settings::ReadAskBeforeApply(FWallpaper.ConfigSetBgPath, ask))
        FWallpaper.AskBeforeApply = ask;
    else
        settings::WriteAskBeforeApply(FWallpaper.ConfigSetBgPath, true);

    // 8. The background list. The window is being built outside the event loop,
    // so a list file that cannot be read is reported here.
    try {
        FWallpaper.LoadBackgroundList(false);
    } catch (const std::exception& e) {
        platform::Dialogs().ShowError(QApplication::activeWindow(), QString::fromUtf8(e.what()));
    }
}

void TMainFrm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TMainFrm::FormShow()
{
    LoadFormSize();
    ColorNoteEditor();
    LoadDayNote();
    StartReminders();
    if (webPanel)
        webPanel->StartNavigateThr();
    // Notes without their search texts get them in the background, once the
    // window is up.
    if (IndexNotesAtStart)
        QTimer::singleShot(0, this, [this] { StartNoteIndexing(false); });
    StartDailyBackup();
    QTimer::singleShot(0, this, [this] { StartSync(); });
}

void TMainFrm::ColorNoteEditor()
{
    const char* color = nullptr;
    switch (FNotePage) {
    case 1: color = "#FAFCE1"; break;
    case 2: color = "#FBF0FC"; break;
    case 3: color = "#E0FFE3"; break;
    default: return; // any other page keeps #C0DCC0
    }
    rdtAbc->setStyleSheet(NoteEditorStyle(QLatin1String(color)));
}

QString TMainFrm::NoteEditorStyle(const QString& background)
{
    // Black text whatever the desktop's colour scheme: the note pages are light.
    return QStringLiteral("QTextEdit { background: %1; color: black; }").arg(background);
}

void TMainFrm::LoadFormSize()
{
    const QString path = platform::ResolvePath(settings::FormSizeFile);
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QSize screenSize = primary ? primary->geometry().size() : QSize(1024, 768);
    const settings::FormSizeValues defaults = settings::FormSizeValues::Defaults(screenSize);
    settings::FormSizeValues v;
    const bool existed = settings::ReadFormSize(path, defaults, v);
    if (!existed)
        v = defaults;
    FNotePage = v.NotePage;
    // Wholly on a screen, shrunk where the screen is too small for it (a large
    // scale factor), so that the caption buttons can always be reached.
    const QRect bounds = platform::FitOnScreen(QRect(v.Left, v.Top, v.Width, v.Height), platform::AvailableScreenAreas(),
                                               MinimumSize, SmallestSize);
    setMinimumSize(MinimumSize.boundedTo(bounds.size()));
    resize(bounds.size());
    // Where the compositor places the window (Wayland), the position stays as read.
    FPlacedAt = bounds.topLeft();
    if (platform::WindowPositionsKnown())
        move(FPlacedAt);
    if (!existed) {
        v.Width = width();
        v.Height = height();
        v.Left = FPlacedAt.x();
        v.Top = FPlacedAt.y();
        settings::WriteFormSize(path, v);
    }
}

void TMainFrm::SaveFormSize()
{
    settings::FormSizeValues v;
    v.NotePage = FNotePage;
    v.Width = FSavedWidth;
    v.Height = FSavedHeight;
    v.Left = FSavedLeft;
    v.Top = FSavedTop;
    settings::WriteFormSize(platform::ResolvePath(settings::FormSizeFile), v);
}

bool TMainFrm::SaveNoteAndBounds()
{
    // After a failed load the editor may still hold another day's note: saving it
    // would overwrite the selected day's note, so the save waits for NoteReady.
    if (NoteReady)
        SaveDayNote();
    if (!NotesSafeToEnd())
        return false;
    FSavedWidth = width();
    FSavedHeight = height();
    const QPoint at = platform::WindowPositionsKnown() ? pos() : FPlacedAt;
    FSavedLeft = at.x();
    FSavedTop = at.y();
    SaveFormSize();
    return true;
}

bool TMainFrm::NotesSafeToEnd()
{
    // The program is about to end: the notes not stored yet may wait for the
    // database as long as a load would. If they still cannot be stored, the
    // user decides.
    if (!FNoteSaver->Failed() || FNoteSaver->Flush(TDM::LoadLockWaitMs))
        return true;
    return platform::Dialogs().Ask(
        this, QStringLiteral("有记事未能保存（%1）。\n现在退出，这些记事将会丢失。仍要退出吗？").arg(FNoteSaver->LastError()),
        QStringLiteral("退出"), QStringLiteral("取消"));
}

void TMainFrm::ShowNoteSaveState()
{
    // One quiet sign while the last save failed: the date label turns red and
    // says so, with the reason as its tooltip. It goes with the next save that
    // succeeds. Otherwise, while the search texts are being built, the label
    // says how far that is.
    if (!FDateLabelSigned) {
        FDateLabelText = lblDateTime->text();
        FDateLabelStyle = lblDateTime->styleSheet();
    }
    FSaveSignShown = FNoteSaver->Failed();
    FDateLabelSigned = FSaveSignShown || !FIndexLine.isEmpty();
    if (FSaveSignShown) {
        lblDateTime->setText(QStringLiteral("记事未保存"));
        // Scoped to the label, so that its tooltip keeps the usual look.
        lblDateTime->setStyleSheet(QStringLiteral("#lblDateTime { %1 color: #FF0000; }").arg(FDateLabelStyle));
        lblDateTime->setToolTip(QStringLiteral("记事暂未存入数据库，程序会自动重试。\n原因：%1").arg(FNoteSaver->LastError()));
    } else if (!FIndexLine.isEmpty()) {
        lblDateTime->setText(FIndexLine);
        lblDateTime->setStyleSheet(FDateLabelStyle);
        lblDateTime->setToolTip(QStringLiteral("正在为查找记事建立索引，较早的记事要等索引建好才能找到。"));
    } else if (!FDateLabelText.isNull()) {
        lblDateTime->setText(FDateLabelText);
        lblDateTime->setStyleSheet(FDateLabelStyle);
        lblDateTime->setToolTip(QString());
        FDateLabelText = QString();
    }
}

QString TMainFrm::DayKey() const
{
    int y = 0, m = 0, d = 0;
    if (!lunar::DecodeDate(chnRili->DateTime(), y, m, d))
        return {};
    return NoteStore::DayKey(QDate(y, m, d));
}

void TMainFrm::LoadDayNote()
{
    // Whatever moved the date (a click in the grid, the title's up-downs,
    // "今天", the menus, none of which takes the focus from the editor), a
    // changed note goes under its own day before another one replaces it.
    const QString key = DayKey();
    if (NoteReady && rdtAbc->document()->isModified()) {
        SaveDayNote();
        if (FSyncRunner && key != FNoteKey)
            FSyncRunner->DayLeftWithChanges();
    }
    NoteReady = false;
    const NoteStore::LoadResult r = FNoteSaver->Load(key);
    if (!r.ok) {
        platform::Dialogs().ShowMessage(this, QStringLiteral("加载记事内容失败！"));
        return;
    }
    platform::LoadNoteDocument(r.data, *rdtAbc->document());
    rdtAbc->document()->setModified(false);
    const bool anotherDay = key != FNoteKey;
    FNoteKey = key;
    FLoadedNote = r.data;
    NoteReady = true;
    if (anotherDay)
        DayOpened(key);
}

void TMainFrm::SaveDayNote()
{
    const QString key = FNoteKey.isEmpty() ? DayKey() : FNoteKey;
    NoteReady = false;
    const QByteArray rtf = platform::WriteRtf(*rdtAbc->document());
    KeepTypedVersion(key, rtf);
    // Stored, or kept by the saver until it can be: either way the editor's
    // changes are in hand. A failure shows as a sign, not a message box.
    FNoteSaver->Save(key, rtf);
    rdtAbc->document()->setModified(false);
    NoteReady = true;
    MarkNoteDay(key);
    if (FSyncRunner)
        FSyncRunner->NoteChanged();
}

void TMainFrm::chnRiliChange(QObject*)
{
    LoadDayNote();
    ShowNoteMarks();
    ShowConflictFlags(false);
    ShowNoteReading();
}

void TMainFrm::rdtAbcChange()
{
    if (FNotePage != 0 && NoteReady)
        SaveDayNote();
}

void TMainFrm::rdtAbcExit()
{
    if (NoteReady)
        SaveDayNote();
}

void TMainFrm::ReplaceSelection(const QString& text)
{
    QTextCursor c = rdtAbc->textCursor();
    c.insertText(text);
    rdtAbc->setTextCursor(c);
}

void TMainFrm::btnGouClick()
{
    ReplaceSelection(QStringLiteral("√"));
}

void TMainFrm::btnXClick()
{
    ReplaceSelection(QStringLiteral("×"));
}

void TMainFrm::imgDateClick()
{
    // Today from the clock, not the calendar's day: " 2010.06.01 (二)".
    const QDate today = platform::Now().date();
    ReplaceSelection(QStringLiteral(" %1 (%2)").arg(today.toString(QStringLiteral("yyyy.MM.dd")), weekdayChar(today)));
}

void TMainFrm::imgRedColorClick()
{
    if (!rdtAbc->hasFocus())
        return;
    const QColor c = platform::Dialogs().ChooseColor(this, rdtAbc->textColor(), QStringLiteral("字体颜色"));
    if (c.isValid())
        rdtAbc->setTextColor(c);
}
