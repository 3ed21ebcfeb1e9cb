// The note store under faults: a database on a read-only file system, and a
// database locked by another process at start-up and while the program runs.
// None of them may lose a note that was stored before, and a note that cannot
// be stored shows a sign and is tried again.

#include "program_fixture.h"
#include "tests/app/db_locker.h"

#include "notes/note_saver.h"
#include "notes/note_store.h"
#include "platform/rtf.h"
#include "wallpaper/compose.h"
#include "wallpaper/wallpaper_state.h"

#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include <unistd.h>

namespace {

bool run(const QString& program, const QStringList& args)
{
    return QProcess::execute(program, args) == 0;
}

} // namespace

class FaultsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readOnlyDatabaseLoadsAndKeepsItsNotes();
    void lockedAtStartEndsWithTheMessage();
    void lockedWhileRunningKeepsTheNoteForTheNextSave();
    void failedSavesAreTriedAgainUnderTheirDays();
    void pictureFolderMissing();
    void backgroundDeletedBetweenListAndAction();
    void diskFullWhileWritingTheMix();

private:
    // Starts the program with the caret at the end of the day's note.
    bool startAtTheNoteEnd();
    std::unique_ptr<ProgramFixture> fx;
};

void FaultsTest::init()
{
    fx.reset();
    fx = std::make_unique<ProgramFixture>();
    QVERIFY(fx->ok);
    platform::SetNowForTesting(QDateTime(QDate(2024, 3, 3), QTime(8, 0)));
    fx->write("Data/FormSize.ini", "1\r\n750\r\n500\r\n0\r\n0\r\n");
    fx->write("Data/configSetBg.ini", "1\r\n");
    fx->query("insert into UserCon (conIndex, data) values ('20240303', '{\\rtf1 kept note}')");
}

void FaultsTest::cleanup()
{
    fx.reset();
}

bool FaultsTest::startAtTheNoteEnd()
{
    if (!fx->StartUp())
        return false;
    fx->ShowMainWindow();
    MainFrm->rdtAbc->moveCursor(QTextCursor::End);
    return true;
}

void FaultsTest::readOnlyDatabaseLoadsAndKeepsItsNotes()
{
    // Root ignores file permissions, so the folder is bind-mounted read-only.
    if (geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("mount")).isEmpty())
        QSKIP("needs root to mount a read-only folder");
    const QString data = fx->path("Data");
    fx->write("Data/BGPicList.ini", "A1.bmp\r\nA1.bmp\r\n"); // nothing to write at start-up
    QVERIFY(run("mount", {"--bind", data, data}));
    const bool ro = run("mount", {"-o", "remount,bind,ro", data});
    auto unmount = qScopeGuard([&] { run("umount", {data}); });
    QVERIFY(ro);

    QVERIFY(fx->StartUp());
    fx->ShowMainWindow();
    QCOMPARE(MainFrm->rdtAbc->toPlainText(), QStringLiteral("kept note"));
    QVERIFY(MainFrm->NoteReady);
    MainFrm->rdtAbc->moveCursor(QTextCursor::End);
    QTest::keyClicks(MainFrm->rdtAbc, " more");
    // A sign, not a message box at every keystroke.
    QVERIFY(fx->dialogs.shown.isEmpty());
    QCOMPARE(MainFrm->lblDateTime->text(), QStringLiteral("记事未保存"));
    QVERIFY2(MainFrm->lblDateTime->toolTip().contains(QStringLiteral("readonly")), qPrintable(MainFrm->lblDateTime->toolTip()));
    // Ending asks before the note is lost; the user may stay.
    fx->dialogs.answerYes = false;
    MainFrm->img_close_highlightClick();
    QCOMPARE(fx->dialogs.shown.size(), 1);
    QVERIFY(fx->dialogs.shown.first().startsWith(QStringLiteral("有记事未能保存（")));
    QVERIFY(MainFrm->isVisible());
    fx->dialogs.answerYes = true;
    MainFrm->img_close_highlightClick();
    QVERIFY(!MainFrm->isVisible());
    fx->ShutDown();
    unmount.dismiss();
    QVERIFY(run("umount", {data}));
    QCOMPARE(fx->storedText("20240303"), QStringLiteral("kept note"));
    QCOMPARE(fx->query("pragma integrity_check").value(0).toString(), QStringLiteral("ok"));
}

