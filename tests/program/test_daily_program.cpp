// The daily screen of the whole program against the local test game API, reached from the home
// page's "DÉFI DU JOUR" tile: the gift pressed, the
// credits popup, "ravu.json" holding the server's balance and, back home, "CADEAU RÉCUPÉRÉ".
#include <fstream>

#include <gtest/gtest.h>

#include "api_process.h"
#include "program_run.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

TEST(ProgramDaily, TheGiftIsClaimedThroughTheCloudSave) {
    if (run("command -v xvfb-run >/dev/null").exit_code != 0) GTEST_SKIP() << "xvfb-run is not installed";
    ApiProcess server;
    ASSERT_TRUE(server.start());
    server.seed({{"handle", "lea"}, {"password", "mot-de-passe"}, {"consent", true}});
    const json login = server.api("POST", "/login", {{"handle", "lea"}, {"password", "mot-de-passe"}}).json();
    ASSERT_TRUE(login.contains("token"));
    const auto dir = fresh_dir("daily-program");
    const fs::path saves = dir / "saves";
    fs::create_directories(saves);
    std::ofstream(saves / "online-session.json")
        << json{{"token", login["token"]}, {"user", login["user"]}, {"origin", server.origin()}}.dump();
    const fs::path png = dir / "daily.png";
    const RunResult r = run("VELKORA_TEST_DATA='" + saves.string() + "' XDG_DATA_HOME='" + (dir / "xdg").string() +
                            "' ALSOFT_DRIVERS=null QT_QPA_PLATFORM=xcb timeout 150 xvfb-run -a -s '-screen 0 "
                            "1280x1024x24' '" + VELKORA_EXE + "' --api-origin='" + server.origin() +
                            "' --qa=daily-interaction --capture='" + png.string() + "'");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("UI_RESULT 7 passed, 0 failed"), std::string::npos) << r.out;
    const json set = server.api("GET", "/account/save", nullptr, login["token"]).json();
    const json club = json::parse(read_all(saves / "ravu.json"), nullptr, false);
    ASSERT_TRUE(set.contains("save")) << set.dump();
    EXPECT_EQ(club.value("credits", -1), set["save"]["ravu.json"].value("credits", -2));
    EXPECT_EQ(club.value("credits", -1), 70); // the starter's 20 and the day's 50
    int claims = 0;
    for (const json& e : server.log())
        claims += e.value("path", "") == "/account/daily/claim";
    EXPECT_EQ(claims, 1);
    fs::remove_all(dir);
}

} // namespace
} // namespace velkora::test
