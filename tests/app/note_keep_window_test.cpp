// Keeping the notes from the main window: the version kept before a day's
// first change in a run, "记事历史…", "导入记事…", "导出记事…", "从备份恢复…"
// and the daily backup with its quiet sign.

#include "program_fixture.h"

#include "app/export_dialog.h"
#include "app/note_history_dialog.h"
#include "app/restore_dialog.h"
#include "notes/note_backup.h"
#include "platform/rtf.h"
#include "notes/note_history.h"
#include "notes/note_store.h"
#include "notes/note_transfer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

// Qt Test runs each private slot as a test case, with init before it and cleanup after it, so
// every case gets a fresh copy of the program directory and a clock pinned to 2024-03-03 08:00.
class NoteKeepWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typingKeepsOneVersionPerDayAndRun();
    void historyBringsAVersionBack();
    void importMergesAndKeepsTheTextBefore();
    void exportWritesTheChosenFile();
    void exportRunsBesideTheWindowAndCancels();
    void restorePutsABackupBack();
    void dailyBackupAfterShowAndAQuietSignWhenItFails();

private:
    // Made anew in init and destroyed in cleanup; its destructor shuts the program down, clears
    // the directory override and unpins the clock.
    std::unique_ptr<ProgramFixture> fx;
    // FormSize.ini is written first, so the window opens on note page 1 at 750 x 500 and (10, 20).
    // The method returns false if the copy failed, start-up failed or the window never became
    // exposed.
    bool start();
    // Saves the text as RTF through a NoteStore on the program's own connection, without the
    // editor. historyBringsAVersionBack relies on this keeping no version of its own.
    void store(const QString& key, const QString& text);
    // The tests read index 0 as the most recently kept version.
    QList<notes::NoteVersion> versions(const QString& key);
    QString dbPath() const { return fx->path(QStringLiteral("Data/UserData.mdb")); }
};

void NoteKeepWindowTest::init()
{
    fx = std::make_unique<ProgramFixture>();
    // The pinned day also decides which daily backup the start makes, 2024-03-03 here.
    platform::SetNowForTesting(QDateTime(QDate(2024, 3, 3), QTime(8, 0)));
}

void NoteKeepWindowTest::cleanup()
{
    fx.reset();
}

bool NoteKeepWindowTest::start()
{
    // The lines are note page, width, height, left and top, in the order formSizeValues in
    // startup_test checks them.
    fx->write("Data/FormSize.ini", "1\r\n750\r\n500\r\n10\r\n20\r\n");
    if (!fx->ok || !fx->StartUp())
        return false;
    fx->ShowMainWindow();
    // Waiting for exposure matters because the daily backup and its sign follow the show.
    return QTest::qWaitForWindowExposed(MainFrm);
}

void NoteKeepWindowTest::store(const QString& key, const QString& text)
{
    QTextDocument doc;
    doc.setPlainText(text);
    QVERIFY(NoteStore(DM->AdoCon()).Save(key, platform::WriteRtf(doc)));
}

QList<notes::NoteVersion> NoteKeepWindowTest::versions(const QString& key)
{
    return notes::NoteHistory(DM->AdoCon()).Versions(key);
}

void NoteKeepWindowTest::typingKeepsOneVersionPerDayAndRun()
{
    QVERIFY(start());
    store("20240305", "stored before");
    SelectDay(2024, 3, 5);
    // "ab" is the first change to 2024-03-05 in this run, so the stored "stored before" is kept
    // with the typing reason.
    QTest::keyClicks(MainFrm->rdtAbc, "ab");
    SelectDay(2024, 3, 6);
    SelectDay(2024, 3, 5);
    // Leaving the day and coming back in the same run keeps no second version.
    QTest::keyClicks(MainFrm->rdtAbc, "cd");
    QList<notes::NoteVersion> v = versions("20240305");
    QCOMPARE(v.size(), 1);
    QCOMPARE(platform::NotePlainText(v[0].data), QStringLiteral("stored before"));
    QCOMPARE(v[0].reason, notes::ReasonTyping());
    // A day that had no note keeps no empty version.
    SelectDay(2024, 3, 7);
    QTest::keyClicks(MainFrm->rdtAbc, "new");
    // 2024-03-07 had no row before the keystroke, so nothing is kept for it.
    QCOMPARE(versions("20240307").size(), 0);

    // The next run keeps the text as that run found it.
    fx->ShutDown();
    // A new start is a new run, so its first change keeps the text as this run loaded it. That
    // text is read from the editor before the keystroke rather than spelled out.
    QVERIFY(start());
    SelectDay(2024, 3, 5);
    const QString before = MainFrm->rdtAbc->toPlainText();
    QTest::keyClicks(MainFrm->rdtAbc, "e");
    v = versions("20240305");
    // One version from the first run and one from this run.
    QCOMPARE(v.size(), 2);
    QCOMPARE(platform::NotePlainText(v[0].data), before);
}

