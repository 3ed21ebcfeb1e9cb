#pragma once
// GIF pictures through giflib, for the pictures added to the background list.

#include "wallpaper/picture_file.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace wallpaper {

// Decodes the first frame of a GIF drawn on its logical screen (the screen's
// background colour where the frame does not cover it or is transparent). Throws
// on failure, a GIF without frames included, and for a screen or frame above
// MaxPicturePixels or implausible for the number of bytes.
QImage DecodeGif(const QByteArray& bytes, const QString& nameForErrors);

} // namespace wallpaper
