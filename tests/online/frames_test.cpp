// State frames: what the room writes for each coach, and how a coach's game checks and applies it.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/headless_match.h"
#include "engine/simulation.h"
#include "fake_transport.h"
#include "match_records.h"
#include "online/frame_packer.h"
#include "online/frame_player_keys.h"
#include "online/frame_writer.h"
#include "online/net_codec.h"
#include "online/net_mirror.h"
#include "online/net_ravu.h"
#include "online/network.h"
#include "online/state_frame.h"

using namespace velkora;
using namespace velkora::test;

namespace {

// Turns the file's player array into an object keyed by id, so a player can be looked up without a
// search. If two entries shared an id, the later one would replace the earlier.
json catalogue_players() {
    MatchData d = test_data();
    const json file = d.read_json("data/catalogue.json");
    json c = json::object();
    for (const json& p : file["players"])
        c[p["id"].get<std::string>()] = p;
    return c;
}

// Takes five consecutive entries of the starter list: from 0 gives entries 0 to 4, from 2 gives 2
// to 6. The list must hold at least from + 5 entries, since indexing a const array does not grow
// it.
json starter_ids(std::size_t from) {
    MatchData d = test_data();
    const json file = d.read_json("data/catalogue.json");
    json ids = json::array();
    for (std::size_t i = from; i < from + 5; ++i)
        ids.push_back(file["starter"][i]);
    return ids;
}

// Builds the unresolved form of a club, which room_data passes to NetRavu::resolve. The outfit is
// the same for each club built here, so two clubs differ by name and ids.
json club(const std::string& name, std::size_t from) {
    return {{"ids", starter_ids(from)},
            {"name", name},
            {"outfit", {{"kit", "21b9ab"}, {"mask", "243d50"}, {"marker", "243d50"}}}};
}

// The room's match data: catalogue players, both clubs resolved, the first official layout.
MatchData room_data() {
    // Starts from the shared test data and replaces the catalogue before resolving, because both
    // resolve calls read d.catalog. Bleus take starter entries 0 to 4 and Rouges 2 to 6, so three
    // players are in both clubs.
    MatchData d = test_data();
    d.catalog = catalogue_players();
    d.layouts = json::array({d.layouts[0]});
    d.squad = NetRavu::resolve(club("Bleus", 0), d.catalog, true);
    d.enemy_squad = NetRavu::resolve(club("Rouges", 2), d.catalog, true);
    d.team_name = "Bleus";
    d.enemy_name = "Rouges";
    return d;
}

// A coach's view of the room's match for team 0 or 1, as the init builds it.
void make_view(Network& coach, const MatchData& room, int team) {
    // source_data keeps its full layout list, while the view copied from it gets a single layout.
    // Team 1 gets that layout mirrored, since each coach sees its own side first.
    coach.source_data = test_data();
    coach.source_data.catalog = room.catalog;
    coach.dedicated_client = true;
    MatchData view = coach.source_data;
    view.layouts = json::array({team == 0 ? room.layouts[0] : NetMirror::mirror_layout(room.layouts[0])});
    coach.view_data = view;
    auto s = std::make_shared<Simulation>();
    s->network_match = true;
    // A failed ASSERT leaves this helper but not the calling test, and coach.sim is then not
    // assigned. ASSERT macros also need a function that returns void, which is why the coach is
    // filled through a reference.
    ASSERT_TRUE(s->setup(view, 0, 1, 1));
    coach.sim = s;
}

// Sets a player's fields to their largest encoded form: reals that need eight bytes, full texts,
// paths and vault lists. Whole numbers and flags keep their meaning.
struct FillLargest {
    // Running value shared by all calls: the first plain real becomes 0.1 + 1.3 = 1.4 and later
    // ones keep growing. No two draws are equal, so fields written in each other's place would
    // differ.
    double next = 0.1;
    double more(double by) { return next += by; }
    void operator()(double& v) { v = more(1.3); }
    void operator()(Vec2& v) {
        const double x = more(0.7);
        v = Vec2{x, more(0.9)};
    }
    // N - 1 characters is the full length: a FixedStr<32> would get 31.
    template <std::size_t N> void operator()(FixedStr<N>& v) { v = std::string(N - 1, 'x'); }
    // Emptied first so that old points do not remain, then filled until the list itself reports
    // full. The count thus follows the list's capacity and needs no change here if that capacity
    // does.
    void operator()(PathList& path) {
        path.clear();
        while (!path.full()) {
            const double x = more(0.3);
            path.push_back(Vec2{x, more(0.1)});
        }
    }
    void operator()(VaultList& vaults) {
        vaults.clear();
        while (!vaults.full()) {
            const Vec2 from{more(0.3), 1.1}, to{more(0.2), 2.1};
            vaults.push_back(VaultJump{from, to, more(0.01)});
        }
    }
    // The int and bool overloads do nothing but are still needed: the macro calls fill on each
    // player key, and a double& cannot bind to an int or a bool, so the expansion would not
    // compile without them.
    void operator()(int&) {}
    void operator()(bool&) {}
};

// Plays the room's side of a match for the tests. Construction sets the match up and starts the
// countdown, step moves it on, and frame gives the record form against which the writer's bytes
// are compared.
struct Fixture {
    MatchData data = room_data();
    Simulation sim;
    Fixture() {
        setup_match(sim, data, 0, 7);
        sim.start_countdown();
    }
    // Steps into a live point with paintballs in flight.
    void busy() {
        // Gives up after 2,400 steps, 40 simulated seconds, and reports nothing if fewer than 12
        // paintballs are in flight by then. A test that cannot do without paintballs must check
        // for them itself.
        for (int i = 0; i < 60 * 40 && sim.bullets.size() < 12; ++i)
            step();
    }
    // One step as the room makes it, the next point prepared once a point ends.
    void step() {
        if (sim.phase == "prep") sim.phase_time = -1.0;
        sim.step(1.0 / 60.0);
        // Handled after the step, so a caller's loop runs on from point to point. The order is
        // next_point, then the plans, then the countdown. A finished match is not handled here,
        // hence the match_end test in the long loops.
        if (sim.phase == "point_end") {
            sim.next_point();
            install_headless_plans(sim);
            sim.start_countdown();
        }
    }
    // The ready and next flags are fixed at {false, true} and {false, false}. A test that compares
    // this frame with the writer's bytes must hand the writer the same flags and sequence number.
    json frame(int team, std::int64_t seq = 1) {
        return StateFrame::build(sim, seq, team, {false, true}, {false, false});
    }
};

json decoded(std::string_view bytes) {
    return NetCodec::decode(bytes);
}

// A message through the codec, as the coach receives the record form.
json through_codec(const json& message) {
    // Expected values take the same trip as the written bytes, so anything the encoding itself
    // does to a value appears on both sides and does not count as a difference.
    std::string b;
    NetCodec::encode(message, b);
    return decoded(b);
}

} // namespace

