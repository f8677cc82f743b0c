// The shop's test modes as the built program draws them under a virtual X display: the frame,
// the wallet, the tiles and the 3D figure on its turntable.
#include <QColor>
#include <QImage>
#include <cstdlib>

#include <gtest/gtest.h>

#include "program_capture.h"

namespace velkora::test {
namespace {

// Share of the rectangle's pixels near the colour.
double share(const QImage& image, QRect r, QColor colour, int tolerance = 8) {
    int hits = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            hits += near(image.pixel(x, y), colour, tolerance);
    return double(hits) / (r.width() * r.height());
}

// The turntable of the gallery in the shop modal, in window pixels at 450 × 900.
const QRect TURNTABLE(30, 138, 390, 248);

TEST(ProgramShop, ShopModeDrawsTheFrameTilesAndTheFigure) {
    const Shot s = capture("shop");
    if (s.run.out.empty() && s.image.isNull()) GTEST_SKIP() << "xvfb-run is not installed";
    EXPECT_EQ(s.run.exit_code, 0) << s.run.out;
    ASSERT_EQ(s.image.size(), QSize(450, 900));
    // The background shows around the figure, which covers a good part of it.
    const double ground = share(s.image, TURNTABLE, QColor(0xd7, 0xed, 0xf4));
    EXPECT_GT(ground, 0.05);
    EXPECT_LT(ground, 0.9) << "a figure stands on the stage";
    // The white selectors at the top and the light tile cards below the pickers.
    EXPECT_TRUE(near(s.image.pixel(240, 66), Qt::white, 6));
    EXPECT_TRUE(near(s.image.pixel(200, 122), Qt::white, 6));
    EXPECT_GT(share(s.image, QRect(30, 450, 390, 260), QColor(0xf4, 0xfb, 0xff), 4) +
                  share(s.image, QRect(30, 450, 390, 260), QColor(0xff, 0xf4, 0xcf), 4),
              0.3);
    // The yellow action button.
    EXPECT_TRUE(near(s.image.pixel(225, 770), QColor(0xff, 0xd0, 0x47), 20));
}

TEST(ProgramShop, IdentityModeShowsTheBackOfTheFirstPlayer) {
    const Shot s = capture("shop-identity");
    if (s.run.out.empty() && s.image.isNull()) GTEST_SKIP() << "xvfb-run is not installed";
    EXPECT_EQ(s.run.exit_code, 0) << s.run.out;
    ASSERT_EQ(s.image.size(), QSize(450, 900));
    // The jersey fills the close view; its printed name and number are near white.
    EXPECT_LT(share(s.image, TURNTABLE, QColor(0xd7, 0xed, 0xf4)), 0.8);
    EXPECT_GT(share(s.image, TURNTABLE, QColor(0xf2, 0xf2, 0xf2), 24), 0.01);
}

} // namespace
} // namespace velkora::test