void NoteKeepWindowTest::historyBringsAVersionBack()
{
    QVERIFY(start());
    store("20240305", "version one");
    // KeepStored copies the stored "version one" into the history, so the dialog lists exactly one
    // version before "version two" overwrites the note.
    QVERIFY(notes::NoteHistory(DM->AdoCon()).KeepStored("20240305", notes::ReasonTyping()));
    store("20240305", "version two");
    SelectDay(2024, 3, 5);
    // The history action must be reachable from both the calendar's menu and the system menu.
    QVERIFY(MainFrm->pmDeskTopMonCal->actions().contains(MainFrm->N_EditorHistory));
    QVERIFY(MainFrm->popSysset->actions().contains(MainFrm->N_NoteHistory));

    int rows = -1;
    QString preview;
    // The recorder passes each modal dialog to this callback instead of showing it; any dialog
    // other than the history dialog is rejected.
    fx->dialogs.runModal = [&](QDialog* d) {
        auto* frm = qobject_cast<TNoteHistoryFrm*>(d);
        if (!frm)
            return int(QDialog::Rejected);
        rows = frm->lvVersions->topLevelItemCount();
        preview = frm->rdtPreview->toPlainText();
        // Restore acts on the dialog's initial selection, the only version listed.
        frm->btnRestore->click();
        return frm->result();
    };
    MainFrm->N_EditorHistory->trigger();
    QCOMPARE(rows, 1);
    QCOMPARE(preview, QStringLiteral("version one"));
    QCOMPARE(MainFrm->rdtAbc->toPlainText(), QStringLiteral("version one"));
    // The restore reaches the database as well as the editor.
    QCOMPARE(fx->storedText("20240305"), QStringLiteral("version one"));
    // The text it replaced is a version now.
    const QList<notes::NoteVersion> v = versions("20240305");
    // The replaced "version two" is kept with the restore reason, on top of the earlier version.
    QCOMPARE(v.size(), 2);
    QCOMPARE(platform::NotePlainText(v[0].data), QStringLiteral("version two"));
    QCOMPARE(v[0].reason, notes::ReasonRestoreVersion());
}

void NoteKeepWindowTest::importMergesAndKeepsTheTextBefore()
{
    QVERIFY(start());
    SelectDay(2024, 3, 5);
    // Each keystroke saves, so the import finds "typed here" as the stored note of 2024-03-05.
    QTest::keyClicks(MainFrm->rdtAbc, "typed here");
    // Two journal entries: one for 2024-03-05, which already has a note, and one for 2024-03-06,
    // which has none.
    fx->write("in.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VJOURNAL\r\nUID:1\r\nDTSTAMP:20240305T000000Z\r\n"
                        "DTSTART;VALUE=DATE:20240305\r\nDESCRIPTION:from the phone\r\nEND:VJOURNAL\r\nBEGIN:VJOURNAL\r\n"
                        "UID:2\r\nDTSTAMP:20240305T000000Z\r\nDTSTART;VALUE=DATE:20240306\r\nDESCRIPTION:new day\r\n"
                        "END:VJOURNAL\r\nEND:VCALENDAR\r\n");
    // The recorded file dialog answers with this path instead of asking.
    fx->dialogs.chosenFile = fx->path("in.ics");
    MainFrm->N_ImportNotes->trigger();
    // QTRY waits because the report may come after the trigger has returned.
    QTRY_COMPARE(fx->dialogs.shown.size(), 1);
    // A merge appends the imported text below a separator line that names the file.
    QCOMPARE(MainFrm->rdtAbc->toPlainText(), QStringLiteral("typed here\n—— 以下导入自 in.ics ——\nfrom the phone"));
    QCOMPARE(fx->storedText("20240306"), QStringLiteral("new day"));
    QCOMPARE(fx->dialogs.shown.value(0), QStringLiteral("导入完成：新增 1 天，合并 1 天，相同未变 0 天。"));
    // The text as it was before the merge is kept as a version.
    QCOMPARE(platform::NotePlainText(versions("20240305").value(0).data), QStringLiteral("typed here"));
    // The calendar marks day 6, which now has a note.
    QVERIFY(MainFrm->chnRili->MarkedDays().contains(6));

    // A file that is not iCalendar: a message, nothing changes.
    fx->write("bad.ics", "\xff\xfe garbage");
    fx->dialogs.chosenFile = fx->path("bad.ics");
    MainFrm->N_ImportNotes->trigger();
    QTRY_COMPARE(fx->dialogs.shown.size(), 2);
    QVERIFY(fx->dialogs.shown.value(1).contains(QStringLiteral("UTF-8")));
    // The failed import leaves the day imported earlier unchanged.
    QCOMPARE(fx->storedText("20240306"), QStringLiteral("new day"));
}

