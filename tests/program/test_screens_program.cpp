// The home screen, the layout library and launched matches, as a user starts them under a
// virtual X display.
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "program_run.h"

namespace velkora::test {
namespace {

bool xvfb_present() {
    return run("command -v xvfb-run >/dev/null").exit_code == 0;
}

std::string display_command(const std::string& user, const std::string& args) {
    return "VELKORA_TEST_DATA='" + user +
           "' QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x1024x24' '" +
           std::string(VELKORA_EXE) + "' " + args;
}

bool near(QRgb pixel, QColor expected, int tolerance = 12) {
    const QColor c(pixel);
    return std::abs(c.red() - expected.red()) <= tolerance &&
           std::abs(c.green() - expected.green()) <= tolerance &&
           std::abs(c.blue() - expected.blue()) <= tolerance;
}

struct Shot {
    RunResult run;
    QImage image;
};

Shot capture(const std::string& mode) {
    const auto dir = fresh_dir("screens-" + mode);
    const auto png = dir / (mode + ".png");
    Shot s;
    s.run = run(display_command(dir.string(), "--qa=" + mode + " --capture='" + png.string() + "'"));
    s.image = QImage(QString::fromStdString(png.string()));
    std::filesystem::remove_all(dir);
    return s;
}

TEST(ProgramScreens, HomeScreenCapture) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const Shot s = capture("menu");
    EXPECT_EQ(s.run.exit_code, 0) << s.run.out;
    ASSERT_EQ(s.image.size(), QSize(450, 900));
    // The yellow play button across the hero, the blue team tile, the green recruit tile.
    EXPECT_TRUE(near(s.image.pixel(380, 505), QColor(0xff, 0xd0, 0x47)))
        << QColor(s.image.pixel(380, 505)).name().toStdString();
    EXPECT_TRUE(near(s.image.pixel(200, 625), QColor(0x24, 0x77, 0xa5)));
    EXPECT_TRUE(near(s.image.pixel(420, 625), QColor(0x16, 0x84, 0x5b)));
    // The hero picture: not the panel's plain fill.
    int coloured = 0;
    for (int x = 30; x < 420; x += 10)
        coloured += !near(s.image.pixel(x, 420), QColor(0x18, 0x35, 0x4b), 30);
    EXPECT_GT(coloured, 20);
}

TEST(ProgramScreens, LibraryTutorialAndLiveModes) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const struct {
        const char* mode;
        const char* phase;
    } cases[] = {{"library", "menu"}, {"tutorial", "prep"}, {"live", "live"}};
    for (const auto& c : cases) {
        const Shot s = capture(c.mode);
        EXPECT_EQ(s.run.exit_code, 0) << c.mode << "\n" << s.run.out;
        EXPECT_NE(s.run.out.find(std::string("QA_PHASE ") + c.phase + "\n"), std::string::npos) << s.run.out;
        EXPECT_EQ(s.image.size(), QSize(450, 900)) << c.mode;
    }
}

TEST(ProgramScreens, CareerModes) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    for (const char* mode : {"league", "season-end", "career-path"}) {
        const Shot s = capture(mode);
        EXPECT_EQ(s.run.exit_code, 0) << mode << "\n" << s.run.out;
        EXPECT_NE(s.run.out.find("QA_PHASE menu\n"), std::string::npos) << s.run.out;
        ASSERT_EQ(s.image.size(), QSize(450, 900)) << mode;
        if (std::string(mode) != "season-end") continue;
        // The champion's cup, drawn in gold above the headline.
        int gold = 0, bronze = 0;
        for (int y = 96; y < 246; ++y)
            for (int x = 150; x < 300; ++x) {
                gold += near(s.image.pixel(x, y), QColor(0xf3, 0xc6, 0x4f), 16);
                bronze += near(s.image.pixel(x, y), QColor(0xce, 0x89, 0x56), 16);
            }
        EXPECT_GT(gold, 2500);
        EXPECT_LT(bronze, 100);
    }
}

} // namespace
} // namespace velkora::test