TEST(FrameWriter, PlayerKeysAreTheEngineRecord) {
    SimPlayer p;
    // Equal counts and presence are checked together: presence alone would miss an engine field
    // absent from the macro, and the count alone would miss a renamed one.
    const json engine = to_json(p, false);
    std::vector<std::string> keys;
// The # operator turns each key into text. The largest-player test expands the same list as p.k,
// so each entry must also be the name of a SimPlayer member.
#define VELKORA_KEY(k) keys.push_back(#k);
    VELKORA_FRAME_PLAYER_KEYS(VELKORA_KEY)
#undef VELKORA_KEY
    EXPECT_EQ(keys.size(), engine.size());
    for (const auto& k : keys)
        EXPECT_TRUE(engine.contains(k)) << k;
}

// The bytes the room streams decode to the frame and events of the record form, for both teams,
// across prep, countdown, live points with paintballs, point ends and the history.
TEST(FrameWriter, WritesTheFrameOfEachTeam) {
    Fixture f;
    FrameWriter writer;
    std::int64_t seq = 0;
    int checked = 0, with_balls = 0, with_events = 0;
    // At most 7,200 steps, two simulated minutes, with every 30th compared: up to 240 samples for
    // two teams, or 480 frames.
    for (int i = 0; i < 60 * 120 && f.sim.phase != "match_end"; ++i) {
        f.step();
        // The continue also skips the clear at the end of the loop, so this test does not empty
        // the event list between samples. It is cleared after both teams have been compared,
        // because both read the same list.
        if (i % 30 != 0) continue;
        for (int team = 0; team < 2; ++team) {
            // Both forms must carry one number, so seq is raised here and reused unchanged in the
            // write call below. Each team's frame takes its own number.
            const json expected_state = f.frame(team, ++seq);
            json expected_events = json::array();
            // Becomes true as soon as one event routed to this team needs reliable delivery. An
            // event that goes only to the other team must not affect this team's frame.
            bool reliable = false;
            for (const SimEvent& e : f.sim.events)
                if (StateFrame::routed_to(e, team)) {
                    expected_events.push_back(StateFrame::route_event(e, team));
                    reliable = reliable || StateFrame::needs_reliable(e);
                }
            const json got = decoded(writer.write(f.sim, seq, team, {false, true}, {false, false}));
            // Stops on a failed decode, which would otherwise show up as a confusing field
            // difference.
            ASSERT_TRUE(got.is_object());
            EXPECT_EQ(got["type"], "frame");
            const json expected =
                through_codec({{"type", "frame"}, {"state", expected_state}, {"events", expected_events}});
            std::string where;
            ASSERT_TRUE(near_equal(got, expected, &where))
                << "step " << i << " team " << team << ": " << where;
            EXPECT_EQ(writer.reliable(), reliable);
            ++checked;
            with_balls += f.sim.bullets.empty() ? 0 : 1;
            with_events += expected_events.empty() ? 0 : 1;
        }
        f.sim.events.clear();
    }
    // These floors keep the test from passing on an empty or short match. More than 300 frames
    // means at least 151 samples, so the loop must reach i = 4,500. Samples count once per team,
    // so more than 10 with paintballs needs six such steps.
    EXPECT_GT(checked, 300);
    EXPECT_GT(with_balls, 10);
    EXPECT_GT(with_events, 10);
}

