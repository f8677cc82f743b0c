/*
 * Starts Main with different switches and data folders and checks what comes up: services, home
 * page, test mode, capture and exit code. Frames are stepped by hand with frame(), and pump() runs
 * the event loop, which the capture tests need before they can see the quit request. The last test
 * points the program at an incomplete data folder to reach the error page.
 */
#include <fstream>

#include <QLabel>

#include "platform/qt/canvas.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

class Startup : public ShellTest {};

TEST_F(Startup, NormalStartSetsEveryServiceUpAndShowsTheHomePage) {
    Main& g = make();
    EXPECT_FALSE(g.data_failed());
    EXPECT_NE(g.home_menu, nullptr);
    // The whole list is compared, so the order in which services start matters as well as their
    // presence.
    EXPECT_EQ(g.online->started, (std::vector<std::string>{"online", "playtime", "social", "liveops",
                                                           "game_configuration", "official_layouts"}));
    EXPECT_FALSE(g.online->playtime_measure); // the test-data folder turns measuring off
    EXPECT_TRUE(g.touch_mode);
    EXPECT_FALSE(g.home_menu->findChildren<QLabel*>().isEmpty());
}

TEST_F(Startup, TestModeSkipsTheDownloadsAndTheLaterSwitchWins) {
    Main& g = make({"--qa=live", "--capture=/tmp/a.png", "--qa=varaude-base", "--capture=/tmp/b.png"});
    EXPECT_EQ(g.qa_mode, "varaude-base");
    EXPECT_EQ(g.capture_path, "/tmp/b.png");
    EXPECT_EQ(g.selected_layout, 1);
    const auto& s = g.online->started;
    EXPECT_EQ(std::find(s.begin(), s.end(), "game_configuration"), s.end());
    EXPECT_EQ(std::find(s.begin(), s.end(), "official_layouts"), s.end());
}

TEST_F(Startup, CaptureAfterNinetyFramesThenQuit) {
    const auto png = folder / "menu.png";
    Main& g = make({"--qa=menu", "--capture=" + png.string()});
    frame(0); // the first frame counts too
    // Frame(0) plus CAPTURE_FRAMES - 2 more makes one frame too few: for a count of 10, 1 + 8 = 9.
    // The single frame after the check completes it.
    for (int i = 0; i < Main::CAPTURE_FRAMES - 2; ++i)
        frame(1.0 / 60);
    pump();
    EXPECT_FALSE(g.captured);
    frame(1.0 / 60);
    EXPECT_TRUE(g.captured);
    pump();
    EXPECT_TRUE(g.quit_requested());
    EXPECT_EQ(g.exit_code(), 0);
    EXPECT_TRUE(std::filesystem::exists(png));
}

TEST_F(Startup, WithoutCaptureATestModeNeverQuits) {
    Main& g = make({"--qa=menu"});
    for (int i = 0; i < 200; ++i)
        frame(1.0 / 60);
    pump();
    EXPECT_FALSE(g.captured);
    EXPECT_FALSE(g.quit_requested());
}

TEST_F(Startup, BrokenDataShowsTheErrorPageAndATestRunFails) {
    const auto dir = temp_folder("packed");
    std::filesystem::create_directories(dir / "data");
    for (const char* f : {"roster-source.json", "layouts.json"}) {
        std::filesystem::copy_file(packed_dir() / "data" / f, dir / "data" / f);
    }
    const auto packed = packed_dir();
    // This setting outlives the call, so it is put back straight after make(), before an ASSERT
    // can leave the test early.
    set_packed_dir(dir); // no regles.json there
    const auto png = folder / "error.png";
    Main& g = make({"--capture=" + png.string()});
    set_packed_dir(packed);
    EXPECT_TRUE(g.data_failed());
    EXPECT_EQ(g.home_menu, nullptr);
    EXPECT_EQ(g.audio, nullptr);
    auto* error = g.canvas()->findChild<QLabel*>(QStringLiteral("StartupError"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("Impossible de lancer Velkora Ravu — The Game\n\n")));
    EXPECT_TRUE(error->text().contains(QStringLiteral("Fichier absent")));
    for (int i = 0; i < 5; ++i)
        frame(1.0 / 60);
    pump();
    EXPECT_TRUE(g.quit_requested());
    // The picture is saved, yet the code is 1: a successful capture does not hide the data
    // failure.
    EXPECT_EQ(g.exit_code(), 1);
    EXPECT_TRUE(std::filesystem::exists(png));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace velkora::test
