// Set-up, records and their wire form, the format options, determinism and bad input.
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "sim_fixture.h"

using namespace velkora;
using nlohmann::json;
using velkora::test::data_with_modules;
using velkora::test::module;
using velkora::test::official_count;
using velkora::test::official_data;
using velkora::test::run;

TEST(SimSetup, FreshObject) {
    Simulation sim;
    EXPECT_EQ(sim.phase, "menu");
    EXPECT_EQ(sim.clock, 600.0);
    EXPECT_EQ(sim.score, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(sim.point_number, 1);
    EXPECT_EQ(sim.team_names[0], "QROV");
    EXPECT_EQ(sim.team_names[1], "RAZUVIZI");
    sim.step(1.0 / 60.0); // nothing happens before set-up
    EXPECT_EQ(sim.phase, "menu");
}

TEST(SimSetup, RefusesBadInputAndNeverCrashes) {
    Simulation sim;
    EXPECT_FALSE(sim.setup(official_data(), -1, 1, 1));
    // Layouts count from 0, so the count itself is the first index past the end. A refused set-up
    // leaves the phase at "menu".
    EXPECT_FALSE(sim.setup(official_data(), official_count(), 1, 1));
    EXPECT_EQ(sim.phase, "menu");
    MatchData no_layouts = official_data();
    no_layouts.layouts = json::array();
    EXPECT_FALSE(sim.setup(no_layouts, 0, 1, 1));
    no_layouts.layouts = json::object();
    EXPECT_FALSE(sim.setup(no_layouts, 0, 1, 1));
    MatchData few = official_data();
    // Four players cannot fill a side, and the empty squad offers no others.
    few.roster = json::array({few.roster[0], few.roster[1], few.roster[2], few.roster[3]});
    few.squad = json::array();
    EXPECT_FALSE(sim.setup(few, 0, 1, 1));
    EXPECT_EQ(sim.phase, "menu");
    // Garbage in squads and rules: set up, play a little, no crash.
    MatchData odd = official_data();
    odd.squad = json::array({1, "x", nullptr, json::object(), json::array()});
    odd.rules["tir"]["loader"] = "deux cents";
    ASSERT_TRUE(sim.setup(odd, 0, 7, 1));
    // Level 7 is brought down to 2, the highest one, instead of being refused.
    EXPECT_EQ(sim.difficulty, 2);
    sim.begin_point();
    run(sim, 3);

    // Squads reach the engine from club files and peers: a position that is not a text is no
    // position, here and when a substitute comes on at the point's end.
    MatchData malformed = official_data();
    malformed.squad = malformed.roster;
    malformed.squad[1]["poste"] = 5;
    malformed.squad[2]["poste"] = json::object({{"snake", true}});
    malformed.squad[3]["poste"] = nullptr;
    malformed.squad[4]["nom"] = json::array();
    malformed.squad.push_back(malformed.roster[1]);
    malformed.squad.back()["poste"] = 1.5;
    // The substitute is a copy of roster entry 1, so he needs an id of his own to be told apart
    // from him.
    malformed.squad.back()["id"] = "remplacant";
    Simulation sq;
    ASSERT_TRUE(sq.setup(malformed, 0, 1, 3));
    for (int s = 1; s <= 3; ++s)
        EXPECT_EQ(sq.players[s].role, "back") << s;
    sq.begin_point();
    run(sq, 2);
    // The squad has six men but the records have five rows, as the substitute has not come on.
    EXPECT_EQ(sq.records(0).size(), 5u);
    EXPECT_EQ(sq.records(0)[4]["name"], "");

    // More obstacles than the engine holds: refused, never played without the last ones.
    json big = official_data().layouts[0];
    // The comparison lets the list grow to one more than the limit, the smallest layout that must
    // be refused.
    while (big["modules"].size() <= static_cast<std::size_t>(ObstacleIndex::MAX_OBSTACLES))
        big["modules"].push_back(big["modules"][0]);
    MatchData crowded = official_data();
    crowded.layouts = json::array({big});
    Simulation cr;
    EXPECT_FALSE(cr.setup(crowded, 0, 1, 1));
    EXPECT_EQ(cr.phase, "menu");
    EXPECT_TRUE(cr.modules.empty());
}

TEST(SimSetup, BlockedBasesGiveNoSpotAndPlaySafely) {
    // Walls all around both start areas.
    json walls = json::array();
    // The front wall spans x from 10 to 26. The side walls reach from it to the field's end, y 41
    // to 45 on one side and 0 to 4 on the other, so each start area is closed.
    for (double y : {41.0, 4.0}) {
        walls.push_back(module("box", 18, y, 16, 0.6, 2));
        walls.push_back(module("box", 10.2, y > 22 ? 43 : 2, 0.6, 4, 2));
        walls.push_back(module("box", 25.8, y > 22 ? 43 : 2, 0.6, 4, 2));
    }
    const MatchData d = data_with_modules(walls);
    Simulation sim;
    ASSERT_TRUE(sim.setup(d, 0, 1, 1));
    ASSERT_EQ(sim.players.size(), 10u);
    // An empty path means no way to the middle of the field. At least one player must be shut in,
    // otherwise the run below would prove nothing about blocked starts.
    bool blocked = false;
    for (const SimPlayer& p : sim.players)
        blocked = blocked || sim.path_between(p.pos, {18, 22.5}).empty();
    EXPECT_TRUE(blocked);
    // The plans are made and half a minute is played although some players cannot get out; the
    // test passes if this ends normally.
    install_headless_plans(sim);
    sim.start_countdown();
    run(sim, 30);
}

TEST(SimSetup, PlayersHaveTheFullKeySetEveryPoint) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 11));
    ASSERT_EQ(sim.players.size(), 10u);
    ASSERT_FALSE(sim.events.empty());
    EXPECT_EQ(sim.events.front().type, EventType::VoiceReset);
    const json first = to_json(sim.players[3]);
    EXPECT_EQ(first.size(), 126u); // every key of the record, `stats` and `daily_dump_counted` included
    for (const SimPlayer& p : sim.players) {
        // Ids run through team 0 and then team 1: id 7 is 1 * 5 + 2, slot 2 of team 1.
        EXPECT_EQ(p.id, p.team * 5 + p.slot);
        EXPECT_TRUE(p.alive);
        EXPECT_EQ(to_json(p).size(), first.size());
    }
    sim.begin_point();
    // Player 2 goes out first, so the new point has to bring him back with the full set of keys.
    sim.eliminate(sim.players[2], 7);
    run(sim, 1);
    sim.end_point(1, "test");
    sim.next_point();
    EXPECT_EQ(sim.point_number, 2);
    EXPECT_TRUE(sim.players[2].alive);
    EXPECT_EQ(sim.events.front().type, EventType::VoiceReset);
    EXPECT_EQ(to_json(sim.players[2]).size(), first.size());
}

