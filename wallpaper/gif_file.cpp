/*
 * Decodes the first frame of a GIF held in memory into an RGB32 picture the size of its logical
 * screen. giflib pulls the bytes through gifRead from a GifMemory cursor over the byte array, and
 * the GifCloser-owned handle is closed on every exit, throws included. Extension records before
 * the frame are read only for a graphics control block, whose transparent index leaves those
 * canvas pixels at the ground colour. The frame's rows, in interlaced pass order or top-down, are
 * mapped through the local or else the global palette onto the canvas.
 */
#include "wallpaper/gif_file.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <vector>

namespace wallpaper {

namespace {

struct GifMemory {
    const uchar* data;
    qsizetype size;
    qsizetype pos;
};

// Copies at most len bytes from the cursor and advances it, returning 0 once the data is used up;
// for example size 10, pos 8, len 4 gives n = 2.
int gifRead(GifFileType* gif, GifByteType* buf, int len)
{
    auto* m = static_cast<GifMemory*>(gif->UserData);
    const qsizetype n = qMin<qsizetype>(len, m->size - m->pos);
    if (n <= 0)
        return 0;
    std::memcpy(buf, m->data + m->pos, size_t(n));
    m->pos += n;
    return int(n);
}

// Closing frees the handle; its error code is dropped.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int err = 0;
        DGifCloseFile(gif, &err);
    }
};

} // namespace

QImage DecodeGif(const QByteArray& bytes, const QString& nameForErrors)
{
    GifMemory mem{reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&mem, gifRead, &error));
    // Before a handle exists the failure comes through `error`; after that, through gif->Error.
    auto gifFail = [&](int code) { ThrowError(ReadError(nameForErrors, QString::fromLatin1(GifErrorString(code)))); };
    if (!gif)
        gifFail(error);

    // Only the last graphics control block before the frame counts; -1 matches no palette index,
    // so without one nothing is transparent.
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            gifFail(gif->Error);
        if (type == TERMINATE_RECORD_TYPE)
            ThrowError(ReadError(nameForErrors, QStringLiteral("GIF文件中没有图像")));
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR)
                gifFail(gif->Error);
            // ext[0] is the block's length byte; a graphics control block needs four data bytes.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                GraphicsControlBlock gcb{};
                if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
                    transparent = gcb.TransparentColor;
            }
            // The remaining sub-blocks are read so that the reader reaches the next record.
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR)
                    gifFail(gif->Error);
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;

        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            gifFail(gif->Error);
        const GifImageDesc& desc = gif->Image;
        const qint64 fw = desc.Width, fh = desc.Height;
        qint64 sw = gif->SWidth, sh = gif->SHeight;
        // A frame at Left 10, Top 5, 100 x 50 on an empty screen gives a 110 x 55 canvas.
        if (sw <= 0 || sh <= 0) { // some writers leave the logical screen empty
            sw = desc.Left + fw;
            sh = desc.Top + fh;
        }
        if (fw <= 0 || fh <= 0 || sw <= 0 || sh <= 0)
            ThrowError(ReadError(nameForErrors, QStringLiteral("图片大小为零")));
        // Both sizes are checked: the canvas is screen-sized, the line buffer frame-sized.
        if (!PlausibleSize(sw, sh, bytes.size()) || !PlausibleSize(fw, fh, bytes.size()))
            ThrowError(ReadError(nameForErrors, QStringLiteral("图片过大")));
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map || map->ColorCount <= 0)
            ThrowError(ReadError(nameForErrors, QStringLiteral("GIF文件没有调色板")));

        QImage canvas(int(sw), int(sh), QImage::Format_RGB32);
        if (canvas.isNull())
            ThrowError(ReadError(nameForErrors, QStringLiteral("内存不足")));
        // White unless the global palette's background index is in range and is not the
        // transparent index.
        QRgb ground = qRgb(255, 255, 255);
        if (gif->SColorMap && gif->SBackGroundColor >= 0 && gif->SBackGroundColor < gif->SColorMap->ColorCount
            && gif->SBackGroundColor != transparent) {
            const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
            ground = qRgb(c.Red, c.Green, c.Blue);
        }
        canvas.fill(ground);

        std::vector<GifPixelType> line(static_cast<size_t>(fw));
        // Parts of the frame outside the screen are dropped, and so are transparent or
        // out-of-palette indexes.
        auto putRow = [&](qint64 row) {
            const qint64 y = desc.Top + row;
            if (y < 0 || y >= sh)
                return;
            auto* dst = reinterpret_cast<QRgb*>(canvas.scanLine(int(y)));
            for (qint64 x = 0; x < fw; ++x) {
                const qint64 cx = desc.Left + x;
                const int index = line[size_t(x)];
                if (cx < 0 || cx >= sw || index == transparent || index >= map->ColorCount)
                    continue;
                const GifColorType& c = map->Colors[index];
                dst[cx] = qRgb(c.Red, c.Green, c.Blue);
            }
        };
        // Interlaced rows arrive in four passes; for fh = 10 the order is 0, 8, 4, 2, 6, 1, 3, 5,
        // 7, 9.
        if (desc.Interlace) {
            static constexpr int offsets[] = {0, 4, 2, 1};
            static constexpr int steps[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (qint64 row = offsets[pass]; row < fh; row += steps[pass]) {
                    if (DGifGetLine(gif.get(), line.data(), int(fw)) == GIF_ERROR)
                        gifFail(gif->Error);
                    putRow(row);
                }
        } else {
            for (qint64 row = 0; row < fh; ++row) {
                if (DGifGetLine(gif.get(), line.data(), int(fw)) == GIF_ERROR)
                    gifFail(gif->Error);
                putRow(row);
            }
        }
        // Returns at the first frame; later records are never read.
        return canvas;
    }
}

} // namespace wallpaper
