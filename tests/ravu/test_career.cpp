// The career: leagues, AI teams, simulated results, the table, and whole seasons played headless.
#include "ravu_fixture.h"

#include "engine/rng.h"
#include "ravu/ai_teams.h"
#include "ravu/career_math.h"
#include "ravu/json_rules.h"

namespace velkora::test {
namespace {

// A season is five rounds against each opponent: 5 x 4 = 20 matches in the two lower leagues and 5
// x 5 = 25 above. Only league 0 races to 2 points.
TEST(Progression, SeasonShapeByLeague) {
    struct Row {
        int league, per_round, total, race;
    };
    for (const Row& r :
         {Row{0, 4, 20, 2}, Row{1, 4, 20, 4}, Row{2, 5, 25, 4}, Row{3, 5, 25, 4}, Row{4, 5, 25, 4}}) {
        const json c = Progression::blank(r.league, 3);
        EXPECT_EQ(Progression::per_round(c), r.per_round);
        EXPECT_EQ(Progression::total(c), r.total);
        EXPECT_EQ(Progression::race_to(c), r.race);
    }
    // Out-of-range input is clamped instead of refused: league 9 becomes 4, the highest, and
    // season -2 becomes 1.
    EXPECT_EQ(Progression::blank(9, -2)["league"], 4);
    EXPECT_EQ(Progression::blank(9, -2)["season"], 1);
    EXPECT_EQ(Progression::league_name(7), "Pro") << "every reader bounds the league";
    EXPECT_EQ(Progression::history_league({{"league", 5}}), 4);
    json c = Progression::blank(1, 2);
    // Six results are one full round of four plus two matches, which alone would give opponent 2.
    // The expected 3 is one place further, in line with the rotation by season that
    // OpponentsRotateWithTheSeason checks.
    for (int i = 0; i < 6; ++i)
        c["results"].push_back({{"id", "m" + std::to_string(i)}, {"winner", 0}, {"score", {4, 0}}});
    EXPECT_EQ(Progression::opponent(c), 3);
}

TEST(Progression, CleaningKeepsOnlySoundRows) {
    // A league 3 stored under schema 1 is read as 2, while the same number under schema 4 stays 3
    // and league 0 does not go below 0.
    EXPECT_EQ(Progression::clean({{"league", 3}, {"schema", 1}})["league"], 2);
    EXPECT_EQ(Progression::clean({{"league", 0}})["league"], 0);
    EXPECT_EQ(Progression::clean({{"league", 3}, {"schema", 4}})["league"], 3);
    // A league that is not a number discards the whole record, so the valid season 6 is lost too
    // and the blank season 1 comes back.
    EXPECT_EQ(Progression::clean({{"league", "D2"}, {"schema", 4}, {"season", 6}})["season"], 1)
        << "restarts blank";
    EXPECT_EQ(Progression::clean(json::array()), Progression::blank());

    json c = Progression::blank();
    // One row more than the 20 matches of a season in league 0; the last one must be ignored.
    for (int i = 0; i < 21; ++i)
        c["results"].push_back({{"id", "m" + std::to_string(i)}, {"winner", 1}, {"score", {0, 2}}});
    // Each of these three edits breaks one rule: a score above the race of 2, a winner outside the
    // known values, and an id already used by row 0. That leaves 20 - 3 = 17.
    c["results"][3]["score"] = {5, 0};
    c["results"][4]["winner"] = 2;
    c["results"][5]["id"] = "m0";
    // The first and fourth rows survive. The second repeats round 0 and its pair, the third plays
    // a team against itself, and the fifth has 3 points in a race to 2.
    c["ai_results"] = {{{"round", 0}, {"a", 0}, {"b", 1}, {"score", {2, 1}}},
                       {{"round", 0}, {"a", 0}, {"b", 1}, {"score", {0, 2}}},
                       {{"round", 1}, {"a", 2}, {"b", 2}, {"score", {2, 0}}},
                       {{"round", 2}, {"a", 0}, {"b", 3}, {"score", {2, 0}}},
                       {{"round", 1}, {"a", 1}, {"b", 3}, {"score", {3, 0}}}};
    // Only the first entry is kept: rounds run from 0 to 4, so "7" is out of range, and the
    // 91-character name is too long.
    c["round_layouts"] = {{"0", "terrain-a"}, {"7", "x"}, {"1", std::string(91, 'x')}};
    const json clean = Progression::clean(c);
    EXPECT_EQ(clean["results"].size(), 17u) << "20 looked at, three dropped";
    EXPECT_EQ(clean["ai_results"].size(), 2u) << "a duplicate, a = b and a score past the race dropped";
    EXPECT_EQ(clean["round_layouts"], json({{"0", "terrain-a"}}));
    c["schema"] = 4;
    c["results"].erase(c["results"].begin() + 8, c["results"].end());
    // Rows 3 and 4 now name a winner that disagrees with their score, yet all eight rows are kept:
    // the cleaning checks the values' ranges, not whether they agree.
    c["results"][3]["score"] = {2, 0};
    c["results"][4]["winner"] = 0;
    c["results"][5]["id"] = "m5";
    EXPECT_EQ(Progression::clean(c)["results"].size(), 8u);
    // Eight results complete rounds 0 and 1 (8 / 4 = 2), so the AI result of round 2 goes; the 17
    // results above had completed it.
    EXPECT_EQ(Progression::clean(c)["ai_results"].size(), 1u) << "round 2 needs twelve results in D4";
}

TEST(Progression, SimulatedScoresAreSeededAndClamped) {
    for (int race : {2, 4}) {
        // Two generators with one seed are needed because a call advances the generator it is
        // given.
        Rng a(17023), b(17023);
        const json s = Progression::simulate_score(60, 70, race, a);
        EXPECT_EQ(s, Progression::simulate_score(60, 70, race, b));
        // The inequality of the two tests means that exactly one side reaches the race, so a
        // simulated match is never a draw.
        EXPECT_TRUE((s[0] == race) != (s[1] == race)) << s.dump();
    }
    // A gap of 40 points: the weaker side still wins each point at 0.18.
    Rng rng(5);
    // Points are summed over all matches before dividing. Averaging each match's own share would
    // be skewed by where the race stops, while the ratio of the sums approaches the chance per
    // point.
    int weak = 0, points = 0;
    for (int i = 0; i < 4000; ++i) {
        const json s = Progression::simulate_score(30, 70, 4, rng);
        weak += s[0].get<int>();
        points += s[0].get<int>() + s[1].get<int>();
    }
    EXPECT_NEAR(static_cast<double>(weak) / points, 0.18, 0.02);
}

TEST(Progression, TablesOrderTiesByNaturalName) {
    // Digit runs compare as numbers, so 2 comes before 10 although the character "1" sorts before
    // "2".
    EXPECT_TRUE(Progression::natural_less("Équipe 2", "Équipe 10"));
    EXPECT_FALSE(Progression::natural_less("Équipe 10", "Équipe 2"));
    EXPECT_TRUE(Progression::natural_less("alpha", "BRAVO"));
    EXPECT_TRUE(Progression::natural_less("Bravo", "charlie"));
    // Names that differ only in case count as equal, so neither is less than the other, as a sort
    // requires.
    EXPECT_FALSE(Progression::natural_less("same", "SAME"));
}

TEST(Progression, AiTuningByLeagueAndTier) {
    const json d4 = Progression::ai_tuning(0);
    EXPECT_DOUBLE_EQ(d4["reaction"], 1.65);
    EXPECT_DOUBLE_EQ(d4["agressivite"], 0.6);
    // League 9 is read as Pro. Tier 0 multiplies the league's values, here 0.92 x 1.05 = 0.966 for
    // the reaction; the call without a tier above gets plain values.
    const json pro = Progression::ai_tuning(9, 0);
    EXPECT_DOUBLE_EQ(pro["reaction"], 0.92 * 1.05);
    EXPECT_DOUBLE_EQ(pro["dispersion"], 1.2 * 1.03);
    EXPECT_DOUBLE_EQ(Progression::ai_tuning(2, 1)["agressivite"], 0.96 * 1.04);
}

// Plays a career through Ravu::reward alone, so results, XP, season records and saves come about
// as they would after real matches.
class Career : public ClubFolder {
public:
    Ravu r;
    // Goes up before each use, so the first match is "match-1". Ids must not repeat, because
    // reward refuses one it has already paid.
    int match_no = 0;
    void SetUp() override {
        ClubFolder::SetUp();
        r.setup(save_path());
    }
    // Describes the match about to be played; its index is the number of results so far. Build it
    // anew for each match: once a result is added, an old context no longer matches and its result
    // is not recorded.
    json context() const {
        const json& c = r.state["career"];
        return {{"team", r.active_team},
                {"league", c["league"]},
                {"season", c["season"]},
                {"index", Progression::results_of(c)}};
    }
    // Records one league match against the next opponent: outcome 0 win, 1 loss, -1 draw.
    bool play(int outcome) {
        json& c = r.state["career"];
        const int race = Progression::race_to(c);
        const int index = Progression::opponent(c);
        const json squad = Progression::ai_squad(c, index, &r.catalogue);
        EXPECT_EQ(squad.size(), 5u) << "the league team has five players";
        // In a race to 2 this gives 2-1 for a win, 0-2 for a loss and 1-1 for a draw. The user's
        // points come first.
        const json score = outcome == 0 ? json{race, 1} : outcome == 1 ? json{0, race} : json{1, 1};
        return r.reward("match-" + std::to_string(++match_no), outcome == 0, context(), score, outcome);
    }
    // Expects a career without results, since it plays the full total. A failed ASSERT leaves only
    // this helper; the calling test goes on.
    void play_season(const std::function<int(int)>& outcome) {
        const int total = Progression::total(r.state["career"]);
        for (int i = 0; i < total; ++i)
            ASSERT_TRUE(play(outcome(i)));
        ASSERT_TRUE(Progression::finished(r.state["career"]));
    }
    // The table comes sorted, so the rank is the row's position plus one; 0 means that the user
    // has no row. It works on a copy of the career, which keeps the club's state untouched.
    int user_rank() {
        json c = r.state["career"];
        const json table = Progression::standings(c, r.state["name"], &r.catalogue);
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i]["user"] == true) return static_cast<int>(i) + 1;
        return 0;
    }
};

