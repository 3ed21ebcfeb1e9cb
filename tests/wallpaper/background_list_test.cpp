// The background list: the file, the rotation of the index, the list window's
// add, remove and OK, and the main window's visit to the list window.
#include "fixture.h"

#include "widgets/caption_button.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

// Each test starts with three 400 x 300 pictures in source/DeskTopBG, so every name the lists use
// exists until a test removes it.
class BackgroundListTest : public ComposerTest {
protected:
    void SetUp() override
    {
        ComposerTest::SetUp();
        for (const char* name : {"A1.bmp", "b.bmp", "c.bmp"})
            writeBmp(QStringLiteral("source/DeskTopBG/") + QLatin1String(name), Solid(400, 300, qRgb(10, 20, 30)));
    }
    // The file name of the background each of n compositions used.
    QStringList compose(int n)
    {
        // Each composition must report Applied; the name of the background it used is read back
        // from DeskBGSetFrm->FBackgroundPath.
        QStringList used;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(imgAppToDeskClick(QString(), QString(), state),
                      wallpaper::ComposeResult::Applied);
            used.append(QFileInfo(DeskBGSetFrm->FBackgroundPath).fileName());
        }
        return used;
    }
    void focus(const QString& caption)
    {
        const auto items = PicSelFrm->LVpic->findItems(caption, Qt::MatchExactly);
        // An ASSERT inside a helper returns only from the helper, so a missing caption fails the
        // test while the caller goes on. With duplicates, the last match is chosen.
        ASSERT_FALSE(items.isEmpty()) << caption.toStdString();
        PicSelFrm->LVpic->setCurrentItem(items.last());
    }
    QStringList captions() const
    {
        // The list window's captions, in order. The tests show that element 0 (the current name
        // line) is never among them.
        QStringList c;
        for (int i = 0; i < PicSelFrm->LVpic->topLevelItemCount(); ++i)
            c.append(PicSelFrm->LVpic->topLevelItem(i)->text(0));
        return c;
    }
};

TEST_F(BackgroundListTest, WorkedRotationAndChoosingANewCurrentBackground)
{
    writeList({"A1.bmp", "A1.bmp", "b.bmp", "c.bmp"});
    state.LoadBackgroundList(false);
    // The count includes the first line, which holds the current name.
    EXPECT_EQ(state.BackgroundCount, 4);
    EXPECT_EQ(state.FBackgroundIndex, 3);
    // The index starts on the last entry and walks down: 3 gives c, 2 gives b, 1 gives A1, then it
    // wraps to 3 again.
    EXPECT_EQ(compose(4), QStringList({"c.bmp", "b.bmp", "A1.bmp", "c.bmp"}));

    PicSelFrm->LoadPictureList();
    focus(QStringLiteral("b.bmp"));
    PicSelFrm->btnOkClick();
    // OK rewrites only the first line, with the chosen name. The entries stay as they were.
    EXPECT_EQ(readList(), QStringList({"b.bmp", "A1.bmp", "b.bmp", "c.bmp"}));
    state.FBackgroundName = PicSelFrm->FCurrentName;
    state.LoadBackgroundList(true);
    // Reloading with true puts the index on the entry that holds the current name: b is element 2.
    EXPECT_EQ(state.FBackgroundIndex, 2);
    // From 2 the walk goes b, A1, then jumps from 1 to 3 (c). Element 0 (b) is skipped, so the
    // first line never takes part in the rotation.
    EXPECT_EQ(compose(4), QStringList({"b.bmp", "A1.bmp", "c.bmp", "b.bmp"}));
}