TEST(SimSetup, PlayerRecordsTravelAndAreChecked) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 1, 1, 2));
    sim.begin_point();
    run(sim, 4);
    const SimPlayer& p = sim.players[1];
    const json j = to_json(p, false);
    EXPECT_FALSE(j.contains("stats"));
    // The target starts as a copy of another player, so a field that from_json failed to write
    // could show up as a difference in the comparison.
    SimPlayer back = sim.players[6];
    std::string error;
    ASSERT_TRUE(from_json(j, back, &error)) << error;
    EXPECT_EQ(to_json(back, false), j);
    json missing = j;
    missing.erase("snap");
    EXPECT_FALSE(from_json(missing, back, &error));
    // The error text must name the missing key.
    EXPECT_NE(error.find("snap"), std::string::npos);
    json wrong = j;
    // A number does not pass for a boolean, nor a text for a number.
    wrong["alive"] = 1;
    EXPECT_FALSE(from_json(wrong, back, &error));
    json text = j;
    text["cover"] = "3";
    EXPECT_FALSE(from_json(text, back, &error));
    json reals = j;
    // Whole and real numbers may stand in for each other when the value fits: 3.0 is read as cover
    // 3, and 2 as a real speed.
    reals["cover"] = 3.0;
    reals["speed"] = 2;
    EXPECT_TRUE(from_json(reals, back, &error));
    EXPECT_EQ(back.cover, 3);

    Ball b;
    b.pos = {1, 2};
    b.shooter = 4;
    b.pressure_mask = 5;
    Ball b2;
    ASSERT_TRUE(from_json(to_json(b), b2));
    // The records are compared in wire form, which covers every key that is sent.
    EXPECT_EQ(to_json(b2), to_json(b));
    json bad_ball = to_json(b);
    bad_ball.erase("vz");
    EXPECT_FALSE(from_json(bad_ball, b2));
}

