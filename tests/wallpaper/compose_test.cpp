// The compose-and-apply action: the worked placements, the note image, the
// failures that stop it, the confirmation box and its flag file.
#include "fixture.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace {

// The colour of the 1024x768 background each test starts from; changedArea compares every pixel
// with it, so anything the mix laid down shows up as a difference.
constexpr QRgb Ground = qRgb(100, 100, 100);

// Rectangle of pixels that differ from the ground colour.
QRect changedArea(const QImage& img)
{
    // Starts as a null rectangle, and uniting a null rectangle with a 1x1 one gives that one, so
    // the result is empty when no pixel differs and otherwise the bounding box of all differing
    // pixels, not their exact shape.
    QRect r;
    for (int y = 0; y < img.height(); ++y) {
        // Each row is read as 32-bit words, so the image must be in a 32-bit-per-pixel format; the
        // 0xFFFFFF mask below then ignores the alpha byte.
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((row[x] & 0xFFFFFF) != (Ground & 0xFFFFFF))
                r |= QRect(x, y, 1, 1);
    }
    return r;
}

// Shared with answerBox: boxShown counts how often the confirmation box was run, and
// tickAndConfirm chooses its answer before each run.
int boxShown = 0;
bool tickAndConfirm = false;
// Installed as dialogs.runModal, it answers the box by clicking its buttons instead of waiting for
// a user, then returns the result those buttons left on the dialog.
int answerBox(QDialog* d)
{
    ++boxShown;
    // Relies on the dialog handed in being the confirmation box, a TInforFrm.
    auto* box = static_cast<TInforFrm*>(d);
    if (tickAndConfirm) {
        // Ticking before OK makes the OK handler record the answer as "do not ask again", as
        // ConfirmationBoxAndItsFlagFile shows.
        box->chkSetBgInfo->setChecked(true);
        box->btnok->click();
    } else {
        box->btncancel->click();
    }
    return d->result();
}

} // namespace

class ComposeTest : public ComposerTest {
protected:
    void SetUp() override
    {
        ComposerTest::SetUp();
        // A solid background in Ground makes every mixed pixel detectable; reloading the list
        // picks this A1.bmp as the background.
        writeBmp(QStringLiteral("source/DeskTopBG/A1.bmp"), Solid(1024, 768, Ground));
        state.LoadBackgroundList(false);
        // Only the path is set here; each test writes the month picture itself or leaves it
        // absent, which means no month picture.
        monthPath = path(QStringLiteral("source/Month/202405.bmp"));
    }
    wallpaper::ComposeResult run(const QString& note)
    {
        // Runs the action with the default optional arguments: no parent and no drawn month
        // picture.
        return imgAppToDeskClick(note, monthPath, state);
    }
    QString monthPath;
};

