// The sync of the notes with the user's calendar server, from the main window:
// "同步设置…" and "立即同步" in the settings menu, a small sign beside the date
// label whose tooltip tells the sync's state, the password asked when the
// desktop's store has none, the editor's day reloaded after a sync changed it
// (never while the user types), and a flag on the days whose note kept both
// texts of a conflict until the user opens them. The sync itself runs on a
// thread of its own (sync/sync_runner.h); a failure shows on the sign only.

#include "app/main_window.h"

#include "app/data_module.h"
#include "app/sync_parts.h"
#include "notes/note_saver.h"
#include "notes/note_store.h"
#include "sync/sync_engine.h"

#include "calendar/chn_calendar_picker.h"
#include "lunar/date_time.h"
#include "platform/program_dir.h"
#include "platform/rtf.h"
#include "platform/user_dialogs.h"
#include "settings/program_files.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QTextEdit>

SyncParts SyncParts::Default()
{
    SyncParts parts;
    parts.server = SyncServerCalls::CalDav();
    parts.open = [](const notesync::SyncAccount& account, const notesync::Credentials& credentials,
                    const notesync::ConnectionPolicy& policy) {
        return notesync::OpenCollection(account.collectionUrl, credentials, policy);
    };
    parts.sync = notesync::RunSync;
    parts.desktopSecrets = [] { return notesync::MakeKeychainStore(); };
    return parts;
}

SyncParts& ProgramSyncParts()
{
    static SyncParts parts = SyncParts::Default();
    return parts;
}