TEST(SimSetup, EventsTravelWithTheKeysOfTheirType) {
    struct Case {
        EventType type;
        std::set<std::string> keys;
    };
    // Each set is the exact list of keys for a plain event of that type, so an extra key fails the
    // test just as a missing one does.
    const Case cases[] = {
        {EventType::VoiceReset, {"type"}},
        {EventType::Emote, {"type", "team", "code"}},
        {EventType::Countdown, {"type", "remaining"}},
        {EventType::StartTiming, {"type", "team", "result"}},
        {EventType::Order, {"type", "id", "pos", "kind"}},
        {EventType::Shot, {"type", "id", "pos"}},
        {EventType::Impact, {"type", "pos", "bunker", "team", "incoming"}},
        {EventType::Elimination, {"type", "id", "shooter", "false_start", "callout", "count", "pos"}},
        {EventType::PointEnd, {"type", "winner", "reason"}},
        {EventType::AmmoAlert, {"type", "id", "level"}},
        {EventType::Communication, {"type", "id", "kind", "expires"}},
        {EventType::Power, {"type", "id", "text"}},
        {EventType::PowerHit, {"type", "from", "to", "id"}},
    };
    for (const Case& c : cases) {
        SimEvent e = SimEvent::of(c.type);
        // Every event gets a kind, but by the table only Order and Communication may write it.
        e.kind = "order_kind";
        const json j = to_json(e);
        std::set<std::string> keys;
        for (auto it = j.begin(); it != j.end(); ++it)
            keys.insert(it.key());
        EXPECT_EQ(keys, c.keys) << e.type_name();
        SimEvent back;
        ASSERT_TRUE(from_json(j, back)) << e.type_name();
        // Going out, in and out again must give the same JSON, so reading loses none of the keys.
        EXPECT_EQ(to_json(back), j);
    }
    SimEvent end = SimEvent::of(EventType::MatchEnd);
    // The reason is left out altogether when has_reason is false, not sent as an empty text.
    end.has_reason = false;
    end.winner = 1;
    EXPECT_EQ(to_json(end), json({{"type", "match_end"}, {"winner", 1}}));
    SimEvent towel = SimEvent::of(EventType::PointEnd);
    // The towel key is optional: it is absent from the PointEnd row above and appears once the
    // flag is set. The zone of a Communication works the same way.
    towel.towel = true;
    towel.reason = "Abandon du point";
    EXPECT_EQ(to_json(towel)["towel"], true);
    SimEvent call = SimEvent::of(EventType::Communication);
    call.kind = "position";
    call.zone = "snake1";
    call.enemy = 7;
    EXPECT_EQ(to_json(call)["zone"], "snake1");
    SimEvent back;
    // A shot without its position is refused, as are an unknown type and a value that is not an
    // object.
    EXPECT_FALSE(from_json(json({{"type", "shot"}, {"id", 1}}), back));
    EXPECT_FALSE(from_json(json({{"type", "nothing"}}), back));
    EXPECT_FALSE(from_json(json::array(), back));
}

