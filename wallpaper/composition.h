#pragma once
// The wallpaper made from pictures in memory: the month picture and the note's
// image mixed onto the background. No files and no windows: the compose action
// reads the pictures, and writes and applies the result, around it.

#include <QImage>

#include <stdexcept>

namespace wallpaper {

// A picture that would reach below the background's bottom row. Its text is
// "Scan line index out of range".
class ComposeError : public std::runtime_error {
public:
    explicit ComposeError(QImage withMonthPicture);

    // The background with the month picture mixed in when only the note image
    // did not fit; null when the first picture already did not.
    QImage WithMonthPicture;
};

// Mixes, each at weight 50 against the right edge less 50 pixels
// (MixPicture): the month picture at row 30 and the note image under it, at
// the month picture's height + 30; or, without a month picture (a null one),
// the note image alone at row 30. A null note image is left out. Every picture
// is checked before it is mixed, and none is mixed when it does not fit
// (ComposeError). The arguments are values: pass them with std::move when they
// are not needed after, so the background is mixed in place without a copy.
QImage ComposeWallpaper(QImage background, QImage monthPicture, QImage noteImage);

} // namespace wallpaper
