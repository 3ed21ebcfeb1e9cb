#include "wallpaper/compose.h"

#include "wallpaper/atomic_file.h"
#include "wallpaper/bmp_file.h"
#include "wallpaper/composer_windows.h"
#include "wallpaper/composition.h"
#include "wallpaper/global.h"
#include "wallpaper/jpeg_file.h"

#include "platform/program_dir.h"
#include "platform/user_dialogs.h"
#include "settings/program_files.h"
#include "widgets/owned_window.h"

#include <QFileInfo>

#include <stdexcept>
#include <utility>

namespace wallpaper {

void EnsureComposerWindows()
{
    if (!DeskBGSetFrm)
        DeskBGSetFrm = new TDeskBGSetFrm;
    if (!PicPreviewFrm)
        PicPreviewFrm = new TPicPreviewFrm;
    if (!PicSelFrm)
        PicSelFrm = new TPicSelFrm;
    if (!InforFrm)
        InforFrm = new TInforFrm;
    if (!MixPicFrm)
        MixPicFrm = new TMixPicFrm;
}

namespace {

// Blanks and control characters at both ends do not count as text.
bool hasVisibleText(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x20 && !c.isSpace())
            return true;
    return false;
}

// What "Mix.bmp" holds once the month picture is mixed in: a failure of the
// note's step after it leaves this in the file.
void keepMonthMix(const QImage& withMonth, const QString& mixBmpPath)
{
    MixPicFrm->imgmix = withMonth;
    WriteBmp24(withMonth, mixBmpPath);
}

// Step 3: reads the pictures, writes "Content.bmp" and composes, then records
// the composition in the workbench and the preview where the steps say so.
// Failures go on to the caller. "Mix.bmp" is written by the round trip, from
// the picture returned.
QImage composeFromFiles(TDeskBGSetFrm& set, const QString& notePlainText, const QString& monthPath,
                        const QString& backgroundPath, QImage drawnMonth)
{
    const QString contentPath = platform::ResolveIn(set.FPictureDir, settings::ContentImageFile);
    const bool drawn = !drawnMonth.isNull();
    if (!drawn && (monthPath.isEmpty() || !QFileInfo(monthPath).isFile())) {
        // The note image alone; it is mixed even when the note is empty, which
        // then changes nothing.
        set.PrepareContent(notePlainText);
        QImage note = set.DrawContentImage(308);
        set.FOverlayPath = contentPath;
        QImage background = ReadPicture(backgroundPath);
        QImage composition = ComposeWallpaper(std::move(background), QImage(), std::move(note));
        MixPicFrm->imgmix = composition;
        PicPreviewFrm->imgPreview = composition;
        return composition;
    }

    set.FOverlayPath = monthPath;
    QImage month = drawn ? std::move(drawnMonth) : ReadPicture(monthPath);
    set.PrepareContent(notePlainText);
    QImage note = set.DrawContentImage(month.width());
    QImage background = ReadPicture(backgroundPath);
    if (!hasVisibleText(notePlainText)) {
        QImage composition = ComposeWallpaper(std::move(background), std::move(month), QImage());
        MixPicFrm->imgmix = composition;
        return composition;
    }

    // The month picture is mixed first and the note image under it. A month
    // picture that does not fit fails as the picture being laid over. A note
    // image that does not fit, or that has more pixels than a picture file may
    // hold (under a month picture over 160000 pixels wide; it fails with the
    // error of reading "Content.bmp"), fails after the month picture's mix,
    // which is left in "Mix.bmp".
    const QString mixBmpPath = platform::ResolveIn(set.FPictureDir, settings::MixBmpFile);
    const bool noteTooLarge = qint64(note.width()) * note.height() > MaxPicturePixels;
    if (noteTooLarge)
        note = QImage();
    set.FOverlayPath = contentPath;
    QImage composition;
    try {
        composition = ComposeWallpaper(std::move(background), std::move(month), std::move(note));
    } catch (const ComposeError& e) {
        if (e.WithMonthPicture.isNull())
            set.FOverlayPath = monthPath;
        else
            keepMonthMix(e.WithMonthPicture, mixBmpPath);
        throw;
    }
    if (noteTooLarge) {
        keepMonthMix(composition, mixBmpPath);
        ThrowError(ReadError(contentPath, QStringLiteral("图片过大")));
    }
    MixPicFrm->imgmix = composition;
    PicPreviewFrm->imgPreview = composition;
    return composition;
}

} // namespace

} // namespace wallpaper