TEST_F(BackgroundListTest, MissingPictureMovesTheIndexOnWithoutComposing)
{
    writeList({"A1.bmp", "A1.bmp", "b.bmp", "c.bmp"});
    state.LoadBackgroundList(false);
    QFile::remove(pic(QStringLiteral("c.bmp")));
    EXPECT_EQ(imgAppToDeskClick(QString(), QString(), state),
              wallpaper::ComposeResult::BackgroundMissing);
    EXPECT_EQ(state.FBackgroundIndex, 1) << "from the last entry round to element 1";
    // Nothing is composed, so no Content.bmp appears next to the pictures.
    EXPECT_FALSE(QFileInfo::exists(pic(QStringLiteral("Content.bmp"))));
    // The next composition uses the element the index moved to.
    EXPECT_EQ(compose(1), QStringList({"A1.bmp"}));

    state.FBackgroundIndex = 0;
    // A1.bmp is both element 0 and element 1, so the index has nowhere to move.
    QFile::remove(pic(QStringLiteral("A1.bmp")));
    EXPECT_EQ(imgAppToDeskClick(QString(), QString(), state),
              wallpaper::ComposeResult::BackgroundMissing);
    EXPECT_EQ(state.FBackgroundIndex, 0) << "element 0 keeps its index";
}

TEST_F(BackgroundListTest, FirstStartWritesTheDefaultList)
{
    // A stale index from an earlier run. Writing the default list must reset it to 0.
    state.FBackgroundIndex = 7;
    state.LoadBackgroundList(false);
    // With no list file, a two-line CRLF default is written: A1.bmp as the current name and as the
    // single entry.
    EXPECT_EQ(wallpaper::ReadWholeFile(path(QStringLiteral("Data/BGPicList.ini"))), QByteArray("A1.bmp\r\nA1.bmp\r\n"));
    ASSERT_EQ(state.BackgroundList.size(), 2);
    EXPECT_EQ(state.BackgroundList[1].Index, 1);
    EXPECT_EQ(state.BackgroundList[1].FileName, QStringLiteral("A1.bmp"));
    EXPECT_EQ(state.FBackgroundName, QStringLiteral("A1.bmp"));
    EXPECT_EQ(state.FBackgroundIndex, 0);
    EXPECT_EQ(compose(3), QStringList({"A1.bmp", "A1.bmp", "A1.bmp"}));
}

TEST_F(BackgroundListTest, ShortAndHandEditedListFiles)
{
    // One line: L = 1, index 0, every composition uses it.
    writeList({"b.bmp"});
    state.LoadBackgroundList(false);
    EXPECT_EQ(state.FBackgroundIndex, 0);
    EXPECT_EQ(compose(2), QStringList({"b.bmp", "b.bmp"}));

    // No line at all: nothing read, the name stays, the default background is used.
    wallpaper::WriteWholeFile(path(QStringLiteral("Data/BGPicList.ini")), QByteArray());
    state.FBackgroundName = QStringLiteral("kept.bmp");
    state.LoadBackgroundList(false);
    EXPECT_EQ(state.BackgroundCount, 0);
    EXPECT_EQ(state.FBackgroundName, QStringLiteral("kept.bmp"));
    // With an empty list the compositions fall back to A1.bmp, even though the kept name differs.
    EXPECT_EQ(compose(2), QStringList({"A1.bmp", "A1.bmp"}));

    // Entries that are not bare names are never opened.
    QDir(tmp.path()).mkpath(QStringLiteral("source/DeskTopBG/sub"));
    writeBmp(QStringLiteral("source/DeskTopBG/sub/c.bmp"), Solid(400, 300, 0));
    // Only c.bmp and b.bmp are bare names. The others contain a separator, are empty, are "..", or
    // have a drive prefix.
    writeList({"..\\Data\\x.bmp", "c.bmp", "", "sub/c.bmp", "..", "..\\..\\etc\\passwd", "C:x.bmp", "b.bmp"});
    state.LoadBackgroundList(false);
    QStringList names;
    for (const TPicBGList& e : state.BackgroundList)
        names.append(e.FileName);
    // The rejected first line is replaced by the default A1.bmp, while the rejected entries are
    // dropped. Three elements remain.
    EXPECT_EQ(names, QStringList({"A1.bmp", "c.bmp", "b.bmp"}));
    EXPECT_EQ(state.FBackgroundName, QStringLiteral("A1.bmp"));
    PicSelFrm->LoadPictureList();
    EXPECT_EQ(captions(), QStringList({"c.bmp", "b.bmp"}));
}

