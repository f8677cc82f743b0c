// Team slots and linked clubs: create, select, import, the refresh of linked players, suspension,
// the merges of a downloaded save, the folding of duplicate slots, and rollback on a failed save.
#include <functional>

#include "ravu/json_rules.h"
#include "ravu/team_duplicates.h"
#include "ravu/team_roster.h"
#include "ravu_fixture.h"

namespace velkora::test {

namespace {

// Two different clubs. A slot carries one of these in game_source, and the tests expect slots to
// be matched through it and not by team name.
const json SOURCE = {{"id", "42"}, {"slug", "les-ecureuils"}};
const json OTHER = {{"id", "7"}, {"slug", "autre-club"}};

// The photo key is left out when there is no photo, so most tests also cover rows that lack it.
json server_player(const std::string& id, const std::string& name, const std::string& photo = "") {
    json p = {{"id", id}, {"name", name}, {"position", "Arrière"}};
    if (!photo.empty()) p["photo"] = photo;
    return p;
}

} // namespace

class TeamSlots : public ClubFolder {
protected:
    // The first save gives the club its slot list, which is why the tests can use r.teams[0] for
    // the game-only team. After an import from SOURCE the linked team sits at index 1.
    void SetUp() override {
        ClubFolder::SetUp();
        r = club();
        ASSERT_TRUE(r.save());
        s = starter();
    }
    json slot(const std::string& id) const {
        for (const auto& t : r.teams)
            if (t["id"] == id) return t;
        return nullptr;
    }
    Ravu r;
    std::vector<std::string> s;
};

// A new slot inherits the kit from the current team but starts with default headwear and patterns,
// the first seven starters as owned players and the first five as squad. A blank name becomes the
// default one.
TEST_F(TeamSlots, CreatedSlotsStartFreshAndAFourthIsRefused) {
    r.state["kit"] = "corail";
    r.state["headwear"] = "casquette";
    ASSERT_TRUE(r.create_team("   "));
    EXPECT_EQ(r.teams.size(), 2u);
    EXPECT_EQ(r.state["name"], "NOUVELLE ÉQUIPE");
    // Only the prefix of the id is checked, since the rest is not fixed.
    EXPECT_TRUE(r.active_team.rfind("team-", 0) == 0);
    EXPECT_EQ(r.state["kit"], "corail");
    EXPECT_EQ(r.state["headwear"], "classic");
    EXPECT_EQ(r.state["pants_pattern"], "plain");
    EXPECT_EQ(r.state["owned"], json(std::vector<std::string>(s.begin(), s.begin() + 7)));
    EXPECT_EQ(r.state["squad"], json(std::vector<std::string>(s.begin(), s.begin() + 5)));
    // The first slot kept its own look.
    EXPECT_EQ(r.teams[0]["data"]["headwear"], "casquette");
    ASSERT_TRUE(r.create_team("Troisième équipe au nom bien trop long"));
    // The cut is at 24 characters, not bytes: the expected text has 24 characters including its
    // final space, but 26 bytes because of the two accented letters. The space stays, so trimming
    // does not happen after the cut.
    EXPECT_EQ(r.state["name"], "Troisième équipe au nom ");

    // The refusal must come before the current team is stored or the active slot changes, so all
    // three values are compared.
    const json state = r.state, teams = r.teams;
    const std::string active = r.active_team;
    EXPECT_FALSE(r.create_team("Quatre"));
    EXPECT_EQ(r.error, "Trois équipes maximum. Sélectionne une équipe existante.");
    EXPECT_EQ(r.state, state);
    EXPECT_EQ(r.teams, teams);
    EXPECT_EQ(r.active_team, active);
    // The three slots come back from the file.
    Ravu again = club();
    EXPECT_EQ(again.teams.size(), 3u);
    EXPECT_EQ(again.active_team, active);
}

TEST_F(TeamSlots, SelectingASlotWithMissingKeysNeverTakesTheOtherTeamsValues) {
    // The active team is linked with a real player; a saved slot lacks the keys of its link.
    r.state["game_source"] = SOURCE;
    // Places in this list pair with the starters by index: "p1" in place 0 belongs to s[0], whose
    // row in custom_names carries the same player_id. Empty strings are free places.
    r.state["ravu_player_ids"] = {"p1", "", "", "", ""};
    r.state["custom_names"] = {{s[0], {{"nom", "Réel"}, {"player_id", "p1"}}}};
    r.state["name"] = "LIÉE";
    r.state["kit"] = "corail";
    ASSERT_TRUE(r.save());
    const std::string linked = r.active_team;
    // This slot has no name, roster or link of its own. Loading it over the current state key by
    // key would leave the linked team's values in place wherever a key is missing.
    r.teams.push_back({{"id", "team-bare"}, {"data", {{"training_schema", 2}}}});
    ASSERT_TRUE(r.select_team("team-bare"));
    for (const char* k : {"game_source", "custom_names", "team_members"})
        EXPECT_EQ(r.state[k], json::object()) << k;
    // This one resets to an array, unlike the three objects above; a wrong type here would break
    // code that reads it by place.
    EXPECT_EQ(r.state["ravu_player_ids"], json::array());
    EXPECT_EQ(r.state["name"], "NOUVELLE ÉQUIPE");
    EXPECT_EQ(r.state["owned"], json(std::vector<std::string>(s.begin(), s.begin() + 7)));
    // The players table is rebuilt on a change of team, so the real name "Réel" must give way to
    // the catalogue's name and return with the linked team below.
    EXPECT_EQ(r.players[s[0]]["nom"], r.catalogue["players"][0]["nom"]);
    EXPECT_EQ(r.state["kit"], "corail"); // colours follow the current team
    // Back to the linked team: its link is whole.
    ASSERT_TRUE(r.select_team(linked));
    EXPECT_EQ(r.state["game_source"], SOURCE);
    EXPECT_EQ(r.players[s[0]]["nom"], "Réel");
    // An unknown slot is a silent refusal: false, with no message for the user.
    EXPECT_FALSE(r.select_team("team-inconnue"));
    EXPECT_TRUE(r.error.empty());
}

TEST_F(TeamSlots, ImportReusesTheClubsSlotAndRefusesAFullCollective) {
    // The second entry has a blank id and still takes up its place. Bastien therefore lands in
    // place 2, on s[2], and not in place 1, and s[1] stays a game player.
    const json incoming = {server_player("p1", "Alix"), {{"id", ""}}, server_player("p3", "Bastien")};
    ASSERT_TRUE(r.import_team(incoming, "Les Écureuils", SOURCE));
    ASSERT_EQ(r.teams.size(), 2u);
    const std::string slot_id = r.active_team;
    EXPECT_EQ(r.state["name"], "Les Écureuils");
    EXPECT_EQ(r.state["ravu_player_ids"], json({"p1", "", "p3", "", ""}));
    EXPECT_EQ(r.state["squad"], json(std::vector<std::string>(s.begin(), s.begin() + 5)));
    EXPECT_EQ(r.players[s[0]]["nom"], "Alix");
    EXPECT_EQ(r.players[s[2]]["nom"], "Bastien");
    EXPECT_TRUE(r.players[s[0]]["real_player"]);
    EXPECT_FALSE(r.players[s[1]].value("real_player", false));

    // Again, from the game-only team: the same slot is reused and its identities start afresh.
    ASSERT_TRUE(r.select_team(r.teams[0]["id"].get<std::string>()));
    // The game-only team is active at this point, so reuse depends on finding the slot by its
    // club. The list of ids is replaced as a whole: p1 and p3 are gone, and Chloé takes place 0.
    // json::array spells out a list of one, since braces around a single json value can also be
    // read as a copy of that value.
    ASSERT_TRUE(r.import_team(json::array({server_player("p9", "Chloé")}), "Les Écureuils", SOURCE));
    EXPECT_EQ(r.teams.size(), 2u);
    EXPECT_EQ(r.active_team, slot_id);
    EXPECT_EQ(r.state["ravu_player_ids"], json({"p9", "", "", "", ""}));
    EXPECT_EQ(r.players[s[0]]["nom"], "Chloé");

    // Eleven game players besides the real one: refused, the game-only team stays active.
    const std::string game = r.teams[0]["id"].get<std::string>();
    ASSERT_TRUE(r.select_team(game));
    // Fills the game-only team from the league up to twelve owned players; the check below
    // requires at least eleven.
    for (const auto& id : league_ids(0))
        if (r.state["owned"].size() < 12) r.state["owned"].push_back(id);
    ASSERT_GE(r.state["owned"].size(), 11u);
    ASSERT_TRUE(r.save());
    // The limit applies to the slot being imported into, so the full list is copied to the linked
    // slot and saved there. Going back to the game-only team then lets the test see whether the
    // refused import leaves the active team as it was.
    r.select_team(slot_id);
    r.state["owned"] = r.teams[0]["data"]["owned"];
    ASSERT_TRUE(r.save());
    ASSERT_TRUE(r.select_team(game));
    const json state = r.state, teams = r.teams;
    EXPECT_FALSE(r.import_team(json::array({server_player("p1", "Alix")}), "Les Écureuils", SOURCE));
    EXPECT_EQ(r.error, "Collectif complet : libère un joueur du jeu avant cet import. Les joueurs Team "
                       "autorisés restent supplémentaires.");
    EXPECT_EQ(r.active_team, game);
    EXPECT_EQ(r.state, state);
    EXPECT_EQ(r.teams, teams);

    // One entry that is not an object rejects the whole list. The linked slot is still full here,
    // so getting this message shows that the list is checked before the room in the collective.
    EXPECT_FALSE(r.import_team({server_player("p1", "Alix"), 5}, "X", SOURCE));
    EXPECT_EQ(r.error, "Liste de joueurs invalide.");
}

TEST_F(TeamSlots, SynchronisationAddsMembersSkipsGarbledAndExcludedPlayers) {
    ASSERT_TRUE(r.import_team({server_player("p1", "Alix"), server_player("p2", "Bérénice")}, "Club", SOURCE));
    // p4 was excluded on this device, so the shared list must not bring it back.
    r.state["team_excluded"] = {"p4"};
    ASSERT_TRUE(r.save());
    // The name of p2 is garbled on purpose: the two UTF-8 bytes of é, C3 A9, have been read as two
    // separate characters. Such a row must not overwrite a good name.
    const json shared = {{{"id", "42"},
                          {"slug", "les-ecureuils"},
                          {"players",
                           {server_player("p1", "Alix Nouvelle"), server_player("p2", "B\u00c3\u00a9r\u00c3\u00a9nice"),
                            server_player("p3", "Côme"), server_player("p4", "Exclu")}}}};
    EXPECT_TRUE(r.sync_shared_teams(shared));
    EXPECT_EQ(r.players[s[0]]["nom"], "Alix Nouvelle");
    EXPECT_EQ(r.players[s[1]]["nom"], "Bérénice"); // the garbled name kept the previous row
    // A shared player beyond those imported becomes a member under an id derived from the club and
    // the server id. Being derived, it is the same at each refresh, so the player is not added
    // twice.
    const std::string member = TeamRoster::player_id(SOURCE, "p3");
    EXPECT_EQ(r.players[member]["nom"], "Côme");
    EXPECT_TRUE(jr::list_has(r.state["owned"], member));
    EXPECT_FALSE(r.players.contains(TeamRoster::player_id(SOURCE, "p4")));
    // The garbled row is skipped for its name only: p2 still counts as shared and is not marked
    // unavailable.
    EXPECT_EQ(r.state["team_unavailable"], json::array());
    // The result says whether anything changed, so the same list a second time gives false.
    EXPECT_FALSE(r.sync_shared_teams(shared)); // nothing new

    // p2 no longer shared.
    json fewer = shared;
    // Index 1 is p2. A player no longer shared is marked, not removed: s[1] keeps its row, and the
    // mark reaches the file.
    fewer[0]["players"].erase(1);
    EXPECT_TRUE(r.sync_shared_teams(fewer));
    EXPECT_EQ(r.state["team_unavailable"], json({"p2"}));
    EXPECT_TRUE(r.players[s[1]]["team_unavailable"]);
    EXPECT_EQ(club().state["team_unavailable"], json({"p2"}));
}

TEST_F(TeamSlots, FailedSavesLeaveTheClubAsItWas) {
    ASSERT_TRUE(r.import_team(json::array({server_player("p1", "Alix")}), "Club", SOURCE));
    const std::string game = r.teams[0]["id"];
    json remote = r.state;
    remote["teams"] = r.teams;
    // The merge needs something to gain, or it would return false without trying to save. p5 fits
    // the free place 1, and the next line supplies the matching row for s[1].
    remote["teams"][1]["data"]["ravu_player_ids"] = {"p1", "p5", "", "", ""};
    remote["teams"][1]["data"]["custom_names"][s[1]] = {{"nom", "Dana"}, {"player_id", "p5"}};
    const json shared = {{{"id", "42"}, {"slug", "les-ecureuils"}, {"players", {server_player("p8", "Élie")}}}};
    // The rows must reach the save to prove the rollback. Two slots exist here, so "create" and
    // "import" still have room for a third; "import" uses another club and opens a new slot, while
    // "reimport" rewrites the existing one. For "sync", p8 is a player the club does not have yet.
    const struct {
        const char* what;
        std::function<bool()> op;
    } cases[] = {
        {"rename", [&] { return r.rename("Autre nom"); }},
        {"create", [&] { return r.create_team("Quatre"); }},
        {"select", [&] { return r.select_team(game); }},
        {"import", [&] { return r.import_team(json::array({server_player("p2", "Bo")}), "Autre", OTHER); }},
        {"reimport", [&] { return r.import_team(json::array({server_player("p2", "Bo")}), "Club", SOURCE); }},
        {"sync", [&] { return r.sync_shared_teams(shared); }},
        {"merge", [&] { return r.merge_linked_rosters(remote); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each row, and including players, because that table is rebuilt from the
        // state and has to be brought back with it.
        const json state = r.state, teams = r.teams, players = r.players;
        const std::string active = r.active_team;
        r.error.clear();
        files::inject_save_fault(files::SaveStep::Write);
        EXPECT_FALSE(c.op());
        files::inject_save_fault(std::nullopt);
        EXPECT_EQ(r.error, "Sauvegarde impossible. Aucun changement validé.");
        EXPECT_EQ(r.state, state);
        EXPECT_EQ(r.teams, teams);
        EXPECT_EQ(r.active_team, active);
        EXPECT_EQ(r.players, players);
    }
}

// The exception to the rollback rule: a player who must no longer be shown stays suspended in
// memory even if the disk refuses the change, and the error still reports the failed save.
TEST_F(TeamSlots, SuspensionHoldsWhenItsSaveFails) {
    ASSERT_TRUE(r.import_team(json::array({server_player("p1", "Alix", "/ravu/photo/p1.jpg")}), "Club", SOURCE));
    files::inject_save_fault(files::SaveStep::Write);
    // The blank id is dropped, since blanks stand for free places; otherwise it would end up in
    // team_unavailable beside p1.
    r.mark_unavailable({"p1", ""}, true);
    files::inject_save_fault(std::nullopt);
    EXPECT_EQ(r.error, "Sauvegarde impossible. Aucun changement validé.");
    EXPECT_EQ(r.state["team_unavailable"], json({"p1"}));
    EXPECT_TRUE(r.players[s[0]]["team_unavailable"]);
    // The photo is cleared from the field used for display, and its path is kept under another key
    // so it is not lost.
    EXPECT_EQ(r.players[s[0]]["ravu_photo"], "");
    EXPECT_EQ(r.players[s[0]]["team_photo_reference"], "/ravu/photo/p1.jpg");
    // For the run only: availability, not the save.
    r.mark_unavailable({"p1"});
    EXPECT_FALSE(r.availability[TeamRoster::player_id(SOURCE, "p1")]);
}

TEST_F(TeamSlots, MergedRostersFillOnlyEmptyOwnedPlacesWithSoundRows) {
    ASSERT_TRUE(r.import_team(json::array({server_player("p1", "Alix")}), "Club", SOURCE));
    json remote = r.state;
    remote["teams"] = r.teams;
    // A reference into remote, so the edits made after the first merge are seen by the later calls
    // too.
    json& data = remote["teams"][1]["data"];
    // A place is filled when the id here and the row of the starter at the same index agree, and
    // the place is free on this device. Of the five places, only place 1 meets every condition.
    data["ravu_player_ids"] = {"p0", "p5", "p6", "p7", "p1"};
    data["custom_names"][s[0]] = {{"nom", "Écrasé"}, {"player_id", "p0"}};           // place taken here
    data["custom_names"][s[1]] = {{"nom", "Dana"}, {"player_id", "p5"}};             // gained
    data["custom_names"][s[2]] = {{"nom", "Mauvais"}, {"player_id", "autre"}};       // another id
    data["custom_names"][s[3]] = {{"nom", "Ga\u00c3\u00abl"}, {"player_id", "p7"}};  // garbled
    data["custom_names"][s[4]] = {{"nom", "Double"}, {"player_id", "p1"}};           // already here
    ASSERT_TRUE(r.merge_linked_rosters(remote));
    EXPECT_EQ(r.state["ravu_player_ids"], json({"p1", "p5", "", "", ""}));
    EXPECT_EQ(r.players[s[0]]["nom"], "Alix");
    EXPECT_EQ(r.players[s[1]]["nom"], "Dana");
    // With p5 now present, the same download brings nothing new and the merge reports false.
    EXPECT_FALSE(r.merge_linked_rosters(remote));
    // The row now names p6, as its place does, so the photo path is the one thing left to refuse.
    // A path that climbs with ".." rejects the whole row, not just its photo.
    data["custom_names"][s[2]] = {{"nom", "Photo"}, {"player_id", "p6"}, {"photo", "/../secret"}};
    EXPECT_FALSE(r.merge_linked_rosters(remote));
    EXPECT_FALSE(r.merge_linked_rosters(json::object()));
}

TEST_F(TeamSlots, DownloadedSavesKeepThisDevicesLinksAndMarketPlayers) {
    ASSERT_TRUE(r.import_team(json::array({server_player("p1", "Alix")}), "Club", SOURCE));
    // These values exist on this device and are stripped from the download below: an excluded
    // player, and a market player who is both defined in market_members and listed as owned.
    r.state["team_excluded"] = {"p9"};
    r.state["market_members"] = {{"market-1", {{"id", "market-1"}, {"market_player", true}}}};
    r.state["owned"].push_back("market-1");
    ASSERT_TRUE(r.save());
    json remote = r.state;
    remote["teams"] = r.teams;
    // The active team appears twice in a save, in its slot and at the top level, so the links are
    // removed from both copies. Otherwise one copy could hide a failure to restore the other.
    json& d = remote["teams"][1]["data"];
    d.erase("market_members");
    d["ravu_player_ids"] = json::array();
    d["custom_names"] = json::object();
    d["team_excluded"] = json::array();
    d["owned"] = json(std::vector<std::string>(s.begin(), s.begin() + 3));
    remote["active_team"] = r.active_team;
    remote.erase("market_members");
    remote["custom_names"] = json::object();
    remote["owned"] = d["owned"];
    const json kept = r.preserve_team_links(remote);
    // Both copies must get the links back. The owned list is a union: s[0] comes from the
    // download, market-1 from this device.
    for (const json* out : {&kept["teams"][1]["data"], &kept}) {
        EXPECT_EQ((*out)["ravu_player_ids"][0], "p1");
        EXPECT_EQ((*out)["custom_names"][s[0]]["nom"], "Alix");
        EXPECT_EQ((*out)["team_excluded"], json({"p9"}));
        EXPECT_TRUE((*out)["market_members"].contains("market-1"));
        EXPECT_TRUE(jr::list_has((*out)["owned"], "market-1"));
        EXPECT_TRUE(jr::list_has((*out)["owned"], s[0]));
    }
    // Another club's slot is left alone.
    d["game_source"] = OTHER;
    EXPECT_EQ(r.preserve_team_links(remote)["teams"][1]["data"]["custom_names"], json::object());
    // A download that is not an object comes back unchanged.
    EXPECT_EQ(r.preserve_team_links(json::array()), json::array());
}

TEST_F(TeamSlots, MarketDefinitionsFollowTheCatalogue) {
    ASSERT_TRUE(r.import_team(json::array({server_player("p1", "Alix")}), "Club", SOURCE));
    // Starting from a real catalogue row gives the market player a full set of stats. The source,
    // ravu_player_id and team_base set below tie it to Alix, who is p1 on s[0].
    json market = r.catalogue["players"][0];
    market["id"] = "market-a";
    market["market_player"] = true;
    market["market_available"] = true;
    market["market_source"] = SOURCE;
    market["ravu_player_id"] = "p1";
    market["game_profile_revision"] = 3;
    market["team_base"] = s[0];
    market["vitesse"] = 88;
    // Both stored rows are bare stubs. Only market-a is added to the catalogue, so one stub has a
    // definition to follow and the other has none.
    r.state["market_members"] = {{"market-a", {{"id", "market-a"}, {"market_player", true}}},
                                 {"market-old", {{"id", "market-old"}, {"market_player", true}}}};
    r.catalogue["players"].push_back(market);
    r.update_market_definitions();
    EXPECT_EQ(r.state["market_members"]["market-a"]["vitesse"], 88);
    // A player gone from the catalogue is kept, because the club may own them, but is retired,
    // taken off the market and loses the photo.
    const json& old = r.state["market_members"]["market-old"];
    EXPECT_TRUE(old["retired"]);
    EXPECT_FALSE(old["market_available"]);
    EXPECT_EQ(old["ravu_photo"], "");
    // The linked real player takes the new stats too. They are kept with their revision in
    // custom_names, so they survive a rebuild of the players table, and 88 shows in that table at
    // once.
    EXPECT_EQ(r.state["custom_names"][s[0]]["game_profile"]["revision"], 3);
    EXPECT_EQ(r.state["custom_names"][s[0]]["game_profile"]["stats"]["vitesse"], 88);
    EXPECT_EQ(r.players[s[0]]["vitesse"], 88);
}

TEST_F(TeamSlots, DuplicateSlotsFoldWithTheirAliases) {
    const std::string a0 = s[0], a1 = s[1];
    const std::string moved = TeamRoster::player_id(SOURCE, "x");
    // Both slots hold the same club, but the same starters stand for different people: a0 is y
    // here and x in the other slot, where y is under a1. Merging by starter id would mix their
    // training, so the fold has to follow the player ids.
    json survivor = {{"id", "team-s"},
                     {"data",
                      {{"game_source", SOURCE},
                       {"owned", {a0, a1}},
                       {"ravu_player_ids", {"y", "", "", "", ""}},
                       {"custom_names", {{a0, {{"player_id", "y"}}}}},
                       {"training", {{a0, {{"vitesse", 2}}}}},
                       {"team_excluded", json::array()}}}};
    json extra = {{"id", "team-e"},
                  {"data",
                   {{"game_source", SOURCE},
                    {"owned", {a0, a1, "j_extra"}},
                    {"ravu_player_ids", {"x", "y", "", "", ""}},
                    {"custom_names", {{a0, {{"player_id", "x"}}}, {a1, {{"player_id", "y"}}}}},
                    {"training", {{a0, {{"vitesse", 5}}}, {a1, {{"vitesse", 7}, {"vision", "?"}}}}},
                    {"team_excluded", {"z"}}}}};
    // The survivor is the slot named by the second argument, not the first in the list. The folded
    // slot is not thrown away but goes to archives.
    const json out = TeamDuplicates::consolidate({extra, survivor}, "team-s", json::array());
    ASSERT_EQ(out["teams"].size(), 1u);
    const json& d = out["teams"][0]["data"];
    EXPECT_EQ(out["teams"][0]["id"], "team-s");
    EXPECT_EQ(out["archives"][0]["id"], "team-e");
    EXPECT_TRUE(d["preserve_merged_roster"]);
    EXPECT_EQ(d["team_excluded"], json({"z"}));
    // x sat under a0 in E, where S holds y: it moves to a linked member with a0's training.
    EXPECT_EQ(d["team_members"][moved]["player_id"], "x");
    EXPECT_EQ(d["training"][moved]["vitesse"], 5);
    // y sat under a1 in E, S holds it under a0: a1's training joins a0's.
    EXPECT_EQ(d["training"][a0]["vitesse"], 7);
    EXPECT_EQ(d["training"][a0]["vision"], 0);
    // y keeps a single place: the row under a1 would have been the same person twice. x gets no
    // place in the list of ids either, as it now exists as a member.
    EXPECT_FALSE(d["custom_names"].contains(a1));
    EXPECT_EQ(d["ravu_player_ids"], json({"y", "", "", "", ""}));
    EXPECT_TRUE(jr::list_has(d["owned"], moved));
    EXPECT_TRUE(jr::list_has(d["owned"], "j_extra"));
}

} // namespace velkora::test
