// The effective player table: catalogue, market and linked players, identities, profiles, training.
#include "ravu_fixture.h"

#include "ravu/json_rules.h"
#include "engine/powers.h"
#include "ravu/sha256.h"
#include "ravu/text_integrity.h"

namespace velkora::test {
namespace {

// Builds the table of players a club really fields from the tables in its state, and checks which
// source wins for each field. Tests edit r.state and then call apply_custom_names(), which brings
// those edits into r.players; without that call the table does not reflect them. Linked players
// get an id derived from this source and their online id, so the same value must be in
// r.state["game_source"] for their rows to be accepted. Training is added on top of the resulting
// attributes. A last group checks the text rules that names must pass.
const json SOURCE = {{"id", "7"}, {"slug", "brume"}};

// Gives a profile that is accepted as it stands, with exactly nine stats. The argument replaces
// single stats, so a test can break one rule and leave the rest valid.
json profile(json stats_override = json::object()) {
    json stats = {{"vitesse", 81},      {"precision", 77}, {"communication", 70},
                  {"coordination", 72}, {"vision", 69},    {"sang_froid", 75},
                  {"poteyage", 66},     {"esquive", 64},   {"condition_physique", 3.5}};
    for (auto it = stats_override.begin(); it != stats_override.end(); ++it)
        stats[it.key()] = it.value();
    return {{"revision", 2},
            {"league_required", 3},
            {"prix", 120},
            {"template", "j_anouk_dauvier"},
            {"stats", stats}};
}

// The club is set up with an empty path, since these tests look at the table in memory and not at
// a save. The linked source is set here, before a test adds rows that depend on it.
class EffectivePlayers : public ClubFolder {
public:
    Ravu r;
    std::vector<std::string> s;
    void SetUp() override {
        ClubFolder::SetUp();
        r.setup("");
        s = starter();
        r.state["game_source"] = SOURCE;
    }
};

TEST_F(EffectivePlayers, LinkedIdsAndTemplatesFollowTheDigest) {
    // Known digests guard the hash that linked ids rest on. The 56-byte message cannot fit its
    // padding and length in one 64-byte block, and the 1000-byte one runs over sixteen blocks, so
    // block handling is covered too.
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(sha256_hex(std::string(1000, 'a')),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
    // The expected id is written out because saved clubs use it as a key: any change in how it is
    // derived would leave their linked players unrecognised. It is "team-" followed by 24 hex
    // digits.
    EXPECT_EQ(TeamRoster::player_id(SOURCE, "p-42"), "team-933d93c2fdcb230ade233315");
    // The template is chosen from the starter ids by source and online id, so the same member gets
    // the same template each time.
    EXPECT_EQ(TeamRoster::base_id(SOURCE, "p-42", r.starter_ids()), s[1]);
}

TEST_F(EffectivePlayers, MembersEnterOnTheirTemplateUnderTheirOwnId) {
    const std::string id = TeamRoster::player_id(SOURCE, "p-42");
    r.state["team_members"] = {
        {id, {{"nom", "Lou Tempête"}, {"poste", "Fond"}, {"player_id", "p-42"}, {"photo", "/ravu/photo/42"}}},
        {"team-ancien", {{"nom", "Ailleurs"}, {"player_id", "p-9"}}}};
    r.state["owned"].push_back(id);
    r.state["training"] = {{id, {{"vitesse", 10}}}};
    // Runs after the member row, the ownership and the training points are in place, because the
    // player checked below combines them.
    r.apply_custom_names();
    ASSERT_TRUE(r.known(id));
    const json& p = r.players[id];
    const json* tpl = r.catalogue_player(s[1]);
    EXPECT_EQ(p["team_base"], s[1]);
    EXPECT_EQ(p["prix"], 0);
    EXPECT_EQ(p["nom"], "Lou Tempête");
    EXPECT_EQ(p["real_player"], true);
    EXPECT_EQ(p["ravu_photo"], "/ravu/photo/42");
    EXPECT_EQ(p["ravu_player_id"], "p-42");
    // Training is added to the template's own value and stops at 90: a template at 70 gives 80,
    // one at 85 gives 90.
    EXPECT_EQ(p["vitesse"], std::min<int>(90, (*tpl)["vitesse"].get<int>() + 10));
    EXPECT_FALSE(r.known("team-ancien")) << "a key that is not the linked id of the active source stays out";
    EXPECT_EQ(r.recruit_count(), 7) << "linked members do not count";
}

TEST_F(EffectivePlayers, IdentityRowsOverStarterAliases) {
    // These rows are keyed by a starter's catalogue id, not by a linked id, so they rename an
    // existing player and keep its attributes. The first asks for "sprint" and the second for
    // "double", which are treated differently below.
    r.state["custom_names"] = {
        {s[0],
         {{"nom", "Vrai Nom"},
          {"poste", "Snake avant"},
          {"player_id", "p-1"},
          {"special", {{"type", "sprint"}}}}},
        {s[1], {{"nom", "Double Charge"}, {"player_id", "p-2"}, {"special", {{"type", "double"}}}}}};
    // Uses the same key and online id as the custom row, to create the conflict between the two
    // tables.
    r.state["team_members"] = {{s[0], {{"nom", "Perdant"}, {"player_id", "p-1"}}}};
    r.apply_custom_names();
    const json& a = r.players[s[0]];
    EXPECT_EQ(a["nom"], "Vrai Nom") << "the custom_names row wins over a member row under the same key";
    EXPECT_EQ(a["special"]["type"], (*r.catalogue_player(s[0]))["special"]["type"])
        << "sprint keeps the template power";
    // The description is built from the finished player, after the new name is in place; that is
    // why the text expected for the second player names "Double Charge".
    EXPECT_EQ(a["special"]["description"], Powers::description(a));
    const json& b = r.players[s[1]];
    EXPECT_EQ(b["special"]["nom"], "Double impact");
    EXPECT_EQ(b["poste"], (*r.catalogue_player(s[1]))["poste"]) << "a row without poste keeps the player's";
    EXPECT_EQ(b["special"]["description"], "Une fois par match : Double Charge touche à bout portant jusqu’à "
                                           "deux adversaires proches, puis sort du jeu.");
}

TEST_F(EffectivePlayers, OnlyValidProfilesReplaceAttributes) {
    const json tpl = *r.catalogue_player("j_anouk_dauvier");
    struct Case {
        const char* what;
        json profile;
        bool valid;
    };
    // A tenth stat is enough to refuse the whole profile, even one that catalogue players do have.
    json ten = profile();
    ten["stats"]["billes"] = 50;
    json wrong_template = profile();
    wrong_template["template"] = "market-x";
    json revision0 = profile();
    revision0["revision"] = 0;
    const std::vector<Case> cases = {{"valid", profile(), true},
                                     {"ten stats", ten, false},
                                     {"fractional precision", profile({{"precision", 72.5}}), false},
                                     {"template", wrong_template, false},
                                     {"revision 0", revision0, false},
                                     {"fitness 6", profile({{"condition_physique", 6}}), false}};
    // The same id serves each case, and the valid profile comes first. The refused ones therefore
    // also show that nothing of an earlier profile stays in the table.
    const std::string id = TeamRoster::player_id(SOURCE, "p-7");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        r.state["team_members"] = {
            {id, {{"nom", "Profil"}, {"player_id", "p-7"}, {"game_profile", c.profile}}}};
        // Profile precision 77 plus 5 points gives the 82 expected below. In the refused cases the
        // same 5 points go on the default template's precision.
        r.state["training"] = {{id, {{"precision", 5}}}};
        r.apply_custom_names();
        ASSERT_TRUE(r.known(id));
        const json& p = r.players[id];
        if (c.valid) {
            EXPECT_EQ(p["team_base"], "j_anouk_dauvier");
            EXPECT_EQ(p["precision"], 82) << "profile value, then trained";
            // Fitness may be fractional, while a precision of 72.5 makes a profile invalid.
            EXPECT_EQ(p["condition_physique"], 3.5);
            EXPECT_EQ(p["categorie"], "D1");
            EXPECT_EQ(p["league_required"], 3);
            EXPECT_EQ(p["game_profile_revision"], 2);
        } else {
            EXPECT_NE(p["team_base"], "j_anouk_dauvier") << "no profile: the default template";
            const json base = *r.catalogue_player(p["team_base"].get<std::string>());
            EXPECT_EQ(p["precision"], std::min<int>(90, base["precision"].get<int>() + 5));
            EXPECT_FALSE(p.contains("game_profile_revision"));
        }
    }
}

// Covers two ways to suspend a player: the online id listed in the saved state, and a false entry
// in the availability map, which is keyed by the linked id.
TEST_F(EffectivePlayers, SuspendedPlayersKeepNameButLosePhotoAndPower) {
    r.state["custom_names"] = {
        {s[1],
         {{"nom", "Absent"},
          {"photo", "/ravu/photo/9"},
          {"player_id", "p-9"},
          {"special", {{"type", "double"}}}}},
        {s[2], {{"nom", "Hors ligne"}, {"photo", "/ravu/photo/8"}, {"player_id", "p-8"}}}};
    r.state["team_unavailable"] = {"p-9"};
    r.availability[TeamRoster::player_id(SOURCE, "p-8")] = false;
    r.apply_custom_names();
    // The photo shown is emptied, but its path moves to team_photo_reference so that it is not
    // lost. The second player's row sets no power, so the empty one there means the catalogue
    // power was removed.
    for (const auto& [id, photo] : {std::pair{s[1], "/ravu/photo/9"}, std::pair{s[2], "/ravu/photo/8"}}) {
        const json& p = r.players[id];
        EXPECT_EQ(p["team_unavailable"], true);
        EXPECT_EQ(p["ravu_photo"], "");
        EXPECT_EQ(p["team_photo_reference"], photo);
        EXPECT_TRUE(p["special"].empty());
        EXPECT_FALSE(p["nom"].get<std::string>().empty());
    }
    EXPECT_FALSE(r.ready()) << "a suspended starter cannot play";
}

TEST_F(EffectivePlayers, MarketMembersAndTraining) {
    // Starts from a full catalogue record so that the market player has the fields it needs; only
    // its id, its flag and one attribute differ.
    json market = *r.catalogue_player(league_ids(2)[0]);
    market["id"] = "market-lynx";
    market["market_player"] = true;
    market["vision"] = 89;
    // The second row's key differs from the id inside it, and it stays out of the table.
    r.state["market_members"] = {{"market-lynx", market},
                                 {"market-faux", {{"id", "autre"}, {"market_player", true}}}};
    r.state["training"] = {{"market-lynx", {{"vision", 5}}}, {s[0], {{"vitesse", 30}}}};
    r.apply_custom_names();
    // 89 plus 5 would be 94.
    EXPECT_EQ(r.players["market-lynx"]["vision"], 90) << "never past 90";
    EXPECT_FALSE(r.known("market-faux"));
    const json* base = r.catalogue_player(s[0]);
    // Thirty points are saved for this starter, but only 24 are applied, before the limit of 90.
    EXPECT_EQ(r.players[s[0]]["vitesse"], std::min<int>(90, (*base)["vitesse"].get<int>() + 24))
        << "points cap at 24";
    json above = {{"vitesse", 95}};
    // Training never lowers a value: 95 is already past the limit and stays, while 85 plus 10
    // stops at 90. A missing attribute counts as 50.
    EXPECT_EQ(Progression::trained(above, {{"vitesse", 10}})["vitesse"], 95);
    EXPECT_EQ(Progression::trained({{"vitesse", 85}}, {{"vitesse", 10}})["vitesse"], 90);
    EXPECT_EQ(Progression::trained(json::object(), json::object())["communication"], 50);
}

// A plain TEST, as these checks need no club and no folder.
TEST(TextIntegrity, RefusesControlsAndMisdecodedPairs) {
    struct Case {
        std::string text;
        bool valid;
    };
    // Tab, newline and carriage return are the accepted controls. A character such as U+00C3 is
    // refused for what follows it, not by itself, so real text that contains it passes before a
    // space.
    const std::vector<Case> cases = {
        {"", true},
        {"Zoé Brisant", true},
        {"ligne\tpuis\nretour\r", true},
        {"Zo\xC3\x83\xC2\xA9", false},   // U+00C3 U+00A9: "é" read as Latin-1
        {"\xC3\x83\xC6\x92", false},     // U+00C3 U+0192
        {"\xC3\x82\xC2\xA0", false},     // U+00C2 U+00A0
        {"\xC3\xA2\xE2\x82\xAC", false}, // U+00E2 U+20AC
        {"\xC3\xB0\xC5\xB8", false},     // U+00F0 U+0178
        {"bip\x07", false},              // a control character
        {"\xC2\x85", false},             // U+0085
        {"\x7F", false},                 // U+007F
        {"\xEF\xBF\xBD", false},         // U+FFFD
        {"\xFF\xFE", false},             // not UTF-8
        {"\xC3", false},                 // cut sequence
        {"Ã seul", true},                // U+00C3 followed by a space
        {"€ et ð", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextIntegrity::valid(c.text), c.valid) << c.text;
    // A refused name yields an empty row rather than a row with a cleaned-up name, so callers must
    // test for empty.
    EXPECT_TRUE(TeamRoster::row({{"id", "1"}, {"name", "Zo\xC3\x83\xC2\xA9"}}).empty());
    const json ok = TeamRoster::row({{"id", 12}, {"name", "Zoé"}, {"position", "Centre"}});
    EXPECT_EQ(ok["nom"], "Zoé");
    // A numeric online id is stored as text, so 12 becomes "12".
    EXPECT_EQ(ok["player_id"], "12");
    // An empty nickname counts as no name and gives the default, and a missing position has its
    // own default.
    EXPECT_EQ(TeamRoster::row({{"id", "1"}, {"nickname", ""}})["nom"], "Joueur");
    EXPECT_EQ(TeamRoster::row({{"id", "1"}})["poste"], "Polyvalent");
}

} // namespace
} // namespace velkora::test
