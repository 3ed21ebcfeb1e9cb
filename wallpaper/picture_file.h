#pragma once
// What the composer's picture files have in common: the limits every reader
// applies before it allocates anything, and the wording of the errors of
// reading and writing. Every reader refuses damaged, empty or absurdly large
// pictures with a std::runtime_error whose text names the file; none of them
// ever reads or writes outside its buffers.

#include <QString>

#include <stdexcept>

namespace wallpaper {

// Largest picture any reader accepts: 64 million pixels (a 6000 x 4000 photo
// has 24 million; 64 million 32-bit pixels take 256 MB). A damaged header that
// claims more is refused before anything is allocated.
inline constexpr qint64 MaxPicturePixels = 64'000'000;

// Most pixels a JPEG or GIF file can plausibly hold per byte of the file. The
// densest real codings stay far below: a blank baseline JPEG holds about 64
// pixels a byte (170 with optimised tables, some 500 progressive), GIF's LZW
// at most about 2700. A header that claims more for the file's size belongs to
// a damaged or hostile file (35 bytes claiming 16384 x 16384) and is refused
// before anything is allocated.
inline constexpr qint64 MaxPixelsPerFileByte = 4096;

// Whether a header's size may be decoded from a file of `bytes` bytes.
inline bool PlausibleSize(qint64 width, qint64 height, qint64 bytes)
{
    return width > 0 && height > 0 && width * height <= MaxPicturePixels && width * height <= bytes * MaxPixelsPerFileByte;
}

inline QString ReadError(const QString& path, const QString& why)
{
    return QStringLiteral("无法读取图片“%1”：%2").arg(path, why);
}

inline QString WriteError(const QString& path, const QString& why)
{
    return QStringLiteral("无法写入文件“%1”：%2").arg(path, why);
}

[[noreturn]] inline void ThrowError(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

} // namespace wallpaper
