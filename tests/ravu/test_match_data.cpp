// The match data the club fills: accepted by the simulation, and a whole match played from it.
#include "ravu_fixture.h"

#include <set>

#include "engine/headless_match.h"
#include "engine/simulation.h"
#include "ravu/json_rules.h"

namespace velkora::test {
namespace {

// Fills a MatchData from a club through Ravu::apply, checks both sides of it, then plays it with
// Simulation and play_headless_match and hands the score back to reward. SetUp runs the base
// fixture first because r.setup works in its folder, and loads data before a test can call apply
// on it. The tests use the same two members, so one that stores another catalogue must call
// r.setup again before the next apply. The league test writes its own opponent over the one apply
// chose.
class MatchDataFill : public ClubFolder {
public:
    Ravu r;
    MatchData data;
    void SetUp() override {
        ClubFolder::SetUp();
        r.setup(save_path());
        ASSERT_TRUE(data.load_all()) << (data.errors.empty() ? "" : data.errors.front());
    }
    // The set drops repeated ids, so a size of 5 for a five-player squad proves that the players
    // are distinct.
    std::set<std::string> ids_of(const json& squad) {
        std::set<std::string> ids;
        for (const auto& p : squad)
            ids.insert(p["id"].get<std::string>());
        return ids;
    }
};

TEST_F(MatchDataFill, FillsBothSidesForEveryLevel) {
    const auto lineup = r.state["squad"];
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        // The same data is filled again at each level, so an enemy name left over from the
        // previous round fails the checks below.
        ASSERT_TRUE(r.apply(data, level));
        ASSERT_EQ(data.squad.size(), 5u);
        EXPECT_EQ(data.roster, data.squad);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(data.squad[i]["id"], lineup[i]);
        EXPECT_EQ(data.catalog, r.players);
        EXPECT_EQ(data.team_name, "MON RAVU");
        EXPECT_EQ(data.outfit, r.outfit());
        EXPECT_EQ(data.enemy_outfit, json({{"kit", "e35469"}, {"mask", "243d50"}, {"marker", "243d50"}}));
        EXPECT_EQ(data.enemy_name,
                  std::vector<std::string>({"PACIFIC TRESKAL", "ATELIER MORVIN", "QROV"})[level]);
        ASSERT_EQ(data.enemy_squad.size(), 5u);
        const auto enemy = ids_of(data.enemy_squad);
        EXPECT_EQ(enemy.size(), 5u) << "five different players";
        for (const auto& id : lineup)
            EXPECT_FALSE(enemy.count(id.get<std::string>()));
        for (const auto& p : data.enemy_squad) {
            const auto tier = jr::int_part(p["strength_tier"], 0);
            // Level 0 admits tier 0, level 1 admits tiers 0 and 1, and level 2 starts at tier 1.
            EXPECT_TRUE(level < 2 ? tier <= level : tier >= 1) << p["id"];
        }
    }
    // Level 2 puts the special players first.
    ASSERT_TRUE(r.apply(data, 2));
    EXPECT_EQ(data.enemy_squad[0]["nom"], "Pell Ravinet");
    EXPECT_EQ(data.enemy_squad[3]["nom"], "Dravel-Mevel Vaucel");
}

TEST_F(MatchDataFill, SmallPoolsGiveFiveDistinctPlayersOrARefusal) {
    json cat = catalogue();
    const auto s = starter();
    // Keep seven tier-0 players outside the lineup: the plain stride would pick one player five times.
    int kept = 0;
    for (auto& p : cat["players"]) {
        const std::string id = p["id"];
        const bool lineup = std::find(s.begin(), s.begin() + 5, id) != s.begin() + 5;
        if (lineup) continue;
        // The first seven tier-0 outsiders in catalogue order stay; the other outsiders, higher
        // tiers included, are retired.
        if (jr::int_part(p["strength_tier"], 0) == 0 && kept < 7)
            ++kept;
        else
            p["retired"] = true;
    }
    store_catalogue(cat);
    r.setup(save_path());
    ASSERT_TRUE(r.apply(data, 0));
    EXPECT_EQ(ids_of(data.enemy_squad).size(), 5u);

    // Four eligible players cannot make a side: refused, nothing written.
    kept = 0;
    // The count comes last in the condition, so it sees only outsiders not yet retired: of the
    // seven left, four stay and the fifth to seventh are retired.
    for (auto& p : cat["players"])
        if (p["retired"] != true &&
            std::find(s.begin(), s.begin() + 5, p["id"].get<std::string>()) == s.begin() + 5 && ++kept > 4)
            p["retired"] = true;
    store_catalogue(cat);
    r.setup(save_path());
    // The shared data already holds the side filled above, so a new object is needed to show that
    // a refusal writes nothing.
    MatchData fresh;
    const json before = fresh.enemy_squad;
    EXPECT_FALSE(r.apply(fresh, 0));
    EXPECT_EQ(r.error, "Adversaires introuvables : il faut cinq joueurs différents disponibles à ce niveau.");
    EXPECT_EQ(fresh.enemy_squad, before);
    EXPECT_TRUE(fresh.squad.empty());
    for (auto& p : cat["players"])
        p["retired"] = true;
    store_catalogue(cat);
    r.setup(save_path());
    EXPECT_FALSE(r.apply(fresh, 1)) << "an empty pool";
}

TEST_F(MatchDataFill, SimulationTakesTheClubsPlayersAndPlaysToTheEnd) {
    r.state["credits"] = 200;
    // Training must come before apply, which hands the match the players' values as they stand at
    // that moment.
    ASSERT_TRUE(r.train_batch(r.state["squad"][0], {{"vitesse", 4}}));
    ASSERT_TRUE(r.apply(data, 1));
    Simulation sim;
    ASSERT_TRUE(sim.setup(data, 0, 1, 77));
    EXPECT_EQ(sim.phase, "prep");
    EXPECT_EQ(sim.team_names[0], "MON RAVU");
    EXPECT_EQ(sim.team_names[1], "ATELIER MORVIN");
    for (int i = 0; i < 5; ++i) {
        // Places 0 to 4 of the simulation hold the club's lineup and 5 to 9 the enemy, both in
        // squad order.
        EXPECT_EQ(sim.players[i].stats["id"], r.state["squad"][i]);
        EXPECT_EQ(sim.players[i + 5].stats["id"], data.enemy_squad[i]["id"]);
    }
    EXPECT_EQ(sim.players[0].stats["vitesse"], r.players[r.state["squad"][0].get<std::string>()]["vitesse"])
        << "trained values reach the match";

    const HeadlessResult result = play_headless_match(data, 0, 1, 77, 2);
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.winner == 0 || result.winner == 1);
    EXPECT_EQ(std::max(result.score0, result.score1), 2);
    // The result is paid once.
    const std::string id = "headless-77";
    EXPECT_TRUE(
        r.reward(id, result.winner == 0, json::object(), {result.score0, result.score1}, result.winner));
    // The same match id comes a second time, so reward refuses it.
    EXPECT_FALSE(
        r.reward(id, result.winner == 0, json::object(), {result.score0, result.score1}, result.winner));
}