using namespace wallpaper;

ComposeResult imgAppToDeskClick(const QString& notePlainText, const QString& FMonthPicturePath, WallpaperState& state,
                                QWidget* mainWindow, const std::function<QImage()>& drawMonthPicture)
{
    EnsureComposerWindows();
    TDeskBGSetFrm& set = *DeskBGSetFrm;
    // The program directory is worked out afresh at each use.
    set.FPictureDir = PictureDir();

    // 1. Confirmation.
    if (state.AskBeforeApply) {
        InforFrm->ShowModal(mainWindow, state);
        if (!state.ApplyConfirmed)
            return ComposeResult::Cancelled;
    }

    // 2. Background.
    const int count = int(state.BackgroundList.size());
    if (state.FBackgroundIndex < 0 || state.FBackgroundIndex >= count)
        state.FBackgroundIndex = 0;
    const int i = state.FBackgroundIndex;
    const QString backgroundPath = platform::ResolveIn(set.FPictureDir, state.BackgroundNameAt(i));
    set.FBackgroundPath = backgroundPath;
    if (!QFileInfo(backgroundPath).isFile()) {
        state.FBackgroundIndex = IndexAfterMissing(i, count);
        return ComposeResult::BackgroundMissing;
    }

    // 3. Composition.
    const QImage composition = composeFromFiles(set, notePlainText, FMonthPicturePath, backgroundPath,
                                                drawMonthPicture ? drawMonthPicture() : QImage());

    // 4. JPEG round trip; the wallpaper carries the JPEG's loss. The JPEG is
    // encoded in memory and decoded straight into "Mix.bmp", so that file is
    // written once, from the decoded picture, instead of as the composition
    // first and then again. The files end up as they would with both writes: a
    // failure of the round trip leaves the composition in "Mix.bmp" and is
    // silent, while a failure to write "Mix.bmp" is the composition's own and
    // goes on to the caller.
    const QString mixBmpPath = platform::ResolveIn(set.FPictureDir, settings::MixBmpFile);
    const QString mixJpgPath = platform::ResolveIn(set.FPictureDir, settings::MixJpgFile);
    const auto roundTripFailed = [&] {
        WriteBmp24(composition, mixBmpPath);
        return ComposeResult::RoundTripFailed;
    };
    QByteArray jpeg;
    try {
        jpeg = EncodeJpeg(composition, 90);
    } catch (const std::exception&) {
        return roundTripFailed();
    }
    try {
        DecodeJpegToBmp(jpeg, mixJpgPath, mixBmpPath);
    } catch (const JpegDecodeError&) {
        return roundTripFailed();
    }
    try {
        WriteWholeFile(mixJpgPath, jpeg);
    } catch (const std::exception&) {
        return roundTripFailed();
    }

    // 5. Apply. The name resolves to the "Mix.bmp" just written.
    try {
        set.ApplyWallpaper(platform::ResolveIn(set.FPictureDir, settings::WallpaperFile));
    } catch (const std::exception&) {
        return ComposeResult::ApplyFailed;
    }
    state.FBackgroundIndex = IndexAfterApply(state.FBackgroundIndex, count);
    return ComposeResult::Applied;
}

void imgAddToDeskClick(QWidget* mainWindow, WallpaperState& state)
{
    EnsureComposerWindows();
    PicSelFrm->FCurrentName = state.FBackgroundName;
    widgets::BelongTo(PicSelFrm, mainWindow);
    CentreOn(PicSelFrm, mainWindow);
    platform::Dialogs().RunModal(PicSelFrm);
    if (PicSelFrm->FCurrentName == state.FBackgroundName) {
        state.LoadBackgroundList(false);
    } else {
        state.FBackgroundName = PicSelFrm->FCurrentName;
        state.LoadBackgroundList(true);
    }
}
