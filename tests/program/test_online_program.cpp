// The online page from the home screen as a player taps it, and two game processes that meet in a
// room of the test game API, each on its own data folder: a whole match over a socket room, and an
// ENet room that goes away in the middle of a point.
#include <QImage>
#include <signal.h>

#include <fstream>
#include <functional>
#include <future>
#include <tuple>

#include <gtest/gtest.h>

#include "api_process.h"
#include "program_run.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

// `scale` 2 draws the window at twice its size (900 x 1800) on a screen tall enough for it.
RunResult run_game(const std::filesystem::path& user, const std::string& origin, const std::string& mode,
                   const std::filesystem::path& png, int scale = 1) {
    const std::string screen = scale == 2 ? "1280x2000x24" : "1280x1024x24";
    return run("VELKORA_TEST_DATA='" + user.string() + "' QT_SCALE_FACTOR=" + std::to_string(scale) +
               " QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 " + screen + "' '" VELKORA_EXE
               "' --api-origin='" +
               origin + "' \"--qa=" + mode + "\" --capture='" + png.string() + "' 2>&1");
}

// Writes the login of `handle` into the data folder `user`, as the game keeps it.
bool sign_in(ApiProcess& server, const std::filesystem::path& user, const std::string& handle,
             const std::string& password) {
    const json login = server.api("POST", "/login", {{"handle", handle}, {"password", password}}).json();
    if (!login.contains("token") || !login.contains("user")) return false;
    std::ofstream(user / "online-session.json")
        << json{{"token", login["token"]}, {"user", login["user"]}, {"origin", server.origin()}}.dump();
    return true;
}

bool near(QRgb pixel, QColor expected, int tolerance = 10) {
    const QColor c(pixel);
    return std::abs(c.red() - expected.red()) <= tolerance && std::abs(c.green() - expected.green()) <= tolerance &&
           std::abs(c.blue() - expected.blue()) <= tolerance;
}

// The phase and the score ("own-other") printed for the capture `png`, "" when there is none.
std::string captured(const RunResult& run, const std::string& png) {
    const std::string mark = "TAP_CAPTURE " + png + " ";
    const auto at = run.out.find(mark);
    if (at == std::string::npos) return "";
    return run.out.substr(at + mark.size(), run.out.find('\n', at) - at - mark.size());
}

std::string passed_line(const RunResult& run) {
    const auto at = run.out.rfind("UI_RESULT ");
    return at == std::string::npos ? "" : run.out.substr(at, run.out.find('\n', at) - at);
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

TEST(ProgramOnline, OnlineModesAndTheLeaguesLeaderboardAtBothSizes) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    ApiProcess server;
    ASSERT_TRUE(server.start({}, {"--seed-fixtures"}));
    const auto dir = fresh_dir("online-modes");
    const auto alice = dir / "alice", nobody = dir / "nobody";
    std::filesystem::create_directories(alice);
    std::filesystem::create_directories(nobody);
    ASSERT_TRUE(sign_in(server, alice, "alice", "mot-de-passe-a"));
    for (const int scale : {1, 2}) {
        for (const char* mode : {"online", "online-login", "account", "teams", "network-wait", "network-error"}) {
            SCOPED_TRACE(std::string(mode) + " x" + std::to_string(scale));
            const auto png = dir / (std::string(mode) + "-" + std::to_string(scale) + ".png");
            const RunResult r = run_game(std::string(mode) == "online-login" ? nobody : alice, server.origin(), mode,
                                         png, scale);
            EXPECT_EQ(r.exit_code, 0) << r.out;
            EXPECT_EQ(QImage(QString::fromStdString(png.string())).size(), QSize(450, 900) * scale) << r.out;
        }
    }
    // From the home page through the league to the world leaderboard, and its friends scope.
    const RunResult league = run_game(alice, server.origin(), "taps=JOUER|LIGUE|XP / AMIS|MES AMIS|MONDE",
                                      dir / "league.png");
    EXPECT_NE(passed_line(league).find("5 passed, 0 failed"), std::string::npos) << league.out;
    std::filesystem::remove_all(dir);
}

