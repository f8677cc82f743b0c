/*
 * Checks that NetMirror turns game records from one side's view to the other's: positions are
 * reflected over a length of 45, player ids move by five between the teams, and directions change
 * sign. Small hand-written records first pin the rules with exact values. Records sampled from
 * seeded matches on all layouts are then mirrored twice and compared with the originals, so the
 * same rules are held against what the simulation really produces.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/point_report.h"
#include "engine/simulation.h"
#include "match_records.h"
#include "online/net_mirror.h"

using namespace velkora;
using namespace velkora::test;

TEST(NetMirror, PointsIdsAndPositions) {
    // (-1, -1) is a marker and not a place on the field, so it has to come back as it is;
    // reflecting it would give y = 45 - (-1) = 46.
    EXPECT_EQ(NetMirror::mirror_point(Vec2{-1, -1}), (Vec2{-1, -1}));
    EXPECT_EQ(NetMirror::mirror_point(Vec2{12, 0}), (Vec2{12, 45}));
    EXPECT_EQ(NetMirror::mirror_point(json::array({12.0, 0.0})), json::array({12.0, 45.0}));
    EXPECT_EQ(NetMirror::mirror_id(-1), -1);
    EXPECT_EQ(NetMirror::mirror_id(7), 2);
    EXPECT_EQ(NetMirror::mirror_id(2), 7);
    // The accepted field is 0 to 36 by 0 to 45 with both ends included. A wrong length, a NaN or a
    // value that is no array gives false.
    EXPECT_TRUE(NetMirror::valid_position(json::array({36.0, 45.0})));
    EXPECT_TRUE(NetMirror::valid_position(json::array({0, 0})));
    EXPECT_FALSE(NetMirror::valid_position(json::array({36.01, 45.0})));
    EXPECT_FALSE(NetMirror::valid_position(json::array({-1.0, -1.0})));
    EXPECT_FALSE(NetMirror::valid_position(json::array({1.0, NAN})));
    EXPECT_FALSE(NetMirror::valid_position(json::array({1.0})));
    EXPECT_FALSE(NetMirror::valid_position(json("1,2")));
}

TEST(NetMirror, EventCalloutOnlyWhereItExists) {
    const json shot = {{"type", "shot"}, {"id", 3}, {"pos", json::array({10.0, 5.0})}};
    const json m = NetMirror::mirror_event(shot);
    EXPECT_FALSE(m.contains("callout"));
    EXPECT_EQ(m["id"], 8);
    EXPECT_EQ(m["pos"], json::array({10.0, 40.0}));
    // A position with three parts is reflected in its last one, 45 - 10 = 35, while the middle one
    // stays. The callout follows the viewer: kill becomes lost, and a second mirroring brings kill
    // back.
    const json kill = {{"type", "elimination"},
                       {"id", 6},
                       {"shooter", 1},
                       {"callout", "kill"},
                       {"pos", json::array({2.0, 1.0, 10.0})}};
    const json k = NetMirror::mirror_event(kill);
    EXPECT_EQ(k["callout"], "lost");
    EXPECT_EQ(k["shooter"], 6);
    EXPECT_EQ(k["pos"], json::array({2.0, 1.0, 35.0}));
    EXPECT_EQ(NetMirror::mirror_event(k)["callout"], "kill");
    // incoming is a direction, so its last part only changes sign and is not subtracted from 45.
    const json impact = {{"type", "impact"}, {"team", 0}, {"incoming", json::array({0.5, -0.1, 0.8})}};
    EXPECT_EQ(NetMirror::mirror_event(impact)["incoming"], json::array({0.5, -0.1, -0.8}));
    EXPECT_EQ(NetMirror::mirror_event(impact)["team"], 1);
    // Without a winner the value stays -1 and does not become 1 - (-1) = 2.
    const json end = {{"type", "point_end"}, {"winner", -1}};
    EXPECT_EQ(NetMirror::mirror_event(end)["winner"], -1);
    EXPECT_EQ(impact["team"], 0) << "the input is left unchanged";
}

TEST(NetMirror, LayoutCallsAndAngles) {
    const json layout = {
        {"id", "x"},
        {"plans", json::array({1})},
        {"modules",
         json::array({{{"id", "a"}, {"x", 4.0}, {"y", 10.0}, {"angle", 30.0}, {"calls", {{"0", "snake1"}}}},
                      {{"id", "b"}, {"x", 9.0}, {"y", 30.0}, {"angle", 0.0}}})}};
    // The call text under key 0 moves to key 1, and the key left without a text holds an empty
    // string. A module that had no calls gains none.
    const json m = NetMirror::mirror_layout(layout);
    EXPECT_EQ(m["modules"][0]["y"], 35.0);
    EXPECT_EQ(m["modules"][0]["angle"], -30.0);
    EXPECT_EQ(m["modules"][0]["calls"], (json{{"0", ""}, {"1", "snake1"}}));
    EXPECT_FALSE(m["modules"][1].contains("calls"));
    EXPECT_EQ(m["plans"], layout["plans"]);
    EXPECT_EQ(m["modules"][0]["x"], 4.0);
}

TEST(NetMirror, BallPressureMask) {
    const json ball = {{"pos", json::array({1.0, 2.0})},
                       {"prev", json::array({1.0, 1.0})},
                       {"dir", json::array({0.0, 1.0})},
                       {"team", 0},
                       {"shooter", 3},
                       {"pressure_mask", (1 << 0) | (1 << 6) | (1 << 9)},
                       {"firing_pos", json::array({-1.0, -1.0})}};
    // Each set bit is a player id and moves with mirror_id: 0, 6 and 9 become 5, 1 and 4, so a
    // mask of 577 turns into 50.
    const json m = NetMirror::mirror_ball(ball);
    EXPECT_EQ(m["pressure_mask"], (1 << 5) | (1 << 1) | (1 << 4));
    EXPECT_EQ(m["dir"], json::array({0.0, -1.0}));
    EXPECT_EQ(m["firing_pos"], json::array({-1.0, -1.0}));
    EXPECT_EQ(m["shooter"], 8);
    EXPECT_EQ(m["team"], 1);
}

// Mirroring twice gives back every record of real seeded matches, but for the one-way resets:
// no stats, and no armed power or speech once a record was an opponent's.
TEST(NetMirror, TwiceGivesBackRecordsOfRealMatches) {
    const MatchData data = test_data();
    std::set<std::string> event_types;
    std::size_t players = 0, balls = 0, events = 0, layouts = 0;
    for (int layout = 0; layout < static_cast<int>(data.layouts.size()); ++layout) {
        const json& l = data.layouts[static_cast<std::size_t>(layout)];
        std::string where;
        EXPECT_TRUE(near_equal(NetMirror::mirror_layout(NetMirror::mirror_layout(l)), l, &where)) << where;
        ++layouts;
        // Each layout is played with its own seed for up to 5400 steps, 90 simulated seconds.
        const MatchSample sample = sample_match(data, layout, 11 + layout, 60 * 90);
        for (const json& p : sample.players) {
            // A player is an opponent after either the first or the second mirroring, so these
            // three fields end up reset for players of both teams.
            json expected = p;
            expected["power_armed"] = false;
            expected["speech_text"] = "";
            expected["speech_until"] = 0.0;
            ASSERT_TRUE(near_equal(NetMirror::mirror_player(NetMirror::mirror_player(p)), expected, &where))
                << where;
            // A mirror that did nothing would also pass the double check, so a single pass has to
            // be seen changing team and id.
            const json once = NetMirror::mirror_player(p);
            EXPECT_EQ(once["team"], 1 - p["team"].get<int>());
            EXPECT_EQ(once["id"], NetMirror::mirror_id(p["id"].get<int>()));
            ++players;
        }
        for (const json& b : sample.balls) {
            ASSERT_TRUE(near_equal(NetMirror::mirror_ball(NetMirror::mirror_ball(b)), b, &where)) << where;
            ++balls;
        }
        for (const json& e : sample.events) {
            ASSERT_TRUE(near_equal(NetMirror::mirror_event(NetMirror::mirror_event(e)), e, &where))
                << e.dump() << " " << where;
            EXPECT_EQ(NetMirror::mirror_event(e).contains("callout"), e.contains("callout"));
            event_types.insert(e["type"].get<std::string>());
            ++events;
        }
    }
    // Loops over empty samples would pass without testing anything; these lower limits rule that
    // out.
    EXPECT_GT(players, 100u);
    EXPECT_GT(balls, 10u);
    EXPECT_TRUE(event_types.count("shot") && event_types.count("impact") && event_types.count("elimination"))
        << "samples hold the kinds that carry positions and ids";
    std::printf("MIRROR layouts=%zu players=%zu balls=%zu events=%zu kinds=%zu\n", layouts, players, balls,
                events, event_types.size());
}

TEST(NetMirror, PairsAndRows) {
    EXPECT_EQ(NetMirror::swap_pair(json::array({1, 2})), json::array({2, 1}));
    json rows = json::array();
    for (int i = 0; i < 10; ++i)
        rows.push_back(i);
    // Rows 0 to 4 and 5 to 9 trade places and keep their order inside each half, which makes the
    // operation its own inverse.
    EXPECT_EQ(NetMirror::reorder_rows(rows), json::array({5, 6, 7, 8, 9, 0, 1, 2, 3, 4}));
    EXPECT_EQ(NetMirror::reorder_rows(NetMirror::reorder_rows(rows)), rows);
}