TEST_F(BackgroundListTest, AddingAJpegCopiesConvertsAndShrinksIt)
{
    writeList({"b.bmp", "A1.bmp", "b.bmp"});
    PicSelFrm->LoadPictureList();
    QTemporaryDir outside;
    // The dialogs stub returns this path as the file the user picked.
    dialogs.chosenFile = outside.filePath(QStringLiteral("a.jpg"));
    wallpaper::WriteJpeg(Solid(1600, 1200, qRgb(0, 128, 255)), dialogs.chosenFile, 90);
    PicSelFrm->btnAddClick();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(pic(QStringLiteral("a.jpg"))));
    // 1600 x 1200 comes out as 1280 x 768. Both sides are set rather than scaled in proportion,
    // since keeping the proportions would give 960.
    EXPECT_EQ(wallpaper::ReadPicture(pic(QStringLiteral("a.bmp"))).size(), QSize(1280, 768));
    // The converted .bmp is appended as a new entry and the current name line is left alone.
    EXPECT_EQ(readList(), QStringList({"b.bmp", "A1.bmp", "b.bmp", "a.bmp"}));

    // Added again: a second entry of that name, the file replaced.
    wallpaper::WriteJpeg(Solid(1280, 900, qRgb(0, 0, 0)), dialogs.chosenFile, 90);
    PicSelFrm->btnAddClick();
    EXPECT_EQ(readList(), QStringList({"b.bmp", "A1.bmp", "b.bmp", "a.bmp", "a.bmp"}));
    EXPECT_EQ(wallpaper::ReadPicture(pic(QStringLiteral("a.bmp"))).size(), QSize(1280, 900)) << "1280 wide is kept";

    // A picture chosen from the picture folder itself survives the copy.
    dialogs.chosenFile = pic(QStringLiteral("c.bmp"));
    PicSelFrm->btnAddClick();
    EXPECT_EQ(wallpaper::ReadPicture(pic(QStringLiteral("c.bmp"))).size(), QSize(400, 300));
    EXPECT_EQ(readList().last(), QStringLiteral("c.bmp"));

    // Cancelled: nothing.
    dialogs.chosenFile.clear();
    PicSelFrm->btnAddClick();
    // Five entries after the three adds, plus the name line.
    EXPECT_EQ(readList().size(), 6);
}

