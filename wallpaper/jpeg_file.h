#pragma once
// JPEG pictures through libjpeg: the round trip the wallpaper goes through, and
// the pictures added to the background list.

#include "wallpaper/picture_file.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <stdexcept>

namespace wallpaper {

// JPEG, baseline, colour. Throws on failure.
QByteArray EncodeJpeg(const QImage& image, int quality);
void WriteJpeg(const QImage& image, const QString& path, int quality);

// Decodes a JPEG at full size into a 24-bit picture (Format_BGR888). Throws on
// failure: a JPEG whose data is corrupt (truncated, "premature end of data",
// bad codes, which libjpeg only warns about and fills in grey) is refused, and
// so is a size above MaxPicturePixels or implausible for the number of bytes.
QImage DecodeJpeg(const QByteArray& bytes, const QString& nameForErrors);

// A JPEG that could not be decoded (as opposed to a file that could not be written).
class JpegDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes a JPEG at full size and writes it as an uncompressed 24-bit BMP file
// while it decodes, replacing any file of that name only once the new file is
// complete. Throws JpegDecodeError when the JPEG cannot be decoded and
// std::runtime_error when the file cannot be written.
void DecodeJpegToBmp(const QByteArray& bytes, const QString& nameForErrors, const QString& bmpPath);

} // namespace wallpaper