// Alice and Bob, friends among the test game API's fixture accounts, each signed in on a data
// folder of their own.
struct Friends {
    std::filesystem::path dir, a, b;
    ApiProcess server;

    bool start(const std::string& tag, std::vector<std::string> room_args) {
        dir = fresh_dir(tag);
        a = dir / "a";
        b = dir / "b";
        for (const auto& d : {dir / "rooms", a, b})
            std::filesystem::create_directories(d);
        std::vector<std::string> args = {"--room-program", VELKORA_EXE, "--room-data", (dir / "rooms").string(),
                                         "--seed-fixtures"};
        args.insert(args.end(), room_args.begin(), room_args.end());
        if (!server.start({}, args) || !sign_in(server, a, "alice", "mot-de-passe-a") ||
            !sign_in(server, b, "bob", "mot-de-passe-b"))
            return false;
        // Both games downloaded the server's configuration at an earlier start: its catalogue is in
        // force, as it is in the room.
        const std::string configuration = server.api("GET", "/configuration").body;
        if (configuration.find("\"catalogue\"") == std::string::npos) return false;
        for (const auto& user : {a, b})
            std::ofstream(user / "game-configuration.json", std::ios::binary) << configuration;
        return true;
    }

    // A invites from MES AMIS and waits for the room; once the invitation is in, B accepts from
    // JOUER → DÉFIER UN AMI. Both then follow their own steps, `then_a` and `then_b`.
    std::pair<RunResult, RunResult> play(const std::string& then_a, const std::string& then_b,
                                         const std::function<void()>& meanwhile = {}) {
        auto first = std::async(std::launch::async, [&] {
            return run_game(a, server.origin(),
                            "taps=MES AMIS|INVITER À JOUER|~5|REJOINDRE / ATTENDRE MON AMI|~6|" + then_a, dir / "a.png");
        });
        bool invited = false;
        for (int i = 0; i < 300 && !invited; ++i) {
            for (const json& e : server.log())
                invited = invited || (e.value("path", "") == "/rooms/invite" && e.value("status", 0) == 200);
            if (!invited) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(invited);
        auto second = std::async(std::launch::async, [&] {
            return run_game(b, server.origin(),
                            "taps=JOUER|DÉFIER UN AMI|ACTUALISER MES AMIS*ACCEPTER LA PARTIE|~20|" + then_b,
                            dir / "b.png");
        });
        if (meanwhile) meanwhile();
        RunResult ra = first.get();
        RunResult rb = second.get();
        return {ra, rb};
    }
};

TEST(ProgramOnline, TwoFriendsPlayAMatchFromTheMenusToItsEnd) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    // The invitation asks for a secure socket room: the local one listens on ws://127.0.0.1.
    Friends f;
    ASSERT_TRUE(f.start("online-match", {}));
    const std::string a_live = (f.dir / "a-live.png").string(), a_end = (f.dir / "a-end.png").string(),
                      b_end = (f.dir / "b-end.png").string();
    // A live point of 10 s, which A gives up; then B gives up one, and A the next three: the race to
    // 4 ends 1–4 for A, 4–1 for B.
    const std::string point = "?prep|JE SUIS PRÊT|?live|~1|ABANDONNER|";
    const std::string other = "?prep|JE SUIS PRÊT|?live|";
    std::string room_transport;
    const auto watch = [&] {
        for (int i = 0; i < 1200 && room_transport.empty(); ++i) {
            const json rooms = f.server.control("rooms")["rooms"];
            if (rooms.size() == 1u && rooms[0].value("ready", false)) room_transport = rooms[0].value("transport", "");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    };
    const auto [ra, rb] = f.play("JE SUIS PRÊT|?live|~10|@" + a_live + "|ABANDONNER|" + other + point + point +
                                     "?prep|JE SUIS PRÊT|?live|~1|ABANDONNER|?match_end|~2|@" + a_end + "|~4",
                                 "JE SUIS PRÊT|?live|" + point + other + other + other + "?match_end|~2|@" + b_end +
                                     "|~1",
                                 watch);
    EXPECT_EQ(room_transport, "wss");
    EXPECT_NE(passed_line(ra).find(" 0 failed"), std::string::npos) << ra.out;
    EXPECT_NE(passed_line(rb).find(" 0 failed"), std::string::npos) << rb.out;
    EXPECT_EQ(captured(ra, a_live), "live 0-0") << ra.out;
    EXPECT_EQ(captured(ra, a_end), "match_end 1-4") << ra.out;
    EXPECT_EQ(captured(rb, b_end), "match_end 4-1") << rb.out;
    for (const std::string& png : {a_live, a_end, b_end}) {
        const QImage shot(QString::fromStdString(png));
        EXPECT_FALSE(shot.isNull()) << png;
    }
    std::filesystem::remove_all(f.dir);
}

TEST(ProgramOnline, ARoomCutMidPointInterruptsBothCoaches) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    Friends f;
    ASSERT_TRUE(f.start("online-cut", {"--room-transport", "enet"}));
    const std::string a_live = (f.dir / "a-live.png").string(), b_live = (f.dir / "b-live.png").string();
    const std::string a_cut = (f.dir / "a-cut.png").string(), b_cut = (f.dir / "b-cut.png").string();
    long long room_pid = 0;
    std::string room_transport;
    // Once both windows have pictured the live point, the room process is ended by its id.
    const auto cut = [&] {
        for (int i = 0; i < 1800; ++i) {
            if (std::filesystem::exists(a_live) && std::filesystem::exists(b_live)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const json rooms = f.server.control("rooms")["rooms"];
        if (rooms.size() != 1u) return;
        room_pid = rooms[0].value("pid", 0LL);
        room_transport = rooms[0].value("transport", "");
        if (room_pid > 0) ::kill(static_cast<pid_t>(room_pid), SIGKILL);
    };
    const std::string after = "|COPIER LE DIAGNOSTIC|~1|@";
    const auto [ra, rb] = f.play("JE SUIS PRÊT|?live|~2|@" + a_live + after + a_cut + "|~1",
                                 "JE SUIS PRÊT|?live|~2|@" + b_live + after + b_cut + "|~1", cut);
    EXPECT_GT(room_pid, 0);
    EXPECT_EQ(room_transport, "enet");
    EXPECT_NE(passed_line(ra).find(" 0 failed"), std::string::npos) << ra.out;
    EXPECT_NE(passed_line(rb).find(" 0 failed"), std::string::npos) << rb.out;
    for (const auto& [run, live, gone] : {std::tuple{&ra, a_live, a_cut}, std::tuple{&rb, b_live, b_cut}}) {
        EXPECT_EQ(captured(*run, live).rfind("live ", 0), 0u) << run->out;
        EXPECT_FALSE(QImage(QString::fromStdString(gone)).isNull()) << gone;
    }
    // Each coach's diagnostic tells the live ENet connection, and holds neither ticket nor address.
    for (const auto& user : {f.a, f.b}) {
        const std::string diagnostic = read_all(user / "network-last-error.json");
        const json d = json::parse(diagnostic, nullptr, false);
        ASSERT_TRUE(d.is_object()) << user << "\n" << diagnostic;
        EXPECT_EQ(d["phase"], "live") << user;
        EXPECT_EQ(d["transport"], "enet") << user;
        EXPECT_EQ(d["connected"], true) << user;
        EXPECT_EQ(diagnostic.find("127.0.0.1"), std::string::npos) << diagnostic;
        EXPECT_EQ(diagnostic.find("ticket"), std::string::npos) << diagnostic;
    }
    std::filesystem::remove_all(f.dir);
}

} // namespace
} // namespace velkora::test