TEST_F(BackgroundListTest, AddingBadPicturesShowsTheMessagesAndWritesNothing)
{
    writeList({"A1.bmp", "A1.bmp"});
    PicSelFrm->LoadPictureList();
    QTemporaryDir outside;
    struct Case {
        const char* file;
        QByteArray bytes;
        const char* message;
    };
    QByteArray cut = wallpaper::EncodeJpeg(Solid(640, 480, qRgb(30, 60, 90)), 90);
    // The cut happens before the image data ends, so the decoder has to treat the file as a
    // failure and not pad it.
    cut.truncate(cut.size() / 2); // "premature end of data": libjpeg would fill it grey
    QByteArray huge = cut;
    const qsizetype sof = huge.indexOf("\xFF\xC0");
    // The SOF0 marker is followed by a 2-byte length and a 1-byte precision, so +5 lands on the
    // height, with the width right after it.
    huge.replace(sof + 5, 4, QByteArray("\x40\x00\x40\x00", 4)); // claims 16384 x 16384
    QByteArray hugeGif("GIF89a\x00\x40\x00\x40\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF,\x00\x00\x00\x00\x00\x40\x00\x40"
                       "\x00\x02\x02\x4C\x01\x00;", 36);
    // Broken JPEG and GIF files get one message; broken BMP and PNG files get the other.
    const Case cases[] = {
        {"broken.jpg", QByteArray(300, 'j'), "添加失败，请重试！"},
        {"cut.jpg", cut, "添加失败，请重试！"},
        {"huge.jpg", huge, "添加失败，请重试！"},
        {"huge.gif", hugeGif, "添加失败，请重试！"},
        {"broken.gif", QByteArray("GIF89a\x01"), "添加失败，请重试！"},
        {"broken.bmp", QByteArray("BM\x10\x00"), "添加背景图片异常，请重试！"},
        {"picture.png", QByteArray("\x89PNG"), "添加背景图片异常，请重试！"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the check below demands exactly one message per bad file.
        dialogs.shown.clear();
        dialogs.chosenFile = outside.filePath(QString::fromUtf8(c.file));
        wallpaper::WriteWholeFile(dialogs.chosenFile, c.bytes);
        PicSelFrm->btnAddClick();
        EXPECT_EQ(dialogs.shown, QStringList{QString::fromUtf8(c.message)}) << c.file;
        EXPECT_TRUE(QFileInfo::exists(pic(QString::fromUtf8(c.file)))) << "the copy stays";
        if (QByteArray(c.file).endsWith(".jpg") || QByteArray(c.file).endsWith(".gif")) {
            // completeBaseName turns huge.jpg into huge, the name the converted .bmp would have
            // had.
            EXPECT_FALSE(QFileInfo::exists(pic(QFileInfo(QString::fromUtf8(c.file)).completeBaseName() + ".bmp")))
                << c.file << ": no grey picture beside it";
        }
    }
    // No case adds an entry, so the file and the window still show the starting list.
    EXPECT_EQ(readList(), QStringList({"A1.bmp", "A1.bmp"}));
    EXPECT_EQ(captions(), QStringList({"A1.bmp"}));
}

TEST_F(BackgroundListTest, AddingALargePictureKeepsTheWindowResponsive)
{
    writeList({"A1.bmp", "A1.bmp"});
    PicSelFrm->LoadPictureList();
    QTemporaryDir outside;
    dialogs.chosenFile = outside.filePath(QStringLiteral("camera.jpg"));
    wallpaper::WriteJpeg(Solid(6000, 4000, qRgb(200, 120, 40)), dialogs.chosenFile, 90);
    // The event loop keeps running while the picture is converted, under a busy cursor.
    int ticks = 0;
    bool busy = false;
    QTimer ticker;
    // A 1 ms timer can only fire if the event loop runs during btnAddClick. Each tick also records
    // whether the wait cursor was up.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        busy = busy || (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    });
    ticker.start(1);
    PicSelFrm->btnAddClick();
    ticker.stop();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(busy);
    // After the add, the override cursor is popped and the window is enabled again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(PicSelFrm->isEnabled());
    EXPECT_EQ(readList(), QStringList({"A1.bmp", "A1.bmp", "camera.bmp"}));
    const QImage added = wallpaper::ReadPicture(pic(QStringLiteral("camera.bmp")));
    EXPECT_EQ(added.size(), QSize(1280, 768));
    // The centre pixel is compared with a tolerance because JPEG is lossy.
    EXPECT_NEAR(qRed(added.pixel(640, 384)), 200, 3);
    // The preview shows the converted picture, not the 6000 x 4000 original.
    EXPECT_EQ(PicSelFrm->imgSel->size(), QSize(1280, 768));
}

// One line that is not valid GBK (a list edited by hand in another code page)
// is left out, and the list can still be written.
TEST_F(BackgroundListTest, ALineThatIsNotGbkIsSkipped)
{
    // The second line starts with bytes that are not valid GBK.
    wallpaper::WriteWholeFile(path(QStringLiteral("Data/BGPicList.ini")), "A1.bmp\r\n\xFF\xFEx.bmp\r\nb.bmp\r\nc.bmp\r\n");
    state.LoadBackgroundList(false);
    EXPECT_EQ(state.BackgroundCount, 3);
    // The bad line leaves no gap: element 1 is b.bmp.
    EXPECT_EQ(state.BackgroundNameAt(1), QStringLiteral("b.bmp"));
    PicSelFrm->LoadPictureList();
    EXPECT_EQ(captions(), QStringList({"b.bmp", "c.bmp"}));
    focus(QStringLiteral("c.bmp"));
    PicSelFrm->btnOkClick();
    // OK writes back only what was read, so the bad line is gone from the file.
    EXPECT_EQ(readList(), QStringList({"c.bmp", "b.bmp", "c.bmp"}));

    // As line 1 it reads as the default background.
    wallpaper::WriteWholeFile(path(QStringLiteral("Data/BGPicList.ini")), "\xFF\xFE.bmp\r\nb.bmp\r\n");
    state.LoadBackgroundList(false);
    EXPECT_EQ(state.FBackgroundName, QStringLiteral("A1.bmp"));
}

// A list file that cannot be written reaches the error report with its own
// text; what the user did still holds in memory.
TEST_F(BackgroundListTest, AListFileThatCannotBeWrittenIsReported)
{
    writeList({"A1.bmp", "A1.bmp", "b.bmp", "c.bmp"});
    PicSelFrm->LoadPictureList();
    // With the Data directory gone, every write of the list file fails.
    ASSERT_TRUE(QDir(path(QStringLiteral("Data"))).removeRecursively());
    focus(QStringLiteral("c.bmp"));
    EXPECT_THROW(PicSelFrm->btnRemoveClick(), std::runtime_error);
    // The entry is removed in the window even though the write threw.
    EXPECT_EQ(captions(), QStringList({"A1.bmp", "b.bmp"}));
    focus(QStringLiteral("b.bmp"));
    // Preset to Rejected, so that Accepted afterwards proves btnOkClick set the result before it
    // threw.
    PicSelFrm->setResult(QDialog::Rejected);
    EXPECT_THROW(PicSelFrm->btnOkClick(), std::runtime_error);
    EXPECT_EQ(PicSelFrm->result(), QDialog::Accepted) << "the window closes all the same";

    // The default list: in memory, and reported.
    state.FBackgroundIndex = 5;
    try {
        // With the index at 5 and no file, the default list is built in memory and then the failed
        // write is reported.
        state.LoadBackgroundList(false);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("背景图片列表")), -1) << e.what();
    }
    EXPECT_EQ(state.BackgroundCount, 2);
    EXPECT_EQ(state.FBackgroundName, QStringLiteral("A1.bmp"));
    EXPECT_EQ(state.FBackgroundIndex, 0);
    EXPECT_THROW(PicSelFrm->LoadPictureList(), std::runtime_error);
    // LoadPictureList still takes the current name before its write fails.
    EXPECT_EQ(PicSelFrm->FCurrentName, QStringLiteral("A1.bmp"));
}

