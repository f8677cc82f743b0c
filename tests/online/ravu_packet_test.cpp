// The club packet sent with a room invitation or acceptance.
#include <gtest/gtest.h>

#include "engine/data.h"
#include "online/online.h"
#include "ravu/ravu.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

TEST(RavuPacket, CarriesTheFilledSquadAndTheClubsOwnRecords) {
    set_packed_dir(VELKORA_SOURCE_DIR);
    Ravu club;
    club.setup("");
    ASSERT_TRUE(club.ready());
    const std::vector<std::string> lineup = club.state["squad"].get<std::vector<std::string>>();
    const std::string trained = lineup.at(1);
    club.state["training"] = {{trained, {{"vitesse", 3}}}, {"pas-dans-la-ligne", {{"vitesse", 9}}}};
    club.state["game_source"] = {{"id", "7"}, {"slug", "les-lies"}};
    club.state["career"]["league"] = 2;
    club.state["name"] = "LES LIÉS";

    // Building the packet makes the linked-club guard poll, first.
    Online client;
    int polls = 0;
    client.host.guard_poll = [&] { ++polls; };
    MatchData data;
    const json p = client.ravu_packet(club, data, 1);
    ASSERT_FALSE(p.empty()) << club.error;
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(p["ids"], json(std::vector<std::string>(lineup.begin(), lineup.begin() + 5)));
    EXPECT_EQ(p["name"], "LES LIÉS");
    EXPECT_EQ(p["outfit"], data.outfit);
    EXPECT_EQ(p["game_source"]["slug"], "les-lies");
    EXPECT_EQ(p["league"], 2);
    EXPECT_EQ(p["league_schema"], 3);
    ASSERT_EQ(p["names"].size(), 5u);
    const json& first = p["names"][lineup[0]];
    EXPECT_EQ(first["nom"], data.squad[0]["nom"]);
    EXPECT_EQ(first["poste"], data.squad[0]["poste"]);
    EXPECT_EQ(first["ravu_player_id"], "");
    // Training of every lineup id, an empty map where none, nothing of players outside it.
    EXPECT_EQ(p["training"].size(), lineup.size());
    EXPECT_EQ(p["training"][trained]["vitesse"], 3);
    EXPECT_EQ(p["training"][lineup[0]], json::object());
    EXPECT_FALSE(p["training"].contains("pas-dans-la-ligne"));

    // A club whose lineup is not ready gives no packet; the guard polls all the same.
    club.state["squad"] = json::array();
    EXPECT_TRUE(client.ravu_packet(club, data, 1).empty());
    EXPECT_EQ(polls, 2);
    set_packed_dir({});
}

} // namespace
} // namespace velkora::test