// Players whose every text, path and list is full, and whose reals all need eight bytes, are
// written whole by a writer that starts empty.
TEST(FrameWriter, PlayersAtTheirLargestAreWrittenWhole) {
    Fixture f;
    f.busy();
    // One filler serves all ten players, so values differ between players as well as between
    // fields.
    FillLargest fill;
    for (SimPlayer& p : f.sim.players) {
#define VELKORA_FILL(k) fill(p.k);
        VELKORA_FRAME_PLAYER_KEYS(VELKORA_FILL)
#undef VELKORA_FILL
    }
    for (int team = 0; team < 2; ++team) {
        // Created inside the loop so that team 1 also begins with an empty writer, not with one
        // that has already handled a message this large.
        FrameWriter writer;
        const json got = decoded(writer.write(f.sim, 1, team, {false, true}, {false, false}));
        ASSERT_TRUE(got.is_object());
        // frame's default sequence number is 1, which matches the write call above. The comparison
        // below then covers the players alone.
        const json expected = through_codec({{"state", f.frame(team)}});
        std::string where;
        EXPECT_TRUE(near_equal(got["state"]["players"], expected["state"]["players"], &where))
            << "team " << team << ": " << where;
    }
}

// Both coaches' games accept the frames the room writes and see the match from their side.
TEST(StateFrames, EachCoachAppliesItsFrame) {
    Fixture f;
    f.busy();
    // An uneven score makes the sides distinguishable: team 0 must read 2-1 and team 1 must read
    // 1-2. With a draw, a missing swap would go unseen.
    f.sim.score = {2, 1};
    FrameWriter writer;
    for (int team = 0; team < 2; ++team) {
        Network coach;
        make_view(coach, f.data, team);
        // Only team 0 is ready in the room's order. As each coach sees itself at index 0, ready[0]
        // must be true for team 0 and false for team 1.
        const json state = decoded(writer.write(f.sim, 5, team, {true, false}, {false, false}))["state"];
        ASSERT_TRUE(coach.valid_frame(state)) << team;
        ASSERT_TRUE(coach.apply_frame(state));
        const Simulation& v = *coach.sim;
        EXPECT_EQ(v.score[0], team == 0 ? 2 : 1);
        EXPECT_EQ(v.score[1], team == 0 ? 1 : 2);
        EXPECT_EQ(coach.ready[0], team == 0);
        EXPECT_EQ(v.team_names[0], team == 0 ? "Bleus" : "Rouges");
        EXPECT_EQ(v.squads[0][0]["id"], f.sim.squads[static_cast<std::size_t>(team)][0]["id"]);
        EXPECT_EQ(v.players[0].stats["id"], v.squads[0][0]["id"]);
        EXPECT_EQ(v.bullets.size(), f.sim.bullets.size());
        // The room holds team 0's players at 0 to 4 and team 1's at 5 to 9, so team * 5 is the
        // first player of the coach's own team, shown to that coach as player 0.
        const Vec2 own = f.sim.players[static_cast<std::size_t>(team * 5)].pos;
        EXPECT_NEAR(v.players[0].pos.x, own.x, 1e-9);
        // Team 1's view is mirrored along y on a field 45 long: a player at y = 40 in the room
        // appears at y = 5. x stays as it is.
        EXPECT_NEAR(v.players[0].pos.y, team == 0 ? own.y : 45.0 - own.y, 1e-9);
        // An older frame changes nothing.
        json older = state;
        // The applied frame had number 5, so 4 is out of date. apply_frame still returns true for
        // it: a late frame is ignored, not treated as an error, and the 9-9 score must not appear.
        older["seq"] = 4;
        older["score"] = json::array({9, 9});
        EXPECT_TRUE(coach.apply_frame(older));
        EXPECT_EQ(v.score[0], team == 0 ? 2 : 1);
    }
}

