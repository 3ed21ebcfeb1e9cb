/*
 * Mixes a month picture and a note image onto a background at weight 50: the month at row 30, the
 * note directly below it. A part that does not fit throws ComposeError, which carries the month
 * mix when only the note failed.
 */
#include "wallpaper/composition.h"

#include "wallpaper/pic_mix.h"

#include <utility>

namespace wallpaper {

namespace {
constexpr int TopRow = 30;
constexpr int Weight = 50;
} // namespace

ComposeError::ComposeError(QImage withMonthPicture)
    : std::runtime_error("Scan line index out of range"), WithMonthPicture(std::move(withMonthPicture))
{
}

QImage ComposeWallpaper(QImage background, QImage monthPicture, QImage noteImage)
{
    if (monthPicture.isNull()) {
        if (noteImage.isNull())
            return background;
        // Without a month picture the note takes the top row itself.
        if (!MixFits(noteImage, background, TopRow))
            throw ComposeError(QImage());
        return std::move(MixPicture(noteImage, background, TopRow, Weight));
    }
    // A 300-row month picture puts the note at row 330.
    const int noteRow = monthPicture.height() + TopRow;
    if (!MixFits(monthPicture, background, TopRow))
        throw ComposeError(QImage());
    // One of the two, mixed in place.
    QImage& withMonth = MixPicture(monthPicture, background, TopRow, Weight);
    if (noteImage.isNull())
        return std::move(withMonth);
    if (!MixFits(noteImage, withMonth, noteRow))
        throw ComposeError(std::move(withMonth));
    return std::move(MixPicture(noteImage, withMonth, noteRow, Weight));
}

} // namespace wallpaper