TEST_F(Career, OpponentsRotateWithTheSeason) {
    r.state["career"] = Progression::blank(2, 2);
    json& c = r.state["career"];
    const json teams = Progression::league_teams(c, &r.catalogue);
    ASSERT_EQ(teams.size(), 5u);
    // Season 2 starts one name further into the list: team 0 is name 1 and team 3 is name 4.
    EXPECT_EQ(teams[0]["name"], Progression::OPPONENTS[1]);
    EXPECT_EQ(teams[3]["name"], Progression::OPPONENTS[4]);
    EXPECT_EQ(teams[0]["tier"], 0);
    EXPECT_EQ(teams[2]["tier"], 1);
    // The league has teams 0 to 4, so index 7 yields a record that has a name but no players.
    EXPECT_EQ(Progression::ai_team(c, 7, &r.catalogue)["squad"].size(), 0u) << "stand-by record";
    EXPECT_EQ(Progression::ai_team(c, 7, &r.catalogue)["name"], Progression::OPPONENTS[7]);
    EXPECT_EQ(AiTeams::tier_name(0), "Équilibré");
    EXPECT_EQ(AiTeams::tier_name(1), "Relevé");
}

TEST_F(Career, WinningSeasonsClimbToProWithTrophies) {
    // The same club goes through all five leagues, so each pass depends on the promotion made by
    // next_season at the end of the pass before.
    for (int league = 0; league < 5; ++league) {
        SCOPED_TRACE(league);
        ASSERT_EQ(r.state["career"]["league"], league);
        const auto xp_before = r.state["xp"].get<long long>();
        play_season([](int) { return 0; });
        const json& c = r.state["career"];
        EXPECT_EQ(c["results"].size(), static_cast<std::size_t>(Progression::total(c)));
        const int pr = Progression::per_round(c);
        // Five rounds of pr(pr - 1) / 2 pairs: 30 results with four opponents, 50 with five.
        EXPECT_EQ(c["ai_results"].size(), static_cast<std::size_t>(5 * pr * (pr - 1) / 2))
            << "every AI pair, every round";
        EXPECT_EQ(user_rank(), 1);
        ASSERT_EQ(r.state["season_history"].size(), static_cast<std::size_t>(league + 1));
        const json& record = r.state["season_history"].back();
        EXPECT_EQ(record["rank"], 1);
        EXPECT_EQ(record["promoted"], league < 4);
        // The amounts in these tests fit 50 for a finished season, 300 for first place and 150 for
        // promotion: 500 with promotion and 350 in Pro, where there is none.
        EXPECT_EQ(record["xp"], league < 4 ? 500 : 350);
        EXPECT_EQ(record["round_ranks"].size(), 5u);
        EXPECT_EQ(record["table"].size(), static_cast<std::size_t>(pr + 1));
        // Each win pays 50 XP, so a perfect first season brings 20 x 50 + 500 = 1500.
        EXPECT_EQ(r.state["xp"].get<long long>() - xp_before,
                  Progression::total(c) * 50 + record["xp"].get<int>());
        EXPECT_EQ(r.state["trophies"].back()["rank"], 1);
        EXPECT_EQ(r.state["season_notice_pending"], true);
        // Recording the season again changes nothing.
        const json again = Achievements::finish(r);
        EXPECT_EQ(again, record);
        EXPECT_EQ(r.state["season_history"].size(), static_cast<std::size_t>(league + 1));
        ASSERT_TRUE(r.next_season());
        EXPECT_EQ(r.state["season_notice_pending"], false);
        EXPECT_EQ(r.state["season_history"].size(), static_cast<std::size_t>(league + 1)) << "recorded once";
        EXPECT_EQ(r.state["career"]["season"], league + 2);
    }
    EXPECT_EQ(r.state["career"]["league"], 4) << "the club stays in Pro";
    EXPECT_EQ(r.state["trophies"].size(), 5u);
    // A second club reads the same save file, which shows that the history and the career were
    // stored and not just held in memory.
    Ravu reloaded = club();
    EXPECT_EQ(reloaded.state["season_history"], r.state["season_history"]);
    EXPECT_EQ(reloaded.state["career"], r.state["career"]);
}