TEST_F(MatchDataFill, LeagueMatchPlaysAgainstTheSeasonsAiTeam) {
    // A reference into the club's state: opponent, team and squad are taken from it before reward
    // adds a result to the same career.
    json& c = r.state["career"];
    const int index = Progression::opponent(c);
    const json team = Progression::ai_team(c, index, &r.catalogue);
    const json squad = Progression::ai_squad(c, index, &r.catalogue);
    ASSERT_EQ(squad.size(), 5u);
    const int level = 0; // D4
    ASSERT_TRUE(r.apply(data, level));
    // This must follow apply, which writes an enemy squad and name of its own and would replace
    // the league team.
    data.enemy_squad = squad;
    data.enemy_name = team["name"];
    const json tuning = Progression::ai_tuning(Progression::league_of(c), team["tier"]);
    for (const char* k : {"reaction", "dispersion", "agressivite"})
        data.rules["ia"]["difficultes"][level][k] = tuning[k];
    const HeadlessResult result = play_headless_match(data, 0, level, 2024, Progression::race_to(c));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(std::max(result.score0, result.score1), 2);
    const json context = {{"team", r.active_team}, {"league", 0}, {"season", 1}, {"index", 0}};
    ASSERT_TRUE(
        r.reward("league-1", result.winner == 0, context, {result.score0, result.score1}, result.winner));
    ASSERT_EQ(r.state["career"]["results"].size(), 1u);
    EXPECT_EQ(r.state["career"]["results"][0]["winner"], result.winner);
}

} // namespace
} // namespace velkora::test
