#pragma once
// The main window: a frameless window with its own caption buttons, the web panel
// and the wallpaper pictures on the left, the calendar and the day-note editor on
// the right.

#include "wallpaper/wallpaper_state.h"

#include <QColor>
#include <QDate>
#include <QImage>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QDialog;
class QPushButton;
class QTextEdit;
class NoteReadingObserver;
class NoteSaver;
class TFindNoteFrm;
class AnniversaryReminder;
class QTimer;
class WebPanel;
namespace notes {
class NoteIndexing;
class DailyBackup;
class NoteTransfer;
}
namespace calendar {
class TChnCalendar;
}
namespace widgets {
class CaptionButton;
class Picture;
}

class TMainFrm : public QWidget {
    Q_OBJECT
public:
    explicit TMainFrm(QWidget* parent = nullptr);
    ~TMainFrm() override;

    // Note store: load the note of the calendar's day into the editor (storing a
    // changed note of another day first, under its own day), or store the
    // editor's document as the note of the day it belongs to.
    void LoadDayNote();
    void SaveDayNote();

    void LoadFormSize();
    void SaveFormSize();

    // Draws the wallpaper's month picture at the time of the click while the
    // week starts on Monday: the month of that day, as the calendar shows it,
    // with its 休/班 marks. Empty otherwise (the supplied file is used).
    std::function<QImage()> MonthPictureDrawer();

    // Whether windows get the web panel; tests of other parts switch it off.
    static bool UseWebPanel;
    // Whether the window builds the search texts of notes that lack them after
    // it shows; tests of other parts switch it off.
    static inline bool IndexNotesAtStart = true;

    // Controls, named as on the form.
    widgets::Picture* imgBG = nullptr;
    widgets::Picture* imgLogo = nullptr;
    widgets::Picture* img_close_normal = nullptr;
    widgets::Picture* img_close_highlight = nullptr;
    widgets::Picture* img_close_down = nullptr;
    widgets::Picture* img_mini_normal = nullptr;
    widgets::Picture* img_mini_highlight = nullptr;
    widgets::Picture* img_mini_down = nullptr;
    QLabel* lblDateTime = nullptr;
    QLabel* lblSet = nullptr;
    widgets::Picture* imgAppToDesk = nullptr;
    QPushButton* btnGou = nullptr;
    QPushButton* btnX = nullptr;
    widgets::Picture* imgDate = nullptr;
    widgets::Picture* imgRedColor = nullptr;
    QWidget* pnlLeft = nullptr;
    QWidget* pnlWeb = nullptr;
    WebPanel* webPanel = nullptr; // the pages of pnlWeb, webLink among them
    widgets::Picture* imgAddToDesk = nullptr;
    QWidget* pngRight = nullptr;
    QFrame* pnlABC = nullptr;
    calendar::TChnCalendar* chnRili = nullptr;
    QTextEdit* rdtAbc = nullptr;
    QMenu* popSysset = nullptr;
    QAction* N_AutoStart = nullptr; // "开机自动启动" in popSysset
    QAction* N_MondayFirst = nullptr; // "每周从星期一开始" in popSysset
    QAction* N_Anniversaries = nullptr; // "纪念日…" in popSysset
    QMenu* pmDeskTopMonCal = nullptr;
    QAction* N_FindNote = nullptr; // "查找记事…" in popSysset
    TFindNoteFrm* FindNoteFrm = nullptr; // made when first opened
    notes::NoteIndexing* FNoteIndexing = nullptr;
    // Keeping the notes (main_window_keep.cpp): in popSysset, and "记事历史…"
    // in the editor's menu too.
    QAction* N_NoteHistory = nullptr;
    QAction* N_ExportNotes = nullptr;
    QAction* N_ImportNotes = nullptr;
    QAction* N_RestoreBackup = nullptr;
    QAction* N_EditorHistory = nullptr;
    QLabel* lblBackupSign = nullptr; // the quiet sign of a failed daily backup
    // Export and import run off the window's thread; the window-modal progress
    // box (while one runs) has their cancel button.
    notes::NoteTransfer* FNoteTransfer = nullptr;
    QDialog* dlgTransfer = nullptr;

    QString FMonthPicturePath;
    // The background list, the rotation's FBackgroundName and FBackgroundIndex,
    // and the ask-before-apply flags, handed to the wallpaper actions.
    wallpaper::WallpaperState FWallpaper;
    int FNotePage = 0;
    // The editor holds the note of the selected day and the store is idle: the
    // editor's own change events save only then, so loading a note never saves it.
    bool NoteReady = false;
    QString FNoteKey;                // the day key of the note the editor holds
    NoteSaver* FNoteSaver = nullptr; // stores the notes; keeps those that failed
    // Bounds recorded just before SaveFormSize.
    int FSavedWidth = 750, FSavedHeight = 500, FSavedLeft = 0, FSavedTop = 0;
    // The smallest size the user can give the window, and the size below which
    // its layout no longer holds: only a screen smaller than the first makes
    // the window smaller.
    static constexpr QSize MinimumSize{750, 500};
    static constexpr QSize SmallestSize{640, 400};