void NoteKeepWindowTest::exportWritesTheChosenFile()
{
    QVERIFY(start());
    // 2024-02-10 is the first day of the lunar year, which the header line checked below shows.
    store("20240210", "春节 note");
    fx->dialogs.runModal = [&](QDialog* d) {
        auto* frm = qobject_cast<TExportFrm*>(d);
        if (!frm)
            return int(QDialog::Rejected);
        // The .txt path is typed while Markdown is chosen; switching to plain text makes the
        // suffix follow the format, so the file lands at notes.txt.
        frm->cbFormat->setCurrentIndex(2); // Markdown
        frm->edtFile->setText(fx->path("out/notes.txt"));
        frm->cbFormat->setCurrentIndex(3); // plain text: the suffix follows
        frm->btnExport->click();
        return frm->result();
    };
    // The folder is made here before the export writes into it.
    QDir().mkpath(fx->path("out"));
    MainFrm->N_ExportNotes->trigger();
    QTRY_COMPARE(fx->dialogs.shown.size(), 1);
    const QByteArray text = fx->read("out/notes.txt");
    // Plain-text export starts each day with its Gregorian date, weekday and lunar date.
    QVERIFY2(text.startsWith("2024年2月10日 星期六 农历甲辰年正月初一\n"), text.constData());
    QCOMPARE(fx->dialogs.shown.value(0), QStringLiteral("已把 1 天的记事导出到\n%1").arg(fx->path("out/notes.txt")));
}

void NoteKeepWindowTest::exportRunsBesideTheWindowAndCancels()
{
    QVERIFY(start());
    {
        // 3000 rows go straight into UserCon in one transaction, so the export runs long enough to
        // be seen while it is running.
        QSqlQuery q(DM->AdoCon());
        QVERIFY(q.exec("begin"));
        QVERIFY(q.prepare("insert into UserCon (conIndex, data) values (?, ?)"));
        QTextDocument doc;
        for (int i = 0; i < 3000; ++i) {
            doc.setPlainText(QStringLiteral("第%1天的记事 note of day %1").arg(i));
            // Keys run over 3000 consecutive days from 2000-01-01.
            q.addBindValue(NoteStore::DayKey(QDate(2000, 1, 1).addDays(i)));
            q.addBindValue(platform::WriteRtf(doc));
            QVERIFY(q.exec());
        }
        QVERIFY(q.exec("commit"));
    }
    QDir().mkpath(fx->path("out"));
    const QString out = fx->path("out/all.ics");
    fx->dialogs.runModal = [&](QDialog* d) {
        auto* frm = qobject_cast<TExportFrm*>(d);
        if (!frm)
            return int(QDialog::Rejected);
        frm->edtFile->setText(out);
        frm->btnExport->click();
        return frm->result();
    };
    MainFrm->N_ExportNotes->trigger();
    // The export is still running when the trigger returns, so it works beside the window instead
    // of inside the trigger.
    QVERIFY(MainFrm->FNoteTransfer->Running());
    QVERIFY(MainFrm->dlgTransfer);
    // The progress box is window-modal: it blocks input to the main window while the event loop
    // keeps running.
    QCOMPARE(MainFrm->dlgTransfer->windowModality(), Qt::WindowModal);
    // An event posted now is handled while the export goes on.
    bool runningWhenHandled = false;
    // A queued call runs only when the event loop reaches it; if the transfer is still running at
    // that point, events are being served during the export.
    QMetaObject::invokeMethod(MainFrm, [&] { runningWhenHandled = MainFrm->FNoteTransfer->Running(); },
                              Qt::QueuedConnection);
    // Allows up to 60 seconds for the 3000-day export to finish and report.
    QTRY_COMPARE_WITH_TIMEOUT(fx->dialogs.shown.size(), 1, 60000);
    QVERIFY(runningWhenHandled);
    QCOMPARE(fx->dialogs.shown[0], QStringLiteral("已把 3000 天的记事导出到\n%1").arg(out));
    // The progress box is gone once the export has ended.
    QVERIFY(!MainFrm->dlgTransfer);
    const QByteArray whole = fx->read("out/all.ics");
    QCOMPARE(whole.count("BEGIN:VJOURNAL"), 3000);

    // Again, cancelled at its first step from the progress box: the file
    // written before stays as it was, and no other file is left.
    MainFrm->N_ExportNotes->trigger();
    // The original progress handler is kept and still called, and the wrapper clicks Cancel once,
    // at the first progress report.
    const auto progress = MainFrm->FNoteTransfer->OnProgress;
    bool clicked = false;
    MainFrm->FNoteTransfer->OnProgress = [&](int done, int total) {
        progress(done, total);
        if (clicked)
            return;
        auto* cancel = MainFrm->dlgTransfer->findChild<QPushButton*>(QStringLiteral("btnTransferCancel"));
        QVERIFY(cancel);
        cancel->click();
        clicked = true;
    };
    QTRY_COMPARE_WITH_TIMEOUT(fx->dialogs.shown.size(), 2, 60000);
    QVERIFY(clicked);
    QCOMPARE(fx->dialogs.shown[1], QStringLiteral("导出已取消，没有写入文件。"));
    // After the cancel, the earlier file is byte for byte as it was and no other file is left in
    // the folder.
    QCOMPARE(fx->read("out/all.ics"), whole);
    QCOMPARE(QDir(fx->path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("all.ics")});
}

