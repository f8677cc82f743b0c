// The room server as the game service's back end runs it: `velkora --room=FILE` as its own
// process without a display, two test coaches playing a match through it over loopback.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "online/net_mirror.h"
#include "room_process.h"

namespace velkora::test {
namespace {

// Everything both coaches saw, in team 0's perspective, less the communication events that only
// one side receives.
json shared_events(const json& events, bool turn) {
    json out = json::array();
    for (const json& e : events) {
        if (e["type"] == "communication") continue;
        // Coach 1 sees itself as team 0, so its events are turned round before the two lists can
        // be compared.
        out.push_back(turn ? NetMirror::mirror_event(e) : e);
    }
    return out;
}

// The parameter picks the transport: false for ENet, true for WebSocket.
class RoomMatch : public ::testing::TestWithParam<bool> {};

// Three processes take part: the room and one coach for each seat. Each coach leaves a JSON
// summary in dir, and the test compares the two summaries with each other and with the expected
// result.
TEST_P(RoomMatch, TwoCoachesPlayToTheEndAndTheRoomExits) {
    const bool websocket = GetParam();
    const auto dir = fresh_dir("room-match");
    const auto user = fresh_dir("room-match-user");
    const RoomFile file = make_room(dir, free_port(websocket), websocket);
    Child room;
    start_room(room, file, dir);
    ASSERT_TRUE(wait_for_output(room, "Velkora Game dedicated room ready\n", 20)) << room.output();
    Child c0, c1;
    start_coach(c0, file, 0, dir, "odd", websocket, user);
    start_coach(c1, file, 1, dir, "even", websocket, user);
    // Both coaches must have ended before their summaries are read, or a file could still be
    // missing or half written.
    ASSERT_TRUE(c0.wait(100));
    ASSERT_TRUE(c1.wait(100));
    const json s0 = read_json_file(dir / "coach0.json"), s1 = read_json_file(dir / "coach1.json");
    // These stop the test early because the lookups by key below need an object.
    ASSERT_TRUE(s0.is_object()) << c0.output();
    ASSERT_TRUE(s1.is_object()) << c1.output();
    EXPECT_EQ(c0.code, 0) << s0.dump().substr(0, 400);
    EXPECT_EQ(c1.code, 0) << s1.dump().substr(0, 400);
    EXPECT_EQ(s0["failure"], "");
    EXPECT_EQ(s0["phase"], "match_end");
    EXPECT_EQ(s1["phase"], "match_end");
    // Team 0 forfeits the odd points: 1-2 for it, 2-1 for the other coach.
    EXPECT_EQ(s0["score"], json::array({1, 2}));
    EXPECT_EQ(s1["score"], json::array({2, 1}));
    EXPECT_EQ(s0["team_names"], json::array({"Les Bleus", "Les Rouges"}));
    EXPECT_EQ(s1["team_names"], json::array({"Les Rouges", "Les Bleus"}));
    EXPECT_EQ(s0["match_id"], s1["match_id"]);
    EXPECT_GT(s0["frames"].get<int>(), 100);
    json e0 = shared_events(s0["events"], false), e1 = shared_events(s1["events"], true);
    // Keeps the comparison below from passing on two empty or nearly empty lists.
    EXPECT_GT(e0.size(), 20u);
    // Frames that travel unreliably may overtake reliable ones: the same events, in any order.
    std::sort(e0.begin(), e0.end());
    // Sorting drops the order but keeps duplicates, so an event that one coach received twice and
    // the other once still fails the comparison.
    std::sort(e1.begin(), e1.end());
    EXPECT_EQ(e0, e1);
    int ends = 0;
    for (const json& e : e0)
        ends += e["type"] == "match_end" ? 1 : 0;
    // Counting in e0 is enough for both coaches, since the lists were just compared.
    EXPECT_EQ(ends, 1);
    // Both coaches left: the room ends with its code.
    ASSERT_TRUE(room.wait(10)) << room.output();
    EXPECT_EQ(room.code, 0);
    // The whole output is compared, so any extra line the room prints during the match fails here.
    EXPECT_EQ(room.output(), "Velkora Game dedicated room ready\n");
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(user);
}

// The generator gives the two runs readable names, ending in /Enet and /WebSocket.
INSTANTIATE_TEST_SUITE_P(Transports, RoomMatch, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WebSocket" : "Enet"; });

// A room file the room cannot use ends the process with its code and one clear line.
TEST(RoomFile, BrokenFilesEndWithTheirCode) {
    const auto dir = fresh_dir("room-files");
    // The valid record that the rows damage one at a time. No row expects the room to become ready
    // on this port.
    const RoomFile good = make_room(dir, 27990, false);
    // One broken file and how the process must end. Code 2 goes with a file that is missing or is
    // not a JSON object, code 3 with an object whose content the room cannot use. line is a part
    // of the message, not all of it.
    struct Row {
        const char* what;
        std::string content; // empty: no file
        int code;
        const char* line;
    };
    // Works on a copy of the good record, so one row's damage never reaches the next.
    auto with = [&](const std::function<void(json&)>& change) {
        json r = good.record;
        change(r);
        return r.dump();
    };
    // The deeply nested row is built as text: the extra key goes in at index 1, just after the
    // opening brace. Its brackets balance, so only the depth sets it apart from a usable file, and
    // it must be refused with a message instead of exhausting the stack.
    const std::vector<Row> rows = {
        {"missing file", "", 2, "Fichier de salle introuvable"},
        {"not JSON", "{ pas du json", 2, "ce n’est pas un objet JSON"},
        {"a JSON list", "[1, 2]", 2, "ce n’est pas un objet JSON"},
        {"nested 100000 deep",
         with([](json&) {}).insert(1, "\"x\": " + std::string(100000, '[') + std::string(100000, ']') + ", "),
         2, "ce n’est pas un objet JSON"},
        {"no layout", with([](json& r) { r.erase("layout"); }), 3, "clé absente layout"},
        {"a layout that fails its checks", with([](json& r) { r["layout"]["plans"].erase(0); }), 3,
         "le terrain"},
        {"obstacles that are not a list", with([](json& r) { r["layout"]["modules"] = "aucun"; }), 3,
         "le terrain"},
        {"players not a list", with([](json& r) {
             // A braced list of pairs with string keys becomes a JSON object, so players is
             // {"team": 0} here and not a list of one seat.
             r["players"] = {{"team", 0}};
         }),
         3, "players"},
        {"one seat", with([](json& r) { r["players"].erase(1); }), 3, "players"},
        {"two seats of one team", with([](json& r) { r["players"][1]["team"] = 0; }), 3, "chaque équipe"},
        {"team 2", with([](json& r) { r["players"][1]["team"] = 2; }), 3, "team"},
        {"a short ticket hash", with([](json& r) { r["players"][0]["ticket_hash"] = "abc"; }), 3,
         "ticket_hash"},
        {"an upper-case ticket hash",
         with([](json& r) { r["players"][0]["ticket_hash"] = std::string(64, 'A'); }), 3, "ticket_hash"},
        {"a club of four", with([](json& r) { r["players"][0]["ravu"]["ids"].erase(0); }), 3, "club"},
        {"a club of unknown players", with([](json& r) { r["players"][0]["ravu"]["ids"][0] = "inconnu"; }), 3,
         "club"},
        {"race_to as text", with([](json& r) { r["race_to"] = "2"; }), 3, "race_to"},
        {"port 70000", with([](json& r) { r["port"] = 70000; }), 3, "port"},
        {"port 0", with([](json& r) { r["port"] = 0; }), 3, "port"},
        {"port 27850.5", with([](json& r) { r["port"] = 27850.5; }), 3, "port"},
        {"no port", with([](json& r) { r.erase("port"); }), 3, "port"},
    };
    for (const Row& row : rows) {
        const auto path = dir / "case.json";
        // Clears the previous row's file, so that empty content means no file wherever the row
        // stands in the table.
        std::filesystem::remove(path);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the program starts.
        if (!row.content.empty()) std::ofstream(path) << row.content;
        const RunResult r =
            run("env -u DISPLAY '" + std::string(VELKORA_EXE) + "' --room='" + path.string() + "'");
        EXPECT_EQ(r.exit_code, row.code) << row.what << ": " << r.out;
        EXPECT_NE(r.out.find(row.line), std::string::npos) << row.what << ": " << r.out;
        // The room must not have announced itself before it failed.
        EXPECT_EQ(r.out.find("ready"), std::string::npos) << row.what;
    }
    // A switch with an empty value must end like a missing file, with code 2.
    const RunResult none = run("env -u DISPLAY '" + std::string(VELKORA_EXE) + "' --room=");
    EXPECT_EQ(none.exit_code, 2) << none.out;
    std::filesystem::remove_all(dir);
}

// The room file is valid here, so the rules file is what makes the start fail. The test runs a
// copy of the program because the bad data folder has to lie beside the executable.
TEST(RoomFile, DataFilesThatFailToLoadEndWithThree) {
    const auto dir = fresh_dir("room-data");
    const auto exe = install_copy(dir);
    std::filesystem::create_directories(dir / "data");
    std::ofstream(dir / "data" / "regles.json") << "{}";
    const RoomFile file = make_room(dir, free_port(false), false);
    const RunResult r = run("env -u DISPLAY '" + exe.string() + "' --room='" + file.path.string() + "'");
    EXPECT_EQ(r.exit_code, 3) << r.out;
    EXPECT_NE(r.out.find("Données du jeu invalides"), std::string::npos) << r.out;
    std::filesystem::remove_all(dir);
}

// The first switch names a file that does not exist. If it counted, the process would end with
// code 2 and the ready line would never come.
TEST(RoomFile, TheLastRoomSwitchCountsAndAnOccupiedPortEndsWithThree) {
    const auto dir = fresh_dir("room-last");
    const RoomFile file = make_room(dir, free_port(false), false);
    Child room;
    spawn(room, {VELKORA_EXE, "--room=" + (dir / "absent.json").string(), "--room=" + file.path.string()},
          dir / "room.log", {}, {"DISPLAY"});
    ASSERT_TRUE(wait_for_output(room, "Velkora Game dedicated room ready", 20)) << room.output();
    // A second room on the same port cannot open it.
    const RunResult second =
        run("env -u DISPLAY '" + std::string(VELKORA_EXE) + "' --room='" + file.path.string() + "'");
    // Code 3 also stands for unusable content, so the message is checked too, to tell a taken port
    // from a bad file.
    EXPECT_EQ(second.exit_code, 3) << second.out;
    EXPECT_NE(second.out.find("Port de la salle indisponible"), std::string::npos) << second.out;
    // The first room has to hold the port until the second has ended. No coach joins it, so the
    // test stops it itself.
    room.stop();
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace velkora::test
