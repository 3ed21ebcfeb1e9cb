/*
 * Checks platform::FitOnScreen against a table of cases. Each case gives a saved window rectangle,
 * the screens' available areas with the primary one first, and the rectangle expected back, with
 * Minimum and Smallest as the size limits. The case names become the test names, and a last test
 * checks that window positions count as known.
 */
#include "platform/window_placement.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

// A saved size below this is grown to it where the screen allows, so 300 x 200 comes back as 750 x
// 500.
const QSize Minimum(750, 500);
// This is the floor when a screen is smaller than Minimum: a 640 x 400 area gives 640 x 400, and a
// 600 x 380 area still gives 640 x 400 at its top-left.
const QSize Smallest(640, 400);

struct FitCase {
    const char* name;
    QRect saved;
    QList<QRect> areas; // primary first
    QRect expected;
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

class FitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTest, WhollyOnOneScreenAndNoSmallerThanTheLayoutAllows)
{
    const FitCase& c = GetParam();
    const QRect fitted = platform::FitOnScreen(c.saved, c.areas, Minimum, Smallest);
    EXPECT_EQ(fitted, c.expected);
}

// Worked numbers: the bottom-right case gives x = 1280 - 800 = 480 and y = 770 - 600 = 170, and
// centring gives x = (1280 - 800) / 2 = 240 and y = (770 - 600) / 2 = 85.
const QRect Full(0, 0, 1280, 770);    // 1280 x 800 less a panel of 30
const QRect Scaled2(0, 0, 640, 400);  // 1280 x 800 at scale factor 2
const QRect Right(1280, 0, 1920, 1080);

INSTANTIATE_TEST_SUITE_P(
    Placement, FitTest,
    ::testing::Values(
        FitCase{"fits: as saved", QRect(10, 20, 800, 600), {Full}, QRect(10, 20, 800, 600)},
        FitCase{"below the minimum size: grown", QRect(10, 20, 300, 200), {Full}, QRect(10, 20, 750, 500)},
        FitCase{"past the bottom right: moved in", QRect(700, 400, 800, 600), {Full}, QRect(480, 170, 800, 600)},
        FitCase{"above and left of the screen: moved in", QRect(-50, -8, 900, 700), {Full}, QRect(0, 0, 900, 700)},
        FitCase{"on no screen: centred on the primary one", QRect(-5000, -5000, 800, 600), {Full, Right},
                QRect(240, 85, 800, 600)},
        FitCase{"scale factor 2: shrunk to the screen", QRect(-55, -65, 750, 500), {Scaled2}, QRect(0, 0, 640, 400)},
        FitCase{"a screen smaller than the layout: its top-left corner", QRect(-10, -10, 750, 500),
                {QRect(0, 0, 600, 380)}, QRect(0, 0, 640, 400)},
        FitCase{"mostly on the second screen: stays there", QRect(1200, 100, 800, 600), {Full, Right},
                QRect(1280, 100, 800, 600)},
        FitCase{"larger than the second screen: shrunk to it", QRect(1300, 0, 2400, 1200), {Full, Right},
                QRect(1280, 0, 1920, 1080)},
        FitCase{"no screens: as saved", QRect(-20, 30, 300, 600), {}, QRect(-20, 30, 750, 600)}),
    [](const ::testing::TestParamInfo<FitCase>& info) {
        // Test names may hold only letters, digits and underscores, so each other character
        // becomes '_', and "fits: as saved" gives "fits__as_saved".
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(WindowPositions, KnownExceptUnderWayland)
{
    // The tests run on the offscreen platform, which places windows where asked.
    EXPECT_TRUE(platform::WindowPositionsKnown());
}

} // namespace
