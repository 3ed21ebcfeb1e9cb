// Picture files: BMP reading and writing, the JPEG and GIF conversions, and the
// damaged files that must fail with an error instead of a crash.
#include "fixture.h"

#include <gif_lib.h>

#include <QBuffer>
#include <QFileInfo>

#include <functional>

namespace {

QByteArray bmpBytes(const QImage& img) { return wallpaper::EncodeBmp24(img); }

// Writes v little-endian at byte offset at, to patch fields of a BMP header. Example: put32(b, 22,
// -900) writes FC 7C… as 7C FC FF FF, the two's complement of 900.
void put32(QByteArray& b, int at, qint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((quint32(v) >> (8 * i)) & 0xFF);
}

// A GIF with a logical screen of 20 x 10 (background index 1, blue) and one frame
// of 4 x 3 at 5, 2 whose index 0 is transparent and index 2 is red.
bool writeGif(const QString& path, int frames)
{
    int err = 0;
    // The false argument lets giflib overwrite an existing file instead of refusing it.
    GifFileType* gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &err);
    if (!gif)
        return false;
    GifColorType colours[4] = {{0, 0, 0}, {0, 0, 255}, {255, 0, 0}, {0, 255, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // Background index 1 is blue in the map below; the map is freed only after the file is closed.
    bool ok = EGifPutScreenDesc(gif, 20, 10, 8, 1, map) == GIF_OK;
    for (int f = 0; ok && f < frames; ++f) {
        // Every frame is preceded by a graphics control extension naming index 0 transparent.
        GraphicsControlBlock gcb{};
        gcb.TransparentColor = 0;
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK
             && EGifPutImageDesc(gif, 5, 2, 4, 3, false, nullptr) == GIF_OK;
        // Frame rows: a red border (index 2) around two transparent pixels in the middle row. Only
        // the last pixel differs between frames: red in frame 0, green (index 3) in later ones, at
        // screen position 5 + 3, 2 + 2 = (8, 4).
        GifPixelType rows[3][4] = {{2, 2, 2, 2}, {2, 0, 0, 2}, {2, 2, 2, GifPixelType(f == 0 ? 2 : 3)}};
        for (int r = 0; ok && r < 3; ++r)
            ok = EGifPutLine(gif, rows[r], 4) == GIF_OK;
    }
    // Close runs even after a failed write, since it frees the handle, and its result is combined
    // so a failed close also gives false.
    ok = EGifCloseFile(gif, &err) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok;
}

} // namespace

TEST_F(ComposerTest, BmpRoundTripKeepsEveryPixelAt24Bits)
{
    QImage img(7, 5, QImage::Format_RGB32); // odd width: rows are padded
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            img.setPixel(x, y, qRgb(x * 30, y * 50, (x + y) * 10));
    writeBmp(QStringLiteral("p.bmp"), img);
    const QByteArray bytes = wallpaper::ReadWholeFile(path(QStringLiteral("p.bmp")));
    // Byte 28 is the low byte of the header's bit count; 24 shows the writer chose 24 bits per
    // pixel.
    EXPECT_EQ(bytes.at(28), 24);
    // Equality with the RGB32 source needs the reader to skip row padding: 7 pixels × 3 bytes = 21
    // bytes, padded to 24.
    EXPECT_EQ(wallpaper::ReadPicture(path(QStringLiteral("p.bmp"))), img);
    // Qt reads our files the same way.
    EXPECT_EQ(QImage(path(QStringLiteral("p.bmp"))).convertToFormat(QImage::Format_RGB32), img);

    // Larger than one block of the reader, every row different; and the same
    // picture as a top-down 32-bit file.
    QImage big(301, 900, QImage::Format_RGB32);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, qRgb(x % 256, y % 256, (y / 256) * 60 + x / 256));
    writeBmp(QStringLiteral("big.bmp"), big);
    EXPECT_EQ(wallpaper::ReadPicture(path(QStringLiteral("big.bmp"))), big);
    // The 24-bit header is reused and patched: file size 54 + 301 × 4 × 900 = 1083654, height -900
    // so rows run top-down, 32 bits per pixel, and image size 1083600. The rows are copied
    // straight from the RGB32 scan lines, which on a little-endian machine lie in memory as blue,
    // green, red, pad.
    QByteArray top32 = bmpBytes(big).left(54);
    put32(top32, 2, 54 + big.width() * 4 * big.height());
    put32(top32, 22, -big.height());
    top32[28] = 32;
    put32(top32, 34, big.width() * 4 * big.height());
    for (int y = 0; y < big.height(); ++y)
        top32.append(reinterpret_cast<const char*>(big.constScanLine(y)), big.width() * 4);
    QFile f(path(QStringLiteral("top.bmp")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(top32);
    f.close();
    EXPECT_EQ(wallpaper::ReadPicture(path(QStringLiteral("top.bmp"))), big);
}

TEST_F(ComposerTest, DamagedBmpFilesFailWithAnError)
{
    const QByteArray good = bmpBytes(Solid(40, 30, qRgb(1, 2, 3)));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Variants of the valid 40 × 30 file: half its bytes, width 0, 100000 × 100000, a data offset
    // of 0x7FFFFF00 far past the end, and a BM signature followed by filler.
    QByteArray truncated = good.left(good.size() / 2);
    QByteArray zeroWidth = good;
    put32(zeroWidth, 18, 0);
    QByteArray huge = good;
    put32(huge, 18, 100000);
    put32(huge, 22, 100000);
    QByteArray pastEnd = good;
    put32(pastEnd, 10, 0x7FFFFF00);
    const Case cases[] = {{"empty", {}}, {"truncated", truncated}, {"zero_width", zeroWidth}, {"huge", huge},
                          {"offset_past_end", pastEnd}, {"not_a_picture", QByteArray("BMxxxxxxxxxxxxxxxxxxxx")}};
    for (const Case& c : cases) {
        QFile f(path(QStringLiteral("bad.bmp")));
        // Truncate matters: without it a short case would keep the tail of the longer file written
        // before.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_THROW(wallpaper::ReadPicture(path(QStringLiteral("bad.bmp"))), std::runtime_error) << c.name;
    }
    EXPECT_THROW(wallpaper::ReadPicture(path(QStringLiteral("missing.bmp"))), std::runtime_error);
}

TEST_F(ComposerTest, JpgToBmpDecodesAtFullSizeBesideTheSource)
{
    QImage img = Solid(333, 211, qRgb(40, 120, 200));
    wallpaper::WriteJpeg(img, pic(QStringLiteral("Photo.Big.JPG")), 90);
    const QByteArray jpeg = wallpaper::ReadWholeFile(pic(QStringLiteral("Photo.Big.JPG")));
    // FF D8 is the JPEG start-of-image marker and FF C2 the progressive frame marker, whose
    // absence shows a baseline file.
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8"));
    EXPECT_FALSE(jpeg.contains("\xFF\xC2")) << "baseline, not progressive";

    const QString bmp = JpgToBmp(pic(QStringLiteral("Photo.Big.JPG")));
    // Only the last extension is swapped, so Photo.Big.JPG becomes Photo.Big.bmp beside the
    // source.
    EXPECT_EQ(QFileInfo(bmp).fileName(), QStringLiteral("Photo.Big.bmp"));
    const QImage back = wallpaper::ReadPicture(bmp);
    ASSERT_EQ(back.size(), QSize(333, 211));
    EXPECT_EQ(wallpaper::ReadWholeFile(bmp).at(28), 24);
    // A tolerance of 3 allows for JPEG loss on a solid colour.
    EXPECT_NEAR(qBlue(back.pixel(100, 100)), 200, 3);
    EXPECT_NEAR(qRed(back.pixel(100, 100)), 40, 3);
}

TEST_F(ComposerTest, DecodeJpegToBmpWritesWhatTheDecoderGives)
{
    // Odd width (padded rows), many blocks of rows, every row different.
    QImage img(1001, 1500, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7) % 256, (y * 3) % 256, (x + y) % 256));
    const QByteArray jpeg = wallpaper::EncodeJpeg(img, 90);
    // The BMP is compared with what the decoder itself yields, not with the lossy source, so the
    // match must be exact.
    const QImage decoded = wallpaper::DecodeJpeg(jpeg, QStringLiteral("m.jpg")).convertToFormat(QImage::Format_RGB32);
    const QString bmp = pic(QStringLiteral("Mix.bmp"));
    // A different picture already at the target shows that an existing file is replaced.
    writeBmp(QStringLiteral("source/DeskTopBG/Mix.bmp"), Solid(1600, 1200, qRgb(1, 2, 3))); // replaced
    wallpaper::DecodeJpegToBmp(jpeg, QStringLiteral("m.jpg"), bmp);
    EXPECT_EQ(wallpaper::ReadPicture(bmp), decoded);
    // Each row is 1001 × 3 = 3003 bytes, padded to 3004; 1500 rows plus the 54-byte header give
    // 4506054.
    EXPECT_EQ(QFileInfo(bmp).size(), 54 + 3004 * 1500);

