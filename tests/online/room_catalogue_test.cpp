// A room whose file carries the remote configuration's catalogue: clubs resolve against it, and
// the fingerprint covers it, so a coach with another catalogue is turned away at the handshake.
#include <gtest/gtest.h>

#include "api_process.h"
#include "fake_transport.h"
#include "match_records.h"
#include "online/net_fingerprint.h"
#include "online/room_server.h"
#include "ravu/catalogue.h"
#include "ravu/remote_catalogue.h"

using namespace velkora;
using namespace velkora::test;

namespace {

// The packed catalogue with one player more, "j_serveur".
json remote_catalogue() {
    // The extra player is a copy of a packed one with a new id and name, so its other fields hold
    // values the packed catalogue already uses.
    json c = Catalogue::read_packed();
    json extra = c["players"][0];
    extra["id"] = "j_serveur";
    extra["nom"] = "Joueur Serveur";
    c["players"].push_back(extra);
    return c;
}

json room_file(bool with_catalogue, const json& catalogue = remote_catalogue()) {
    MatchData d = test_data();
    const json starter = Catalogue::read_packed()["starter"];
    json seats = json::array();
    for (int t = 0; t < 2; ++t) {
        json ids = json::array();
        // Team 0 draws starters 0 to 4 and team 1 starters 2 to 6, so both clubs hold starters 2
        // and 3 once team 0's fifth is replaced.
        for (int i = 0; i < 5; ++i)
            ids.push_back(starter[static_cast<std::size_t>(i + 2 * t)]);
        // Put in with or without the catalogue: without it, the file names a player that the
        // packed catalogue lacks.
        if (t == 0) ids[4] = "j_serveur";
        seats.push_back({{"team", t},
                         {"ticket_hash", NetFingerprint::sha256_hex("ticket-" + std::to_string(t))},
                         {"ravu",
                          {{"ids", ids},
                           {"name", t == 0 ? "Bleus" : "Rouges"},
                           {"outfit", {{"kit", "21b9ab"}, {"mask", "243d50"}, {"marker", "243d50"}}}}}});
    }
    json room = {{"layout", d.layouts[0]}, {"players", seats}, {"race_to", 2}, {"port", free_tcp_port()}};
    if (with_catalogue) room["catalogue"] = catalogue;
    return room;
}

} // namespace

TEST(RoomCatalogue, FingerprintCoversACatalogueOtherThanThePackedOne) {
    const MatchData d = test_data();
    const std::string packed = NetFingerprint::compute(d.rules);
    // Passing the packed catalogue must give the same value as passing none, so that a room
    // without its own catalogue still agrees with a coach who has the packed one.
    EXPECT_EQ(NetFingerprint::compute(d.rules, Catalogue::read_packed()), packed);
    const json merged = RemoteCatalogue::catalogue_defaults(remote_catalogue(), Catalogue::read_packed());
    EXPECT_NE(NetFingerprint::compute(d.rules, merged), packed);
    EXPECT_EQ(NetFingerprint::compute(d.rules, merged), NetFingerprint::compute(d.rules, merged));
}

TEST(RoomCatalogue, RoomResolvesClubsAgainstItsFileCatalogue) {
    const MatchData d = test_data();
    {
        // Without a catalogue the packed one holds: the remote player is unknown.
        RoomServer server;
        EXPECT_EQ(server.serve_room(room_file(false)), RoomConfig::EXIT_NO_START);
    }
    {
        json broken = remote_catalogue();
        // The seats are drawn from the packed catalogue's starters, so emptying the list here
        // breaks the catalogue alone; the failure text then shows that its check refused the room.
        broken["starter"] = json::array();
        RoomServer server;
        EXPECT_EQ(server.serve_room(room_file(true, broken)), RoomConfig::EXIT_NO_START);
        EXPECT_EQ(server.failure, "Fichier de salle invalide : le catalogue ne passe pas les contrôles.");
    }
    RoomServer server;
    ASSERT_EQ(server.serve_room(room_file(true)), 0) << server.failure;
    const json merged = RemoteCatalogue::catalogue_defaults(remote_catalogue(), Catalogue::read_packed());
    EXPECT_EQ(server.fingerprint, NetFingerprint::compute(d.rules, merged));
    EXPECT_EQ(server.source_data.squad.at(4).value("nom", ""), "Joueur Serveur");
}

TEST(RoomCatalogue, CoachWithThePackedCatalogueIsTurnedAway) {
    const MatchData d = test_data();
    const json merged = RemoteCatalogue::catalogue_defaults(remote_catalogue(), Catalogue::read_packed());
    RoomConfig config;
    std::string error;
    json file = room_file(false);
    // parse() is given the packed players here, so j_serveur would be unknown. Starter 6 takes its
    // place and repeats none of team 0's starters 0 to 3.
    file["players"][0]["ravu"]["ids"][4] = Catalogue::read_packed()["starter"][6];
    json players = json::object();
    const json packed = Catalogue::read_packed();
    for (const json& p : packed["players"])
        players[p["id"].get<std::string>()] = p;
    ASSERT_EQ(config.parse(file, players, error), 0) << error;
    RoomServer server;
    // This test calls serve() with a ready config instead of serve_room() with a file, so the
    // catalogue is set by hand, before the room starts and its fingerprint is compared.
    server.catalogue_in_force = merged;
    auto t = std::make_unique<FakeTransport>();
    // Taken before the move: the server owns the transport from then on, and the test keeps this
    // pointer to feed it and read from it.
    FakeTransport* link = t.get();
    ASSERT_EQ(server.serve(config, std::move(t)), 0) << server.failure;
    EXPECT_EQ(server.fingerprint, NetFingerprint::compute(d.rules, merged));
    // The coach's own catalogue is the packed one: its hello carries the packed fingerprint.
    Network coach;
    coach.configure(d);
    link->connect(3);
    // The ticket is the right one for seat 0, so the fingerprint is what turns this hello away.
    link->message(3,
                  {{"type", "hello"},
                   {"version", Network::VERSION},
                   {"fingerprint", coach.fingerprint},
                   {"code", "ticket-0"},
                   {"ravu", json::object()}},
                  1);
    server.tick(0.25);
    EXPECT_EQ(server.seats[0], -1);
    ASSERT_EQ(link->of_type(3, "rejected").size(), 1u);
    // With the room's catalogue the same coach is seated.
    coach.catalogue_in_force = merged;
    // configure() has to run again after the catalogue changes, because the hello below sends the
    // fingerprint it leaves in the coach.
    coach.configure(d);
    link->connect(4);
    link->message(4,
                  {{"type", "hello"},
                   {"version", Network::VERSION},
                   {"fingerprint", coach.fingerprint},
                   {"code", "ticket-0"},
                   {"ravu", json::object()}},
                  2);
    server.tick(0.25);
    // The seat holds the link number, here 4, and the refused hello did not use up ticket-0.
    EXPECT_EQ(server.seats[0], 4);
}
