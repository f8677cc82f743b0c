// The shell's game API client against the local test game API: the --api-origin switch and a
// stored login, the capture's wait for calls under way, and the room's end told to the API.
#include "api_process.h"
#include "online/net_settings.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

class ApiWiring : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(server.start());
        server.seed({{"handle", "rin"}, {"password", "mot-de-passe"}});
        token = server.login("rin", "mot-de-passe");
        ASSERT_FALSE(token.empty());
        std::ofstream(folder / "online-session.json")
            << json{{"token", token}, {"user", {{"id", "1"}}}, {"origin", server.origin()}}.dump();
        server.control("log/clear");
    }
    void TearDown() override {
        ShellTest::TearDown();
        NetSettings::set_game_api_origin("");
    }
    // Runs the event loop until the server logged `path` or `ms` went by; the entries of `path`.
    json entries(const std::string& path, int ms = 0) {
        json out = json::array();
        QElapsedTimer t;
        t.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            out = json::array();
            for (const json& e : server.log())
                if (e.value("path", "") == path) out.push_back(e);
        } while (out.empty() && t.elapsed() < ms);
        return out;
    }
    bool settle(int ms = 10000) {
        QElapsedTimer t;
        t.start();
        while (game->online->api_busy() > 0 && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return game->online->api_busy() == 0;
    }

    ApiProcess server;
    std::string token;
};

TEST_F(ApiWiring, CaptureWaitsForTheLoginStepsAtMostTenSeconds) {
    server.fault("/profile/public", "stall");
    const auto png = folder / "menu.png";
    Main& g = make({"--api-origin=" + server.origin() + "/", "--qa=menu", "--capture=" + png.string()});
    ASSERT_TRUE(g.online->client);
    EXPECT_EQ(g.online->client->endpoint, server.origin() + "/game-api");
    EXPECT_EQ(g.online->token(), token);
    frame(0);
    ASSERT_FALSE(entries("/profile/public", 5000).empty()); // the stored login's steps began
    for (int i = 0; i < Main::CAPTURE_FRAMES + 30; ++i)
        frame(1.0 / 60);
    EXPECT_GT(g.online->api_busy(), 0);
    EXPECT_FALSE(g.captured);
    for (int i = 0; i < 10 * 60; ++i)
        frame(1.0 / 60);
    EXPECT_TRUE(g.captured);
}

TEST_F(ApiWiring, LeavingARoomTellsTheApiOnlyWhileSignedIn) {
    Main& g = make({"--api-origin=" + server.origin()});
    frame(0);
    ASSERT_TRUE(settle());
    g.net = std::make_unique<FakeNet>();
    g.network_lobby = true;
    g.network_room_id = "salle-1";
    g.stop_network();
    EXPECT_TRUE(g.network_room_id.empty());
    EXPECT_FALSE(g.net);
    const json closes = entries("/rooms/close", 5000);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0]["method"], "POST");
    EXPECT_EQ(closes[0]["authorization"], true);

    // Signed out, or without a room, nothing is sent.
    g.online->client->token.clear();
    g.net = std::make_unique<FakeNet>();
    g.network_room_id = "salle-2";
    g.stop_network();
    g.online->client->token = token;
    g.net = std::make_unique<FakeNet>();
    g.stop_network();
    ASSERT_TRUE(settle());
    EXPECT_EQ(entries("/rooms/close", 300).size(), 1u);
}

} // namespace
} // namespace velkora::test

namespace velkora::test {

// The shell's club import: a refusal is toasted; a success has the guard poll at the next frame.
TEST_F(ShellTest, ImportingAnOnlineClubToastsRefusalsAndPollsAfterSuccess) {
    Main& g = make();
    ASSERT_TRUE(g.online->guard);
    const json source = {{"id", "t1"}, {"slug", "les-vagues"}};
    EXPECT_FALSE(g.import_ravu_players(json::array({1}), "Club", source));
    ASSERT_FALSE(g.feed.empty());
    EXPECT_EQ(g.feed.front(), "Liste de joueurs invalide.");
    g.online->guard->elapsed = 0;
    ASSERT_TRUE(g.import_ravu_players(json::array({{{"id", "v1"}, {"name", "Ilia Voss"}}}), "Les Vagues", source));
    EXPECT_EQ(g.online->guard->elapsed, 60);
    EXPECT_EQ(g.ravu.state["game_source"], source);
    EXPECT_TRUE(g.ravu.players[g.ravu.aliases()[0].get<std::string>()]["real_player"]);
}

} // namespace velkora::test