void FaultsTest::lockedAtStartEndsWithTheMessage()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QSKIP("needs the sqlite3 program");
    Locker lock(fx->path("Data/UserData.mdb"), Locker::WholeFile);
    QVERIFY(lock.locked);
    QVERIFY(!fx->StartUp());
    QCOMPARE(fx->dialogs.shown, QStringList{QStringLiteral("配置文件加载失败，请重试！")});
}

void FaultsTest::lockedWhileRunningKeepsTheNoteForTheNextSave()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QSKIP("needs the sqlite3 program");
    QVERIFY(startAtTheNoteEnd());
    const QString dateLabel = MainFrm->lblDateTime->text();
    {
        Locker lock(fx->path("Data/UserData.mdb"), Locker::Writes);
        QVERIFY(lock.locked);
        QTest::keyClicks(MainFrm->rdtAbc, "!"); // this save fails after a short wait
        QVERIFY(MainFrm->NoteReady);
        QVERIFY(fx->dialogs.shown.isEmpty());
        QCOMPARE(MainFrm->lblDateTime->text(), QStringLiteral("记事未保存"));
        QVERIFY(MainFrm->lblDateTime->styleSheet().contains(QStringLiteral("color: #FF0000;")));
        QCOMPARE(MainFrm->lblDateTime->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
        QVERIFY2(MainFrm->lblDateTime->toolTip().contains(QStringLiteral("locked")), qPrintable(MainFrm->lblDateTime->toolTip()));
        QCOMPARE(fx->storedText("20240303"), QStringLiteral("kept note"));
    }
    QTest::keyClicks(MainFrm->rdtAbc, "?"); // the lock is gone: the whole note is stored
    QCOMPARE(fx->storedText("20240303"), QStringLiteral("kept note!?"));
    QCOMPARE(MainFrm->lblDateTime->text(), dateLabel);
    QVERIFY(MainFrm->lblDateTime->toolTip().isEmpty());
}

// Notes whose save failed stay with their day while the user moves on, and go
// in by themselves once the lock is gone.
void FaultsTest::failedSavesAreTriedAgainUnderTheirDays()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QSKIP("needs the sqlite3 program");
    NoteSaver::RetryIntervalMs = 100;
    auto restore = qScopeGuard([] { NoteSaver::RetryIntervalMs = 2000; });
    QVERIFY(startAtTheNoteEnd());
    const QString dateLabel = MainFrm->lblDateTime->text();
    // The window hears of the failure when it starts and when it ends, not at
    // every failed save or retry in between.
    int stateChanges = 0;
    const std::function<void()> showState = MainFrm->FNoteSaver->OnStateChanged;
    MainFrm->FNoteSaver->OnStateChanged = [&] {
        ++stateChanges;
        showState();
    };
    auto keepShowing = qScopeGuard([&] { MainFrm->FNoteSaver->OnStateChanged = showState; });
    {
        Locker lock(fx->path("Data/UserData.mdb"), Locker::Writes);
        QVERIFY(lock.locked);
        QTest::keyClicks(MainFrm->rdtAbc, "A");
        QCOMPARE(stateChanges, 1);
        SelectDay(2024, 3, 4);
        QVERIFY(MainFrm->rdtAbc->document()->isEmpty());
        QTest::keyClicks(MainFrm->rdtAbc, "B");
        SelectDay(2024, 3, 3);
        QCOMPARE(MainFrm->rdtAbc->toPlainText(), QStringLiteral("kept noteA")); // not the older row
        QTest::qWait(250); // retries while the lock holds fail
        QCOMPARE(MainFrm->lblDateTime->text(), QStringLiteral("记事未保存"));
        QCOMPARE(stateChanges, 1);
    }
    QTRY_COMPARE(MainFrm->lblDateTime->text(), dateLabel);
    QCOMPARE(stateChanges, 2);
    QCOMPARE(fx->storedText("20240303"), QStringLiteral("kept noteA"));
    QCOMPARE(fx->storedText("20240304"), QStringLiteral("B"));
}

