// Keeping the notes safe from the main window: the earlier versions of a day
// ("记事历史…"), export and import, the daily backup with its quiet sign, and
// the restore of a backup ("从备份恢复…").

#include "app/main_window.h"

#include "app/data_module.h"
#include "app/export_dialog.h"
#include "app/note_history_dialog.h"
#include "app/restore_dialog.h"
#include "notes/daily_backup.h"
#include "notes/note_backup.h"
#include "notes/note_export.h"
#include "notes/note_history.h"
#include "notes/note_import.h"
#include "notes/note_indexer.h"
#include "notes/note_saver.h"
#include "notes/note_store.h"
#include "notes/note_transfer.h"

#include "calendar/chn_calendar_picker.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/program_dir.h"
#include "platform/user_dialogs.h"
#include "settings/program_files.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QDialog>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTextEdit>

namespace {

QString NoteDatabasePath()
{
    return platform::ResolvePath(settings::NoteDatabase);
}

QDate DayOfKey(const QString& key)
{
    return QDate::fromString(key, QStringLiteral("yyyyMMdd"));
}

// A wait cursor while the window works on all the notes at once.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

void TMainFrm::CreateKeepMenus()
{
    auto item = [this](const char* name, const QString& caption, void (TMainFrm::*handler)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    N_NoteHistory = item("N_NoteHistory", QStringLiteral("记事历史…"), &TMainFrm::N_NoteHistoryClick);
    N_ExportNotes = item("N_ExportNotes", QStringLiteral("导出记事…"), &TMainFrm::N_ExportNotesClick);
    N_ImportNotes = item("N_ImportNotes", QStringLiteral("导入记事…"), &TMainFrm::N_ImportNotesClick);
    N_RestoreBackup = item("N_RestoreBackup", QStringLiteral("从备份恢复…"), &TMainFrm::N_RestoreBackupClick);
    // At the top of the settings menu, above help and feedback.
    QAction* first = popSysset->actions().value(0);
    popSysset->insertActions(first, {N_NoteHistory, N_ExportNotes, N_ImportNotes, N_RestoreBackup});
    popSysset->insertSeparator(first)->setObjectName(QStringLiteral("N_KeepLine"));

    pmDeskTopMonCal->addSeparator()->setObjectName(QStringLiteral("N_EditorHistoryLine"));
    N_EditorHistory = item("N_EditorHistory", QStringLiteral("记事历史…"), &TMainFrm::N_NoteHistoryClick);
    pmDeskTopMonCal->addAction(N_EditorHistory);

    lblBackupSign = new QLabel(QStringLiteral("备份未成功"), this);
    lblBackupSign->setObjectName(QStringLiteral("lblBackupSign"));
    lblBackupSign->setStyleSheet(QStringLiteral("#lblBackupSign { color: #C04000; background: transparent; }"));
    lblBackupSign->hide();

    FNoteTransfer = new notes::NoteTransfer(this);
    FDailyBackup = new notes::DailyBackup(this);
    FDailyBackup->OnFinished = [this](bool ok, const QString& result) { ShowBackupState(ok, ok ? QString() : result); };
}

void TMainFrm::KeepTypedVersion(const QString& key, const QByteArray& rtf)
{
    // Once per day and run, the stored text as the day's load found it, before
    // the user's first change. Not while saves fail: the keeping would wait
    // for the same lock, and the next save tries again.
    if (key != FNoteKey || rtf == FLoadedNote || FVersionKept.contains(key) || FNoteSaver->Failed() || !DM
        || !DM->Connected())
        return;
    FVersionKept.insert(key);
    notes::NoteHistory(DM->AdoCon()).Keep(key, FLoadedNote, notes::ReasonTyping());
}

void TMainFrm::StartDailyBackup()
{
    FDailyBackup->Start(NoteDatabasePath());
}

void TMainFrm::ShowBackupState(bool ok, const QString& error)
{
    // A quiet sign beside the date label; the next start tries again.
    lblBackupSign->setVisible(!ok);
    if (ok)
        return;
    lblBackupSign->setToolTip(QStringLiteral("今天的自动备份没有成功，下次启动时会再试。\n原因：%1").arg(error));
    lblBackupSign->adjustSize();
    lblBackupSign->move(lblDateTime->x() + lblDateTime->width() + 8,
                        lblDateTime->y() + (lblDateTime->height() - lblBackupSign->height()) / 2);
    lblBackupSign->raise();
}

bool TMainFrm::ReadyToReplaceNotes()
{
    // The editor's note goes in first, and no kept note may come later over
    // what is put in place.
    if (NoteReady && rdtAbc->document()->isModified())
        SaveDayNote();
    if (!DM || !DM->Connected())
        return false;
    if (FNoteSaver->Failed() && !FNoteSaver->Flush(TDM::LoadLockWaitMs)) {
        platform::Dialogs().ShowMessage(
            this, QStringLiteral("有记事尚未存入数据库（%1），请稍后再试。").arg(FNoteSaver->LastError()));
        return false;
    }
    return true;
}

void TMainFrm::ReloadNotes()
{
    FNoteMarksMonth = 0;
    LoadDayNote();
    ShowNoteMarks();
}

void TMainFrm::N_NoteHistoryClick()
{
    if (!ReadyToReplaceNotes())
        return;
    const QString key = FNoteKey.isEmpty() ? DayKey() : FNoteKey;
    notes::NoteHistory history(DM->AdoCon());
    bool ok = false;
    QString error;
    const QList<notes::NoteVersion> versions = history.Versions(key, &ok, &error);
    if (!ok) {
        platform::Dialogs().ShowMessage(this, QStringLiteral("无法读取记事历史：%1").arg(error));
        return;
    }
    const QDate day = DayOfKey(key);
    TNoteHistoryFrm dialog(QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day()), versions, this);
    if (platform::Dialogs().RunModal(&dialog) != QDialog::Accepted)
        return;
    const notes::NoteVersion chosen = history.Version(dialog.ChosenVersion());
    if (chosen.id == 0)
        return;
    // The text it replaces becomes a version itself.
    if (!history.KeepStored(key, notes::ReasonRestoreVersion(), &error)) {
        platform::Dialogs().ShowMessage(this, QStringLiteral("无法保存当前的记事：%1").arg(error));
        return;
    }
    FNoteSaver->Save(key, chosen.data);
    ReloadNotes();
}

void TMainFrm::ShowTransferProgress(const QString& caption)
{
    // Window-modal: the window goes on painting and ticking, while nothing
    // in it changes the notes under the run. Shown at once, so that no key
    // reaches the note before it.
    dlgTransfer = new QDialog(this);
    dlgTransfer->setObjectName(QStringLiteral("dlgTransfer"));
    dlgTransfer->setFont(platform::WithChineseFallback(dlgTransfer->font()));
    dlgTransfer->setWindowTitle(QStringLiteral("Dorvel桌面日历"));
    dlgTransfer->setWindowModality(Qt::WindowModal);
    auto* label = new QLabel(caption, dlgTransfer);
    auto* bar = new QProgressBar(dlgTransfer);
    bar->setObjectName(QStringLiteral("barTransfer"));
    bar->setRange(0, 0);
    bar->setMinimumWidth(320);
    auto* cancel = new QPushButton(QStringLiteral("取消"), dlgTransfer);
    cancel->setObjectName(QStringLiteral("btnTransferCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(dlgTransfer);
    layout->addWidget(label);
    layout->addWidget(bar);
    layout->addLayout(buttons);
    // The button, Esc and the window's close all cancel; the box stays until
    // the run has stopped (after the day in hand).
    auto stop = [this, label, cancel] {
        FNoteTransfer->Cancel();
        cancel->setEnabled(false);
        label->setText(QStringLiteral("正在取消…"));
    };
    connect(cancel, &QPushButton::clicked, dlgTransfer, stop);
    connect(dlgTransfer, &QDialog::rejected, dlgTransfer, [this, stop] {
        stop();
        if (FNoteTransfer->Running())
            dlgTransfer->show();
    });
    FNoteTransfer->OnProgress = [bar](int done, int total) {
        bar->setRange(0, total);
        bar->setValue(total > 0 ? done : 0);
    };
    dlgTransfer->show();
}

void TMainFrm::EndTransferProgress()
{
    if (!dlgTransfer)
        return;
    dlgTransfer->hide();
    FNoteTransfer->OnProgress = {};
    dlgTransfer->deleteLater();
    dlgTransfer = nullptr;
}

void TMainFrm::N_ExportNotesClick()
{
    if (FNoteTransfer->Running() || !ReadyToReplaceNotes())
        return;
    const QString key = FNoteKey.isEmpty() ? DayKey() : FNoteKey;
    TExportFrm dialog(DayOfKey(key).isValid() ? DayOfKey(key) : platform::Now().date(), this);
    if (platform::Dialogs().RunModal(&dialog) != QDialog::Accepted)
        return;
    const QString path = dialog.FilePath();
    FNoteTransfer->OnExported = [this, path](const notes::ExportResult& r) {
        EndTransferProgress();
        platform::Dialogs().ShowMessage(
            this, r.ok          ? QStringLiteral("已把 %1 天的记事导出到\n%2").arg(r.notes).arg(path)
                  : r.cancelled ? QStringLiteral("导出已取消，没有写入文件。")
                                : QStringLiteral("导出失败：%1").arg(r.error));
    };
    ShowTransferProgress(QStringLiteral("正在导出记事…"));
    FNoteTransfer->StartExport(NoteDatabasePath(), dialog.Format(), dialog.FromKey(), dialog.ToKey(), path);
}

void TMainFrm::N_ImportNotesClick()
{
    if (FNoteTransfer->Running())
        return;
    const QString path = platform::Dialogs().GetOpenFileName(this, QStringLiteral("iCalendar 文件 (*.ics);;所有文件 (*)"));
    if (path.isEmpty() || !ReadyToReplaceNotes())
        return;
    FNoteTransfer->OnImported = [this](const notes::IcsNotes& read, const notes::ImportResult& r) {
        EndTransferProgress();
        if (!read.ok) {
            platform::Dialogs().ShowMessage(this, read.error);
            return;
        }
        ReloadNotes();
        QString summary =
            QStringLiteral("新增 %1 天，合并 %2 天，相同未变 %3 天").arg(r.added).arg(r.merged).arg(r.unchanged);
        if (read.skipped > 0)
            summary += QStringLiteral("，跳过 %1 条没有日期或内容的记事").arg(read.skipped);
        platform::Dialogs().ShowMessage(
            this, r.ok          ? QStringLiteral("导入完成：%1。").arg(summary)
                  : r.cancelled ? QStringLiteral("导入已取消。已导入：%1。").arg(summary)
                                : QStringLiteral("导入中断（%1）。已导入：%2。").arg(r.error, summary));
    };
    ShowTransferProgress(QStringLiteral("正在导入记事…"));
    FNoteTransfer->StartImport(NoteDatabasePath(), path);
}

void TMainFrm::N_RestoreBackupClick()
{
    if (FNoteTransfer->Running())
        return;
    const QString database = NoteDatabasePath();
    TRestoreFrm dialog(database, this);
    if (platform::Dialogs().RunModal(&dialog) != QDialog::Accepted)
        return;
    const QDateTime made = notes::BackupMoment(QFileInfo(dialog.ChosenBackup()).fileName());
    if (!platform::Dialogs().Ask(this,
                                 QStringLiteral("把记事恢复到 %1 的备份吗？\n现在的记事会先备份，被替换的记事可在“记事历史…”中找回。")
                                     .arg(made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                                 QStringLiteral("恢复"), QStringLiteral("取消")))
        return;
    if (FDailyBackup->Running()) {
        platform::Dialogs().ShowMessage(this, QStringLiteral("正在自动备份记事，请稍后再试。"));
        return;
    }
    if (!ReadyToReplaceNotes())
        return;
    // The search's indexer writes with a connection of its own: it stops while
    // the file is replaced, and builds the texts of the restored notes after.
    if (FNoteIndexing)
        FNoteIndexing->Stop();
    QString error;
    bool restored = false;
    {
        const BusyCursor busy;
        const QString prepared = notes::PrepareRestore(database, dialog.ChosenBackup(), platform::Now(), &error);
        if (!prepared.isEmpty()) {
            // The file is replaced with no connection open on it, then opened again.
            DM->CloseDatabase();
            restored = notes::CommitRestore(database, prepared, &error);
            DM->ConnectDatabase();
        }
    }
    FVersionKept.clear();
    ReloadNotes();
    StartNoteIndexing(false);
    platform::Dialogs().ShowMessage(this, restored ? QStringLiteral("记事已恢复到 %1 的备份。")
                                                         .arg(made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                                   : QStringLiteral("恢复失败，记事没有改变：%1").arg(error));
}