void NoteKeepWindowTest::restorePutsABackupBack()
{
    QVERIFY(start());
    // The start on 2024-03-03 makes that day's backup by itself, before any note is stored.
    QTRY_VERIFY(notes::HasBackupOf(dbPath(), QDate(2024, 3, 3))); // the day's own, before the note
    store("20240305", "in the backup");
    QString error;
    // A second backup, stamped 2024-03-02 09:00, holds the stored note.
    const QString backup = notes::MakeBackup(dbPath(), QDateTime(QDate(2024, 3, 2), QTime(9, 0)), &error);
    QVERIFY2(!backup.isEmpty(), qPrintable(error));
    SelectDay(2024, 3, 5);
    // The restore will replace this later typing.
    QTest::keyClicks(MainFrm->rdtAbc, " and typed later");
    int rows = -1;
    fx->dialogs.runModal = [&](QDialog* d) -> int {
        auto* frm = qobject_cast<TRestoreFrm*>(d);
        if (!frm)
            return QDialog::Rejected;
        // The backups are checked on a thread of their own.
        if (!QTest::qWaitFor([&] { return frm->lvBackups->topLevelItemCount() > 0; }))
            return QDialog::Rejected;
        rows = frm->lvBackups->topLevelItemCount();
        // The backup is picked by its timestamp text, which must match exactly one row.
        const QList<QTreeWidgetItem*> found = frm->lvBackups->findItems(QStringLiteral("2024-03-02 09:00:00"), Qt::MatchExactly);
        if (found.size() != 1)
            return QDialog::Rejected;
        frm->lvBackups->setCurrentItem(found[0]);
        frm->btnRestore->click();
        return frm->result();
    };
    MainFrm->N_RestoreBackup->trigger();
    // Both backups are listed: the day's own and the one made above.
    QCOMPARE(rows, 2); // the day's own and the one made above
    QVERIFY2(!fx->dialogs.shown.isEmpty() && fx->dialogs.shown.last().startsWith(QStringLiteral("记事已恢复到 2024-03-02 09:00:00 的备份")),
             qPrintable(fx->dialogs.shown.join('|')));
    QCOMPARE(MainFrm->rdtAbc->toPlainText(), QStringLiteral("in the backup"));
    QCOMPARE(fx->storedText("20240305"), QStringLiteral("in the backup"));
    // The text the restore replaced, including the later typing, is kept as a version.
    QCOMPARE(platform::NotePlainText(versions("20240305").value(0).data), QStringLiteral("in the backup and typed later"));
    QVERIFY2(fx->dialogs.shown.last().startsWith(QStringLiteral("记事已恢复到 2024-03-02 09:00:00 的备份")),
             qPrintable(fx->dialogs.shown.join('|')));
    // Typing goes on into the restored database.
    QTest::keyClicks(MainFrm->rdtAbc, "!");
    // Saves after the restore go into the restored database.
    QCOMPARE(fx->storedText("20240305"), QStringLiteral("in the backup!"));
}

void NoteKeepWindowTest::dailyBackupAfterShowAndAQuietSignWhenItFails()
{
    QVERIFY(start());
    QTRY_VERIFY(notes::HasBackupOf(dbPath(), QDate(2024, 3, 3)));
    // After a successful backup the sign stays hidden.
    QVERIFY(MainFrm->lblBackupSign->isHidden());
    fx->ShutDown();

    // The next day the backup folder cannot be made: a sign, no message box.
    platform::SetNowForTesting(QDateTime(QDate(2024, 3, 4), QTime(8, 0)));
    QDir(fx->path("Data/Backup")).removeRecursively();
    // A plain file at the folder's path makes creating the backup folder fail.
    fx->write("Data/Backup", "a file where the folder should be");
    QVERIFY(start());
    // QTRY waits because the backup runs after the show.
    QTRY_VERIFY(!MainFrm->lblBackupSign->isHidden());
    QVERIFY(MainFrm->lblBackupSign->toolTip().contains(QStringLiteral("下次启动时会再试")));
    // The failure shows only the sign and no message box.
    QVERIFY(fx->dialogs.shown.isEmpty());
}

QTEST_MAIN(NoteKeepWindowTest)
#include "note_keep_window_test.moc"