TEST_F(BackgroundListTest, RemoveAndOk)
{
    writeList({"b.bmp", "A1.bmp", "b.bmp", "c.bmp"});
    PicSelFrm->LoadPictureList();
    PicSelFrm->btnRemoveClick(); // nothing has the focus
    EXPECT_EQ(readList(), QStringList({"b.bmp", "A1.bmp", "b.bmp", "c.bmp"}));

    focus(QStringLiteral("b.bmp"));
    PicSelFrm->btnRemoveClick();
    // Removing the entry named on the first line also replaces that line with A1.bmp. The picture
    // file itself stays on disk.
    EXPECT_EQ(readList(), QStringList({"A1.bmp", "A1.bmp", "c.bmp"})) << "the current one removed: A1.bmp is current";
    EXPECT_TRUE(QFileInfo::exists(pic(QStringLiteral("b.bmp"))));

    focus(QStringLiteral("A1.bmp"));
    PicSelFrm->btnRemoveClick();
    EXPECT_EQ(readList(), QStringList({"A1.bmp", "A1.bmp", "c.bmp"})) << "A1.bmp cannot be removed";

    // OK on the current entry writes nothing.
    wallpaper::WriteWholeFile(path(QStringLiteral("Data/BGPicList.ini")), "A1.bmp\nA1.bmp\nc.bmp");
    PicSelFrm->LoadPictureList();
    focus(QStringLiteral("A1.bmp"));
    PicSelFrm->btnOkClick();
    EXPECT_EQ(wallpaper::ReadWholeFile(path(QStringLiteral("Data/BGPicList.ini"))), QByteArray("A1.bmp\nA1.bmp\nc.bmp"));
}

namespace {
// The caption the stub dialog selects before pressing OK. Empty means OK with no selection.
QString okOn;
// Stands in for running the list window modally: it loads the list, selects okOn if that caption
// exists, presses OK and returns the dialog's result.
int answerList(QDialog* d)
{
    auto* w = static_cast<TPicSelFrm*>(d);
    w->LoadPictureList();
    if (!okOn.isEmpty())
        w->LVpic->setCurrentItem(w->LVpic->findItems(okOn, Qt::MatchExactly).value(0));
    w->btnOkClick();
    return d->result();
}
} // namespace