TEST(StateFrames, OpponentsNeverShowAnArmedPower) {
    Fixture f;
    // All ten players get the same armed power and speech, so any difference between the two
    // halves of a frame comes from the writer.
    for (SimPlayer& p : f.sim.players) {
        p.power_armed = true;
        p.speech_text = "Je couvre";
        p.speech_until = 3.0;
    }
    FrameWriter writer;
    for (int team = 0; team < 2; ++team) {
        const json players = decoded(writer.write(f.sim, 1, team, {}, {}))["state"]["players"];
        for (int i = 0; i < 10; ++i) {
            // The receiving team is written first for either team, so indexes 0 to 4 are the
            // coach's own players. Opponents must read as unarmed, with an empty speech text.
            EXPECT_EQ(players[i]["power_armed"], i < 5) << team << " " << i;
            EXPECT_EQ(players[i]["speech_text"], i < 5 ? "Je couvre" : "");
        }
    }
}

// One change per row to a valid frame, and whether the coach still accepts it.
TEST(StateFrames, ChecksKeyByKey) {
    Fixture f;
    f.busy();
    Network coach;
    make_view(coach, f.data, 0);
    const json base = f.frame(0);
    // The unchanged frame must pass first, otherwise a refused row would prove nothing about its
    // own change.
    ASSERT_TRUE(coach.valid_frame(base));
    // A real paintball is used if busy left one in flight, else a default one. Its firing point is
    // then put at a plain spot, so the paintball rows turn on the one value they change.
    auto ball = base["bullets"].empty() ? to_json(Ball{}) : base["bullets"][0];
    ball["firing_pos"] = json::array({10.0, 10.0});
    const std::string name25(25, 'a');
    // change edits a private copy of the valid frame, and accepted is the answer expected from
    // valid_frame. Some lambdas capture ball and name25 by reference, so both must outlive the
    // table.
    struct Row {
        const char* what;
        std::function<void(json&)> change;
        bool accepted;
    };
    // Where a limit has two rows, they sit on either side of it, such as 4,096 and 4,097
    // paintballs or club names of 24 and 25 characters. Moving a limit means changing both rows.
    const std::vector<Row> rows = {
        {"start order with a repeat",
         [](json& s) {
             // The length is right but 3 appears twice and 4 is missing. The next row shows that
             // the order itself is free.
             s["start_order"] = {0, 1, 2, 3, 3};
         },
         false},
        {"start order reversed",
         [](json& s) {
             s["start_order"] = {4, 3, 2, 1, 0};
         },
         true},
        {"4,096 paintballs",
         [&](json& s) {
             s["bullets"] = json::array();
             for (int i = 0; i < 4096; ++i)
                 s["bullets"].push_back(ball);
         },
         true},
        {"4,097 paintballs",
         [&](json& s) {
             s["bullets"] = json::array();
             for (int i = 0; i < 4097; ++i)
                 s["bullets"].push_back(ball);
         },
         false},
        {"a player lacks a key", [](json& s) { s["players"][3].erase("stance"); }, false},
        {"a text for a number", [](json& s) { s["players"][3]["speed"] = "vite"; }, false},
        {"a whole number for a real", [](json& s) { s["players"][3]["speed"] = 2; }, true},
        {"no dump marker",
         [](json& s) {
             // This key may be missing from every player, whereas dropping stance from a single
             // player gets the frame refused.
             for (auto& p : s["players"])
                 p.erase("daily_dump_counted");
         },
         true},
        {"target 10", [](json& s) { s["players"][1]["target"] = 10; }, false},
        {"cover past the obstacles", [](json& s) { s["players"][1]["cover"] = 500; }, false},
        {"a path of 2,048 points",
         [](json& s) {
             s["players"][2]["path"] = json::array();
             for (int i = 0; i < 2048; ++i)
                 s["players"][2]["path"].push_back({10.0, 10.0});
         },
         true},
        {"a path of 2,049 points",
         [](json& s) {
             s["players"][2]["path"] = json::array();
             for (int i = 0; i < 2049; ++i)
                 s["players"][2]["path"].push_back({10.0, 10.0});
         },
         false},
        {"a path point off the field",
         [](json& s) {
             // y = 46 lies past the field's length of 45, while x is a value that the path rows
             // above use and pass with.
             s["players"][2]["path"] = {{10.0, 46.0}};
         },
         false},
        {"129 vaults",
         [](json& s) {
             s["players"][2]["vaults"] = json::array();
             for (int i = 0; i < 129; ++i)
                 s["players"][2]["vaults"].push_back(
                     {{"from", {1.0, 1.0}}, {"to", {2.0, 2.0}}, {"height", 1.0}});
         },
         false},
        {"a text past 250", [](json& s) { s["players"][2]["status"] = std::string(251, 'x'); }, false},
        {"an infinite real", [](json& s) { s["players"][2]["speed"] = INFINITY; }, false},
        {"start until 4.01",
         [](json& s) {
             s["start_until"] = {0.0, 4.01};
         },
         false},
        {"tactic 3", [](json& s) { s["tactic"] = 3; }, false},
        {"a plan off the field",
         [](json& s) {
             s["plans"][0] = {40.0, 4.0};
         },
         false},
        {"no pre-aim zone",
         [](json& s) {
             // The pair -1, -1 stands for no zone, so it is accepted here although it is no place
             // on the field.
             s["fire_plans"][0] = {-1.0, -1.0};
         },
         true},
        {"pressure strength 2.3",
         [&](json& s) {
             // The template is copied before the change, because later rows use the same ball.
             json b = ball;
             b["pressure_strength"] = 2.3;
             s["bullets"] = {b};
         },
         false},
        {"pressure mask 1,024",
         [&](json& s) {
             json b = ball;
             // 1,024 is 2 to the power of 10, the first value that needs an eleventh bit.
             b["pressure_mask"] = 1024;
             s["bullets"] = {b};
         },
         false},
        {"no clubs", [](json& s) { s.erase("clubs"); }, false},
        {"club name of 24", [](json& s) { s["clubs"][1]["name"] = std::string(24, 'b'); }, true},
        {"club name of 25", [&](json& s) { s["clubs"][1]["name"] = name25; }, false},
        {"two equal ids", [](json& s) { s["clubs"][1]["ids"][1] = s["clubs"][1]["ids"][0]; }, false},
        {"market player on an unknown base",
         [](json& s) {
             // The id is changed in both the id list and the player record so that the two still
             // agree, leaving the unknown base as the reason for refusal.
             s["clubs"][1]["ids"][0] = "market-x";
             s["clubs"][1]["players"][0]["id"] = "market-x";
             s["clubs"][1]["players"][0]["team_base"] = "nobody";
         },
         false},
        {"market player on a known base",
         [](json& s) {
             // The base must be copied before the next line overwrites ids[0]. In the other order
             // the player would name its own new id, market-x, as its base.
             s["clubs"][1]["players"][0]["team_base"] = s["clubs"][1]["ids"][0];
             s["clubs"][1]["ids"][0] = "market-x";
             s["clubs"][1]["players"][0]["id"] = "market-x";
         },
         true},
        {"kit of five digits", [](json& s) { s["clubs"][0]["outfit"]["kit"] = "21b9a"; }, false},
        {"no jersey pattern", [](json& s) { s["clubs"][0]["outfit"].erase("jersey_pattern"); }, true},
        {"a known jersey pattern", [](json& s) { s["clubs"][0]["outfit"]["jersey_pattern"] = "tiger"; },
         true},
        {"pants in a jersey-only pattern",
         [](json& s) { s["clubs"][0]["outfit"]["pants_pattern"] = "tiger"; }, false},
        {"a player look with its kit",
         [](json& s) {
             // The same kit colour is valid for the whole club but refused inside one player's
             // look.
             s["clubs"][0]["outfit"]["players"] = {{"0", {{"kit", "21b9ab"}}}};
         },
         false},
        {"a player look with number 12.0",
         [](json& s) {
             // A real with no fraction passes as a number, whereas 12.5 in the next row does not.
             s["clubs"][0]["outfit"]["players"] = {{"0", {{"number", 12.0}}}};
         },
         true},
        {"a player look with number 12.5",
         [](json& s) {
             s["clubs"][0]["outfit"]["players"] = {{"0", {{"number", 12.5}}}};
         },
         false},
        {"nine on the bench",
         [](json& s) {
             s["bench_stats"][0] = json::object();
             // Nine different keys are made from five ids: i = 0 to 4 use the plain id and i = 5
             // to 8 add one space. Without the space the object would hold five entries.
             for (int i = 0; i < 9; ++i)
                 s["bench_stats"][0]
                  [s["clubs"][0]["ids"][i % 5].get<std::string>() + std::string(i / 5, ' ')] = {
                      {"hits", 0}, {"shots", 0}, {"moves", 0}, {"buzzers", 0}};
         },
         false},
        {"a bench player of the catalogue",
         [](json& s) {
             // The id comes from clubs[0] but is listed on the second team's bench, and it is
             // still accepted.
             s["bench_stats"][1] = {{s["clubs"][0]["ids"][0].get<std::string>(),
                                     {{"hits", 1}, {"shots", 2}, {"moves", 0}, {"buzzers", 0}}}};
         },
         true},
        {"a bench player nobody knows",
         [](json& s) {
             s["bench_stats"][1] = {{"inconnu", {{"hits", 1}, {"shots", 2}, {"moves", 0}, {"buzzers", 0}}}};
         },
         false},
        {"a match id of 65", [](json& s) { s["match_id"] = std::string(65, '0'); }, false},
    };
    for (const Row& r : rows) {
        // Each row starts from a fresh copy of the valid frame, so changes do not pile up. EXPECT
        // lets the remaining rows run after a failure, and the row's text names the one that
        // failed.
        json s = base;
        r.change(s);
        EXPECT_EQ(coach.valid_frame(s), r.accepted) << r.what;
    }
}

