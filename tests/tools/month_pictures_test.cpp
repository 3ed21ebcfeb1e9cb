// The supplied month pictures: drawn by the calendar control on white, without
// a selection, one file per month in the program directory.

#include "calendar/month_picture.h"

#include "platform/fonts.h"
#include "wallpaper/bmp_file.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using calendar::DrawMonthPicture;
using calendar::MonthPictureName;

// The selected day's green gradient (#00AE53 to #00D565) and its frame (#009346).
bool IsSelectionColour(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    return r == 0 && ((g >= 0xAE && g <= 0xD5 && b >= 0x53 && b <= 0x65) || (g == 0x93 && b == 0x46));
}

TEST(MonthPicture, IsTheMonthGridOnWhiteWithoutSelection)
{
    const QImage feb = DrawMonthPicture(2024, 2);
    ASSERT_EQ(feb.size(), QSize(350, 300));

    int white = 0, ink = 0, selection = 0;
    for (int y = 0; y < feb.height(); ++y)
        for (int x = 0; x < feb.width(); ++x) {
            const QRgb c = feb.pixel(x, y);
            if ((c & 0xFFFFFF) == 0xFFFFFF)
                ++white;
            else
                ++ink;
            if (IsSelectionColour(c))
                ++selection;
        }
    // Mostly white ground, so that only the drawing shows in the mix.
    EXPECT_GT(white, feb.width() * feb.height() / 2);
    EXPECT_GT(ink, 5000) << "the grid and its texts are drawn";
    EXPECT_EQ(selection, 0);
    EXPECT_EQ(feb.pixel(349, 299) & 0xFFFFFF, 0xFFFFFFu);

    // Another month draws another grid.
    EXPECT_NE(DrawMonthPicture(2024, 3), feb);
}

// Keyed on pure white in the wallpaper mix, a picture must hold no smoothed
// letter edges: those would mix in as a pale fringe on a dark background. Every
// pixel is the white ground or one of the colours the calendar paints.
TEST(MonthPicture, HasHardEdgedLettersOnly)
{
    const QSet<QRgb> painted{0xFFFFFF, 0x4F4F4F, 0xFF0000, 0x008000, 0xFF8000, 0x5353FF, 0xFFE8DD,
                             0xEBEBEB, 0x000000, 0xC5C5C5};
    for (const auto& [year, month] : {std::pair{2024, 2}, std::pair{2025, 10}}) {
        const QImage picture = DrawMonthPicture(year, month);
        QSet<QRgb> other;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (const QRgb c = picture.pixel(x, y) & 0xFFFFFF; !painted.contains(c))
                    other.insert(c);
        EXPECT_TRUE(other.isEmpty()) << year << "-" << month << ": " << other.size() << " blended colours";
    }
}

// The pixels of one colour in a rectangle of a picture, as a mask.
QImage ColourMask(const QImage& picture, const QRect& rect, QRgb colour)
{
    QImage mask(rect.size(), QImage::Format_Mono);
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x)
            mask.setPixel(x, y, (picture.pixel(rect.x() + x, rect.y() + y) & 0xFFFFFF) == colour ? 1 : 0);
    return mask;
}

// Drawn for a week that starts on Monday (as the wallpaper does while the
// calendar shows such weeks): the first header is 星期一, the last two are the
// red weekend, and the 休/班 marks are there when asked for.
TEST(MonthPicture, MondayFirstWithMarks)
{
    const lunar::OffDays offDays;
    calendar::MonthPictureOptions options;
    options.MondayFirst = true;
    const QImage monday = DrawMonthPicture(2026, 2, options);
    const QImage sunday = DrawMonthPicture(2026, 2);
    ASSERT_EQ(monday.size(), QSize(350, 300));
    // The control as the picture draws it: 350 x 300 without the title, the
    // grid at (2, 2); seven columns of (346 - 6) / 7 - 1 pixels after the
    // 6-pixel first column, and an 18-pixel header row.
    const int colWidth = (346 - 6) / 7 - 1;
    const auto header = [&](int col) { return QRect(2 + 6 + (col - 1) * colWidth, 2, colWidth, 14); };
    constexpr QRgb Grey = 0x4F4F4F, Red = 0xFF0000;
    // 星期一: column 1 of the Monday week, column 2 of the Sunday week.
    EXPECT_EQ(ColourMask(monday, header(1), Grey), ColourMask(sunday, header(2), Grey));
    EXPECT_NE(ColourMask(monday, header(1), Grey), ColourMask(monday, header(2), Grey)) << "星期一, then 星期二";
    // 星期日 last, in red; 星期六 before it.
    EXPECT_EQ(ColourMask(monday, header(7), Red), ColourMask(sunday, header(1), Red));
    EXPECT_EQ(ColourMask(monday, header(6), Red), ColourMask(sunday, header(7), Red));

    // With the marks: 休 of 春节 (15 to 23 February) in red, 班 on the 14th and 28th.
    options.OffDays = &offDays;
    const QImage marked = DrawMonthPicture(2026, 2, options);
    EXPECT_NE(marked, monday);
    int markPixels = 0;
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x)
            if ((marked.pixel(x, y) & 0xFFFFFF) == 0xE00000 || (marked.pixel(x, y) & 0xFFFFFF) == 0x505050)
                ++markPixels;
    EXPECT_GT(markPixels, 50);
}

TEST(MonthPicture, FileNamesAreSixDigits)
{
    EXPECT_EQ(MonthPictureName(2024, 1), QStringLiteral("202401.bmp"));
    EXPECT_EQ(MonthPictureName(2040, 12), QStringLiteral("204012.bmp"));
}

// The build draws every month of 2024..2040 into the program directory.
TEST(MonthPicture, BuildSuppliesEveryMonthOf2024To2040)
{
    const QByteArray dist = qgetenv("DORVEL_DIST_DIR");
    if (dist.isEmpty())
        GTEST_SKIP() << "DORVEL_DIST_DIR not set";
    const QDir dir(QString::fromLocal8Bit(dist) + QStringLiteral("/source/Month"));
    int found = 0;
    for (int year = 2024; year <= 2040; ++year)
        for (int month = 1; month <= 12; ++month) {
            const QString path = dir.filePath(MonthPictureName(year, month));
            ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
            ++found;
        }
    EXPECT_EQ(found, 204);
    // Readable by the composer at the size its layout counts on.
    for (const char* name : {"202401.bmp", "202612.bmp", "204012.bmp"})
        EXPECT_EQ(wallpaper::ReadPicture(dir.filePath(QString::fromLatin1(name))).size(), QSize(350, 300));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("202312.bmp"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("204101.bmp"))));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InstallFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