TEST_F(BackgroundListTest, TheMainWindowReloadsTheListWhenTheWindowCloses)
{
    dialogs.runModal = answerList;
    writeList({"c.bmp", "A1.bmp", "b.bmp", "c.bmp"});
    state.LoadBackgroundList(false);
    compose(1);
    // One composition moved the index from 3 to 2.
    EXPECT_EQ(state.FBackgroundIndex, 2);

    okOn = QStringLiteral("c.bmp"); // already current: the index goes back to the last entry
    imgAddToDeskClick(nullptr, state);
    EXPECT_EQ(state.FBackgroundIndex, 3);
    EXPECT_EQ(readList().first(), QStringLiteral("c.bmp"));

    okOn = QStringLiteral("b.bmp");
    // Choosing another name moves the index to that name's entry, element 2.
    imgAddToDeskClick(nullptr, state);
    EXPECT_EQ(state.FBackgroundName, QStringLiteral("b.bmp"));
    EXPECT_EQ(state.FBackgroundIndex, 2);
}

TEST_F(BackgroundListTest, ListWindowLayout)
{
    TPicSelFrm& w = *PicSelFrm;
    EXPECT_EQ(w.size(), QSize(524, 286));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("背景图片选择"));
    EXPECT_EQ(w.LVpic->geometry(), QRect(9, 56, 319, 160));
    EXPECT_TRUE(w.LVpic->isHeaderHidden());
    EXPECT_EQ(w.LVpic->headerItem()->text(0), QStringLiteral("默认图片"));
    EXPECT_EQ(w.LVpic->columnWidth(0), 300);
    // The frame sits one pixel outside the list on every side: 9 - 1, 56 - 1, 319 + 2, 160 + 2.
    EXPECT_EQ(w.Shape1->geometry(), QRect(8, 55, 321, 162));
    EXPECT_EQ(w.btnRemove->text(), QStringLiteral("移  除"));
    EXPECT_EQ(w.btnRemove->pos(), QPoint(12, 240));
    EXPECT_EQ(w.btnAdd->text(), QStringLiteral("添  加"));
    EXPECT_EQ(w.btnAdd->pos(), QPoint(108, 240));
    EXPECT_EQ(w.btnOk->text(), QStringLiteral("确  定"));
    EXPECT_EQ(w.btnOk->pos(), QPoint(209, 240));
    // 484 + 39 = 523, so the close button ends at the window's right edge, 524 wide.
    EXPECT_EQ(w.img_close->geometry(), QRect(484, 0, 39, 20));
    EXPECT_EQ(w.lblTishi->geometry(), QRect(352, 64, 161, 153));
}

// The close button: highlighted under the mouse, down while pressed, and a
// click closes the window; a press that leaves the button closes nothing.
TEST_F(BackgroundListTest, CloseButtonLooksAndClick)
{
    using Look = widgets::CaptionButton::Look;
    TPicSelFrm& w = *PicSelFrm;
    auto* close = w.findChild<widgets::CaptionButton*>(QStringLiteral("img_close"));
    ASSERT_NE(close, nullptr);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(close->Shown(), Look::Normal);

    // Each look has its own picture widget, so the mouse events go to the widget of the look shown
    // at that moment.
    QTest::mouseMove(close->PictureOf(Look::Normal), QPoint(10, 10));
    EXPECT_EQ(close->Shown(), Look::Highlight);
    QTest::mousePress(close->PictureOf(Look::Highlight), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(close->Shown(), Look::Down);
    EXPECT_TRUE(close->PictureOf(Look::Down)->isVisible());
    // x = 60 is past the button's 39-pixel width, so the release lands outside it.
    QTest::mouseRelease(close->PictureOf(Look::Highlight), Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_EQ(close->Shown(), Look::Normal);
    EXPECT_TRUE(w.isVisible()) << "released outside the button";

    QTest::mouseMove(close->PictureOf(Look::Normal), QPoint(10, 10));
    QTest::mousePress(close->PictureOf(Look::Highlight), Qt::LeftButton, {}, QPoint(10, 10));
    // A press and release both inside the button close the window as a rejected dialog.
    QTest::mouseRelease(close->PictureOf(Look::Highlight), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(close->Shown(), Look::Normal);
}
