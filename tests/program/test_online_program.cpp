// The online page from the home screen as a player taps it, and two game processes that meet in a
// room of the test game API and play a live point over ENet, each on its own data folder.
#include <QImage>
#include <fstream>
#include <future>

#include <gtest/gtest.h>

#include "api_process.h"
#include "program_run.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

RunResult run_game(const std::filesystem::path& user, const std::string& origin, const std::string& mode,
                   const std::filesystem::path& png) {
    return run("VELKORA_TEST_DATA='" + user.string() +
               "' QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x1024x24' '" VELKORA_EXE
               "' --api-origin='" +
               origin + "' \"--qa=" + mode + "\" --capture='" + png.string() + "' 2>&1");
}

void sign_in(ApiProcess& server, const std::filesystem::path& user, const std::string& handle,
             const std::string& password, const std::string& id) {
    const std::string token = server.login(handle, password);
    std::ofstream(user / "online-session.json")
        << json{{"token", token}, {"user", {{"id", id}, {"handle", handle}}}, {"origin", server.origin()}}.dump();
}

bool near(QRgb pixel, QColor expected, int tolerance = 10) {
    const QColor c(pixel);
    return std::abs(c.red() - expected.red()) <= tolerance && std::abs(c.green() - expected.green()) <= tolerance &&
           std::abs(c.blue() - expected.blue()) <= tolerance;
}

TEST(ProgramOnline, HomeEntriesOpenTheOnlinePage) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    ApiProcess server;
    ASSERT_TRUE(server.start());
    const auto dir = fresh_dir("online-home");
    const auto user = dir / "user";
    std::filesystem::create_directories(user);
    // The friends tile is no longer greyed once the online page is part of the program.
    const RunResult menu = run_game(user, server.origin(), "menu", dir / "menu.png");
    ASSERT_EQ(menu.exit_code, 0) << menu.out;
    const QImage home(QString::fromStdString((dir / "menu.png").string()));
    ASSERT_EQ(home.size(), QSize(450, 900));
    EXPECT_FALSE(near(home.pixel(330, 760), QColor(0xdc, 0xe8, 0xee))) << QColor(home.pixel(330, 760)).name().toStdString();
    for (const char* taps : {"taps=MES AMIS|CRÉER UN COMPTE GRATUIT",
                             "taps=Mon compte|AIDE · QUESTIONS FRÉQUENTES|RETOUR À MON COMPTE",
                             "taps=JOUER|DÉFIER UN AMI|UTILISER MON COMPTE VELKORA RAVU"}) {
        const RunResult run = run_game(user, server.origin(), taps, dir / "taps.png");
        EXPECT_EQ(run.exit_code, 0) << taps << "\n" << run.out;
        EXPECT_NE(run.out.find(" 0 failed"), std::string::npos) << taps << "\n" << run.out;
    }
    std::filesystem::remove_all(dir);
}

TEST(ProgramOnline, TwoFriendsPlayALivePointFromTheMenus) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const auto dir = fresh_dir("online-match");
    ApiProcess server;
    ASSERT_TRUE(server.start({}, {"--room-program", VELKORA_EXE, "--room-data", (dir / "rooms").string(),
                                  "--room-transport", "enet"}));
    std::filesystem::create_directories(dir / "rooms");
    const json made = server.control(
        "seed", {{"accounts",
                  {{{"handle", "alice"}, {"password", "mot-de-passe-a"}, {"displayName", "Alice"}},
                   {{"handle", "bob"}, {"password", "mot-de-passe-b"}, {"displayName", "Bob"}}}},
                 {"friends", {{{"a", "alice"}, {"b", "bob"}, {"status", "accepted"}}}}});
    ASSERT_EQ(made["accounts"].size(), 2u);
    const auto a = dir / "a", b = dir / "b";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    sign_in(server, a, "alice", "mot-de-passe-a", made["accounts"][0]["id"]);
    sign_in(server, b, "bob", "mot-de-passe-b", made["accounts"][1]["id"]);
    // Both games downloaded the server's configuration at an earlier start: its catalogue is in
    // force, as it is in the room.
    const std::string configuration = server.api("GET", "/configuration").body;
    ASSERT_NE(configuration.find("\"catalogue\""), std::string::npos);
    for (const auto& user : {a, b})
        std::ofstream(user / "game-configuration.json", std::ios::binary) << configuration;
    const std::string a_live = (dir / "a-live.png").string(), b_live = (dir / "b-live.png").string();

    // A invites from MES AMIS, then waits for the room; B accepts from JOUER → DÉFIER UN AMI. Both
    // press JE SUIS PRÊT and picture their match page in the live point; B stays a little longer,
    // so that it sees A leave.
    auto first = std::async(std::launch::async, [&] {
        return run_game(a, server.origin(),
                        "taps=MES AMIS|INVITER À JOUER|~5|REJOINDRE / ATTENDRE MON AMI|~6|JE SUIS PRÊT|~22|@" +
                            a_live + "|~2",
                        dir / "a.png");
    });
    bool invited = false;
    for (int i = 0; i < 300 && !invited; ++i) {
        for (const json& e : server.log())
            invited = invited || (e.value("path", "") == "/rooms/invite" && e.value("status", 0) == 200);
        if (!invited) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(invited);
    auto second = std::async(std::launch::async, [&] {
        return run_game(b, server.origin(),
                        "taps=JOUER|DÉFIER UN AMI|ACTUALISER MES AMIS*ACCEPTER LA PARTIE|~20|JE SUIS PRÊT|~10|@" +
                            b_live + "|~9",
                        dir / "b.png");
    });
    const RunResult ra = first.get(), rb = second.get();
    EXPECT_NE(ra.out.find("UI_RESULT 5 passed, 0 failed"), std::string::npos) << ra.out;
    EXPECT_NE(rb.out.find("UI_RESULT 5 passed, 0 failed"), std::string::npos) << rb.out;
    EXPECT_NE(ra.out.find("TAP_CAPTURE " + a_live + " live"), std::string::npos) << ra.out;
    EXPECT_NE(rb.out.find("TAP_CAPTURE " + b_live + " live"), std::string::npos) << rb.out;
    for (const std::string& png : {a_live, b_live}) {
        const QImage shot(QString::fromStdString(png));
        EXPECT_FALSE(shot.isNull()) << png;
    }
    // B saw the other coach leave during the point: the diagnostic tells the live ENet connection,
    // and holds neither ticket nor address.
    const std::string diagnostic = read_all(b / "network-last-error.json");
    const json d = json::parse(diagnostic, nullptr, false);
    ASSERT_TRUE(d.is_object()) << diagnostic << "\n" << rb.out;
    EXPECT_EQ(d["phase"], "live");
    EXPECT_EQ(d["transport"], "enet");
    EXPECT_EQ(d["connected"], true);
    EXPECT_EQ(diagnostic.find("127.0.0.1"), std::string::npos);
    EXPECT_EQ(diagnostic.find("ticket"), std::string::npos);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace velkora::test