    // Event handlers, named after their control and event.
    void imgBGMouseDown();
    void imgBGMouseMove();
    void img_close_normalMouseMove();
    void img_close_highlightMouseDown();
    void img_close_highlightClick();
    void img_mini_normalMouseMove();
    void img_mini_highlightMouseDown();
    void img_mini_highlightClick();
    void lblSetClick();
    void N_helpClick();
    void N_SubmitClick();
    void N_AutoStartClick(bool checked);
    void N_ExitPrjClick();
    void N_FindNoteClick();
    void N_MondayFirstClick(bool checked);
    void N_AnniversariesClick();
    void chnRiliChange(QObject* sender);
    void rdtAbcChange();
    void rdtAbcExit();
    void btnGouClick();
    void btnXClick();
    void imgDateClick();
    void imgRedColorClick();
    void N_NoteHistoryClick();
    void N_ExportNotesClick();
    void N_ImportNotesClick();
    void N_RestoreBackupClick();

    // Gives the note editor the reading of its day as its description, while
    // assistive technology is active (main_window_keys.cpp).
    void ShowNoteReading();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Anchor { Fixed, TopRight, AllEdges };
    struct Placed {
        QWidget* widget;
        QRect design; // at the design client size 742 x 466
        Anchor anchor;
    };

    void CreateControls();
    void CreateMenus();
    void ConfigureCalendar();
    widgets::Picture* AddImage(QWidget* parent, const char* name, const char* resource, QRect design, Anchor anchor);
    void Place(QWidget* w, QRect design, Anchor anchor);
    void FormCreate();
    void FormShow();
    void ColorNoteEditor();
    static QString NoteEditorStyle(const QString& background);
    bool SaveNoteAndBounds();
    // Saves the note and the window's bounds on the way out; false, with the
    // window not closing, when the user keeps notes that could not be stored.
    bool BeginClose();
    bool NotesSafeToEnd();
    void ShowNoteSaveState();
    // The search (main_window_find.cpp): the search window, and the building
    // of the search texts with its line in the date label.
    void StartNoteIndexing(bool rebuild);
    void ShowIndexProgress(int done, int total);
    void IndexingFinished(bool ok, const QString& error);
    void GoToDay(const QDate& day);
    QString FIndexLine;      // shown in lblDateTime while no save failed; empty when none
    QString FIndexState;     // the same for the search window
    qint64 FIndexStartMs = 0;
    int FIndexDone = 0, FIndexTotal = 0;
    bool FIndexRebuilt = false;
    void ReplaceSelection(const QString& text);
    void OpenSitePage(const QString& path, const QString& localPage);
    Qt::Edges EdgesAt(const QPoint& globalPos) const;
    QString DayKey() const;

    // Keeping the notes (main_window_keep.cpp): the menu items, the version
    // kept before the user's first change of a day in a run, the daily backup
    // and its sign, and the reload after notes were replaced.
    void CreateKeepMenus();
    void KeepTypedVersion(const QString& key, const QByteArray& rtf);
    void StartDailyBackup();
    void ShowBackupState(bool ok, const QString& error);
    void ShowTransferProgress(const QString& caption);
    void EndTransferProgress();
    bool ReadyToReplaceNotes();
    void ReloadNotes();
    QByteArray FLoadedNote;     // the note of FNoteKey as its load found it
    QSet<QString> FVersionKept; // the days whose version this run has kept
    notes::DailyBackup* FDailyBackup = nullptr;

    // The calendar's marks (main_window_marks.cpp): 休/班 with the user's file,
    // and the dots of the days with a note in the shown month.
    // The keyboard and assistive technology (main_window_keys.cpp): names and
    // presses of the picture buttons, the tab order, the menus' keys.
    void SetUpKeyboard();
    void TearDownKeyboard();
    void ApplyTabOrder();
    void OpenSettingsMenu();
    bool HandleFocusKey(QKeyEvent* event);
    NoteReadingObserver* FNoteReading = nullptr;
    bool FNoteReadingOn = false; // assistive technology said it came
    friend class NoteReadingObserver;

    void LoadOffDays();
    void ShowNoteMarks();
    void MarkNoteDay(const QString& key);
    int FNoteMarksMonth = 0; // YYYYMM whose dots the calendar shows; 0 for none

    // The week's first day and the user's own dates (main_window_days.cpp).
    void CreateDayMenus();
    void LoadDayOptions();
    void LoadAnniversaries();
    // Reminds of the user's dates now and again whenever the date changes.
    void StartReminders();
    void RemindOfAnniversaries();
    AnniversaryReminder* FReminder = nullptr;
    QTimer* FDayTimer = nullptr;

    widgets::CaptionButton* FCloseButton = nullptr; // img_close_normal, _highlight and _down
    widgets::CaptionButton* FMiniButton = nullptr;  // img_mini_normal, _highlight and _down
    std::vector<Placed> FPlaced;
    QMetaObject::Connection FFocusConnection;
    bool FShown = false;
    bool FClosing = false;
    bool FSaveSignShown = false; // lblDateTime shows that a save failed
    bool FDateLabelSigned = false; // lblDateTime shows a sign or the index line
    QString FDateLabelText, FDateLabelStyle; // the label as it is without them; null while it shows them not
    Qt::Edges FCursorEdges;
    QPoint FPlacedAt; // where LoadFormSize placed the window, or would have
};

extern TMainFrm* MainFrm;