TEST_F(ComposeTest, MonthPictureAndNoteSitUnderEachOtherAt50FromTheRightEdge)
{
    writeBmp(QStringLiteral("source/Month/202405.bmp"), Solid(350, 300, qRgb(0, 0, 200)));
    // Note text with CRLF line breaks and both Chinese and Latin words.
    ASSERT_EQ(run(QStringLiteral("今天开会\r\n带上报告 and the slides")), wallpaper::ComposeResult::Applied);

    const QImage mix = MixPicFrm->imgmix;
    ASSERT_EQ(mix.size(), QSize(1024, 768));
    // The month picture: columns 624 .. 973, rows 30 .. 329, an even mix.
    EXPECT_EQ(mix.pixel(624, 30), qRgb(50, 50, 150));
    EXPECT_EQ(mix.pixel(973, 329), qRgb(50, 50, 150));
    // Just outside the picture on the left and right edges and above it, the ground is untouched:
    // x = 1024 - 50 - 350 = 624.
    EXPECT_EQ(mix.pixel(623, 30), Ground);
    EXPECT_EQ(mix.pixel(974, 329), Ground);
    EXPECT_EQ(mix.pixel(624, 29), Ground);
    // The note's letters: inside columns 644 .. 929 and rows 340 .. 719.
    const QRect below = changedArea(mix.copy(0, 330, 1024, 438));
    ASSERT_FALSE(below.isEmpty());
    EXPECT_GE(below.left(), 644);
    EXPECT_LE(below.right(), 929);
    EXPECT_GE(below.top(), 10);
    EXPECT_LE(below.bottom(), 389);
    EXPECT_EQ(PicPreviewFrm->imgPreview, mix);
    // Both input pictures are released once the mix is done.
    EXPECT_TRUE(MixPicFrm->img1.isNull() && MixPicFrm->img2.isNull());

    // The work files and the picture handed to the desktop.
    EXPECT_EQ(wallpaper::ReadPicture(pic(QStringLiteral("Content.bmp"))).size(), QSize(350, 400));
    // FF D8 is the start-of-image marker every JPEG file begins with.
    EXPECT_TRUE(wallpaper::ReadWholeFile(pic(QStringLiteral("Mix.Jpg"))).startsWith("\xFF\xD8"));
    const QByteArray mixBmp = wallpaper::ReadWholeFile(pic(QStringLiteral("Mix.bmp")));
    // Byte 28 of a BMP header is the bits-per-pixel field, so Mix.bmp is stored as 24-bit.
    EXPECT_EQ(mixBmp.at(28), 24);
    const QImage finished = wallpaper::ReadPicture(pic(QStringLiteral("Mix.bmp")));
    // Mix.bmp is the decoded JPEG, so its blue only comes near the exact 150, within the loss
    // tolerance of 4.
    EXPECT_NEAR(qBlue(finished.pixel(800, 100)), 150, 4) << "the wallpaper is the JPEG's decoding";
    ASSERT_EQ(desktop.applied.size(), 1);
    // The name handed to the desktop is compared with the file actually written, whatever its
    // letter case.
    EXPECT_EQ(desktop.applied.first(), pic(QStringLiteral("Mix.bmp"))) << "Mix.Bmp resolves to the file written";
}

// A month picture drawn at the click (the calendar's own month while the week
// starts on Monday) takes the place of the file, which need not exist; it is
// drawn only once the action goes ahead.
TEST_F(ComposeTest, ADrawnMonthPictureTakesThePlaceOfTheFile)
{
    writeBmp(QStringLiteral("source/Month/202405.bmp"), Solid(350, 300, qRgb(0, 0, 200)));
    int drawn = 0;
    // Counts its calls and draws red, so the mix, 150,50,50, tells this picture apart from the
    // blue one on disk.
    const auto draw = [&] {
        ++drawn;
        return Solid(350, 300, qRgb(200, 0, 0));
    };
    state.AskBeforeApply = true;
    state.ApplyConfirmed = false;
    tickAndConfirm = false;
    dialogs.runModal = answerBox; // the confirmation box cancelled
    // With the box cancelled the action stops before the month picture is needed, so draw is never
    // called.
    ASSERT_EQ(imgAppToDeskClick(QString(), monthPath, state, nullptr, draw), wallpaper::ComposeResult::Cancelled);
    EXPECT_EQ(drawn, 0);

    state.AskBeforeApply = false;
    // The file is removed to show the drawn picture does not need it.
    QFile::remove(monthPath);
    ASSERT_EQ(imgAppToDeskClick(QStringLiteral("记事"), monthPath, state, nullptr, draw),
              wallpaper::ComposeResult::Applied);
    EXPECT_EQ(drawn, 1);
    const QImage mix = MixPicFrm->imgmix;
    EXPECT_EQ(mix.pixel(624, 30), qRgb(150, 50, 50));
    EXPECT_EQ(mix.pixel(973, 329), qRgb(150, 50, 50));
    EXPECT_FALSE(changedArea(mix.copy(0, 330, 1024, 438)).isEmpty()) << "the note under it";
}

