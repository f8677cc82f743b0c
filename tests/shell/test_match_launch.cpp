/*
 * Starts friendly, tutorial and league matches and checks which settings reach the new simulation,
 * then where leaving the match leads. Settings are placed on the game or in the career state
 * first, because they are read when the match starts. A refused start leaves no simulation, which
 * the tests see as a null engine(). The league test also checks that the opponent's tuning touches
 * only the simulation's own copy of the rules.
 */
#include "engine/simulation.h"
#include "engine/strategies.h"
#include "platform/qt/canvas.h"
#include "ravu/ai_teams.h"
#include "ravu/progression.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

class Launch : public ShellTest {
protected:
    // Null while no match exists, so a test can check for a refusal without dereferencing
    // game->sim. Call it again after each start, as a new match may bring another simulation.
    Simulation* engine() { return game->sim ? game->sim->simulation() : nullptr; }
    // Writes the career state directly instead of playing. The number of results sets the place in
    // the season, and each entry is a 4-1 win for team 0.
    void career(int league, int results) {
        json& c = game->ravu.state["career"];
        c["league"] = league;
        // Drops earlier results, and leaves an empty array rather than null when `results` is 0.
        c["results"] = json::array();
        for (int i = 0; i < results; ++i)
            c["results"].push_back({{"id", "m" + std::to_string(i)}, {"winner", 0}, {"score", {4, 1}}});
    }
};

TEST_F(Launch, FriendlyTakesTheSettingsAndATestModeItsSeed) {
    make({"--qa=match"});
    game->level = 2;
    game->match_format = 2;
    game->match_counted = true;
    game->selected_layout = 3;
    game->start_match(false);
    Simulation* s = engine();
    ASSERT_NE(s, nullptr);
    // The seed is fixed only because of the --qa=match option. The tutorial test, started without
    // it, expects a different one.
    EXPECT_EQ(s->seed_value, 2036);
    EXPECT_EQ(s->difficulty, 2);
    EXPECT_EQ(s->rules.score_victoire, 2);
    EXPECT_TRUE(s->rules.billes_comptees);
    EXPECT_EQ(s->layout["id"], game->data.layouts[3]["id"]);
    EXPECT_EQ(s->team_names[1], "QROV");
    EXPECT_TRUE(game->career_context.empty());
    EXPECT_NE(game->touch_ui, nullptr);
    EXPECT_NE(game->arena, nullptr);
    EXPECT_TRUE(game->canvas()->full_bleed());
}

TEST_F(Launch, TutorialNeedsNoLineupAndPlaysAtLevelZeroWithoutCountedPaint) {
    make();
    const json squad = game->ravu.state["squad"];
    // Benching one player makes the line-up incomplete, which blocks the friendly match but not
    // the tutorial.
    ASSERT_TRUE(game->ravu.bench(squad[0].get<std::string>()));
    game->match_counted = true;
    game->start_match(false); // the friendly match refuses
    EXPECT_EQ(engine(), nullptr);
    EXPECT_EQ(game->feed.front(), "Choisis cinq joueurs avant de lancer le match.");
    game->start_match(true);
    Simulation* s = engine();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->seed_value, 2036);
    EXPECT_EQ(s->difficulty, 0);
    // match_counted was set to true above, so this shows the tutorial overriding the player's
    // setting.
    EXPECT_FALSE(s->rules.billes_comptees);
    EXPECT_TRUE(game->help_mode);
    ASSERT_EQ(game->practice_plans.size(), 3u);
    for (const json& plan : game->practice_plans)
        EXPECT_EQ(plan, StrategyPlan::blank());
}