    // A JPEG that does not decode, and a file that cannot be written: told
    // apart, and the picture in place stays as it was.
    EXPECT_THROW(wallpaper::DecodeJpegToBmp(QByteArray(5000, 'x'), QStringLiteral("bad.jpg"), bmp),
                 wallpaper::JpegDecodeError);
    EXPECT_THROW(wallpaper::DecodeJpegToBmp(QByteArray(), QStringLiteral("empty.jpg"), bmp), wallpaper::JpegDecodeError);
    EXPECT_EQ(wallpaper::ReadPicture(bmp), decoded);
    // A write into a missing folder must fail with a runtime_error other than JpegDecodeError that
    // names the file; handlers are tried in order, so a JpegDecodeError is caught by the first one
    // and counted as a failure.
    try {
        wallpaper::DecodeJpegToBmp(jpeg, QStringLiteral("m.jpg"), pic(QStringLiteral("no/such/folder/Mix.bmp")));
        ADD_FAILURE() << "no error";
    } catch (const wallpaper::JpegDecodeError&) {
        ADD_FAILURE() << "a write failure is not a decode failure";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Mix.bmp"), std::string::npos);
    }
    QStringList left = QDir(pic(QString())).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList{QStringLiteral("Mix.bmp")}) << "no temporary file is left";
}

