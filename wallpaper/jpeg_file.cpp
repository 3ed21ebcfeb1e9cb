#include "wallpaper/jpeg_file.h"

#include "wallpaper/atomic_file.h"
#include "wallpaper/bmp_file.h"

#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <fcntl.h>
#endif

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <jerror.h>

namespace wallpaper {

namespace {

// The functions below run inside a setjmp scope: they hold only plain C data so
// that the long jump of the error handler skips no destructor.

struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void jpegSilence(j_common_ptr) {}

// libjpeg only warns about corrupt data (a truncated file, a bad Huffman code,
// a marker in the middle of the data) and fills what is missing with grey. A
// picture read that way is not the user's picture, so such a warning ends the
// decode like an error. Warnings about harmless oddities pass.
void jpegWarningIsError(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return; // trace messages
    const int code = cinfo->err->msg_code;
    if (code == JWRN_ADOBE_XFORM || code == JWRN_JFIF_MAJOR || code == JWRN_BOGUS_ICC)
        return;
    (*cinfo->err->error_exit)(cinfo);
}

// A growing malloc buffer as the encoder's destination.
struct JpegMemDest {
    jpeg_destination_mgr pub;
    unsigned char* data;
    size_t capacity;
    size_t size;
};

void memDestInit(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<JpegMemDest*>(cinfo->dest);
    d->data = static_cast<unsigned char*>(std::malloc(d->capacity));
    if (!d->data) {
        cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
        (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    }
    d->pub.next_output_byte = d->data;
    d->pub.free_in_buffer = d->capacity;
}

boolean memDestEmpty(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<JpegMemDest*>(cinfo->dest);
    const size_t grown = d->capacity * 2;
    auto* bigger = static_cast<unsigned char*>(std::realloc(d->data, grown));
    if (!bigger) {
        cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
        (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    }
    d->data = bigger;
    d->pub.next_output_byte = bigger + d->capacity;
    d->pub.free_in_buffer = grown - d->capacity;
    d->capacity = grown;
    return TRUE;
}

void memDestTerm(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<JpegMemDest*>(cinfo->dest);
    d->size = d->capacity - d->pub.free_in_buffer;
}

// rows: 32-bit pixels in blue, green, red, unused order.
bool jpegEncodeRows(const uchar* bits, qsizetype bytesPerLine, int width, int height, int quality, JpegMemDest* dest,
                    char* message)
{
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegErrorExit;
    err.pub.output_message = jpegSilence;
    dest->data = nullptr;
    dest->size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(dest->data);
        dest->data = nullptr;
        std::memcpy(message, err.message, sizeof err.message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    dest->pub.init_destination = memDestInit;
    dest->pub.empty_output_buffer = memDestEmpty;
    dest->pub.term_destination = memDestTerm;
    cinfo.dest = &dest->pub;
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo); // baseline, sequential, YCbCr
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(bits + qsizetype(cinfo.next_scanline) * bytesPerLine);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

struct JpegPixels {
    unsigned char* data; // malloc'd, rows of width * 3 bytes padded to 4, blue, green, red
    int width;
    int height;
    size_t stride;
    unsigned char* scratch; // malloc'd row for CMYK pictures
    // Optional, for a reader of the rows on another thread: called with 0 once
    // the rows are allocated, with the number of finished rows as they come
    // and, when decoding fails after the rows were allocated, with -1 before
    // they are freed (it must return only when nobody reads them any more).
    // It never throws.
    void (*progress)(void* context, int rowsDone);
    void* progressContext;
};

bool jpegDecodeRows(const unsigned char* bytes, unsigned long size, JpegPixels* out, char* message)
{
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegErrorExit;
    err.pub.output_message = jpegSilence;
    err.pub.emit_message = jpegWarningIsError;
    out->data = nullptr;
    out->scratch = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        if (out->data && out->progress)
            out->progress(out->progressContext, -1);
        std::free(out->data);
        out->data = nullptr;
        std::free(out->scratch);
        out->scratch = nullptr;
        std::memcpy(message, err.message, sizeof err.message);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes, size);
    jpeg_read_header(&cinfo, TRUE);
    // Before jpeg_start_decompress, which already allocates by the size (the
    // whole picture's coefficients for a progressive JPEG).
    if (!PlausibleSize(cinfo.image_width, cinfo.image_height, qint64(size))) {
        std::snprintf(err.message, sizeof err.message, "picture size %ux%u refused for a file of %lu bytes",
                      unsigned(cinfo.image_width), unsigned(cinfo.image_height), size);
        std::longjmp(err.jump, 1);
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    cinfo.scale_num = 1; // full size
    cinfo.scale_denom = 1;
    jpeg_start_decompress(&cinfo);
    // At full scale the output has the header's size, checked above.
    out->width = int(cinfo.output_width);
    out->height = int(cinfo.output_height);
    out->stride = size_t(BmpStride24(out->width));
    out->data = static_cast<unsigned char*>(std::malloc(out->stride * size_t(out->height)));
    if (out->data && out->stride > size_t(out->width) * 3) // the padding bytes of each row
        for (int y = 0; y < out->height; ++y)
            std::memset(out->data + size_t(y) * out->stride + size_t(out->width) * 3, 0, out->stride - size_t(out->width) * 3);
    if (cmyk)
        out->scratch = static_cast<unsigned char*>(std::malloc(size_t(out->width) * 4));
    if (!out->data || (cmyk && !out->scratch)) {
        cinfo.err->msg_code = JERR_OUT_OF_MEMORY;
        (*cinfo.err->error_exit)(reinterpret_cast<j_common_ptr>(&cinfo));
    }
    if (out->progress)
        out->progress(out->progressContext, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned char* dst = out->data + size_t(cinfo.output_scanline) * out->stride;
        JSAMPROW row = cmyk ? out->scratch : dst;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk) {
            // Adobe writes CMYK inverted: each byte is 255 - ink.
            for (int x = 0; x < out->width; ++x) {
                const unsigned char* p = out->scratch + 4 * x;
                const unsigned k = p[3];
                dst[3 * x + 0] = static_cast<unsigned char>(p[2] * k / 255);
                dst[3 * x + 1] = static_cast<unsigned char>(p[1] * k / 255);
                dst[3 * x + 2] = static_cast<unsigned char>(p[0] * k / 255);
            }
        }
        if (out->progress && (cinfo.output_scanline % 16 == 0 || cinfo.output_scanline == cinfo.output_height))
            out->progress(out->progressContext, int(cinfo.output_scanline));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::free(out->scratch);
    out->scratch = nullptr;
    return true;
}

} // namespace

QByteArray EncodeJpeg(const QImage& image, int quality)
{
    if (image.isNull())
        ThrowError(QStringLiteral("没有可编码的图片"));
    QImage src = image;
    if (src.format() != QImage::Format_RGB32 && src.format() != QImage::Format_ARGB32)
        src = src.convertToFormat(QImage::Format_RGB32);
    JpegMemDest dest{};
    dest.capacity = qMax<size_t>(size_t(src.width()) * size_t(src.height()) / 4, 65536);
    char message[JMSG_LENGTH_MAX] = {};
    if (!jpegEncodeRows(src.constBits(), src.bytesPerLine(), src.width(), src.height(), quality, &dest, message))
        ThrowError(QStringLiteral("JPEG编码失败：%1").arg(QString::fromLocal8Bit(message)));
    QByteArray out(reinterpret_cast<const char*>(dest.data), qsizetype(dest.size));
    std::free(dest.data);
    return out;
}

void WriteJpeg(const QImage& image, const QString& path, int quality)
{
    WriteWholeFile(path, EncodeJpeg(image, quality));
}

namespace {

// Writes the rows of a JPEG that is still being decoded into a 24-bit BMP file,
// on a thread of its own, so that writing the file overlaps decoding. Rows
// arrive top-down and the file holds them bottom-up: each block of rows goes
// to its own place in the file, which is complete once the last row is in.
// The decoded rows are padded to four bytes with zeros, like BMP rows, so they
// are copied whole.
class BmpStripWriter {
public:
    explicit BmpStripWriter(const QString& path)
        : FPath(path), FPartPath(path + QStringLiteral(".part")), FPart(FPartPath), FThread([this] { Run(); })
    {
    }
    ~BmpStripWriter() { StopAndJoin(); }

    // JpegPixels::progress, on the decoding thread.
    static void Progress(void* context, int rowsDone)
    {
        auto* self = static_cast<BmpStripWriter*>(context);
        if (rowsDone < 0) {
            self->StopAndJoin(); // the rows are about to be freed
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(self->FMutex);
            self->FRowsDone = rowsDone;
        }
        self->FWake.notify_one();
    }
    void Attach(JpegPixels* px)
    {
        FPixels = px;
        px->progress = Progress;
        px->progressContext = this;
    }

    // After a successful decode: waits for the last rows and puts the file in
    // place. Throws when the file could not be written.
    void Finish()
    {
        if (FThread.joinable())
            FThread.join();
        if (!FWriteError.isEmpty()) {
            FPart.close();
            QFile::remove(FPartPath);
            ThrowError(FWriteError);
        }
        CommitPart(FPart, FPartPath, FPath, true);
    }

    // Abandons the file, for a decode that failed.
    void Discard()
    {
        StopAndJoin();
        FPart.close();
        QFile::remove(FPartPath);
    }

private:
    void StopAndJoin()
    {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FStop = true;
        }
        FWake.notify_one();
        if (FThread.joinable())
            FThread.join();
    }

    // Waits until rows beyond `written` are decoded; false when told to stop.
    bool WaitForRows(int written, int& rowsDone)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FWake.wait(lock, [&] { return FStop || FRowsDone > written; });
        rowsDone = FRowsDone;
        return !FStop;
    }

    void Run()
    {
        try {
            WriteRows();
        } catch (const std::exception& e) {
            FWriteError = QString::fromUtf8(e.what());
        }
    }

    void WriteRows()
    {
        int rowsDone = 0;
        if (!WaitForRows(-1, rowsDone))
            return;
        // FPixels is complete from here on except for the rows still to come.
        const JpegPixels& px = *FPixels;
        const qint64 stride = qint64(px.stride);
        uchar head[54];
        BmpHeader24(px.width, px.height, head);
        if (!FPart.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
            || FPart.write(reinterpret_cast<const char*>(head), 54) != 54) {
            FWriteError = WriteError(FPath, FPart.errorString());
            return;
        }
        const int rowsPerBlock = int(std::max<qint64>(1, (256 * 1024) / stride));
        std::vector<uchar> block(size_t(stride * std::min(rowsPerBlock, px.height)));
        int written = 0;
        while (written < px.height) {
            if (!WaitForRows(written, rowsDone))
                return;
            while (written < rowsDone) {
                const int n = std::min(rowsPerBlock, rowsDone - written);
                // Picture rows written .. written + n - 1 are file rows
                // h - written - n .. h - 1 - written, in reverse order.
                for (int i = 0; i < n; ++i)
                    std::memcpy(block.data() + stride * (n - 1 - i), px.data + stride * (written + i), size_t(stride));
                const qint64 at = 54 + stride * (px.height - written - n);
                if (!FPart.seek(at) || FPart.write(reinterpret_cast<const char*>(block.data()), stride * n) != stride * n) {
                    FWriteError = WriteError(FPath, FPart.errorString());
                    return;
                }
                written += n;
#ifdef __linux__
                // Start writing the block out now, on this thread: a file put in
                // place of another by rename is flushed by the file system
                // (ext4), and that flush then finds little left to do.
                ::sync_file_range(FPart.handle(), at, stride * n, SYNC_FILE_RANGE_WRITE);
#endif
            }
        }
    }

    QString FPath;
    QString FPartPath;
    QFile FPart;
    JpegPixels* FPixels = nullptr;
    std::mutex FMutex;
    std::condition_variable FWake;
    int FRowsDone = -1;
    bool FStop = false;
    QString FWriteError;
    std::thread FThread; // last: it starts running once everything above is made
};

} // namespace

void DecodeJpegToBmp(const QByteArray& bytes, const QString& nameForErrors, const QString& bmpPath)
{
    if (bytes.isEmpty())
        throw JpegDecodeError(ReadError(nameForErrors, QStringLiteral("文件为空")).toStdString());
    BmpStripWriter writer(bmpPath);
    JpegPixels px{};
    writer.Attach(&px);
    char message[JMSG_LENGTH_MAX] = {};
    if (!jpegDecodeRows(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()),
                        &px, message)) {
        writer.Discard();
        throw JpegDecodeError(ReadError(nameForErrors, QString::fromLocal8Bit(message)).toStdString());
    }
    const std::unique_ptr<unsigned char, decltype(&std::free)> rows(px.data, &std::free);
    BmpStripWriter::Progress(&writer, px.height); // every row is in, whatever the decoder last said
    writer.Finish();
}

QImage DecodeJpeg(const QByteArray& bytes, const QString& nameForErrors)
{
    JpegPixels px{};
    char message[JMSG_LENGTH_MAX] = {};
    if (bytes.isEmpty())
        ThrowError(ReadError(nameForErrors, QStringLiteral("文件为空")));
    if (!jpegDecodeRows(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()),
                        &px, message))
        ThrowError(ReadError(nameForErrors, QString::fromLocal8Bit(message)));
    QImage img(px.data, px.width, px.height, qsizetype(px.stride), QImage::Format_BGR888,
               [](void* p) { std::free(p); }, px.data);
    return img;
}

} // namespace wallpaper
