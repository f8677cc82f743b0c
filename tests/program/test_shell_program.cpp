// The whole program as a new user starts it, under a virtual X display.
#include <fstream>

#include <gtest/gtest.h>

#include "program_run.h"

namespace velkora::test {
namespace {

// Builds a shell command that runs the program on its own virtual screen, with user as its data
// folder. The -a switch lets xvfb-run pick a free display number, so runs side by side do not
// collide, and the null driver spares OpenAL the need for a sound device. The user and exe paths
// are quoted here, but args goes in as it is, so callers quote the paths inside it.
std::string under_display(const std::string& user, const std::string& args,
                          const std::string& exe = VELKORA_EXE) {
    return "VELKORA_TEST_DATA='" + user +
           "' QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 "
           "1280x1024x24' '" +
           exe + "' " + args;
}

// Width and height from a PNG's header; {0, 0} when the file is no PNG.
std::pair<int, int> png_size(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // 24 bytes reach just past the size: 8 of signature, 4 of chunk length, 4 of chunk type, then
    // width and height at 16 and 20.
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    // A file that is absent or shorter than 24 bytes leaves the stream failed and also gives {0,
    // 0}.
    if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    // PNG stores numbers with the high byte first: 00 00 01 C2 is 256 + 194 = 450.
    auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    return {be(16), be(20)};
}

TEST(ProgramShell, StartsToTheHomePageAndCapturesIt) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const auto dir = fresh_dir("shell");
    const auto png = dir / "menu.png";
    const RunResult r = run(under_display(dir.string(), "--qa=menu --capture='" + png.string() + "'"));
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("CAPTURE " + png.string() + " 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("QA_PHASE menu\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("QA_FPS "), std::string::npos) << r.out;
    EXPECT_EQ(png_size(png), std::make_pair(450, 900));
    // The test mode does not write the preferences.
    EXPECT_FALSE(std::filesystem::exists(dir / "profil.json"));
    std::filesystem::remove_all(dir);
}

// The texts cover a file cut short, a list in place of an object, values of the wrong type and
// numbers out of range. Each gets a fresh folder, so nothing carries over from the run before.
TEST(ProgramShell, DamagedPreferencesNeverStopTheStart) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    for (const char* text :
         {"{\"volume\": ", "[1, 2, 3]", "{\"volume\": 7, \"level\": \"x\", \"profile\": []}",
          "{\"layout\": 1e308, \"profile\": {\"wins\": -3}}"}) {
        const auto dir = fresh_dir("prefs");
        std::ofstream(dir / "profil.json") << text;
        std::ofstream(dir / "menu-music.cfg") << "peut-être";
        const auto png = dir / "menu.png";
        const RunResult r = run(under_display(dir.string(), "--qa=menu --capture='" + png.string() + "'"));
        EXPECT_EQ(r.exit_code, 0) << text << "\n" << r.out;
        EXPECT_EQ(png_size(png), std::make_pair(450, 900)) << text;
        std::filesystem::remove_all(dir);
    }
}

// The process must fail with code 1 and still draw its error page, so the capture is checked for
// the usual size as well.
TEST(ProgramShell, BrokenInstallCapturesTheErrorPageAndFails) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const auto dir = fresh_dir("broken");
    const auto user = fresh_dir("broken-user");
    const auto exe = install_copy(dir);
    std::filesystem::create_directories(dir / "data");
    std::ofstream(dir / "data" / "roster-source.json") << "{\"equipe_a\": [";
    const auto png = dir / "error.png";
    const RunResult r =
        run(under_display(user.string(), "--qa=menu --capture='" + png.string() + "'", exe.string()));
    EXPECT_EQ(r.exit_code, 1) << r.out;
    // The text stops after the prefix because the parser's own detail follows it.
    EXPECT_NE(r.out.find("Impossible de lancer Velkora Ravu — The Game\n\nJSON invalide : "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("CAPTURE " + png.string() + " 0\n"), std::string::npos) << r.out;
    EXPECT_EQ(png_size(png), std::make_pair(450, 900));
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(user);
}

// An empty object is readable JSON without a layout, so the complaint about that key proves that
// the program got as far as checking the room file. Nothing here needs xvfb-run, so the test does
// not skip without it.
TEST(ProgramShell, RoomServerStartsWithoutADisplay) {
    const auto dir = fresh_dir("room");
    const auto room = dir / "room.json";
    std::ofstream(room) << "{}";
    const RunResult r =
        run("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM VELKORA_TEST_DATA='" + dir.string() +
            "' '" + std::string(VELKORA_EXE) + "' --room='" + room.string() + "'");
    EXPECT_NE(r.exit_code, 0);
    EXPECT_EQ(r.exit_code, 3) << r.out;
    EXPECT_NE(r.out.find("Fichier de salle invalide : clé absente layout."), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("could not connect to display"), std::string::npos) << r.out;
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace velkora::test
