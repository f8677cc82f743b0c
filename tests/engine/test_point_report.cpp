// Point records: capture, the 32-point history, the bounds check, the mirror and the sums.
#include <gtest/gtest.h>

#include "sim_fixture.h"

using namespace velkora;
using nlohmann::json;
using velkora::test::official_data;
using velkora::test::run;

namespace {
// Builds a record that passes the bounds check, as a base from which a test can spoil one field.
// Rows 0 to 4 are team 0 and rows 5 to 9 team 1, so row 7 is team 1, slot 2. The hits equal the
// row number.
json record(int number, int winner = 0) {
    PointRecord r;
    r.number = number;
    r.winner = winner;
    r.alive = {3, 0};
    r.duration = 12;
    r.eligible = true;
    for (int i = 0; i < 10; ++i) {
        r.players[i].id = "p" + std::to_string(i);
        r.players[i].name = "Joueur " + std::to_string(i);
        r.players[i].team = i / 5;
        r.players[i].slot = i % 5;
        r.players[i].hits = i;
    }
    return to_json(r);
}
} // namespace

TEST(PointReport, HistoryKeepsTheLast32) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 1));
    // One capture more than the history holds, so the first point must drop out.
    for (int n = 1; n <= 33; ++n) {
        sim.point_number = n;
        sim.point_time = n == 5 ? 0.0 : 10.5;
        PointReport::capture(sim, n % 2, n == 7 ? "Abandon du point" : "Buzzer adverse atteint");
    }
    ASSERT_EQ(sim.point_history.size(), 32u);
    // With point 1 gone, index i holds point i + 2: index 3 is point 5 and index 5 is point 7.
    EXPECT_EQ(sim.point_history.front().number, 2);
    EXPECT_EQ(sim.point_history.back().number, 33);
    // Durations are kept in whole seconds: 10.5 is recorded as 10.
    EXPECT_EQ(sim.point_history.back().duration, 10);
    EXPECT_FALSE(sim.point_history[3].eligible); // point 5: no playing time
    EXPECT_FALSE(sim.point_history[5].eligible); // point 7: given up
    EXPECT_TRUE(sim.point_history[4].eligible);
    // What the game records itself must pass the check that is applied to histories in JSON form.
    EXPECT_TRUE(PointReport::valid(history_to_json(sim.point_history)));
    std::vector<PointRecord> back;
    ASSERT_TRUE(history_from_json(history_to_json(sim.point_history), back));
    // The records are compared through their JSON, which takes in every field that is written out.
    EXPECT_EQ(history_to_json(back), history_to_json(sim.point_history));
}