TEST_F(ComposerTest, GifToBmpDrawsTheFirstFrameOnTheLogicalScreen)
{
    // Two frames, so the (8, 4) check below tells the first frame from the second.
    ASSERT_TRUE(writeGif(pic(QStringLiteral("anim.gif")), 2));
    const QString bmp = GifToBmp(pic(QStringLiteral("anim.gif")));
    EXPECT_EQ(QFileInfo(bmp).fileName(), QStringLiteral("anim.bmp"));
    const QImage img = wallpaper::ReadPicture(bmp);
    ASSERT_EQ(img.size(), QSize(20, 10));
    // Traced: (0, 0) lies outside the frame and shows background blue; (5, 2) is the frame's
    // top-left, index 2 red; (6, 3) is a transparent middle pixel showing blue; (9, 2) is just
    // right of the frame, which spans x 5 to 8.
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 255)) << "screen background";
    EXPECT_EQ(img.pixel(5, 2), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(6, 3), qRgb(0, 0, 255)) << "transparent pixel shows the ground";
    EXPECT_EQ(img.pixel(8, 4), qRgb(255, 0, 0)) << "first frame, not the second";
    EXPECT_EQ(img.pixel(9, 2), qRgb(0, 0, 255));
}

TEST_F(ComposerTest, DamagedJpegAndGifFilesFail)
{
    // With zero frames the file holds a screen description and no image, which must still be
    // refused.
    ASSERT_TRUE(writeGif(pic(QStringLiteral("none.gif")), 0));
    EXPECT_THROW(GifToBmp(pic(QStringLiteral("none.gif"))), std::runtime_error) << "no frames";

    const QByteArray garbage(5000, 'x');
    for (const QString& name : {QStringLiteral("bad.jpg"), QStringLiteral("bad.gif")}) {
        QFile f(pic(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
        f.close();
    }
    EXPECT_THROW(JpgToBmp(pic(QStringLiteral("bad.jpg"))), std::runtime_error);
    EXPECT_THROW(GifToBmp(pic(QStringLiteral("bad.gif"))), std::runtime_error);

}

namespace {

// A JPEG of the picture, with `edit` applied to its bytes.
QByteArray jpegWith(const QImage& img, const std::function<void(QByteArray&)>& edit)
{
    QByteArray bytes = wallpaper::EncodeJpeg(img, 90);
    edit(bytes);
    return bytes;
}

// Puts a size into the baseline frame header (SOF0) of a JPEG.
void claimJpegSize(QByteArray& jpeg, int width, int height)
{
    // After the FF C0 marker come a 2-byte length and a precision byte, then height and width as
    // big-endian 16-bit values; 16384 is written as 40 00.
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
}

// A GIF of 36 bytes whose screen and frame claim the size given.
QByteArray tinyGif(int width, int height)
{
    QByteArray gif("GIF89a");
    // Writes low byte first; for example 1000 becomes E8 03.
    auto le16 = [&gif](int v) { gif += char(v & 0xFF); gif += char(v >> 8); };
    le16(width);
    le16(height);
    gif += QByteArray("\x80\x00\x00", 3);                    // a global colour table of 2 entries
    gif += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    gif += ',';
    le16(0);
    le16(0);
    le16(width);
    le16(height);
    gif += QByteArray("\x00\x02\x02\x4C\x01\x00;", 7); // LZW data of one pixel, end
    return gif;
}

} // namespace

// libjpeg fills a damaged JPEG with grey and only warns: such a file is refused,
// and so is a header claiming a picture the limit or the file's size rules out,
// before the pixels are allocated.
TEST_F(ComposerTest, DamagedAndOversizedJpegAndGifHeadersAreRefused)
{
    const QImage photo = Solid(64, 64, qRgb(9, 9, 9));
    struct Case {
        const char* name;
        QByteArray bytes;
        bool jpeg;
    };
    // The JPEG cases cut the data at two thirds, insert markers 20 bytes before the end, or patch
    // the frame header to claim a size too large for the limit or for the roughly 600 bytes of
    // data.
    const Case cases[] = {
        {"jpeg cut in its data", jpegWith(photo, [](QByteArray& b) { b.truncate(b.size() * 2 / 3); }), true},
        {"jpeg with a marker in its data", jpegWith(photo, [](QByteArray& b) { b.insert(b.size() - 20, "\xFF\xD0\xFF\xD0"); }), true},
        {"jpeg claiming 16384 x 16384", jpegWith(photo, [](QByteArray& b) { claimJpegSize(b, 16384, 16384); }), true},
        {"jpeg claiming 8000 x 8000 in 600 bytes", jpegWith(photo, [](QByteArray& b) { claimJpegSize(b, 8000, 8000); }), true},
        {"gif of 36 bytes claiming 16384 x 16384", tinyGif(16384, 16384), false},
        {"gif of 36 bytes claiming 1000 x 1000", tinyGif(1000, 1000), false},
    };
    for (const Case& c : cases) {
        const QString file = pic(QStringLiteral("bad.bmp"));
        // The casts to void give both branches one type, so a single EXPECT_THROW covers either
        // decoder.
        EXPECT_THROW(c.jpeg ? (void)wallpaper::DecodeJpeg(c.bytes, QStringLiteral("bad.jpg")) : (void)wallpaper::DecodeGif(c.bytes, QStringLiteral("bad.gif")),
                     std::runtime_error)
            << c.name;
        if (c.jpeg) {
            EXPECT_THROW(wallpaper::DecodeJpegToBmp(c.bytes, QStringLiteral("bad.jpg"), file), wallpaper::JpegDecodeError) << c.name;
        }
        // bad.bmp is never created by this test, so the check shows that no failing case wrote a
        // file.
        EXPECT_FALSE(QFileInfo::exists(file)) << c.name;
    }
    // The same tiny GIF at a size its bytes can hold decodes.
    EXPECT_EQ(wallpaper::DecodeGif(tinyGif(1, 1), QStringLiteral("ok.gif")).size(), QSize(1, 1));
    EXPECT_EQ(wallpaper::DecodeJpeg(jpegWith(photo, [](QByteArray&) {}), QStringLiteral("ok.jpg")).size(), QSize(64, 64));
}

TEST_F(ComposerTest, ToBmpFileChoosesByTheLowerCasedExtension)
{
    wallpaper::WriteJpeg(Solid(8, 8, qRgb(9, 9, 9)), pic(QStringLiteral("x.JPEG")), 90);
    ASSERT_TRUE(writeGif(pic(QStringLiteral("y.GIF")), 1));
    // A BMP path is returned unchanged whatever its case, without the file existing; JPEG and GIF
    // become a lower-case .bmp beside them; other or missing extensions give an empty string.
    EXPECT_EQ(ToBmpFile(pic(QStringLiteral("a.BMP"))), pic(QStringLiteral("a.BMP")));
    EXPECT_EQ(QFileInfo(ToBmpFile(pic(QStringLiteral("x.JPEG")))).fileName(), QStringLiteral("x.bmp"));
    EXPECT_EQ(QFileInfo(ToBmpFile(pic(QStringLiteral("y.GIF")))).fileName(), QStringLiteral("y.bmp"));
    EXPECT_EQ(ToBmpFile(pic(QStringLiteral("z.png"))), QString());
    EXPECT_EQ(ToBmpFile(pic(QStringLiteral("noext"))), QString());
}
