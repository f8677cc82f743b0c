// The gear test page: the model pictures, five figures in their gear and the two close views.
#include <gtest/gtest.h>

#include <QImage>

#include "program_run.h"

namespace velkora::test {
namespace {

bool xvfb() {
    return run("command -v xvfb-run >/dev/null").exit_code == 0;
}

int near_colour(const QImage& img, const QRect& area, const QColor& want, int tolerance) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += std::abs(c.red() - want.red()) <= tolerance &&
                 std::abs(c.green() - want.green()) <= tolerance &&
                 std::abs(c.blue() - want.blue()) <= tolerance;
        }
    return n;
}

} // namespace

TEST(ProgramGear, ModelPicturesAndFiguresInTheirGear) {
    if (!xvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const auto dir = fresh_dir("gear");
    const auto png = dir / "gear.png";
    const RunResult r =
        run("VELKORA_TEST_DATA='" + dir.string() +
            "' QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x1024x24' '" VELKORA_EXE
            "' --qa=gear --capture='" +
            png.string() + "'");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const QImage img(QString::fromStdString(png.string()));
    ASSERT_EQ(img.size(), QSize(450, 900));
    // The 35 pictures in their ink and accent.
    const QRect swatches(0, 34, 450, 310);
    EXPECT_GT(near_colour(img, swatches, QColor(0x24, 0x77, 0xa5), 6), 35 * 150);
    EXPECT_GT(near_colour(img, swatches, QColor(0xef, 0x8b, 0x46), 6), 35 * 5);
    // The five figures stand in their kits, lit; the close views show more than the backdrop.
    const QRect figures(0, 348, 450, 360);
    for (const QColor& kit : {QColor(0x21, 0xb9, 0xab), QColor(0xe3, 0x54, 0x69), QColor(0x3d, 0x5a, 0xfe)})
        EXPECT_GT(near_colour(img, figures, kit, 60), 200) << kit.name().toStdString();
    for (const QRect& view : {QRect(0, 712, 224, 188), QRect(226, 712, 224, 188)}) {
        const QColor backdrop = img.pixelColor(view.topLeft() + QPoint(2, 2));
        EXPECT_LT(near_colour(img, view, backdrop, 10), view.width() * view.height() * 6 / 10);
    }
    std::filesystem::remove_all(dir);
}

} // namespace velkora::test