TEST(PointReport, BoundsCheck) {
    struct Case {
        const char* what;
        json history;
        bool valid;
    };
    // The record is taken by value, so the change is made to a copy, which comes back as a history
    // of one point.
    auto with = [](json r, const char* key, json v) {
        r[key] = std::move(v);
        return json::array({r});
    };
    // Row 6 belongs to team 1 by its position; a row that claims the other team makes the history
    // invalid.
    json bad_row = record(1);
    bad_row["players"][6]["team"] = 0;
    json long_name = record(1);
    long_name["players"][0]["name"] = std::string(61, 'a');
    json accents = record(1);
    // The limit counts characters and not bytes: these 60 characters take 90 bytes in UTF-8, since
    // each accented letter needs two.
    accents["players"][0]["name"] = std::string(30, 'a') + "éééééééééééééééééééééééééééééé"; // 60 characters
    json dump = record(1);
    dump["players"][2]["dump_hits"] = 6;
    const std::vector<Case> cases = {
        {"empty", json::array(), true},
        {"gaps allowed", json::array({record(2), record(5)}), true},
        {"repeated number", json::array({record(3), record(3)}), false},
        {"number zero", json::array({record(0)}), false},
        {"fractional duration", with(record(1), "duration", 12.5), false},
        {"six alive", with(record(1), "alive", {6, 0}), false},
        {"winner 2", with(record(1), "winner", 2), false},
        {"eligible as number", with(record(1), "eligible", 1), false},
        {"row of the wrong team", json::array({bad_row}), false},
        {"name of 61 characters", json::array({long_name}), false},
        {"name of 60 characters with accents", json::array({accents}), true},
        {"dump hits over 5", json::array({dump}), false},
        {"not a list", record(1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointReport::valid(c.history), c.valid) << c.what;
    // These records are valid one by one and their numbers rise, so the length of 33 is the one
    // thing that makes the list invalid.
    json many = json::array();
    for (int n = 1; n <= 33; ++n)
        many.push_back(record(n));
    EXPECT_FALSE(PointReport::valid(many));
}

TEST(PointReport, MirrorAndSums) {
    // A winner of 0 turns into 1, while -1, a point without a winner, stays as it is.
    const json m = PointReport::mirror(json::array({record(1, 0), record(2, -1)}));
    EXPECT_EQ(m[0]["winner"], 1);
    EXPECT_EQ(m[1]["winner"], -1);
    EXPECT_EQ(m[0]["alive"], json({0, 3}));
    // The two blocks of five rows change places and their team numbers are rewritten. Without the
    // rewriting the mirrored history would fail the check of rows against teams.
    EXPECT_EQ(m[0]["players"][0]["id"], "p5");
    EXPECT_EQ(m[0]["players"][0]["team"], 0);
    EXPECT_EQ(m[0]["players"][5]["team"], 1);
    EXPECT_TRUE(PointReport::valid(m));

    // A substitute who came in during the match has his own row beside the player he replaced.
    MatchData d = official_data();
    // The squad is the roster followed by a copy of its third player under another id and name,
    // which gives the substitute squad index 5.
    json squad = d.roster;
    json bench = d.roster[2];
    bench["id"] = "remplacant";
    bench["nom"] = "Remplaçant";
    squad.push_back(bench);
    d.squad = squad;
    Simulation sim;
    ASSERT_TRUE(sim.setup(d, 0, 1, 3));
    install_headless_plans(sim);
    sim.begin_point();
    run(sim, 1);
    // The tally is kept by player on the field, so index 2 means the original player in this point
    // and the substitute in the next.
    sim.point_tally[2].hits = 2;
    sim.end_point(0, "Buzzer adverse atteint");
    sim.next_point();
    // The change is made in preparation, between the points: squad member 5 takes the place of
    // player 2.
    ASSERT_TRUE(sim.substitute(2, 5));
    sim.begin_point();
    run(sim, 1);
    sim.point_tally[2].hits = 1;
    sim.point_tally[0].hits = 1;
    sim.end_point(0, "Buzzer adverse atteint");
    // With true the replaced player keeps a row of his own, which makes six; with false there are
    // five. The hits must not be added across the change: 2 stay with the first player and 1 goes
    // to the substitute.
    const auto rows = PointReport::aggregate(sim, 0, true);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[2].hits, 2);
    EXPECT_EQ(rows[5].id, "remplacant");
    EXPECT_EQ(rows[5].hits, 1);
    EXPECT_EQ(PointReport::aggregate(sim, 0, false).size(), 5u);
    // Nothing sets this distance by hand; it comes from the running during the two points.
    EXPECT_GT(rows[0].distance_cm, 0);
}

TEST(PointReport, ShootingFamilies) {
    const MatchData d =
        velkora::test::data_with_modules({velkora::test::module("snake", 4, 22.5, 0.8, 12, 0.8),
                                          velkora::test::module("dorito", 30, 30, 2, 2, 1.2),
                                          velkora::test::module("dorito", 18, 15, 2, 2, 1.2),
                                          velkora::test::module("box", 8, 10, 1.5, 1.5, 1.2)});
    Simulation sim;
    ASSERT_TRUE(sim.setup(d, 0, 1, 3));
    // The rail is 0.8 m wide around x 4, so its side is at 4.4 and this spot is 0.6 m away from
    // it.
    EXPECT_STREQ(PointReport::family(sim, {5.0, 22.5}, 0), "snake");
    EXPECT_STREQ(PointReport::family(sim, {30, 31.4}, 0), "dorito");
    EXPECT_STREQ(PointReport::family(sim, {18, 16.4}, 0), ""); // a central dorito does not count
    EXPECT_STREQ(PointReport::family(sim, {30, 33.9}, 0), ""); // 1.9 m from every obstacle
    // An authored code wins over the shape.
    sim.modules[3].calls_map = true;
    // One code for each team, read without its number: from the same spot beside the box "dorito2"
    // gives "dorito" for team 0 and "snake1" gives "snake" for team 1.
    sim.modules[3].calls = {"dorito2", "snake1"};
    EXPECT_STREQ(PointReport::family(sim, {8, 11}, 0), "dorito");
    EXPECT_STREQ(PointReport::family(sim, {8, 11}, 1), "snake");
}
