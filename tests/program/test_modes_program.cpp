// Every test mode as a user starts it under a virtual X display: its exit code, its phase line and
// its picture, and the interface self-test of the interaction mode.
#include <QColor>
#include <QImage>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_run.h"

namespace velkora::test {
namespace {

// Starts the program in its test modes and checks the exit code, the printed lines and the
// captured picture. run_mode() makes a fresh folder, lets an optional callback put files there,
// runs the mode and loads the capture. It leaves the folder in place, so the caller reads what it
// needs from it and then removes it. has() searches the output, and count_near() counts similar
// pixels in an area, which lets the tests judge the layout without comparing whole pictures.
bool xvfb() {
    return run("command -v xvfb-run >/dev/null").exit_code == 0;
}

// The image is held in memory and outlives the folder. If no capture could be loaded it is a null
// image of size 0 x 0, which the size checks catch.
struct ModeRun {
    RunResult run;
    QImage image;
    std::filesystem::path dir;
};

// Runs a mode with a capture in a fresh user folder (optionally prepared by `prepare`).
ModeRun run_mode(const std::string& mode,
                 const std::function<void(const std::filesystem::path&)>& prepare = {}) {
    ModeRun m;
    m.dir = fresh_dir("mode-" + mode);
    // An empty function counts as false and is skipped. The callback has to run before the start,
    // so that the program finds its files.
    if (prepare) prepare(m.dir);
    const auto png = m.dir / "capture.png";
    // After 170 seconds `timeout` ends a hanging run and returns 124, which fails the exit code
    // check instead of blocking the tests.
    m.run = run(
        "VELKORA_TEST_DATA='" + m.dir.string() +
        "' QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null timeout 170 xvfb-run -a -s '-screen 0 1280x1024x24' '" +
        std::string(VELKORA_EXE) + "' --qa=" + mode + " --capture='" + png.string() + "'");
    m.image = QImage(QString::fromStdString(png.string()));
    return m;
}

bool has(const RunResult& r, const std::string& text) {
    return r.out.find(text) != std::string::npos;
}

TEST(ProgramModes, InteractionSelfTestPassesAndWritesItsReport) {
    if (!xvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const ModeRun m = run_mode("varaude-interaction");
    EXPECT_EQ(m.run.exit_code, 0) << m.run.out;
    // The comma and space before the 0 matter: ", 10 failed" does not match.
    EXPECT_TRUE(has(m.run, " passed, 0 failed\n")) << m.run.out;
    EXPECT_TRUE(has(m.run, "UI_CHECKS [{\"test\":")) << m.run.out;
    EXPECT_FALSE(has(m.run, "UI BUTTON ABSENT")) << m.run.out;
    EXPECT_EQ(m.image.size(), QSize(450, 900));
    std::ifstream in(m.dir / "rapport-interface.json");
    // With exceptions turned off, a missing or broken report becomes a discarded value, which is
    // no array and fails the next assertion.
    const auto report = nlohmann::json::parse(in, nullptr, false);
    // The minimum length keeps a short or empty report from passing the loop below with little or
    // nothing checked.
    ASSERT_TRUE(report.is_array() && report.size() > 40) << report.dump();
    for (const auto& c : report)
        EXPECT_EQ(c.value("ok", false), true) << c.dump();
    std::filesystem::remove_all(m.dir);
}

TEST(ProgramModes, InteractionWithoutACaptureEndsByItsChecks) {
    if (!xvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const auto dir = fresh_dir("mode-nocapture");
    // The working directory is the test's folder too, so a report written to a relative path would
    // also be found by the check below.
    const RunResult r = run("cd '" + dir.string() + "' && VELKORA_TEST_DATA='" + dir.string() +
                            "' QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null timeout 170 xvfb-run -a -s '-screen 0 "
                            "1280x1024x24' '" +
                            std::string(VELKORA_EXE) + "' --qa=interaction");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(has(r, " passed, 0 failed\n")) << r.out;
    EXPECT_FALSE(has(r, "CAPTURE ")) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "rapport-interface.json"));
    std::filesystem::remove_all(dir);
}

TEST(ProgramModes, EveryModeEndsWithItsPhase) {
    if (!xvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const struct {
        const char* mode;
        const char* phase;
    } cases[] = {{"menu", "menu"},    {"library", "menu"},      {"editor", "menu"},
                 {"varaude", "prep"}, {"varaude-base", "prep"}, {"varaude-live", "live"},
                 {"match", "prep"},   {"emotes", "prep"},       {"result-details", "match_end"}};
    for (const auto& c : cases) {
        const ModeRun m = run_mode(c.mode);
        EXPECT_EQ(m.run.exit_code, 0) << c.mode << "\n" << m.run.out;
        // The line break ends the phase name, so a longer name that merely begins the same way
        // does not match.
        EXPECT_TRUE(has(m.run, std::string("QA_PHASE ") + c.phase + "\n")) << c.mode << "\n" << m.run.out;
        EXPECT_EQ(m.image.size(), QSize(450, 900)) << c.mode;
        std::filesystem::remove_all(m.dir);
    }
}

// Unlike a test per channel, the tolerance covers the sum of the three differences: with 90, a
// pixel off by 20, 30 and 30 counts (80), one off by 40 in each does not (120). The bottom and
// right of a QRect are its last row and column, hence the <= in both loops.
int count_near(const QImage& image, const QRect& area, QColor colour, int tolerance) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c(image.pixel(x, y));
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                     std::abs(c.blue() - colour.blue()) <=
                 tolerance;
        }
    return n;
}

TEST(ProgramModes, BaseModeFramesSlotTwoAndEmotesShowFourFaces) {
    if (!xvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const ModeRun base = run_mode("varaude-base");
    ASSERT_EQ(base.image.size(), QSize(450, 900)) << base.run.out;
    // The chosen card (slot 1, the second) wears the orange frame; the first does not.
    const QColor frame(0xff, 0xa0, 0x2a);
    // The strip has 84 * 8 = 672 pixels, of which more than 40 must be near the orange. The other
    // card's strip may hold fewer than 10.
    EXPECT_GT(count_near(base.image, QRect(96, 776, 84, 8), frame, 90), 40);
    EXPECT_LT(count_near(base.image, QRect(12, 776, 80, 8), frame, 90), 10);
    std::filesystem::remove_all(base.dir);

    const ModeRun emotes = run_mode("emotes");
    // The size comes first because the four squares, starting at y 180, 306, 432 and 558, reach
    // down to row 597. Each has 1600 pixels, and over 200 must be yellow.
    ASSERT_EQ(emotes.image.size(), QSize(450, 900)) << emotes.run.out;
    // One yellow face in each of the four emote buttons.
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(count_near(emotes.image, QRect(30, 180 + 126 * i, 40, 40), QColor(0xff, 0xcf, 0x72), 30),
                  200)
            << i;
    std::filesystem::remove_all(emotes.dir);
}

TEST(ProgramModes, LiveModeWithCountedPaint) {
    if (!xvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const ModeRun m = run_mode("live", [](const std::filesystem::path& dir) {
        std::ofstream(dir / "profil.json") << R"({"match_counted": true})";
    });
    EXPECT_EQ(m.run.exit_code, 0) << m.run.out;
    // Either phase is accepted, so a point that has already ended when the line is printed passes
    // as well.
    EXPECT_TRUE(has(m.run, "QA_PHASE live\n") || has(m.run, "QA_PHASE point_end\n")) << m.run.out;
    ASSERT_EQ(m.image.size(), QSize(450, 900));
    std::filesystem::remove_all(m.dir);
}

} // namespace
} // namespace velkora::test