TEST(SimSetup, MatchIdsAndFormats) {
    Simulation a, b;
    ASSERT_TRUE(a.setup(official_data(), 0, 1, 5));
    ASSERT_TRUE(b.setup(official_data(), 0, 1, 5));
    EXPECT_TRUE(std::regex_match(a.match_id, std::regex("[0-9a-f]{32}")));
    // Both matches have the same seed, so the id cannot come from the seed alone.
    EXPECT_NE(a.match_id, b.match_id);
    // Only 2 selects the short format, with 300 s on the clock; 3 and 7 give the same race to 4 as
    // 4 does.
    for (int race : {4, 3, 7, 2}) {
        Simulation s;
        ASSERT_TRUE(s.setup(official_data(), 0, 1, 5));
        s.configure_format(race);
        EXPECT_EQ(s.cfg["match"]["score_victoire"], race == 2 ? 2 : 4);
        EXPECT_EQ(s.clock, race == 2 ? 300.0 : 600.0);
        EXPECT_EQ(s.rules.score_victoire, race == 2 ? 2 : 4);
    }
    a.begin_point();
    run(a, 1);
    // Once a point has begun both settings are ignored, so the race stays at 4 and balls are not
    // counted. Match b has not begun and still accepts the change.
    a.configure_format(2);
    a.configure_ammo(true);
    EXPECT_EQ(a.rules.score_victoire, 4);
    EXPECT_FALSE(a.rules.billes_comptees);
    b.configure_ammo(true);
    EXPECT_EQ(b.cfg["match"]["billes_comptees"], true);
}

TEST(SimSetup, SquadsNamesAndOutfits) {
    MatchData d = official_data();
    // A squad of four is too short, so the full roster takes its place.
    d.squad = json::array({d.roster[0], d.roster[1], d.roster[2], d.roster[3]});
    json enemy = d.roster;
    for (auto& p : enemy)
        p["nom"] = "Autre " + p["nom"].get<std::string>();
    d.enemy_squad = enemy;
    d.enemy_name = "ATELIER MORVIN";
    // This outfit names a mask but no kit, so the allies keep the colour from the rules, while the
    // opponents' kit replaces theirs.
    d.outfit = json::object({{"mask", "000000"}});
    d.enemy_outfit["kit"] = "123456";
    Simulation sim;
    ASSERT_TRUE(sim.setup(d, 0, 1, 5));
    EXPECT_EQ(sim.squads[0], d.roster);
    EXPECT_EQ(sim.squads[1], enemy);
    EXPECT_EQ(sim.team_names[1], "ATELIER MORVIN");
    EXPECT_EQ(sim.cfg["visuel"]["couleur_allies"], d.rules["visuel"]["couleur_allies"]);
    EXPECT_EQ(sim.cfg["visuel"]["couleur_adversaires"], "123456");
    // Player 7 is slot 2 of team 1, hence entry 2 of the opposing squad.
    EXPECT_EQ(sim.players[7].stats["nom"], enemy[2]["nom"]);
}

namespace {
// Plays 25 s at 60 steps a second and returns all events followed by the final state of the
// players as one text. Two runs are then equal only if every event and its order agree.
std::string trace(std::int64_t seed, int layout) {
    Simulation sim;
    // A fatal gtest assertion needs a function returning void, so this one uses EXPECT.
    EXPECT_TRUE(sim.setup(official_data(), layout, 1, seed));
    install_headless_plans(sim);
    sim.start_countdown();
    std::string out;
    for (int i = 0; i < 60 * 25; ++i) {
        sim.step(1.0 / 60.0);
        for (const SimEvent& e : sim.events)
            out += to_json(e).dump();
        // Clearing after each step writes every event once.
        sim.events.clear();
    }
    for (const SimPlayer& p : sim.players)
        out += to_json(p, false).dump();
    return out;
}
} // namespace

TEST(SimSetup, DeterministicBySeed) {
    for (int layout = 0; layout < official_count(); ++layout) {
        // Seed 42 runs twice to show that nothing but the inputs matters, and seed 43 shows that
        // the seed has an effect.
        const std::string a = trace(42, layout), b = trace(42, layout), c = trace(43, layout);
        EXPECT_EQ(a, b) << "layout " << layout;
        EXPECT_NE(a, c) << "layout " << layout;
        // Without a shot in the trace, equal texts could come from a point in which little
        // happened.
        EXPECT_NE(a.find("\"shot\""), std::string::npos) << "layout " << layout;
    }
}