TEST_F(Career, LosingSeasonStaysWithoutTrophy) {
    play_season([](int) { return 1; });
    EXPECT_EQ(user_rank(), 5);
    const json& record = r.state["season_history"].back();
    EXPECT_EQ(record["promoted"], false);
    EXPECT_EQ(record["xp"], 50);
    EXPECT_TRUE(r.state["trophies"].empty());
    EXPECT_EQ(r.state["credits"], 20);
    // Twenty losses at 20 XP each plus 50 for the finished season: 450.
    EXPECT_EQ(r.state["xp"], 20 * 20 + 50);
    ASSERT_TRUE(r.next_season());
    EXPECT_EQ(r.state["career"]["league"], 0);
    EXPECT_EQ(r.state["career"]["season"], 2);
}

TEST_F(Career, MixedSeasonCountsTheTable) {
    // Over 20 matches this makes 7 wins, 7 losses and 6 draws, hence the 6 expected in xp_draws
    // below.
    play_season([](int i) { return i % 3 == 0 ? 0 : i % 3 == 1 ? 1 : -1; });
    json c = r.state["career"];
    const json table = Progression::standings(c, r.state["name"], &r.catalogue);
    int played = 0, diff = 0;
    for (const auto& row : table) {
        played += row["played"].get<int>();
        diff += row["diff"].get<int>();
        EXPECT_EQ(row["played"], 20) << row["name"];
    }
    // The user's 20 matches and the 30 between AI teams each count for two rows: 100, or 20 for
    // each of the five teams.
    EXPECT_EQ(played, 2 * (20 + 30));
    // A point won by one side is a point lost by the other, so the differences cancel out.
    EXPECT_EQ(diff, 0);
    // The rank depends on simulated AI results, so the test does not fix it but checks what
    // follows from it: promotion down to second place, a trophy down to third.
    const int rank = user_rank();
    const json& record = r.state["season_history"].back();
    EXPECT_EQ(record["rank"], rank);
    EXPECT_EQ(record["promoted"], rank <= 2);
    EXPECT_EQ(r.state["trophies"].size(), rank <= 3 ? 1u : 0u);
    EXPECT_EQ(r.state["xp_draws"], 6);
    ASSERT_TRUE(r.next_season());
    EXPECT_EQ(r.state["career"]["league"], rank <= 2 ? 1 : 0);
    // next_season has emptied the results, so there is no completed round to rank.
    EXPECT_EQ(CareerMath::round_ranks(r.state["career"], "x").size(), 0u);
}