TEST(StateFrames, CloseFiguresGlideAndFarOnesJump) {
    Fixture f;
    Network coach;
    make_view(coach, f.data, 0);
    json frame = f.frame(0, 1);
    ASSERT_TRUE(coach.apply_frame(frame));
    const Vec2 shown = coach.sim->players[2].pos;
    // The two distances sit on either side of the limit: at 2.9 the figure stays where it was
    // shown when the frame is applied, and at exactly 3.0 it moves there at once.
    for (double d : {2.9, 3.0}) {
        json next = frame;
        // The number must rise, since a frame that is not newer than the last one would leave the
        // position alone and the 2.9 case would pass for the wrong reason.
        next["seq"] = frame["seq"].get<int>() + 1;
        next["players"][2]["pos"] = {shown.x + d, shown.y};
        ASSERT_TRUE(coach.apply_frame(next));
        EXPECT_EQ(coach.sim->players[2].pos.x, d < 3.0 ? shown.x : shown.x + d) << d;
        // Puts the figure back so that the second distance is also measured from shown. The stored
        // frame keeps the raised number but gets the old position back, so the numbers run 1, 2,
        // 3.
        coach.sim->players[2].pos = shown;
        frame = next;
        frame["players"][2]["pos"] = {shown.x, shown.y};
    }
}

