// Loading "ravu.json": damaged files, the backup, migrations and the default club.
#include "ravu_fixture.h"

#include <chrono>
#include <cstdio>
#include <functional>

#include "ravu/catalogue.h"
#include "ravu/json_rules.h"

namespace velkora::test {
namespace {

// Writes club files into the fixture's folder, loads them through Ravu, and compares the state,
// the notice and the files left on disk. Most tests save a valid club or build a small record,
// change the JSON, write it back and load again, so one run covers the file check, the fallback to
// the backup, the migrations and the corrections. Each call to club() starts from the disk, which
// is the one thing two clubs in a test share. Tests that need a good backup save twice, because
// the second save is the one that leaves the good club in the ".bak" file.
class RavuLoad : public ClubFolder {};

TEST_F(RavuLoad, ClubWithoutPathHasTheDefaultStateAndWritesNothing) {
    Ravu r;
    // With an empty path save still returns true, yet the folder stays empty.
    r.setup("");
    const auto s = starter();
    EXPECT_EQ(r.state["version"], 3);
    EXPECT_EQ(r.state["credits"], 20);
    EXPECT_EQ(r.state["name"], "MON RAVU");
    // The first seven starters are owned and the first five of them make the lineup, so two are
    // left over as substitutes.
    EXPECT_EQ(r.state["owned"], json(std::vector<std::string>(s.begin(), s.begin() + 7)));
    EXPECT_EQ(r.state["squad"], json(std::vector<std::string>(s.begin(), s.begin() + 5)));
    EXPECT_EQ(r.state["kit"], "lagon");
    EXPECT_EQ(r.state["mask_model"], "contour");
    EXPECT_EQ(r.state["career"]["league"], 0);
    EXPECT_EQ(r.state["career"]["season"], 1);
    ASSERT_EQ(r.teams.size(), 1u);
    EXPECT_EQ(r.teams[0]["id"], "team-original");
    EXPECT_EQ(r.active_team, "team-original");
    EXPECT_TRUE(r.ready());
    EXPECT_TRUE(r.catalogue_errors.empty());
    EXPECT_TRUE(r.save());
    EXPECT_TRUE(fs::is_empty(user));
    // A fresh club owns every free item of 0 XP and nothing else.
    for (const auto& key : r.state["cosmetics_owned"]) {
        const std::string k = key.get<std::string>();
        // Ownership keys have the form "kind:id", cut at the first colon: "kit:lagon" gives the
        // kind "kit" and the id "lagon".
        const auto colon = k.find(':');
        const json item = CosmeticStore::item(r, k.substr(0, colon), k.substr(colon + 1));
        EXPECT_EQ(jr::int_part(item["prix"]), 0) << k;
        EXPECT_EQ(jr::int_part(item["xp_required"]), 0) << k;
    }
    EXPECT_TRUE(CosmeticStore::owned(r, "kit", "lagon"));
    EXPECT_FALSE(CosmeticStore::owned(r, "headwear", "red"));
}

TEST_F(RavuLoad, SavedFileReloadsAsTheSameClub) {
    Ravu a = club();
    a.state["credits"] = 123;
    a.state["name"] = "LES ORAGES";
    ASSERT_TRUE(a.save());
    const std::string text = read_file(save_path());
    // A newline, one tab and then the key show that active_team sits at the top level of an
    // indented file.
    EXPECT_NE(text.find("\n\t\"active_team\""), std::string::npos) << "tab indented, keys sorted";
    Ravu b = club();
    EXPECT_EQ(b.state["credits"], 123);
    EXPECT_EQ(b.state["name"], "LES ORAGES");
    EXPECT_EQ(b.state["owned"], a.state["owned"]);
    EXPECT_TRUE(b.notice.empty());
    ASSERT_TRUE(b.save());
    // The comparison starts from the file written after one load, so it asks that a further load
    // and save change nothing, not that the first load left the text as it was.
    const std::string loaded_once = read_file(save_path());
    Ravu c = club();
    ASSERT_TRUE(c.save());
    EXPECT_EQ(read_file(save_path()), loaded_once) << "a loaded club writes back the same file";
}

// Each damaged main file loads the good backup, and the next save never copies the damage over it.
// The damaged file is kept aside and the user told once; a missing file loses nothing and says nothing.
TEST_F(RavuLoad, DamagedFileLoadsTheBackupAndNeverReplacesIt) {
    // The damage function gets the fixture as well as the saved JSON, so a case can delete the
    // file or write raw text instead of an altered record.
    struct Case {
        const char* what;
        std::function<void(ClubFolder&, const json&)> damage;
    };
    // Turns a change to the JSON value into a damage function: it edits its own copy of the saved
    // club and writes that over the main file.
    auto with = [](std::function<void(json&)> change) {
        return [change](ClubFolder& f, json v) {
            change(v);
            write_file(f.user / "ravu.json", v.dump());
        };
    };
    const std::vector<Case> cases = {
        {"missing", [](ClubFolder& f, const json&) { fs::remove(f.user / "ravu.json"); }},
        {"empty", [](ClubFolder& f, const json&) { write_file(f.user / "ravu.json", ""); }},
        {"invalid JSON",
         [](ClubFolder& f, const json&) { write_file(f.user / "ravu.json", "{\"credits\": 5,"); }},
        {"not an object", [](ClubFolder& f, const json&) { write_file(f.user / "ravu.json", "[1, 2]"); }},
        {"empty object", [](ClubFolder& f, const json&) { write_file(f.user / "ravu.json", "{}"); }},
        {"no owned", with([](json& v) { v.erase("owned"); })},
        {"no squad", with([](json& v) { v.erase("squad"); })},
        {"wrong type", with([](json& v) { v["credits"] = "beaucoup"; })},
        {"list too long",
         with([](json& v) {
             for (int i = 0; i < 12; ++i)
                 v["challenges"]["claimed"].push_back("snake:1");
         })},
        {"bad slot", with([](json& v) { v["teams"].push_back(v["teams"][0]); })}, // one slot id twice
        {"four slots",
         with([](json& v) {
             // The saved club has one slot, so three more make four. Their ids differ from each
             // other and from the first, which leaves the number of slots as the fault, unlike the
             // repeated id above.
             for (int i = 1; i <= 3; ++i) {
                 json slot = v["teams"][0];
                 slot["id"] = "team-" + std::to_string(i);
                 v["teams"].push_back(slot);
             }
         })},
        {"bad model", with([](json& v) { v["mask_model"] = "casque"; })},
        {"too many match ids",
         with([](json& v) {
             v["rewarded"] = json::array();
             // The loop includes its upper bound and so writes 100001 ids; the speed test below
             // loads a list of exactly 100000.
             for (int i = 0; i <= 100000; ++i)
                 v["rewarded"].push_back("m" + std::to_string(i));
         })},
        {"too many owned ids",
         with([](json& v) {
             for (int i = 0; i < 5000; ++i)
                 v["owned"].push_back("j_" + std::to_string(i));
         })},
        {"nested 100000 deep",
         [](ClubFolder& f, json v) {
             // Built as text, so the test never holds a value this deep itself. The root's closing
             // brace is taken off, the nested lists are added under game_source, and the final two
             // braces close game_source and the root.
             std::string text = v.dump();
             text.pop_back();
             text += ",\"game_source\":{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}}";
             write_file(f.user / "ravu.json", text);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The inner block ends this club before the file is damaged, so the one loaded below
            // knows only what is on disk.
            Ravu good = club();
            good.state["credits"] = 77;
            good.state["name"] = "SECOURS";
            ASSERT_TRUE(good.save());
            ASSERT_TRUE(good.save()); // the backup now holds the same good club
        }
        const std::string backup = read_file(save_path() + ".bak");
        // read_save runs before the damage function is entered, so every case starts from the
        // intact record.
        c.damage(*this, read_save());
        const bool missing = !fs::exists(save_path());
        // The bytes must be read before the next load, which sets the rejected file aside; they
        // are compared with that copy afterwards.
        const std::string damaged = missing ? "" : read_file(save_path());
        Ravu r = club();
        EXPECT_EQ(r.state["credits"], 77);
        EXPECT_EQ(r.state["name"], "SECOURS");
        if (missing) {
            EXPECT_TRUE(r.notice.empty());
        } else {
            ASSERT_FALSE(r.rejected_file.empty());
            EXPECT_EQ(read_file(user / r.rejected_file), damaged);
            EXPECT_NE(r.notice.find("copie de sécurité"), std::string::npos) << r.notice;
            EXPECT_NE(r.notice.find(r.rejected_file), std::string::npos);
            // Nothing has been saved since the damage was found, so the silence here comes from
            // the first load having dealt with the file, not from a new save.
            EXPECT_TRUE(club().notice.empty()) << "told once";
        }
        r.state["credits"] = 78;
        ASSERT_TRUE(r.save());
        // An ordinary save would renew the backup from the main file. After a load from the backup
        // it must stay byte for byte the same, while the new credits go to the main file.
        EXPECT_EQ(read_file(save_path() + ".bak"), backup);
        EXPECT_EQ(club().state["credits"], 78);
        if (!missing) {
            EXPECT_EQ(read_file(user / r.rejected_file), damaged) << "the save leaves the copy";
        }
        // Emptying the folder keeps a backup or a set-aside copy from one case out of the next.
        for (const auto& e : fs::directory_iterator(user))
            fs::remove_all(e.path());
    }
}

// A long list of rewarded match ids loads at once, each kept once in order.
TEST_F(RavuLoad, ManyRewardedIdsLoadQuickly) {
    Ravu base = club();
    ASSERT_TRUE(base.save());
    json v = read_save();
    v["rewarded"] = json::array();
    // The last ten ids repeat the first ten: 99990 gives "match-0" and 99999 gives "match-9". That
    // leaves 99990 distinct ids, and "match-99989" comes last only if the first occurrence is the
    // one kept.
    for (int i = 0; i < 100000; ++i)
        v["rewarded"].push_back("match-" + std::to_string(i % 99990));
    write_save(v);
    const auto start = std::chrono::steady_clock::now();
    Ravu r = club();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(r.state["rewarded"].size(), 99990u);
    EXPECT_EQ(r.state["rewarded"].back(), "match-99989");
    EXPECT_LT(seconds, 10.0);
    std::printf("RAVU_REWARDED_LOAD ids=100000 seconds=%.3f\n", seconds);
}

// Values outside their rules in a record that passes the check are corrected at load.
TEST_F(RavuLoad, OutOfRuleValuesAreCorrected) {
    const auto s = starter();
    const std::string x = s[3], a = s[0], b = s[1];
    Ravu base = club();
    ASSERT_TRUE(base.save());
    json v = read_save();
    v["credits"] = -40;
    v["xp"] = -3.5;
    // Seven entries become five: "j_personne" is not in the catalogue and the second a is a
    // repeat.
    v["owned"] = {a, b, s[2], x, s[4], "j_personne", a};
    // Places are kept, not closed up: the repeated a leaves place 2 empty, x stays at place 3, and
    // the sixth entry is cut off. With two empty places the club is not ready.
    v["squad"] = {a, b, a, x, "", "extra"};
    // The outer spaces go before the cut, or they would use up part of the 24 places. Length
    // counts characters, not bytes: the É takes two bytes in UTF-8 but counts once.
    v["name"] = "   UNE ÉQUIPE AU NOM BIEN TROP LONG POUR LA CARTE   ";
    v["kit"] = "arc-en-ciel";
    v["rewarded"] = {"m1", "m1", "m2"};
    write_save(v);
    Ravu r = club();
    EXPECT_EQ(r.state["credits"], 0);
    EXPECT_EQ(r.state["xp"], 0);
    EXPECT_EQ(r.state["owned"], json({a, b, s[2], x, s[4]}));
    EXPECT_EQ(r.state["squad"], json({a, b, "", x, ""}));
    EXPECT_EQ(jr::length(r.state["name"].get<std::string>()), 24u);
    EXPECT_EQ(r.state["name"], "UNE ÉQUIPE AU NOM BIEN T");
    EXPECT_EQ(r.state["kit"], "lagon");
    EXPECT_EQ(r.state["rewarded"], json({"m1", "m2"}));
    EXPECT_FALSE(r.ready());

    // These two ids are well-formed strings that the club does not own, so the record passes the
    // check and just their places are emptied.
    v["squad"] = {a, b, x, "j_inconnu", "absent"};
    write_save(v);
    EXPECT_EQ(club().state["squad"], json({a, b, x, "", ""})) << "an unowned id becomes an empty place";
}

TEST_F(RavuLoad, BothFilesRejectedAreKeptAsideWithANotice) {
    write_file(save_path(), "{\"credits\": \"oops\"}");
    // With the backup unreadable too, the load falls back to the default club, hence the 20
    // credits below and a notice that differs from the one for a backup that worked.
    write_file(save_path() + ".bak", "pas du JSON");
    Ravu r = club();
    EXPECT_EQ(r.state["credits"], 20);
    ASSERT_FALSE(r.rejected_file.empty());
    EXPECT_EQ(read_file(user / r.rejected_file), "{\"credits\": \"oops\"}");
    EXPECT_NE(r.notice.find("Sauvegarde du club illisible"), std::string::npos);
    EXPECT_NE(r.notice.find(r.rejected_file), std::string::npos);
    // A second start keeps the same copy rather than piling up new ones.
    Ravu again = club();
    EXPECT_EQ(again.rejected_file, r.rejected_file);
    // Saving puts a good main file in place, which is why the last load of this test has nothing
    // to report.
    ASSERT_TRUE(again.save());
    EXPECT_EQ(read_file(user / r.rejected_file), "{\"credits\": \"oops\"}")
        << "the save never touches the copy";
    int copies = 0;
    // rfind with position 0 tests for a prefix, so this counts the set-aside copies and passes
    // over the club file and its backup.
    for (const auto& e : fs::directory_iterator(user))
        if (e.path().filename().string().rfind("ravu-rejete-", 0) == 0) ++copies;
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(club().notice.empty());
}

TEST_F(RavuLoad, NoFileAtAllStartsSilently) {
    // A first start must not look like a loss: with neither file present there is no notice and
    // nothing to set aside.
    Ravu r = club();
    EXPECT_TRUE(r.notice.empty());
    EXPECT_TRUE(r.rejected_file.empty());
    EXPECT_TRUE(fs::is_empty(user)) << "setup writes nothing";
}

TEST_F(RavuLoad, VersionTwoGainsTwentyCreditsOnce) {
    // The 30 saved credits become 50 at load. The save then records version 3, so the next load
    // finds nothing to migrate and stays at 50 instead of reaching 70.
    json v = {{"version", 2}, {"credits", 30}, {"owned", starter()}, {"squad", starter()}};
    write_save(v);
    Ravu r = club();
    EXPECT_EQ(r.state["credits"], 50);
    ASSERT_TRUE(r.save());
    EXPECT_EQ(read_save()["version"], 3);
    EXPECT_EQ(club().state["credits"], 50);
}

TEST_F(RavuLoad, VersionOneRebuildsTheCollective) {
    const auto s = starter();
    const auto paid = league_ids(0);
    ASSERT_GE(paid.size(), 2u);
    // A version 1 save: the squad first, then owned players with a price, then starters up to seven.
    json v = {
        {"credits", 3}, {"owned", {s[0], paid[0], s[6], paid[1]}}, {"squad", {s[2], s[1], "", s[0], "x"}}};
    write_save(v);
    Ravu r = club();
    // The 3 saved credits also gain the 20 of the version 2 step.
    EXPECT_EQ(r.state["credits"], 23);
    // The empty place and "x" drop out of the old squad, leaving s[2], s[1], s[0]. The two priced
    // players bring the list to five, and s[3] and s[4] fill it to seven before the owned but free
    // s[6] gets a turn. The first five then form the squad.
    EXPECT_EQ(r.state["owned"], json({s[2], s[1], s[0], paid[0], paid[1], s[3], s[4]}));
    EXPECT_EQ(r.state["squad"], json({s[2], s[1], s[0], paid[0], paid[1]}));
}

TEST_F(RavuLoad, LegacyXpComesFromTheMatchProfile) {
    // The profile lies beside the club file and stays there for both loads, so the two results
    // differ because of the club record alone.
    write_file(user / "profil.json", R"({"profile": {"matches": 10, "wins": 14}})");
    write_save({{"version", 3}, {"credits", 1}, {"owned", starter()}, {"squad", starter()}, {"xp", 3}});
    EXPECT_EQ(club().state["xp"], 500);
    // The xp_schema key is what marks the stored value as real; without it the 3 above gave way to
    // the 500 drawn from the profile.
    write_save({{"version", 3}, {"owned", starter()}, {"squad", starter()}, {"xp", 3}, {"xp_schema", 1}});
    EXPECT_EQ(club().state["xp"], 3) << "a save that carries XP keeps it";
}

TEST_F(RavuLoad, RecruitsBeyondTenAreRefunded) {
    std::vector<std::string> owned;
    for (const auto& id : league_ids(1))
        owned.push_back(id);
    // League 1 must offer at least twelve players, since resize would otherwise pad the list with
    // empty ids.
    owned.resize(12);
    json v = {{"version", 3},
              {"credits", 0},
              {"owned", owned},
              {"squad", {owned[0], owned[1], owned[2], owned[3], owned[4]}}};
    write_save(v);
    Ravu r = club();
    const auto cat = catalogue();
    std::int64_t refund = 0;
    // The list is cut from its end: entries 0 to 9 stay, and the prices of entries 10 and 11 are
    // added up as the expected refund.
    for (const auto& p : cat["players"])
        if (p["id"] == owned[10] || p["id"] == owned[11]) refund += p["prix"].get<std::int64_t>();
    EXPECT_EQ(r.state["owned"].size(), 10u);
    EXPECT_FALSE(jr::list_has(r.state["owned"], owned[10]));
    EXPECT_FALSE(jr::list_has(r.state["owned"], owned[11]));
    EXPECT_EQ(r.state["credits"], refund);

    // The JSON in v still holds the twelve players, and this flag switches the limit off for the
    // same record.
    v["preserve_merged_roster"] = true;
    write_save(v);
    EXPECT_EQ(club().state["owned"].size(), 12u);
}

TEST_F(RavuLoad, SeasonRowsAreCheckedRowByRow) {
    Ravu good = club();
    good.state["credits"] = 61;
    ASSERT_TRUE(good.save());
    // The second save gives the backup this club with an empty season history, so a history that
    // is empty after a load shows that the written row was not taken.
    ASSERT_TRUE(good.save());
    const json base = read_save();
    // Each call copies the good record and replaces one list with a single row, so rows from
    // earlier cases never add up.
    auto with = [&](const char* list, json row) {
        json v = base;
        v[list] = json::array({row});
        return v;
    };
    const json history = {{"id", "3:0:1"}, {"league", 5}, {"season", 1}, {"rank", 2}, {"xp", 200}};
    write_save(with("season_history", history));
    EXPECT_EQ(club().state["season_history"].size(), 1u) << "league 5 passes the file rule";

    struct Bad {
        const char* list;
        json row;
    };
    // The history rows are close to valid: league 6 stands just past the accepted 5, season 0 just
    // below the accepted 1, and the fourth row differs by having no id.
    const std::vector<Bad> bad = {
        {"season_history", {{"id", "a"}, {"league", 6}, {"season", 1}, {"rank", 2}, {"xp", 1}}},
        {"season_history", {{"id", "a"}, {"league", 1}, {"season", 0}, {"rank", 2}, {"xp", 1}}},
        {"season_history", {{"id", "a"}, {"league", 1}, {"season", 1}, {"rank", 7}, {"xp", 1}}},
        {"season_history", {{"league", 1}, {"season", 1}, {"rank", 2}, {"xp", 1}}},
        {"trophies", {{"id", "a"}, {"league", 1}, {"season", 1}, {"rank", 2.5}}},
        {"trophies", {{"id", "a"}, {"league", 1}, {"season", 1}, {"rank", 4}}},
    };
    // No case calls save, so the same backup serves all of them.
    for (const auto& b : bad) {
        SCOPED_TRACE(b.row.dump());
        write_save(with(b.list, b.row));
        Ravu r = club();
        EXPECT_EQ(r.state["credits"], 61);
        EXPECT_TRUE(r.state["season_history"].empty()) << "the backup is used";
    }
}

TEST_F(RavuLoad, ActiveIdNamingNoSlotMakesTheFirstSlotActive) {
    Ravu a = club();
    ASSERT_TRUE(a.save());
    json v = read_save();
    v["active_team"] = "team-disparue";
    // The name at the root belongs to the active club. Once the unknown id has been replaced by
    // the first slot, the name has to turn up in that slot's data.
    v["name"] = "EN TÊTE";
    write_save(v);
    Ravu r = club();
    EXPECT_EQ(r.active_team, "team-original");
    EXPECT_EQ(r.teams[0]["data"]["name"], "EN TÊTE");
}

TEST_F(RavuLoad, LinkedLegacySaveSplitsIntoTwoSlots) {
    const auto s = starter();
    // The record has no teams list but does carry a game_source, the form that is split in two at
    // load.
    json v = {{"version", 3},
              {"owned", {s[0], s[1], s[2], s[3], s[4], "team-0123"}},
              {"squad", {s[0], s[1], s[2], s[3], s[4]}},
              {"name", "CLUB LIÉ"},
              {"game_source", {{"id", "42"}, {"slug", "les-lies"}}},
              {"custom_names", {{s[0], {{"nom", "Alias"}, {"player_id", "p1"}}}}},
              {"ravu_player_ids", {"p1", "", "", "", ""}}};
    write_save(v);
    Ravu r = club();
    ASSERT_EQ(r.teams.size(), 2u);
    EXPECT_EQ(r.teams[0]["id"], "team-original");
    EXPECT_EQ(r.teams[0]["data"]["game_source"]["slug"], "les-lies");
    EXPECT_EQ(r.teams[1]["id"], "team-game");
    // The second slot starts without the link, the aliases or the "team-0123" entry; the first
    // keeps the link and stays active.
    const json& game = r.teams[1]["data"];
    EXPECT_EQ(game["name"], "ÉQUIPE DU JEU");
    EXPECT_TRUE(game["custom_names"].empty());
    EXPECT_TRUE(game["game_source"].empty());
    EXPECT_FALSE(jr::list_has(game["owned"], "team-0123"));
    EXPECT_EQ(r.active_team, "team-original");
}

TEST_F(RavuLoad, SlotsOfTheSameOnlineClubFoldIntoTheActiveOne) {
    const auto s = starter();
    const json source = {{"id", "7"}, {"slug", "brume"}};
    Ravu base = club();
    ASSERT_TRUE(base.save());
    json v = read_save();
    json a = v["teams"][0];
    a["id"] = "team-a";
    a["data"]["game_source"] = source;
    a["data"]["training"] = {{s[0], {{"vitesse", 4}, {"vision", 1}}}};
    a["data"]["trophies"] = {{{"id", "3:0:1"}, {"league", 0}, {"season", 1}, {"rank", 1}}};
    // The copy must come after game_source is set on a, since sharing that source is what makes
    // the two slots one club.
    json b = a;
    b["id"] = "team-b";
    b["data"]["training"] = {{s[0], {{"vitesse", 2}, {"vision", 6}}}};
    b["data"]["trophies"] = {{{"id", "3:1:2"}, {"league", 1}, {"season", 2}, {"rank", 2}}};
    v["teams"] = {a, b};
    // The active slot is the second one, so the test can tell keeping the active slot from keeping
    // the first.
    v["active_team"] = "team-b";
    v["game_source"] = source;
    write_save(v);
    Ravu r = club();
    ASSERT_EQ(r.teams.size(), 1u);
    EXPECT_EQ(r.active_team, "team-b");
    EXPECT_TRUE(r.dedupe_happened);
    ASSERT_EQ(r.state["archived_team_duplicates"].size(), 1u);
    EXPECT_EQ(r.state["archived_team_duplicates"][0]["id"], "team-a");
    // The flag spares a merged roster the ten-player limit at later loads, as the refund test
    // shows.
    EXPECT_EQ(r.state["preserve_merged_roster"], true);
    // Training merges skill by skill and keeps the higher value: 4 against 2 for vitesse from the
    // archived slot, 6 against 1 for vision from the active one. Trophies with different ids are
    // both kept.
    EXPECT_EQ(r.state["training"][s[0]]["vitesse"], 4);
    EXPECT_EQ(r.state["training"][s[0]]["vision"], 6);
    EXPECT_EQ(r.state["trophies"].size(), 2u);
}

TEST_F(RavuLoad, OlderTrainingAndCareerFormatsMigrate) {
    const auto s = starter();
    // Neither training nor career carries a schema number here, which is how the load knows them
    // as older formats.
    json v = {{"version", 3},
              {"owned", s},
              {"squad", {s[0], s[1], s[2], s[3], s[4]}},
              {"training", {{s[0], {{"vitesse", 7}, {"vision", 3}, {"sang_froid", 40}}}}},
              {"career", {{"league", 3}, {"season", 4}}}};
    write_save(v);
    Ravu r = club();
    // Old values are doubled, so 7 becomes 14, but the result stops at 20, which is where the 40
    // ends up.
    EXPECT_EQ(r.state["training"][s[0]]["vitesse"], 14);
    EXPECT_EQ(r.state["training"][s[0]]["sang_froid"], 20);
    EXPECT_FALSE(r.state["training"][s[0]].contains("vision")) << "schema 1 kept four skills";
    EXPECT_EQ(r.state["training_schema"], 2);
    EXPECT_EQ(r.state["career"]["league"], 2);
    EXPECT_EQ(r.state["career"]["season"], 4);
    EXPECT_EQ(r.state["career"]["schema"], 4);
}

TEST_F(RavuLoad, BrokenPackedCatalogueIsReportedNotReadOutOfRange) {
    struct Case {
        const char* what;
        std::function<void(json&)> damage;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"three starters",
         [](json& c) {
             // The three entries are read before the assignment replaces the list they come from.
             c["starter"] = {c["starter"][0], c["starter"][1], c["starter"][2]};
         },
         "au moins sept joueurs de départ"},
        {"no starter list", [](json& c) { c.erase("starter"); }, "au moins sept joueurs de départ"},
        {"unknown starters", [](json& c) { c["starter"] = {"a", "b", "c", "d", "e", "f", "g"}; },
         "(0 trouvés)"},
        {"no kits", [](json& c) { c["cosmetics"].erase("kits"); }, "groupe « kits » absent"},
        {"markers not a list", [](json& c) { c["cosmetics"]["markers"] = 3; }, "groupe « markers » absent"},
        {"no file", [](json& c) { c = nullptr; }, "Catalogue des joueurs introuvable"},
        {"not JSON", [](json& c) { c = "garbage"; }, "Catalogue des joueurs illisible"},
    };
    const json original = catalogue();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy, so the faults do not add up from one case to the next.
        json cat = original;
        c.damage(cat);
        if (cat.is_null())
            fs::remove(packed / "data" / "catalogue.json");
        else if (cat.is_string())
            write_file(packed / "data" / "catalogue.json", "{{{");
        else
            store_catalogue(cat);
        Ravu r;
        r.setup(save_path());
        ASSERT_FALSE(r.catalogue_errors.empty());
        bool found = false;
        // One fault may produce several lines, so the expected text can be in any of them.
        for (const auto& line : r.catalogue_errors)
            found = found || line.find(c.line) != std::string::npos;
        EXPECT_TRUE(found) << r.catalogue_errors.front();
        EXPECT_EQ(r.state["squad"].size(), 5u);
        EXPECT_FALSE(r.teams.empty());
        EXPECT_TRUE(r.save());
        // The result is not used; the call checks that an outfit can still be worked out when
        // cosmetic groups are absent.
        r.outfit();
        Ravu again = club();
        EXPECT_EQ(again.state["version"], 3);
        // The main file and its backup both go, or the next case would load this club instead of
        // starting from nothing.
        fs::remove(save_path());
        fs::remove(save_path() + ".bak");
    }
}

TEST_F(RavuLoad, ValidCachedConfigurationReplacesThePackedCatalogue) {
    json config = {{"catalogue", catalogue()}};
    // Copying an existing player gives the new one a full set of fields, so a new id and name are
    // enough for a valid entry.
    json extra = config["catalogue"]["players"][20];
    extra["id"] = "j_nouvelle_recrue";
    extra["nom"] = "Nouvelle Recrue";
    config["catalogue"]["players"].push_back(extra);
    config["catalogue"]["cosmetics"].erase("mask_frames"); // merged back from the packed file
    write_file(user / "game-configuration.json", config.dump());
    Ravu r = club();
    EXPECT_TRUE(r.known("j_nouvelle_recrue"));
    EXPECT_FALSE(Catalogue::group(r.catalogue, "mask_frames").empty());

    // The new player is still in this file, so not finding it after the load shows that the cache
    // is refused as a whole, not just its starter list.
    config["catalogue"]["starter"] = {config["catalogue"]["starter"][0]};
    write_file(user / "game-configuration.json", config.dump());
    EXPECT_FALSE(club().known("j_nouvelle_recrue")) << "an invalid cache is ignored";
}

} // namespace
} // namespace velkora::test
