#include "wallpaper/bmp_file.h"

#include "wallpaper/atomic_file.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <vector>

namespace wallpaper {

namespace {

quint32 le32(const uchar* p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }
quint16 le16(const uchar* p) { return quint16(p[0] | p[1] << 8); }
void put32(uchar* p, quint32 v) { p[0] = uchar(v); p[1] = uchar(v >> 8); p[2] = uchar(v >> 16); p[3] = uchar(v >> 24); }
void put16(uchar* p, quint16 v) { p[0] = uchar(v); p[1] = uchar(v >> 8); }

// Uncompressed 24- and 32-bit BMP read straight from the open file into
// Format_RGB32, a block of rows at a time through one small buffer, so no copy
// of the whole file is ever held. Returns a null image (and no error) for every
// BMP this fast path does not handle; the file's position is then undefined.
QImage readPlainBmp(QFile& f, const QString& path)
{
    uchar head[54];
    if (f.read(reinterpret_cast<char*>(head), 54) != 54 || head[0] != 'B' || head[1] != 'M')
        return {};
    const quint32 offBits = le32(head + 10);
    const quint32 headerSize = le32(head + 14);
    if (headerSize < 40)
        return {};
    const qint64 w = qint32(le32(head + 18));
    const qint64 hRaw = qint32(le32(head + 22));
    const int bpp = le16(head + 28);
    const quint32 compression = le32(head + 30);
    if (compression != 0 || (bpp != 24 && bpp != 32))
        return {};
    const qint64 h = hRaw < 0 ? -hRaw : hRaw;
    if (w <= 0 || h <= 0)
        ThrowError(ReadError(path, QStringLiteral("图片大小为零")));
    if (w * h > MaxPicturePixels)
        ThrowError(ReadError(path, QStringLiteral("图片过大")));
    const qint64 stride = ((w * bpp + 31) / 32) * 4;
    if (qint64(offBits) + stride * h > f.size() || !f.seek(offBits))
        ThrowError(ReadError(path, QStringLiteral("文件不完整")));

    QImage img(int(w), int(h), QImage::Format_RGB32);
    if (img.isNull())
        ThrowError(ReadError(path, QStringLiteral("内存不足")));
    // About 256 KB of rows per read: large reads, and the rows are still in the
    // cache when they are converted.
    const qint64 rowsPerBlock = std::max<qint64>(1, (256 * 1024) / stride);
    std::vector<uchar> block(size_t(stride * std::min(rowsPerBlock, h)));
    for (qint64 fileRow = 0; fileRow < h;) {
        const qint64 n = std::min(rowsPerBlock, h - fileRow);
        // A file that shrinks while it is read ends here.
        if (f.read(reinterpret_cast<char*>(block.data()), stride * n) != stride * n)
            ThrowError(ReadError(path, QStringLiteral("文件不完整")));
        for (qint64 i = 0; i < n; ++i, ++fileRow) {
            const uchar* src = block.data() + stride * i;
            const qint64 y = hRaw < 0 ? fileRow : h - 1 - fileRow; // bottom-up unless the height is negative
            auto* dst = reinterpret_cast<quint32*>(img.scanLine(int(y)));
            if (bpp == 24) {
                // Four bytes are loaded per pixel; the last pixel of a row is
                // read by itself so nothing past the row's bytes is touched.
                for (qint64 x = 0; x + 1 < w; ++x, src += 3) {
                    quint32 v;
                    std::memcpy(&v, src, 4);
                    dst[x] = v | 0xFF000000u;
                }
                dst[w - 1] = 0xFF000000u | quint32(src[0]) | quint32(src[1]) << 8 | quint32(src[2]) << 16;
            } else {
                for (qint64 x = 0; x < w; ++x, src += 4)
                    dst[x] = 0xFF000000u | quint32(src[0]) | quint32(src[1]) << 8 | quint32(src[2]) << 16;
            }
        }
    }
    return img;
}

// The picture in a format whose rows the BMP writer copies directly.
QImage bmpSource(const QImage& image)
{
    if (image.isNull())
        ThrowError(QStringLiteral("没有可写入的图片"));
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_BGR888)
        return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

qint64 bmpStride(const QImage& src) { return BmpStride24(src.width()); }

void bmpHeader(const QImage& src, uchar* d) { BmpHeader24(src.width(), src.height(), d); }

// File row `fileRow` (counted from the bottom) as blue, green, red plus padding.
void bmpRow(const QImage& src, int fileRow, uchar* dst)
{
    const qint64 w = src.width();
    const uchar* row = src.constScanLine(src.height() - 1 - fileRow);
    if (src.format() == QImage::Format_BGR888) {
        std::memcpy(dst, row, size_t(w * 3));
    } else {
        // Four bytes stored per pixel, each store overlapping the next pixel;
        // the last pixel is stored by itself.
        const uchar* s = row;
        uchar* o = dst;
        for (qint64 x = 0; x + 1 < w; ++x, s += 4, o += 3)
            std::memcpy(o, s, 4);
        o[0] = s[0];
        o[1] = s[1];
        o[2] = s[2];
    }
    std::memset(dst + w * 3, 0, size_t(bmpStride(src) - w * 3));
}

} // namespace

qint64 BmpStride24(qint64 width) { return (width * 3 + 3) & ~qint64(3); }

void BmpHeader24(int width, int height, uchar* d)
{
    const qint64 imageBytes = BmpStride24(width) * height;
    if (54 + imageBytes > qint64(0x7FFFFFFF))
        ThrowError(QStringLiteral("图片过大，无法写成BMP文件"));
    std::memset(d, 0, 54);
    d[0] = 'B';
    d[1] = 'M';
    put32(d + 2, quint32(54 + imageBytes));
    put32(d + 10, 54);
    put32(d + 14, 40);
    put32(d + 18, quint32(width));
    put32(d + 22, quint32(height));
    put16(d + 26, 1);
    put16(d + 28, 24);
    put32(d + 34, quint32(imageBytes));
    put32(d + 38, 3780); // 96 dots per inch
    put32(d + 42, 3780);
}

QImage ReadPicture(const QString& path)
{
    QImage img;
    {
        QFile f(path);
        // Unbuffered: the reads go straight into our buffer.
        if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            ThrowError(ReadError(path, f.errorString()));
        img = readPlainBmp(f, path);
        if (f.error() != QFileDevice::NoError)
            ThrowError(ReadError(path, f.errorString()));
    }
    if (!img.isNull())
        return img;

    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize s = reader.size();
    if (s.isValid() && (s.isEmpty() || qint64(s.width()) * s.height() > MaxPicturePixels))
        ThrowError(ReadError(path, s.isEmpty() ? QStringLiteral("图片大小为零") : QStringLiteral("图片过大")));
    img = reader.read();
    if (img.isNull())
        ThrowError(ReadError(path, reader.errorString()));
    return img;
}

QByteArray EncodeBmp24(const QImage& image)
{
    const QImage src = bmpSource(image);
    const qint64 stride = bmpStride(src);
    QByteArray out(54 + stride * src.height(), Qt::Uninitialized);
    auto* d = reinterpret_cast<uchar*>(out.data());
    bmpHeader(src, d);
    for (int y = 0; y < src.height(); ++y)
        bmpRow(src, y, d + 54 + stride * y);
    return out;
}

void WriteBmp24(const QImage& image, const QString& path)
{
    // Rows go out in blocks of about 256 KB through one reused buffer.
    const QImage src = bmpSource(image);
    const qint64 stride = bmpStride(src) + 1; // one spare byte for the overlapping stores
    const int rowsPerBlock = int(std::max<qint64>(1, (256 * 1024) / stride));
    std::vector<uchar> block(size_t(std::max<qint64>(54, stride * rowsPerBlock)));
    bmpHeader(src, block.data());

    const QString part = path + QStringLiteral(".part");
    QFile f(part);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ThrowError(WriteError(path, f.errorString()));
    bool written = f.write(reinterpret_cast<const char*>(block.data()), 54) == 54;
    const qint64 rowBytes = stride - 1;
    for (int y = 0; written && y < src.height(); y += rowsPerBlock) {
        const int n = std::min(rowsPerBlock, src.height() - y);
        for (int i = 0; i < n; ++i)
            bmpRow(src, y + i, block.data() + rowBytes * i);
        written = f.write(reinterpret_cast<const char*>(block.data()), rowBytes * n) == rowBytes * n;
    }
    written = written && f.flush();
    CommitPart(f, part, path, written);
}

} // namespace wallpaper