// A frame that would pass the send cap leaves out its oldest paintballs instead.
// A substitution reaches the clubs of the next frame of both teams, and swapping back brings the
// first club back.
TEST(FrameWriter, SubstitutionsReachTheClubs) {
    MatchData d = room_data();
    // Rouges entries 3 and 4 are starter entries 5 and 6, which Bleus lack. Entries 0 to 2 would
    // repeat players already in the club. The two added land at squad indexes 5 and 6.
    for (std::size_t i = 3; i < 5; ++i)
        d.squad.push_back(d.enemy_squad[i]); // two on the bench, of other ids
    Simulation sim;
    setup_match(sim, d, 0, 7);
    ASSERT_EQ(sim.phase, "prep");
    FrameWriter writer;
    // Gives the club straight from the simulation, passed through the codec so that it can be
    // compared with a decoded frame by plain equality.
    auto encoded = [&](int team) {
        std::string b;
        NetCodec::encode(NetRavu::of_team(sim, team), b);
        return decoded(b);
    };
    const json first = encoded(0);
    json last = first;
    int changed = 0;
    // The first row makes no swap and sets the baseline. The last two undo the earlier swaps in
    // reverse order, which brings the squad back to its starting order.
    const struct {
        int slot, bench;
    } swaps[] = {{-1, -1}, {2, 5}, {0, 6}, {0, 6}, {2, 5}};
    for (const auto& swap : swaps) {
        if (swap.slot >= 0) {
            ASSERT_TRUE(sim.substitute(swap.slot, swap.bench, 0));
        }
        changed += encoded(0) != last ? 1 : 0;
        last = encoded(0);
        for (int team = 0; team < 2; ++team) {
            // One writer serves all the swaps and both teams, so clubs kept from an earlier frame
            // would show up here. The changed club is at index 0 for team 0 and at index 1 for
            // team 1.
            const json clubs = decoded(writer.write(sim, 1, team, {}, {}))["state"]["clubs"];
            EXPECT_EQ(clubs[team == 0 ? 0 : 1], encoded(0)) << swap.slot << " " << swap.bench;
            EXPECT_EQ(clubs[team == 0 ? 1 : 0], encoded(1));
        }
    }
    // Four real swaps must each alter the encoded club, while the baseline row adds nothing.
    EXPECT_EQ(changed, 4);
    EXPECT_EQ(encoded(0), first);
}

TEST(FrameWriter, LeavesOutTheOldestBallsPastTheCap) {
    Fixture f;
    f.sim.bullets.clear();
    for (int i = 0; i < 1500; ++i) {
        Ball b;
        b.pos = {1.0 + (i % 30), 2.0};
        b.firing_pos = {1.0, 1.0};
        // The speed equals the paintball's place in the list, so the survivors can be identified
        // after decoding.
        b.speed = i; // tells them apart
        f.sim.bullets.push_back(b);
    }
    FrameWriter writer;
    const std::string_view bytes = writer.write(f.sim, 1, 1, {}, {});
    EXPECT_LE(bytes.size(), FrameWriter::MAX_MESSAGE);
    ASSERT_GT(writer.balls_left_out(), 0u);
    const json balls = decoded(bytes)["state"]["bullets"];
    // Paintballs are dropped from the front, where the oldest are. If 400 were left out, 1,100
    // would remain, the first with speed 400 and the last with speed 1,499.
    EXPECT_EQ(balls.size() + writer.balls_left_out(), 1500u);
    EXPECT_EQ(balls.back()["speed"], 1499.0);
    EXPECT_EQ(balls.front()["speed"], static_cast<double>(writer.balls_left_out()));
}