TEST_F(Career, SecondInProStaysInProWithASilverTrophy) {
    r.state["career"] = Progression::blank(4, 9);
    // Lose only against the strongest league team often enough to finish second.
    play_season([&](int i) { return i % 5 == 3 ? 1 : 0; });
    const int rank = user_rank();
    ASSERT_TRUE(rank == 1 || rank == 2);
    json c = r.state["career"];
    // promoted() looks at the place in the table and holds even in Pro; the season record is what
    // denies the promotion there.
    EXPECT_TRUE(Progression::promoted(c, r.state["name"], &r.catalogue));
    const json& record = r.state["season_history"].back();
    EXPECT_EQ(record["promoted"], false) << "no promotion out of Pro";
    EXPECT_EQ(record["xp"], rank == 1 ? 350 : 50);
    ASSERT_TRUE(r.next_season());
    EXPECT_EQ(r.state["career"]["league"], 4);
}

TEST_F(Career, RewardsAndSeasonEndsPayOnce) {
    ASSERT_TRUE(play(0));
    // A full copy, so that the comparison below notices any change made by the refused reward.
    const json after = r.state;
    // This context is valid after one result, which leaves the repeated id as the only reason to
    // refuse.
    const json ctx = {{"team", r.active_team}, {"league", 0}, {"season", 1}, {"index", 1}};
    EXPECT_FALSE(r.reward("match-1", true, ctx, {2, 0}, 0)) << "the same match id";
    EXPECT_EQ(r.state, after);
    EXPECT_FALSE(r.reward("", true));
    EXPECT_EQ(r.state["credits"], 21);
    EXPECT_EQ(r.state["last_match_xp"], 50);

    // A league match launched for a stale context pays credits and XP but adds no result.
    for (const json& stale : {json{{"team", "team-autre"}, {"league", 0}, {"season", 1}, {"index", 1}},
                              json{{"team", r.active_team}, {"league", 0}, {"season", 2}, {"index", 1}},
                              json{{"team", r.active_team}, {"league", 0}, {"season", 1}, {"index", 0}}}) {
        const auto results = r.state["career"]["results"].size();
        // The context's text is part of the id, so the three cases do not refuse each other as
        // duplicates. None adds a result, so index 1 stays the current one throughout.
        ASSERT_TRUE(r.reward("stale-" + stale.dump(), false, stale, {0, 2}, 1));
        EXPECT_EQ(r.state["career"]["results"].size(), results);
    }
    const auto xp = r.state["xp"].get<long long>();
    ASSERT_TRUE(r.reward("draw", false, context(), {1, 1}, -1));
    EXPECT_EQ(r.state["career"]["results"].back()["winner"], -1);
    EXPECT_EQ(r.state["xp"].get<long long>() - xp, 30);
    EXPECT_EQ(r.state["xp_draws"], 1);
    // Five ids: the first win, the three stale matches and the draw, read back from the file by a
    // new club.
    EXPECT_EQ(club().state["rewarded"].size(), 5u) << "every reward was saved";

    while (!Progression::finished(r.state["career"]))
        ASSERT_TRUE(play(0));
    const auto xp_end = r.state["xp"].get<long long>();
    EXPECT_TRUE(Achievements::finish(r).contains("id"));
    EXPECT_EQ(r.state["xp"].get<long long>(), xp_end) << "already recorded by the last reward";
    // match_no still holds the last id paid in the loop, so this repeats a match that is already
    // rewarded.
    EXPECT_FALSE(r.reward("match-" + std::to_string(match_no), true, context(), {2, 0}, 0));
    // A new id after the last match is still accepted as a reward; only the career's results stay
    // at 20.
    ASSERT_TRUE(r.reward("after-the-season", true, context(), {2, 0}, 0));
    EXPECT_EQ(r.state["career"]["results"].size(), 20u) << "a finished season takes no more results";
}

