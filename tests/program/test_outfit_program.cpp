// The live match screen, and the close view of the near base where the club's side waits in its kit.
#include <gtest/gtest.h>

#include <QImage>

#include "program_run.h"

namespace velkora::test {
namespace {

bool xvfb() {
    return run("command -v xvfb-run >/dev/null").exit_code == 0;
}

RunResult run_mode(const std::filesystem::path& dir, const std::string& mode, const std::filesystem::path& png) {
    return run("VELKORA_TEST_DATA='" + dir.string() +
               "' QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x1024x24' '" VELKORA_EXE
               "' --qa=" + mode + " --capture='" + png.string() + "'");
}

// Pixels of a band of rows near the club's teal ("21b9ab"); the bunkers' blue and red are not.
int teal_pixels(const QImage& img, int top, int bottom) {
    int teal = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            teal += c.green() > c.red() + 50 && c.blue() > c.red() + 40 && std::abs(c.green() - c.blue()) < 50;
        }
    return teal;
}

} // namespace

TEST(ProgramOutfits, LiveMatchAndTheCloseViewOfTheKit) {
    if (!xvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const auto dir = fresh_dir("outfits");
    const auto live = dir / "live.png", close = dir / "closeup.png";
    RunResult r = run_mode(dir, "live", live);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const QImage field(QString::fromStdString(live.string()));
    ASSERT_EQ(field.size(), QSize(450, 900));
    EXPECT_NE(r.out.find("QA_PHASE live\n"), std::string::npos) << r.out;

    r = run_mode(dir, "closeup", close);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("QA_PHASE prep\n"), std::string::npos) << r.out;
    const QImage near_base(QString::fromStdString(close.string()));
    EXPECT_GT(teal_pixels(near_base, 40, 660), 3000) << "the near side's jerseys up close";
    std::filesystem::remove_all(dir);
}

} // namespace velkora::test