// The exact bytes of every frame of a seeded match, both teams, with the facts the room reads
// beside them (constant prefix, delivery, paintballs left out), and of a frame past the cap:
// receivers and stored matches must see the same bytes whatever the writer's inner workings.
TEST(FrameWriter, SeededMatchBytesUnchanged) {
    // Folds everything into one 64-bit value with an xor and a multiply per byte, so the order of
    // the bytes matters as well as their values. The multiply wraps, which is well defined for
    // unsigned numbers.
    struct Digest {
        std::uint64_t h = 1469598103934665603ull;
        void bytes(std::string_view s) {
            // Read as unsigned char, because a negative char would be widened with its sign and
            // change the upper bits of h too.
            for (unsigned char c : s) {
                h ^= c;
                h *= 1099511628211ull;
            }
        }
        // Hashes the eight bytes of the number as they lie in memory, so the expected digest holds
        // for one byte order.
        void num(std::uint64_t v) { bytes(std::string_view(reinterpret_cast<const char*>(&v), sizeof v)); }
    } d;
    Fixture f;
    // Must follow the fixture's setup and come before the first write, otherwise the digest would
    // change from run to run.
    f.sim.match_id = "5e1f0c2a9b7d4e3f8a6b1c0d2e4f6a7b"; // drawn at random by setup
    FrameWriter writer;
    std::int64_t seq = 0;
    std::size_t frames = 0, bytes = 0;
    // Adds the bytes and then the three facts in a fixed order. Reordering these calls, or adding
    // one, changes the digest even if the frames stay the same.
    auto write = [&](int team, const std::array<bool, 2>& ready, const std::array<bool, 2>& next) {
        const std::string_view b = writer.write(f.sim, ++seq, team, ready, next);
        d.bytes(b);
        d.num(writer.constant_prefix());
        d.num(writer.reliable() ? 1 : 0);
        d.num(writer.balls_left_out());
        ++frames;
        bytes += b.size();
    };
    for (int i = 0; i < 60 * 300 && f.sim.phase != "match_end"; ++i) {
        f.step();
        if (i % 3 != 0) continue;
        // Only multiples of 3 get here, so the first ready flag is on at i = 0, 21, 42 and the
        // second next flag at 0, 33, 66. The digest thus covers both states of each.
        for (int team = 0; team < 2; ++team)
            write(team, {i % 7 == 0, team == 1}, {false, i % 11 == 0});
        f.sim.events.clear();
    }
    // These are added to whatever paintballs the match left behind, and are enough to push both
    // final frames past the cap.
    for (int i = 0; i < 1500; ++i) {
        Ball b;
        b.pos = {1.0 + (i % 30), 2.0 + 0.1 * (i % 7)};
        b.firing_pos = {1.0, 1.0};
        b.speed = i;
        f.sim.bullets.push_back(b);
    }
    write(0, {}, {});
    write(1, {}, {});
    EXPECT_GT(writer.balls_left_out(), 0u);
    // Printed before the comparison, so the value can be read even when the check below fails.
    if (std::getenv("VELKORA_PRINT_DIGEST"))
        std::printf("frames %zu bytes %zu digest %016llx\n", frames, bytes, static_cast<unsigned long long>(d.h));
    EXPECT_GT(frames, 2000u);
    // The frames come from a played match, so a change in the simulation's course moves this value
    // just as a change in the writer does.
    EXPECT_EQ(d.h, 0xa6b7d72cb763e063ull);
}

// A message whose first bytes were deflated once still inflates to the whole message, frame
// after frame, and again after those bytes change.
TEST(FramePacker, ReusedPrefixGivesTheWholeMessage) {
    Fixture f;
    f.busy();
    FrameWriter writer;
    FramePacker packer;
    // Each team needs its own prefix because the clubs come in a different order in its frames.
    FramePacker::Prefix prefixes[2]; // by team, as the room keeps them
    FakeTransport sink;
    sink.connect(1);
    for (int i = 0; i < 6; ++i) {
        // Both names have six letters, so the length of the prefix need not show the change; the
        // version passed to send does. Team 0 meets the new name at i = 4. Team 1 meets it at i =
        // 3 and reuses the new prefix at i = 5.
        if (i == 3) f.sim.team_names[1] = "Autres"; // the clubs change: a new prefix
        f.sim.step(1.0 / 60.0);
        const std::string raw(writer.write(f.sim, i + 1, i % 2, {}, {}));
        ASSERT_GT(writer.constant_prefix(), 1000u);
        // Emptied for each frame so that the assembler below receives the pieces of this message
        // alone.
        sink.sent.clear();
        ASSERT_TRUE(packer.send(sink, 1, i + 1, raw, true, &prefixes[i % 2], writer.constant_prefix(),
                                writer.prefix_version()));
        // A fresh assembler each time shows that the message is complete in itself and borrows
        // nothing from an earlier one. got ends up with the result of the last piece, which must
        // be the whole message.
        PieceAssembler a;
        json got;
        for (const auto& s : sink.sent)
            got = a.take(0, s.data, 0.0);
        ASSERT_TRUE(got.is_object()) << i;
        const json expected = NetCodec::decode(raw);
        std::string where;
        EXPECT_TRUE(near_equal(got, expected, &where)) << i << ": " << where;
        // Rouges are second in team 0's frames, sent at even i, and first in team 1's.
        const std::size_t other = i % 2 == 0 ? 1 : 0;
        EXPECT_EQ(got["state"]["clubs"][other]["name"], i >= 3 ? "Autres" : "Rouges") << i;
    }
}