void TMainFrm::CreateSyncMenus()
{
    auto item = [this](const char* name, const QString& caption, void (TMainFrm::*handler)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    N_SyncSettings = item("N_SyncSettings", QStringLiteral("同步设置…"), &TMainFrm::N_SyncSettingsClick);
    N_SyncNow = item("N_SyncNow", QStringLiteral("立即同步"), &TMainFrm::N_SyncNowClick);
    N_SyncNow->setEnabled(false);
    // Below the keeping of the notes, above the search.
    QAction* below = popSysset->findChild<QAction*>(QStringLiteral("N_KeepLine"));
    popSysset->insertSeparator(below)->setObjectName(QStringLiteral("N_SyncLine"));
    popSysset->insertActions(below, {N_SyncSettings, N_SyncNow});

    lblSyncSign = new QLabel(QStringLiteral("●"), this);
    lblSyncSign->setObjectName(QStringLiteral("lblSyncSign"));
    lblSyncSign->setAccessibleName(QStringLiteral("同步状态"));
    lblSyncSign->setCursor(Qt::PointingHandCursor);
    lblSyncSign->hide();

    const SyncParts& parts = ProgramSyncParts();
    FSyncSecrets = std::make_unique<notesync::SessionSecretStore>(parts.desktopSecrets());
    FSyncRunner = new notesync::SyncRunner(platform::ResolvePath(settings::NoteDatabase), parts.open, parts.sync, this);
    FSyncRunner->SetTimings(parts.timings);
    FSyncRunner->ConfirmMassChange = [this](int affected, int held) {
        return platform::Dialogs().Ask(
            this,
            QStringLiteral("这次同步会清空或删除 %1 篇记事（本机共有 %2 篇）。\n"
                           "如果这不是你在其他设备上做的，请选择“停止同步”，并检查同步设置。")
                .arg(affected)
                .arg(held),
            QStringLiteral("继续同步"), QStringLiteral("停止同步"));
    };
    connect(FSyncRunner, &notesync::SyncRunner::StateChanged, this, &TMainFrm::ShowSyncState);
    connect(FSyncRunner, &notesync::SyncRunner::PasswordNeeded, this, [this] {
        // Once a run without being asked; after that the sign opens the question.
        if (!FSyncPasswordAsked && isVisible()) {
            FSyncPasswordAsked = true;
            AskSyncPassword();
        }
    });
    connect(FSyncRunner, &notesync::SyncRunner::SyncEnded, this, &TMainFrm::SyncEnded);
}

void TMainFrm::StartSync()
{
    const notesync::SyncAccount account = notesync::LoadSyncAccount(platform::ProgramDir());
    if (!account.Enabled()) {
        ShowSyncState();
        return;
    }
    QString password;
    FSyncSecrets->Read(notesync::SecretKey(account.user, account.collectionUrl.toString()), password);
    ShowConflictFlags(true);
    FSyncRunner->SetAccount(account, password);
}

void TMainFrm::StopSync()
{
    if (!FSyncRunner)
        return;
    // At most a few seconds for what changed to reach the server; the rest
    // waits for the next start.
    if (FSyncRunner->State().enabled)
        hide();
    FSyncRunner->Shutdown();
}

void TMainFrm::ShowSyncState()
{
    const notesync::SyncState& s = FSyncRunner->State();
    const bool on = s.enabled || s.needsPassword;
    N_SyncNow->setEnabled(s.enabled && !s.running);
    lblSyncSign->setVisible(on);
    if (!on)
        return;
    const char* color = s.running                                     ? "#3078E0"  // blue: running
                        : s.needsPassword || !s.lastError.isEmpty() ? "#E06A00"  // orange: failed
                        : s.lastSuccess.isValid()                     ? "#2E9A3C"  // green: in step
                                                                      : "#909090"; // grey: not yet
    lblSyncSign->setStyleSheet(QStringLiteral("#lblSyncSign { color: %1; background: transparent; }").arg(QLatin1String(color)));
    const QString state = s.Describe();
    lblSyncSign->setToolTip(state);
    lblSyncSign->setAccessibleDescription(state);
    lblSyncSign->adjustSize();
    // Just left of the date label, which grows to the right with its signs.
    lblSyncSign->move(lblDateTime->x() - lblSyncSign->width() - 4,
                      lblDateTime->y() + (lblDateTime->height() - lblSyncSign->height()) / 2);
    lblSyncSign->raise();
}

void TMainFrm::lblSyncSignClick()
{
    if (FSyncRunner->State().needsPassword)
        AskSyncPassword();
    else
        N_SyncNowClick();
}

void TMainFrm::N_SyncNowClick()
{
    // The editor's note goes in first, so that it travels with this sync.
    if (NoteReady && rdtAbc->document()->isModified())
        SaveDayNote();
    FSyncRunner->SyncNow();
}

bool TMainFrm::SyncOnRequest()
{
    if (!FSyncRunner || !FSyncRunner->State().enabled)
        return false;
    N_SyncNowClick();
    return true;
}

void TMainFrm::AskSyncPassword()
{
    const notesync::SyncAccount account = notesync::LoadSyncAccount(platform::ProgramDir());
    if (!account.Enabled())
        return;
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SyncPasswordFrm"));
    dialog.setWindowTitle(QStringLiteral("同步需要密码"));
    const QString why = FSyncRunner->State().lastError;
    dialog.setLabelText(QStringLiteral("%1请输入 %2 在 %3 的密码：")
                            .arg(why.isEmpty() ? QString() : why + QLatin1Char('\n'), account.user,
                                 account.collectionUrl.host()));
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    if (platform::Dialogs().RunModal(&dialog) != QDialog::Accepted || dialog.textValue().isEmpty())
        return;
    // Kept by the desktop's store, or for this run only where none answers.
    FSyncSecrets->Write(notesync::SecretKey(account.user, account.collectionUrl.toString()), dialog.textValue());
    FSyncRunner->SetAccount(account, dialog.textValue());
}

void TMainFrm::N_SyncSettingsClick()
{
    const QString dir = platform::ProgramDir();
    const notesync::SyncAccount before = notesync::LoadSyncAccount(dir);
    const QString beforeKey = notesync::SecretKey(before.user, before.collectionUrl.toString());
    QString password;
    if (before.Enabled())
        FSyncSecrets->Read(beforeKey, password);
    TSyncSetFrm dialog(before, password, ProgramSyncParts().server, this);
    if (platform::Dialogs().RunModal(&dialog) != QDialog::Accepted)
        return;
    const notesync::SyncAccount after = dialog.Account();
    QString error;
    if (!notesync::SaveSyncAccount(dir, after, &error)) {
        platform::Dialogs().ShowMessage(this, QStringLiteral("无法保存同步设置：%1").arg(error));
        return;
    }
    if (before.Enabled() && (dialog.TurnedOff() || before.collectionUrl != after.collectionUrl || before.user != after.user))
        FSyncSecrets->Remove(beforeKey);
    // Another collection, or none: what was last synced with the old one no
    // longer says anything; the next sync matches days by their content. A
    // sync with the old one stops first, so that it writes no state after.
    if (before.collectionUrl != after.collectionUrl && DM && DM->Connected()
        && (!FSyncRunner->CancelAndWait(5000) || !notesync::ForgetSyncState(DM->AdoCon(), &error)))
        platform::Dialogs().ShowMessage(this, QStringLiteral("无法清除同步记录：%1")
                                                  .arg(error.isEmpty() ? QStringLiteral("同步未能停止") : error));
    if (dialog.TurnedOff()) {
        FSyncRunner->SetAccount(after, QString());
        return;
    }
    const notesync::SecretStore::Status kept =
        FSyncSecrets->Write(notesync::SecretKey(after.user, after.collectionUrl.toString()), dialog.Password(), &error);
    if (kept != notesync::SecretStore::Status::Ok)
        platform::Dialogs().ShowMessage(
            this, QStringLiteral("系统的密码存储不可用（%1）：密码只保留到程序退出，下次启动时会再询问。").arg(error));
    FSyncPasswordAsked = false;
    FSyncRunner->SetAccount(after, dialog.Password());
}

void TMainFrm::SyncEnded(const notesync::SyncReport& report)
{
    ShowConflictFlags(true);
    const bool changedHere = report.downloaded + report.merged + report.emptied + report.conflicts > 0;
    if (!changedHere || !DM || !DM->Connected())
        return;
    // The dots of the shown month may have changed.
    FNoteMarksMonth = 0;
    ShowNoteMarks();
    // The day on screen, when the sync changed it and the user is not typing:
    // the editor holds what its load found, so nothing of the user's is lost.
    if (!NoteReady || rdtAbc->document()->isModified() || FSyncRunner->TypingRecently() || FNoteSaver->Failed())
        return;
    const NoteStore::LoadResult stored = FNoteSaver->Load(FNoteKey);
    if (!stored.ok || stored.data == FLoadedNote)
        return;
    NoteReady = false;
    platform::LoadNoteDocument(stored.data, *rdtAbc->document());
    rdtAbc->document()->setModified(false);
    FLoadedNote = stored.data;
    NoteReady = true;
}

void TMainFrm::ShowConflictFlags(bool reread)
{
    if (reread && DM && DM->Connected()) {
        const QStringList days = notesync::ConflictDays(DM->AdoCon());
        FConflictDays = QSet<QString>(days.begin(), days.end());
    }
    int y = 0, m = 0, d = 0;
    if (!lunar::DecodeDate(chnRili->DateTime(), y, m, d))
        return;
    const QString month = NoteStore::DayKey(QDate(y, m, 1)).left(6);
    QSet<int> flagged;
    for (const QString& key : std::as_const(FConflictDays))
        if (key.left(6) == month)
            flagged.insert(key.mid(6).toInt());
    chnRili->SetFlaggedDaysText(QStringLiteral("同步冲突"));
    chnRili->SetFlaggedDays(flagged);
}

void TMainFrm::DayOpened(const QString& key)
{
    // The user sees the day now: its conflict needs no flag any more.
    if (!FConflictDays.remove(key) || !DM || !DM->Connected())
        return;
    notesync::ClearConflictMark(DM->AdoCon(), key);
    ShowConflictFlags(false);
}
