#pragma once
// BMP files, in which the composer keeps every picture it reads and writes.

#include "wallpaper/picture_file.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace wallpaper {

// Reads a picture file. Uncompressed 24- and 32-bit BMP files are read directly
// into Format_RGB32; every other format Qt knows (other BMP depths, a JPEG or PNG
// named in a hand-edited list) goes through QImageReader. Throws on failure.
QImage ReadPicture(const QString& path);

// Writes the picture as an uncompressed 24-bit BMP file, replacing any file of
// that name only once the new file is complete. Throws on failure.
void WriteBmp24(const QImage& image, const QString& path);

// The BMP file bytes of the picture (24 bits per pixel, bottom-up rows).
QByteArray EncodeBmp24(const QImage& image);

// For writers of 24-bit BMP rows of their own: the bytes of one row, padded to
// four, and the 54 bytes of the headers of a bottom-up file of that size.
// Throws when the picture is too large for a BMP file.
qint64 BmpStride24(qint64 width);
void BmpHeader24(int width, int height, uchar* header);

} // namespace wallpaper