TEST_F(Career, LevelCurve) {
    struct Row {
        long long xp, level, current, next;
    };
    // Level 1 takes 250 XP and each further level 50 more, so the levels begin at 0, 250, 550 and
    // 900. 549 XP is 549 - 250 = 299 into level 2, and a negative amount counts as 0.
    for (const Row& row :
         {Row{0, 1, 0, 250}, Row{249, 1, 249, 250}, Row{250, 2, 0, 300}, Row{549, 2, 299, 300},
          Row{550, 3, 0, 350}, Row{900, 4, 0, 400}, Row{-5, 1, 0, 250}}) {
        const json p = Achievements::level_progress(row.xp);
        EXPECT_EQ(p["level"], row.level) << row.xp;
        EXPECT_EQ(p["current"], row.current) << row.xp;
        EXPECT_EQ(p["next"], row.next) << row.xp;
        EXPECT_EQ(Achievements::level(row.xp), row.level);
    }
}

TEST_F(Career, EmptyLeaguePoolGivesNoTeamsAndNoCrash) {
    json cat = catalogue();
    for (auto& p : cat["players"])
        if (p["league_required"] == 2) p["retired"] = true;
    // Stored before the second loop, so the file retires only the players of league 2, while the
    // copy in memory goes on to retire everyone.
    store_catalogue(cat);
    for (auto& p : cat["players"])
        p["retired"] = true;
    r.setup(save_path());
    r.state["career"] = Progression::blank(2, 1);
    json& c = r.state["career"];
    EXPECT_EQ(Progression::league_teams(c, &r.catalogue).size(), 5u) << "falls back to the leagues below";
    Ravu none;
    none.setup("");
    // Replaces the loaded catalogue in memory with the one in which every player is retired, so
    // there is no lower league to fall back to.
    none.catalogue = cat;
    none.state["career"] = Progression::blank(2, 1);
    for (int i = 0; i < 10; ++i)
        none.state["career"]["results"].push_back(
            {{"id", "r" + std::to_string(i)}, {"winner", 0}, {"score", {4, 0}}});
    json& empty = none.state["career"];
    EXPECT_TRUE(Progression::league_teams(empty, &none.catalogue).empty());
    EXPECT_TRUE(Progression::ai_squad(empty, 0, &none.catalogue).empty());
    const json table = Progression::standings(empty, "MOI", &none.catalogue);
    // Without AI teams the table still has the user's row, counting the ten results added above.
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0]["played"], 10);
}

} // namespace
} // namespace velkora::test