void FaultsTest::pictureFolderMissing()
{
    fx->write("Data/configSetBg.ini", "0\r\n"); // no confirmation box
    QVERIFY(QDir(fx->path("source/DeskTopBG")).removeRecursively());
    QVERIFY(fx->StartUp());
    fx->ShowMainWindow();
    MainFrm->rdtAbc->moveCursor(QTextCursor::End);
    QTest::keyClicks(MainFrm->rdtAbc, "!");
    const int before = MainFrm->FWallpaper.FBackgroundIndex;
    QCOMPARE(imgAppToDeskClick(MainFrm->rdtAbc->toPlainText(), MainFrm->FMonthPicturePath, MainFrm->FWallpaper, MainFrm),
             wallpaper::ComposeResult::BackgroundMissing);
    QCOMPARE(MainFrm->FWallpaper.FBackgroundIndex,
             wallpaper::IndexAfterMissing(before, MainFrm->FWallpaper.BackgroundCount));
    QVERIFY(!QFileInfo::exists(fx->path("source/DeskTopBG")));
    QCOMPARE(fx->storedText("20240303"), QStringLiteral("kept note!"));
}

void FaultsTest::backgroundDeletedBetweenListAndAction()
{
    fx->write("Data/configSetBg.ini", "0\r\n");
    QVERIFY(QFile::copy(fx->path("source/DeskTopBG/A1.bmp"), fx->path("source/DeskTopBG/b.bmp")));
    fx->write("Data/BGPicList.ini", "b.bmp\r\nA1.bmp\r\nb.bmp\r\n");
    QVERIFY(fx->StartUp());
    fx->ShowMainWindow();
    QCOMPARE(MainFrm->FWallpaper.BackgroundCount, 3);
    QCOMPARE(MainFrm->FWallpaper.BackgroundNameAt(MainFrm->FWallpaper.FBackgroundIndex), QStringLiteral("b.bmp"));
    QVERIFY(QFile::remove(fx->path("source/DeskTopBG/b.bmp")));
    QCOMPARE(imgAppToDeskClick(MainFrm->rdtAbc->toPlainText(), MainFrm->FMonthPicturePath, MainFrm->FWallpaper, MainFrm),
             wallpaper::ComposeResult::BackgroundMissing);
    QCOMPARE(MainFrm->FWallpaper.FBackgroundIndex, 1); // past the end, round to 1
    QVERIFY(!QFileInfo::exists(fx->path("source/DeskTopBG/Mix.bmp")));
    QCOMPARE(fx->storedText("20240303"), QStringLiteral("kept note"));
}

void FaultsTest::diskFullWhileWritingTheMix()
{
    if (geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("mount")).isEmpty())
        QSKIP("needs root to mount a small tmpfs");
    fx->write("Data/configSetBg.ini", "0\r\n");
    const QString pictures = fx->path("source/DeskTopBG");
    // 4 MB hold the 2.3 MB background and the note image, but not the mix as well.
    QVERIFY(run("mount", {"-t", "tmpfs", "-o", "size=4m", "tmpfs", pictures}));
    auto unmount = qScopeGuard([&] { run("umount", {pictures}); });
    QImage background(1024, 768, QImage::Format_RGB888);
    background.fill(QColor(40, 90, 140));
    QVERIFY(background.save(pictures + "/A1.bmp", "BMP"));

    QVERIFY(fx->StartUp());
    fx->ShowMainWindow();
    MainFrm->rdtAbc->moveCursor(QTextCursor::End);
    QTest::keyClicks(MainFrm->rdtAbc, "!");
    const int before = MainFrm->FWallpaper.FBackgroundIndex;
    QString error;
    try {
        imgAppToDeskClick(MainFrm->rdtAbc->toPlainText(), MainFrm->FMonthPicturePath, MainFrm->FWallpaper, MainFrm);
    } catch (const std::runtime_error& e) {
        error = QString::fromUtf8(e.what());
    }
    QVERIFY2(!error.isEmpty(), "a full disk is reported with its own text");
    QCOMPARE(MainFrm->FWallpaper.FBackgroundIndex, before);
    QVERIFY(!QFileInfo::exists(pictures + "/Mix.bmp")); // never half a file
    QStringList left = QDir(pictures).entryList(QDir::Files);
    left.removeAll("A1.bmp");
    left.removeAll("Content.bmp");
    QCOMPARE(left, QStringList());
    QCOMPARE(fx->storedText("20240303"), QStringLiteral("kept note!"));
}

QTEST_MAIN(FaultsTest)
#include "faults_test.moc"