namespace velkora::test {
namespace {

// The packer's Huffman codes are made from one large message and then used on others: every
// message, whatever its bytes, still inflates to itself through the receiver's checks.
TEST(FramePacker, CodesMadeFromOneMessageEncodeAnyOther) {
    Fixture f;
    f.busy();
    FrameWriter writer;
    const std::string frame(writer.write(f.sim, 1, 0, {}, {}));
    // A fixed seed gives the same noise on each run.
    std::mt19937 rng(7);
    std::string noise(30000, '\0');
    for (char& c : noise)
        c = static_cast<char>(rng() & 0xFF);
    std::string runs;
    // Run lengths go from 1 to 300 and then start again, over seven byte values: i = 299 adds 300
    // bytes, and i = 300 adds a single byte of value 6.
    for (int i = 0; i < 400; ++i)
        runs += std::string(static_cast<std::size_t>(1 + i % 300), static_cast<char>(i % 7));
    // The order matters: the large frame comes first, and the cases after it meet codes made from
    // it. The two 20-byte tails are equal, while the next case has the same length but its own
    // bytes, so a result remembered by size alone would fail.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"frame", frame},
        {"noise", noise},
        {"long runs", runs},
        {"at the small limit", frame.substr(0, FramePacker::SMALL)},
        {"just past it", frame.substr(0, FramePacker::SMALL + 1)},
        {"heartbeat-sized", frame.substr(frame.size() - 20)},
        {"the same again", frame.substr(frame.size() - 20)},
        {"another of its size", frame.substr(frame.size() - 40, 20)},
        {"frame again", frame},
    };
    // Shared by all cases; a new packer for each would never encode one message with codes made
    // from another.
    FramePacker packer;
    FakeTransport sink;
    sink.connect(1);
    std::int64_t seq = 0;
    for (const auto& [name, raw] : cases) {
        sink.sent.clear();
        ASSERT_TRUE(packer.send(sink, 1, ++seq, raw, false)) << name;
        std::string packed;
        for (const auto& s : sink.sent) {
            // Pieces are opened by hand and joined in the order they were sent. Each one carries
            // the unpacked size of the whole message, not of its own chunk.
            NetPiece piece;
            ASSERT_TRUE(NetPiece::decode(s.data, piece)) << name;
            EXPECT_EQ(piece.raw_size, static_cast<std::int64_t>(raw.size())) << name;
            packed += piece.chunk;
        }
        std::string back;
        ASSERT_TRUE(NetDeflate::inflate(packed, raw.size(), NetPiece::MAX_RAW, back)) << name;
        EXPECT_TRUE(back == raw) << name;
    }
}

// The room's packer sends no piece of a message that needs more than 128, and says why.
TEST(FramePacker, RefusesMoreThanTheReceiversPieceCount) {
    std::mt19937 rng(5);
    // Random bytes hardly shrink when deflated, so the number of pieces follows the length asked
    // for.
    auto noise = [&](std::size_t n) {
        std::string s(n, '\0');
        for (char& c : s)
            c = static_cast<char>(rng() & 0xFF);
        return s;
    };
    FramePacker packer;
    FakeTransport sink;
    sink.connect(1);
    // The two sizes sit close around the limit: 115,000 bytes fill exactly 128 pieces, about 898
    // bytes each on average, while 116,000 would need about 906 each to fit.
    ASSERT_TRUE(packer.send(sink, 1, 1, noise(115000), true));
    EXPECT_EQ(packer.last_pieces(), 128u);
    EXPECT_FALSE(packer.oversized());
    // Drops the accepted message's pieces, so the empty check at the end proves that not even the
    // first pieces of the refused one went out.
    sink.sent.clear();
    EXPECT_FALSE(packer.send(sink, 1, 2, noise(116000), true));
    EXPECT_TRUE(packer.oversized());
    EXPECT_TRUE(sink.sent.empty());
}

} // namespace
} // namespace velkora::test