TEST_F(Launch, LeagueMatchInTheThirdLeague) {
    make({"--qa=match"});
    career(2, 7);
    // Differs from the level the league match uses, so the checks below can tell a restored level
    // from one that was overwritten.
    game->level = 0;
    // A copy taken before the match, to prove later that the loaded rules were not modified.
    const json file_entry = game->data.rules["ia"]["difficultes"][1];
    game->start_career_match();
    Simulation* s = engine();
    ASSERT_NE(s, nullptr) << (game->feed.empty() ? "" : game->feed.front());
    EXPECT_EQ(game->level, 0); // restored once the match has started
    EXPECT_EQ(s->difficulty, 1);
    EXPECT_EQ(s->rules.score_victoire, 4);
    EXPECT_EQ(game->career_context,
              json({{"team", game->ravu.active_team}, {"league", 2}, {"season", 1}, {"index", 7}}));
    json& c = game->ravu.state["career"];
    // The expected opponent is computed again from the same career state, so no team or player
    // name is fixed in the test.
    const int index = Progression::opponent(c);
    const json team = Progression::ai_team(c, index, &game->ravu.catalogue);
    const json squad = Progression::ai_squad(c, index, &game->ravu.catalogue);
    EXPECT_EQ(s->team_names[1], team["name"]);
    EXPECT_EQ(game->data.enemy_name, team["name"].get<std::string>());
    ASSERT_EQ(s->squads[1].size(), 5u);
    // Players 0 to 4 are the user's team and 5 to 9 the opponents, in squad order.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s->players[5 + i].stats["id"], squad[i]["id"]);
    // Seven results at five matches a round are one full round plus two, hence round 2, match 3.
    // The career numbers rounds from 0, so the same round has the key "1" in round_layouts.
    const std::string expected = "Round 2 / 5 · Match 3 / 5 · " + team["name"].get<std::string>() + " · " +
                                 AiTeams::tier_name(team.value("tier", 0));
    EXPECT_EQ(game->feed.front(), expected);
    // The tuning replaces the level's entry in the simulation's copy only.
    const json tuning = Progression::ai_tuning(2, team.value("tier", 0));
    for (const char* key : {"reaction", "dispersion", "agressivite"})
        EXPECT_DOUBLE_EQ(s->cfg["ia"]["difficultes"][1][key].get<double>(), tuning[key].get<double>()) << key;
    EXPECT_EQ(game->data.rules["ia"]["difficultes"][1], file_entry);
    EXPECT_EQ(s->phase, "prep");
    // The round's layout was fixed in the career and selected.
    EXPECT_EQ(Main::layout_id_text(s->layout), c["round_layouts"]["1"].get<std::string>());
    // The next friendly match uses the file's values again.
    game->level = 1;
    game->start_match(false);
    EXPECT_TRUE(game->career_context.empty());
    // Fails if the league tuning had leaked into the shared rules or survived the previous match.
    EXPECT_EQ(engine()->cfg["ia"]["difficultes"][1], file_entry);
}

TEST_F(Launch, FinishedSeasonOrIncompleteOpponentStartsNothing) {
    make();
    career(0, 20); // 5 rounds of 4
    game->start_career_match();
    EXPECT_EQ(engine(), nullptr);
    // A refused league start must also leave the user's level as it was.
    EXPECT_EQ(game->level, 1);
}

TEST_F(Launch, LeavingGoesBackToWhereTheMatchCameFrom) {
    make({"--qa=match"});
    json league_args;
    bool league_opened = false;
    // Replaces the league screen with a recorder, so the test sees that leaving asks for it
    // without building it.
    game->openers["league"] = [&](const json& args) {
        league_opened = true;
        league_args = args;
    };
    career(0, 0);
    game->start_career_match();
    ASSERT_NE(engine(), nullptr);
    game->leave_match();
    EXPECT_EQ(engine(), nullptr);
    EXPECT_TRUE(league_opened);
    // The league match is over at this point, so leaving the tutorial must open a modal and not
    // follow the old career context.
    game->start_match(true);
    game->leave_match();
    ASSERT_NE(game->modal, nullptr);
    EXPECT_FALSE(game->canvas()->full_bleed());
    game->start_match(false);
    // Starting a match closes the set-up, so the modal found after leaving is a new one.
    EXPECT_EQ(game->modal, nullptr);
    game->leave_match();
    EXPECT_NE(game->modal, nullptr); // the friendly set-up
}

} // namespace
} // namespace velkora::test
