// A room whose file carries a downloaded catalogue, joined from a running main object over ENet:
// the coach whose configuration put that catalogue in force is seated, one that did not is
// turned away at the handshake. Building a club packet makes the linked-club guard poll.
#include <QLabel>
#include <chrono>
#include <fstream>

#include "api_process.h"
#include "online/net_fingerprint.h"
#include "online/net_settings.h"
#include "online/room_server.h"
#include "ravu/catalogue.h"
#include "ravu/remote_catalogue.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

const std::string TICKET = "ticket-de-salle-0123456789abcdef";

// The packed catalogue with one player more, as a configuration would bring it.
json configuration() {
    json c = Catalogue::read_packed();
    json extra = c["players"][0];
    extra["id"] = "j_serveur";
    extra["nom"] = "Joueur Serveur";
    c["players"].push_back(extra);
    return {{"catalogue", c}};
}

json room_file(const MatchData& data, int port) {
    const json starter = Catalogue::read_packed()["starter"];
    json seats = json::array();
    for (int t = 0; t < 2; ++t) {
        json ids = json::array();
        for (int i = 0; i < 5; ++i)
            ids.push_back(starter[static_cast<std::size_t>(i + 2 * t)]);
        seats.push_back({{"team", t},
                         {"ticket_hash", NetFingerprint::sha256_hex(t == 0 ? TICKET : TICKET + "-1")},
                         {"ravu",
                          {{"ids", ids},
                           {"name", t == 0 ? "Bleus" : "Rouges"},
                           {"outfit", {{"kit", "21b9ab"}, {"mask", "243d50"}, {"marker", "243d50"}}}}}});
    }
    return {{"layout", data.layouts[0]},
            {"players", seats},
            {"race_to", 2},
            {"port", port},
            {"catalogue", configuration()["catalogue"]}};
}

class RoomFingerprint : public ShellTest {
protected:
    void TearDown() override {
        NetSettings::set_game_api_origin("");
        ShellTest::TearDown();
    }
    // Joins a room served in this process and runs both until the coach is seated or refused.
    void join(Main& g, RoomServer& room) {
        const int port = free_udp_port();
        ASSERT_EQ(room.serve_room(room_file(g.data, port)), 0) << room.failure;
        g.join_online_room({{"room", "salle-1"}, {"address", "127.0.0.1"}, {"port", port}, {"ticket", TICKET}});
        ASSERT_TRUE(g.net);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end && g.last_diagnostic.empty() &&
               !(room.seats[0] != -1 && g.net && g.net->handshake_done())) {
            room.tick(0.02);
            frame(0.02);
            pump();
        }
    }
};

TEST_F(RoomFingerprint, TheRoomSeatsOnlyACoachWhoseConfigurationAppliedItsCatalogue) {
    struct Row {
        const char* name;
        bool cached;     // "game-configuration.json" lies in the data folder at start
        bool downloaded; // the configuration's answer is applied while the program runs
        bool seated;
    };
    const Row rows[] = {
        {"packed catalogue only", false, false, false},
        {"cached configuration applied at start", true, false, true},
        {"configuration downloaded during the run", false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::error_code ec;
        std::filesystem::remove(folder / RemoteCatalogue::CACHE, ec);
        if (row.cached) std::ofstream(folder / RemoteCatalogue::CACHE) << configuration().dump();
        // Nothing listens at the origin: only a cache or a direct apply puts a configuration in force.
        Main& g = make({"--api-origin=http://127.0.0.1:1"});
        ASSERT_TRUE(g.online->configuration);
        if (row.downloaded) {
            ASSERT_TRUE(g.online->configuration->apply(configuration()));
        }
        EXPECT_EQ(g.ravu.catalogue_in_force.is_null(), !row.cached && !row.downloaded);

        RoomServer room;
        join(g, room);
        if (row.seated) {
            EXPECT_NE(room.seats[0], -1);
            EXPECT_TRUE(g.net && g.net->handshake_done());
            EXPECT_TRUE(g.last_diagnostic.empty()) << g.last_diagnostic;
        } else {
            EXPECT_EQ(room.seats[0], -1);
            const json d = json::parse(g.last_diagnostic, nullptr, false);
            ASSERT_TRUE(d.is_object()) << g.last_diagnostic;
            EXPECT_EQ(d["message"], room.version_text());
        }
        room.close();
        game.reset();
    }
}

TEST_F(RoomFingerprint, BuildingAClubPacketMakesTheGuardPollAtItsNextFrame) {
    Main& g = make();
    ASSERT_TRUE(g.online->guard);
    g.online->guard->elapsed = 0;
    const json packet = g.online->client->ravu_packet(g.ravu, g.data, g.level);
    EXPECT_FALSE(packet.empty()) << g.ravu.error;
    EXPECT_EQ(g.online->guard->elapsed, 60);
}

} // namespace
} // namespace velkora::test
