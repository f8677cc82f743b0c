// The result test mode: the phone result modal over a finished match in the whole program.
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "program_run.h"

namespace velkora::test {
namespace {

TEST(ProgramResult, MatchEndModalCapture) {
    if (run("command -v xvfb-run >/dev/null").exit_code != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const auto dir = fresh_dir("result");
    const auto png = dir / "result.png";
    const RunResult r =
        run("VELKORA_TEST_DATA='" + dir.string() +
            "' QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x1024x24' '" +
            std::string(VELKORA_EXE) + "' --qa=result --capture='" + png.string() + "'");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("QA_PHASE match_end\n"), std::string::npos) << r.out;
    const QImage image(QString::fromStdString(png.string()));
    ASSERT_EQ(image.size(), QSize(450, 900));
    // The highlighted "LA REVANCHE" button, the opponent's score tile and the modal's panel.
    const struct {
        QPoint at;
        QColor colour;
    } probes[] = {{{60, 740}, QColor(0xff, 0xd0, 0x47)}, {{400, 170}, QColor(0xf9, 0xe8, 0xdc)}};
    for (const auto& p : probes) {
        const QColor c(image.pixel(p.at));
        EXPECT_LE(std::abs(c.red() - p.colour.red()) + std::abs(c.green() - p.colour.green()) +
                      std::abs(c.blue() - p.colour.blue()),
                  36)
            << p.at.x() << "," << p.at.y() << " " << c.name().toStdString();
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace velkora::test