TEST_F(ComposeTest, WithoutMonthPictureTheNoteImageAloneGoesAtRow30)
{
    // Forty Chinese characters with no spaces, long enough that wrapping must break between
    // characters.
    ASSERT_EQ(run(QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十")),
              wallpaper::ComposeResult::Applied);
    const QRect area = changedArea(MixPicFrm->imgmix);
    ASSERT_FALSE(area.isEmpty());
    // Note image at columns 666 .. 973, rows 30 .. 429; text from 20, 10 of it,
    // wrapped between Chinese characters before x = 306.
    EXPECT_GE(area.left(), 686);
    EXPECT_LE(area.right(), 666 + 305);
    EXPECT_GE(area.top(), 40);
    EXPECT_GT(area.height(), 20) << "the long line wrapped";
    // Without a month picture the note image is 308 wide.
    EXPECT_EQ(wallpaper::ReadPicture(pic(QStringLiteral("Content.bmp"))).size(), QSize(308, 400));
}

TEST_F(ComposeTest, BlankNoteChangesNothingButContentBmpIsWritten)
{
    writeBmp(QStringLiteral("source/Month/202405.bmp"), Solid(350, 300, qRgb(0, 0, 200)));
    // Only whitespace: the note image is still made and written, but all white.
    ASSERT_EQ(run(QStringLiteral("  \r\n\t \n ")), wallpaper::ComposeResult::Applied);
    EXPECT_EQ(changedArea(MixPicFrm->imgmix), QRect(624, 30, 350, 300));
    const QImage content = wallpaper::ReadPicture(pic(QStringLiteral("Content.bmp")));
    EXPECT_EQ(content, Solid(350, 400, qRgb(255, 255, 255)));

    QFile::remove(monthPath);
    ASSERT_EQ(run(QString()), wallpaper::ComposeResult::Applied);
    // White pixels of the note image leave the background as it is, so an all-white note changes
    // nothing.
    EXPECT_TRUE(changedArea(MixPicFrm->imgmix).isEmpty()) << "an empty note's image mixes to nothing";
}

TEST_F(ComposeTest, NoteImagePastTheBottomFailsAndMixBmpKeepsTheFirstMix)
{
    // A 400-high month picture fills rows 30 .. 429, so the 400-high note under it would reach row
    // 829, past the last row, 767.
    writeBmp(QStringLiteral("source/Month/202405.bmp"), Solid(350, 400, qRgb(0, 0, 200)));
    // Saved to show that a failure does not advance the background index.
    const int index = state.FBackgroundIndex;
    try {
        run(QStringLiteral("note"));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Scan line index out of range");
    }
    const QImage kept = wallpaper::ReadPicture(pic(QStringLiteral("Mix.bmp")));
    // Mix.bmp was written after the month picture was mixed and before the note failed, so it
    // holds only the month picture.
    EXPECT_EQ(changedArea(kept), QRect(624, 30, 350, 400)) << "the month picture only, no note";
    EXPECT_FALSE(QFileInfo::exists(pic(QStringLiteral("Mix.Jpg"))));
    EXPECT_TRUE(desktop.applied.isEmpty());
    EXPECT_EQ(state.FBackgroundIndex, index);
}

TEST_F(ComposeTest, MonthPicturePastTheBottomFailsBeforeAnythingIsWritten)
{
    // Rows 30 .. 789 already run past row 767, so the month picture fails by itself.
    writeBmp(QStringLiteral("source/Month/202405.bmp"), Solid(350, 760, qRgb(0, 0, 200)));
    try {
        run(QStringLiteral("note"));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Scan line index out of range");
    }
    // Compared as std::string so a mismatch prints readable paths.
    EXPECT_EQ(DeskBGSetFrm->FOverlayPath.toStdString(), monthPath.toStdString())
        << "the picture being laid over when it failed";
    EXPECT_FALSE(QFileInfo::exists(pic(QStringLiteral("Mix.bmp"))));
    EXPECT_TRUE(desktop.applied.isEmpty());
}

TEST_F(ComposeTest, FailedJpegRoundTripIsSilentAndMixBmpHoldsTheComposition)
{
    writeBmp(QStringLiteral("source/Month/202405.bmp"), Solid(350, 300, qRgb(0, 0, 200)));
    // "Mix.Jpg" cannot be written: a folder of that name is in the way.
    ASSERT_TRUE(QDir().mkpath(pic(QStringLiteral("Mix.Jpg"))));
    const int index = state.FBackgroundIndex;
    EXPECT_EQ(run(QString()), wallpaper::ComposeResult::RoundTripFailed);
    // Without the JPEG's loss: the exact composition.
    const QImage kept = wallpaper::ReadPicture(pic(QStringLiteral("Mix.bmp")));
    // Exactly 50,50,150: no JPEG loss, since the decoded JPEG never replaced the composition.
    EXPECT_EQ(kept.pixel(624, 30), qRgb(50, 50, 150));
    EXPECT_EQ(changedArea(kept), QRect(624, 30, 350, 300));
    EXPECT_TRUE(desktop.applied.isEmpty());
    EXPECT_EQ(state.FBackgroundIndex, index);
}

TEST_F(ComposeTest, UnreadablePicturesReachTheErrorReport)
{
    QFile f(pic(QStringLiteral("A1.bmp")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A file that begins with the BMP signature but holds no valid picture, so reading the
    // background throws.
    f.write("BM broken");
    f.close();
    EXPECT_THROW(run(QStringLiteral("x")), std::runtime_error);
    EXPECT_TRUE(desktop.applied.isEmpty());
}

TEST_F(ComposeTest, DesktopFailuresStopSilentlyAndKeepTheIndex)
{
    // Three entries, so the index the test checks, 2, has room to move if the action advanced it.
    writeList({QStringLiteral("A1.bmp"), QStringLiteral("A1.bmp"), QStringLiteral("A1.bmp")});
    state.LoadBackgroundList(false);
    desktop.fail = true;
    EXPECT_EQ(run(QString()), wallpaper::ComposeResult::ApplyFailed);
    EXPECT_EQ(state.FBackgroundIndex, 2);

    // Clearing the testing hook makes the action look up a real desktop backend, and the unknown
    // desktop name guarantees none is found.
    wallpaper::SetDesktopWallpaperForTesting(nullptr);
    qputenv("XDG_CURRENT_DESKTOP", "NoSuchDesktop");
    // A desktop without a backend: the first real look-up in this run.
    EXPECT_EQ(run(QString()), wallpaper::ComposeResult::ApplyFailed);
    EXPECT_EQ(state.FBackgroundIndex, 2);
}

TEST_F(ComposeTest, ConfirmationBoxAndItsFlagFile)
{
    state.AskBeforeApply = true;
    boxShown = 0;
    dialogs.runModal = answerBox;

    // A cancelled box writes nothing: no Content.bmp, no flag file, and the question stays on.
    tickAndConfirm = false;
    EXPECT_EQ(run(QString()), wallpaper::ComposeResult::Cancelled);
    EXPECT_EQ(boxShown, 1);
    EXPECT_TRUE(state.AskBeforeApply);
    EXPECT_FALSE(QFileInfo::exists(pic(QStringLiteral("Content.bmp"))));
    EXPECT_FALSE(QFileInfo::exists(state.ConfigSetBgPath));

    // Clears the box's tick first, so only answerBox's tick decides this run.
    InforFrm->chkSetBgInfo->setChecked(false);
    tickAndConfirm = true;
    EXPECT_EQ(run(QString()), wallpaper::ComposeResult::Applied);
    EXPECT_FALSE(state.AskBeforeApply);
    // The flag file holds 0 and CRLF once the user asked not to be asked.
    EXPECT_EQ(wallpaper::ReadWholeFile(state.ConfigSetBgPath), QByteArray("0\r\n"));

    EXPECT_EQ(run(QString()), wallpaper::ComposeResult::Applied);
    EXPECT_EQ(boxShown, 2) << "no box once the user asked not to be asked";

    // The close button and Escape answer like cancel.
    InforFrm->SetState(&state);
    state.ApplyConfirmed = true;
    InforFrm->btnClose->click();
    EXPECT_FALSE(state.ApplyConfirmed);
    state.ApplyConfirmed = true;
    InforFrm->reject();
    EXPECT_FALSE(state.ApplyConfirmed);
}

TEST_F(ComposeTest, AFlagFileThatCannotBeWrittenIsReported)
{
    // The folder does not exist, so writing the flag file fails.
    state.ConfigSetBgPath = path(QStringLiteral("no such folder/configSetBg.ini"));
    state.AskBeforeApply = true;
    InforFrm->SetState(&state);
    InforFrm->chkSetBgInfo->setChecked(true);
    // Starts Rejected to show the OK handler sets Accepted before it tries to write the file.
    InforFrm->setResult(QDialog::Rejected);
    try {
        InforFrm->btnokClick();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("configSetBg.ini")), -1) << e.what();
    }
    // The answer holds for this run.
    EXPECT_EQ(InforFrm->result(), QDialog::Accepted);
    EXPECT_TRUE(state.ApplyConfirmed);
    EXPECT_FALSE(state.AskBeforeApply);
}

TEST_F(ComposeTest, ConfirmationBoxLayout)
{
    TInforFrm& box = *InforFrm;
    // A fixed-size, frameless box whose captions and widget positions are checked exactly.
    EXPECT_EQ(box.size(), QSize(344, 156));
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(box.lblInfo->text(), QStringLiteral("您确定要更换壁纸？"));
    EXPECT_EQ(box.lblInfo->pos(), QPoint(112, 40));
    EXPECT_EQ(box.chkSetBgInfo->text(), QStringLiteral("下次不再提示"));
    EXPECT_EQ(box.chkSetBgInfo->geometry(), QRect(120, 88, 97, 17));
    EXPECT_FALSE(box.chkSetBgInfo->isChecked());
    EXPECT_EQ(box.btnok->text(), QStringLiteral("确  定"));
    EXPECT_EQ(box.btnok->pos(), QPoint(176, 120));
    EXPECT_EQ(box.btncancel->text(), QStringLiteral("取  消"));
    EXPECT_EQ(box.btncancel->pos(), QPoint(256, 120));
    EXPECT_EQ(box.btnClose->geometry(), QRect(321, 1, 20, 18));
}

TEST_F(ComposeTest, ContentImageIsClippedToItsTextRectangle)
{
    QString many;
    for (int i = 0; i < 60; ++i)
        many += QStringLiteral("第%1行 averyveryveryveryveryveryveryverylongwordthatcannotwrapanywhere\r\n").arg(i);
    // Wide enough that the 306-pixel text rectangle, not the image width, limits each line.
    const QImage img = TDeskBGSetFrm::RenderContentImage(many, 500);
    ASSERT_EQ(img.size(), QSize(500, 400));
    QRect inked;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 500; ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                inked |= QRect(x, y, 1, 1);
    ASSERT_FALSE(inked.isEmpty());
    EXPECT_GE(inked.left(), 20);
    EXPECT_LE(inked.right(), 305);
    EXPECT_GE(inked.top(), 10);
    EXPECT_LE(inked.bottom(), 389);
    // Sixty lines overflow the 400-pixel height, so the text reaches the bottom of its rectangle
    // and is cut off there.
    EXPECT_GT(inked.bottom(), 370) << "the text runs to the bottom and is cut there";
}

// On a dark background the note's letters must not bring pale fringes along:
// the note image is black on white (whatever the desktop's colour scheme) with
// hard edges, so every pixel the mix changes is the background mixed with black.
TEST_F(ComposeTest, NoteOnADarkBackgroundHasNoLightFringe)
{
    const QPalette previous = QGuiApplication::palette();
    QPalette dark = previous;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, QColor(0xF0, 0xF0, 0xF0));
    dark.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    // A dark palette that would give light text and a dark base if the note followed the palette.
    QGuiApplication::setPalette(dark);
    QImage note = TDeskBGSetFrm::RenderContentImage(QStringLiteral("明天上午十点开会\r\n带上 report 和 U 盘"), 308);
    // Restored straight after rendering, before any ASSERT can return early, so later tests see
    // the normal palette.
    QGuiApplication::setPalette(previous);

    int black = 0;
    for (int y = 0; y < note.height(); ++y)
        for (int x = 0; x < note.width(); ++x) {
            const QRgb c = note.pixel(x, y) & 0xFFFFFF;
            // Only pure black or pure white: no anti-aliased grey edges.
            ASSERT_TRUE(c == 0xFFFFFF || c == 0) << "pixel " << x << "," << y << " is " << std::hex << c;
            black += c == 0;
        }
    EXPECT_GT(black, 200) << "the note is drawn";

    const QRgb ground = qRgb(0x1E, 0x2A, 0x3A);
    QImage background = Solid(800, 600, ground);
    const QImage& mixed = wallpaper::MixPicture(note, background, 30, 50);
    // d + trunc((0 - d) * 50 / 100) for each byte of the ground.
    const QRgb letter = qRgb(0x1E - 0x1E / 2, 0x2A - 0x2A / 2, 0x3A - 0x3A / 2);
    int letters = 0;
    for (int y = 0; y < mixed.height(); ++y)
        for (int x = 0; x < mixed.width(); ++x) {
            const QRgb c = mixed.pixel(x, y);
            ASSERT_TRUE(c == ground || c == letter) << "pixel " << x << "," << y << " is " << std::hex << c;
            letters += c == letter;
        }
    // One darkened pixel per black pixel, and white pixels add none, so no pale fringe can appear.
    EXPECT_EQ(letters, black);
}
