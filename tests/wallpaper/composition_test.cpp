// The composition over values: where the month picture and the note image land
// on the background, that the pictures handed in stay as they were, and the
// picture that reaches below the background's bottom.
#include "wallpaper/composition.h"

#include <gtest/gtest.h>

using wallpaper::ComposeError;
using wallpaper::ComposeWallpaper;

namespace {

constexpr QRgb Ground = qRgb(100, 100, 100);
constexpr QRgb Month = qRgb(0, 0, 200);
constexpr QRgb Note = qRgb(200, 0, 0);
// Each byte d + trunc((s - d) * 50 / 100) over the ground.
constexpr QRgb MonthMixed = qRgb(50, 50, 150);
constexpr QRgb NoteMixed = qRgb(150, 50, 50);

QImage solid(QSize size, QRgb colour)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

qint64 countOf(const QImage& img, QRgb colour)
{
    qint64 count = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            count += img.pixel(x, y) == colour;
    return count;
}

// The rectangle the pixels of one colour fill; empty when they fill none.
QRect areaOf(const QImage& img, QRgb colour)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == colour)
                r |= QRect(x, y, 1, 1);
    return countOf(img, colour) == qint64(r.width()) * r.height() ? r : QRect();
}

struct PlacementCase {
    const char* name;
    QSize month; // empty: no month picture
    QSize note;  // empty: no note image
    QRect monthArea, noteArea;
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, PicturesLandUnderEachOther50FromTheRightEdge)
{
    const PlacementCase c = GetParam();
    const QImage background = solid({1024, 768}, Ground);
    const QImage month = c.month.isEmpty() ? QImage() : solid(c.month, Month);
    const QImage note = c.note.isEmpty() ? QImage() : solid(c.note, Note);

    const QImage composed = ComposeWallpaper(background, month, note);
    ASSERT_EQ(composed.size(), QSize(1024, 768));
    EXPECT_EQ(areaOf(composed, MonthMixed), c.monthArea);
    EXPECT_EQ(areaOf(composed, NoteMixed), c.noteArea);
    const auto pixels = [](const QRect& r) { return qint64(r.width()) * r.height(); };
    EXPECT_EQ(countOf(composed, Ground), pixels(composed.rect()) - pixels(c.monthArea) - pixels(c.noteArea))
        << "everything else is the background";
    // The pictures handed in are values: none of them changed.
    EXPECT_EQ(background, solid({1024, 768}, Ground));
    EXPECT_EQ(month, c.month.isEmpty() ? QImage() : solid(c.month, Month));
    EXPECT_EQ(note, c.note.isEmpty() ? QImage() : solid(c.note, Note));
}

INSTANTIATE_TEST_SUITE_P(
    Worked, Placement,
    ::testing::Values(
        PlacementCase{"month_350x300_and_note_under_it", {350, 300}, {350, 400}, {624, 30, 350, 300}, {624, 330, 350, 400}},
        PlacementCase{"note_alone_at_row_30", {}, {308, 400}, {}, {666, 30, 308, 400}},
        PlacementCase{"month_without_note", {350, 300}, {}, {624, 30, 350, 300}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComposeWallpaper, APictureBelowTheBottomIsRefusedBeforeItIsMixed)
{
    // A note under a month picture 400 high would reach row 830.
    try {
        ComposeWallpaper(solid({1024, 768}, Ground), solid({350, 400}, Month), solid({350, 400}, Note));
        FAIL() << "no error";
    } catch (const ComposeError& e) {
        EXPECT_STREQ(e.what(), "Scan line index out of range");
        EXPECT_EQ(areaOf(e.WithMonthPicture, MonthMixed), QRect(624, 30, 350, 400)) << "the month picture only";
        EXPECT_EQ(areaOf(e.WithMonthPicture, NoteMixed), QRect());
    }
    // A month picture that does not fit itself leaves nothing mixed.
    try {
        ComposeWallpaper(solid({1024, 300}, Ground), solid({350, 290}, Month), solid({350, 400}, Note));
        FAIL() << "no error";
    } catch (const ComposeError& e) {
        EXPECT_TRUE(e.WithMonthPicture.isNull());
    }
}

} // namespace
