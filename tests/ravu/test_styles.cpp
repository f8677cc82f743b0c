// The cosmetic store's team equipment and the per-player styles: guard cases, saving, the looks
// they build and the checks of a peer's looks.
#include "ravu_fixture.h"

#include <cmath>
#include <functional>

#include "ravu/cosmetic_store.h"
#include "ravu/json_rules.h"
#include "ravu/player_style.h"

namespace velkora::test {
namespace {

class Styles : public ClubFolder {
public:
    Ravu r;
    std::vector<std::string> s;
    void SetUp() override {
        ClubFolder::SetUp();
        // One XP reward with a price, for the purchase rules.
        json cat = catalogue();
        cat["cosmetics"]["headwear"].push_back(
            {{"id", "palier"}, {"nom", "Palier"}, {"prix", 40}, {"xp_required", 300}, {"color", "aa5500"}});
        // The changed catalogue has to be stored before setup, so that r knows the added item. The
        // save that follows gives the tests a file to compare against.
        store_catalogue(cat);
        r.setup(save_path());
        ASSERT_TRUE(r.save());
        s = starter();
    }
};

// With 200 XP the reward that needs 300 is refused even though 100 credits would cover its price
// of 40, so XP is a condition of its own and not an alternative to paying. The limit is inclusive:
// at exactly 300 grant_rewards hands it over and the credits stay at 100.
TEST_F(Styles, AnXpRewardIsRefusedBelowItsLevelAndGrantedFreeAtIt) {
    r.state["xp"] = 200;
    CosmeticStore::grant_rewards(r);
    EXPECT_FALSE(CosmeticStore::owned(r, "headwear", "palier"));
    r.state["credits"] = 100;
    EXPECT_FALSE(r.buy_cosmetic("headwear", "palier"));
    EXPECT_EQ(r.error, "Continue à jouer pour débloquer cette récompense XP.");
    EXPECT_EQ(r.state["credits"], 100);

    r.state["xp"] = 300;
    CosmeticStore::grant_rewards(r);
    EXPECT_TRUE(CosmeticStore::owned(r, "headwear", "palier"));
    // A marker text in error shows that the refusal leaves the previous message alone; an empty
    // string could not tell "not touched" from "cleared".
    r.error = "avant";
    EXPECT_FALSE(r.buy_cosmetic("headwear", "palier")) << "already owned";
    EXPECT_EQ(r.error, "avant");
    EXPECT_EQ(r.state["credits"], 100) << "granted, never paid";
}

TEST_F(Styles, GuardCasesChangeNothingAndSetNoMessage) {
    r.state["credits"] = 500;
    // Owning this item matters to the cases below: equipping it on an unknown player can then fail
    // because of the player and not because of the item.
    ASSERT_TRUE(r.buy_cosmetic("mask", "fume"));
    const json state = r.state;
    const std::string file = read_file(save_path());
    // The number is passed as a floating-point value, so the rows cover both ends of the range (-1
    // and 1000), a fraction and NaN. NaN compares false with every bound, which means a plain
    // range test written as "too low or too high" would let it through.
    const struct {
        const char* what;
        std::function<bool()> op;
    } cases[] = {
        {"team: unknown item", [&] { return CosmeticStore::equip(r, "mask", "inconnu"); }},
        {"team: not owned", [&] { return CosmeticStore::equip(r, "mask", "irise"); }},
        {"team: unknown category", [&] { return CosmeticStore::equip(r, "chapeau", "classic"); }},
        {"player: not in the club", [&] { return PlayerStyle::equip(r, "inconnu", "mask", "fume"); }},
        {"player: not owned item", [&] { return PlayerStyle::equip(r, s[0], "mask", "irise"); }},
        {"identity: not in the club", [&] { return PlayerStyle::identity(r, "inconnu", "ZED", 7); }},
        {"identity: 25 characters", [&] { return PlayerStyle::identity(r, s[0], std::string(25, 'A'), 7); }},
        {"identity: tab", [&] { return PlayerStyle::identity(r, s[0], "A\tB", 7); }},
        {"identity: number 1000", [&] { return PlayerStyle::identity(r, s[0], "ZED", 1000); }},
        {"identity: number -1", [&] { return PlayerStyle::identity(r, s[0], "ZED", -1); }},
        {"identity: number 2.5", [&] { return PlayerStyle::identity(r, s[0], "ZED", 2.5); }},
        {"identity: not a number", [&] { return PlayerStyle::identity(r, s[0], "ZED", std::nan("")); }},
        {"reset: not in the club", [&] { return PlayerStyle::reset(r, "inconnu"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        r.error = "avant";
        EXPECT_FALSE(c.op());
        EXPECT_EQ(r.error, "avant");
        EXPECT_EQ(r.state, state);
        // Comparing the file as well as the state catches an operation that refuses but saves on
        // the way.
        EXPECT_EQ(read_file(save_path()), file);
    }
}

// Choosing what is already in effect counts as success, hence true and not false. For a player,
// "in effect" includes the value inherited from the team, and no entry is created in
// player_styles: an entry would pin the player to that value when the team later changes.
TEST_F(Styles, EquippingTheCurrentValueWritesNothing) {
    const std::string file = read_file(save_path());
    EXPECT_TRUE(CosmeticStore::equip(r, "mask", "classic"));
    EXPECT_TRUE(CosmeticStore::equip(r, "kit", "lagon"));
    EXPECT_TRUE(PlayerStyle::equip(r, s[0], "mask", "classic")) << "the team value is the selection";
    EXPECT_EQ(read_file(save_path()), file);
    EXPECT_FALSE(r.state["player_styles"].contains(s[0]));
}

TEST_F(Styles, AnOverrideOutlivesTeamChangesUntilReset) {
    r.state["credits"] = 500;
    ASSERT_TRUE(r.buy_cosmetic("mask", "fume"));
    ASSERT_TRUE(r.buy_cosmetic("mask", "emeraude"));
    ASSERT_TRUE(PlayerStyle::identity(r, s[1], "  Le Mur  ", 12));
    ASSERT_TRUE(PlayerStyle::equip(r, s[1], "mask", "fume"));
    ASSERT_TRUE(CosmeticStore::equip(r, "mask", "emeraude"));
    EXPECT_EQ(club().state["mask"], "emeraude") << "saved";

    // outfit(id) lays the player's own entries over the team's look, and outfit() gives the team's
    // look alone. Here s[1] keeps the colour of fume, 3a3f45, while the team and s[0], who has no
    // override, show emeraude, 2e8b57.
    json look = r.outfit(s[1]);
    EXPECT_EQ(look["mask"], "3a3f45");
    EXPECT_EQ(look["shirt_name"], "Le Mur") << "trimmed";
    EXPECT_EQ(look["number"], 12);
    EXPECT_EQ(r.outfit()["mask"], "2e8b57");
    EXPECT_EQ(r.outfit(s[0])["mask"], "2e8b57");

    // An override that comes to equal the team value still stays when the team changes again.
    ASSERT_TRUE(CosmeticStore::equip(r, "mask", "fume"));
    ASSERT_TRUE(CosmeticStore::equip(r, "mask", "classic"));
    EXPECT_EQ(r.outfit(s[1])["mask"], "3a3f45");

    // Shared categories are the team's: a player's equip of the kit equips the team.
    r.state["credits"] = 500;
    ASSERT_TRUE(r.buy_cosmetic("kit", "corail"));
    ASSERT_TRUE(PlayerStyle::equip(r, s[1], "kit", "corail"));
    EXPECT_EQ(r.state["kit"], "corail");
    EXPECT_FALSE(r.state["player_styles"][s[1]].contains("kit"));

    // Reset drops the equipment overrides but keeps the shirt name and number, which are the
    // player's identity. The mask then follows the team again, now classic, 877247.
    ASSERT_TRUE(PlayerStyle::reset(r, s[1]));
    EXPECT_EQ(r.state["player_styles"][s[1]], json({{"shirt_name", "Le Mur"}, {"number", 12}}));
    EXPECT_EQ(r.outfit(s[1])["mask"], "877247");
    // Reset saves even when nothing changed.
    const std::string before = read_file(save_path());
    // Deleting the file first makes the save visible: the second reset changes no data, so
    // comparing contents alone would not show whether it wrote.
    fs::remove(save_path());
    ASSERT_TRUE(PlayerStyle::reset(r, s[1]));
    EXPECT_TRUE(fs::exists(save_path()));
    EXPECT_EQ(json::parse(read_file(save_path()))["player_styles"], json::parse(before)["player_styles"]);
}

TEST_F(Styles, AnEmptyShirtNameIsStoredAndPrintsNothing) {
    // The three spaces trim to an empty name, which is a stored choice and must not fall back to
    // the player's own name as a missing entry does. In the same way 0 is a real number, not a
    // sign that none was set.
    ASSERT_TRUE(PlayerStyle::identity(r, s[0], "   ", 0));
    EXPECT_EQ(r.outfit(s[0])["shirt_name"], "");
    EXPECT_EQ(r.outfit(s[0])["number"], 0);
}

// Every row has to get past its guards and reach the save, or the message would not be the one
// expected. That is why the mask fume is bought first and the credits also cover irise. Reset
// qualifies without any style to remove, because it saves regardless.
TEST_F(Styles, AFailedSaveRestoresTheClubForEverySavingOperation) {
    r.state["credits"] = 500;
    ASSERT_TRUE(r.buy_cosmetic("mask", "fume"));
    const json state = r.state;
    const struct {
        const char* what;
        std::function<bool()> op;
    } cases[] = {
        {"buy", [&] { return r.buy_cosmetic("mask", "irise"); }},
        {"team equip", [&] { return CosmeticStore::equip(r, "mask", "fume"); }},
        {"player equip", [&] { return PlayerStyle::equip(r, s[0], "mask", "fume"); }},
        {"identity", [&] { return PlayerStyle::identity(r, s[0], "ZED", 9); }},
        {"reset", [&] { return PlayerStyle::reset(r, s[0]); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        r.error.clear();
        files::inject_save_fault(files::SaveStep::Write);
        EXPECT_FALSE(c.op());
        files::inject_save_fault(std::nullopt);
        EXPECT_EQ(r.error, "Sauvegarde impossible. Aucun changement validé.");
        // The same snapshot serves all rows: each rollback must return exactly to it, which also
        // gives the next row a clean start.
        EXPECT_EQ(r.state, state);
    }
}

TEST_F(Styles, PlayersWithoutStyleTakeTheirNameAndPlace) {
    // Without a style the shirt takes the player's name, cut from 30 to 24 characters, the longest
    // that valid_name accepts. The number is the place counted from one, so index 2 gives 3; an id
    // outside the club gets 1.
    r.players[s[2]]["nom"] = std::string(30, 'N');
    const json look = r.outfit(s[2]);
    EXPECT_EQ(look["shirt_name"], std::string(24, 'N'));
    EXPECT_EQ(look["number"], 3);
    EXPECT_EQ(r.outfit("inconnu")["number"], 1);
}

TEST_F(Styles, OnlyWellFormedColoursLeaveTheStore) {
    // Every colour item of the packed catalogue is six hexadecimal digits.
    const json cat = catalogue();
    for (const auto& [category, group] : CosmeticStore::GROUPS) {
        // Items in the pattern groups are skipped because they name a pattern instead of carrying
        // a colour to check.
        if (group.find("pattern") != std::string::npos) continue;
        for (const auto& item : cat["cosmetics"][group])
            EXPECT_TRUE(CosmeticStore::six_hex(item["color"])) << group << " " << item["id"];
    }
    // A malformed colour falls back instead of reaching a peer or the renderer.
    json bad = catalogue();
    // The three bad values fail in different ways: "#616c7" has the right length but a character
    // that is no digit, "zzzzzz" has six letters outside the hexadecimal range, and "1234567" has
    // valid digits but one too many.
    for (auto& item : bad["cosmetics"]["pants"])
        if (item["id"] == "classic") item["color"] = "#616c7";
    for (auto& item : bad["cosmetics"]["masks"])
        if (item["id"] == "classic") item["color"] = "zzzzzz";
    for (auto& item : bad["cosmetics"]["headwear"])
        if (item["id"] == "classic") item["color"] = "1234567";
    store_catalogue(bad);
    // A new club is needed to pick up the changed catalogue. The mask falls back to 21b9ab, not to
    // classic's usual 877247, so the fallback is a value of the store and not the packed item's
    // colour.
    Ravu b = club();
    const json team = b.outfit();
    EXPECT_EQ(team["pants"], "616c78");
    EXPECT_EQ(team["mask"], "21b9ab");
    EXPECT_EQ(b.outfit(s[0])["headwear"], "1c2026");
    // The looks of the single players are what a peer checks, so each must pass valid_render even
    // with this damaged catalogue.
    for (auto it = team["players"].begin(); it != team["players"].end(); ++it)
        EXPECT_TRUE(PlayerStyle::valid_render(it.value())) << it.key();
}

TEST_F(Styles, HeadwearMigrationKeepsWhatAnotherSlotWears) {
    json saved = read_save();
    // Without this key the save counts as not yet migrated, and loading it runs the headwear
    // migration.
    saved.erase("headwear_economy_schema");
    saved["cosmetics_owned"].push_back("headwear:red");
    saved["cosmetics_owned"].push_back("headwear:cobalt");
    json other = saved["teams"][0];
    other["id"] = "team-deux";
    // The active team does not wear cobalt, only the second slot does. A migration that looked at
    // the active team alone would take the item from team-deux; red, worn by neither slot, is
    // removed.
    other["data"]["headwear"] = "cobalt";
    saved["teams"].push_back(other);
    write_save(saved);
    Ravu b = club();
    EXPECT_FALSE(CosmeticStore::owned(b, "headwear", "red"));
    EXPECT_TRUE(CosmeticStore::owned(b, "headwear", "cobalt"));
    EXPECT_EQ(b.state["headwear_economy_schema"], 1);
}

TEST(PlayerStyleChecks, NamesAndPeerLooks) {
    // valid_name is the looser check, for names typed on this device, and printable_name the
    // stricter one, for text to be shown. Control characters such as tab and DEL fail both; C1
    // controls, U+FFFD, broken UTF-8 and direction marks fail only the second. The literals are
    // split before "B" because B is a hexadecimal digit and would otherwise be read as part of the
    // \x escape.
    const struct {
        std::string text;
        bool saved, printable;
    } names[] = {
        {std::string(24, 'A'), true, true},
        {std::string(25, 'A'), false, false},
        {"ÉLODIE ÉTÉ", true, true},
        {"A\tB", false, false},
        {"A\x7f", false, false},
        {"A\xc2\x85"
         "B",
         true, false}, // C1 control
        {"A\xef\xbf\xbd"
         "B",
         true, false}, // U+FFFD
        {"A\xff"
         "B",
         true, false}, // malformed UTF-8
        {"A\xe2\x80\xae"
         "B",
         true, false}, // right-to-left override
        {"A\xe2\x81\xa6"
         "B",
         true, false}, // left-to-right isolate
        {"", true, true},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.text);
        EXPECT_EQ(PlayerStyle::valid_name(n.text), n.saved);
        EXPECT_EQ(PlayerStyle::printable_name(n.text), n.printable);
    }

    // These 15 keys make a complete look. The number is 12.0 on purpose: a whole value stored as
    // floating point must pass, while 12.5 must not.
    const json full = {{"headwear", "141d29"},    {"headband", "e8edf0"},     {"mask_model", "contour"},
                       {"loader_model", "flow"},  {"marker_model", "vector"}, {"pants", "616c78"},
                       {"pants_pattern", "dots"}, {"mask", "877247"},         {"mask_frame", "161e27"},
                       {"marker", "6e36b0"},      {"loader", "1c2026"},       {"barrel", "1c2026"},
                       {"backpack", "20252f"},    {"shirt_name", "ZED"},      {"number", 12.0}};
    // Each row changes one thing in a valid look, so a wrong verdict points at one rule. The empty
    // look is valid, which means no key is required, yet a key outside the known set is refused.
    // Among those are kit and jersey_pattern, which have no place in a single player's look.
    const struct {
        const char* what;
        std::function<void(json&)> change;
        bool valid;
    } looks[] = {
        {"full look", [](json&) {}, true},
        {"empty look", [](json& l) { l = json::object(); }, true},
        {"number 12.5", [](json& l) { l["number"] = 12.5; }, false},
        {"number -1", [](json& l) { l["number"] = -1; }, false},
        {"number 1000", [](json& l) { l["number"] = 1000; }, false},
        {"number as text", [](json& l) { l["number"] = "12"; }, false},
        {"kit", [](json& l) { l["kit"] = "21b9ab"; }, false},
        {"jersey pattern", [](json& l) { l["jersey_pattern"] = "plain"; }, false},
        {"five-digit colour", [](json& l) { l["mask"] = "87724"; }, false},
        {"colour with #", [](json& l) { l["mask"] = "#87724"; }, false},
        {"jersey-only pattern", [](json& l) { l["pants_pattern"] = "racing"; }, false},
        {"unknown model", [](json& l) { l["mask_model"] = "casque"; }, false},
        {"unknown key", [](json& l) { l["chapeau"] = "x"; }, false},
        {"bidi shirt name",
         [](json& l) {
             l["shirt_name"] = "A\xe2\x80\xae"
                               "B";
         },
         false},
        {"19 keys",
         [](json& l) {
             // Four extra keys on top of the 15 give the 19 of the row's name.
             for (int i = 0; i < 4; ++i)
                 l["x" + std::to_string(i)] = 1;
         },
         false},
    };
    for (const auto& c : looks) {
        SCOPED_TRACE(c.what);
        // A fresh copy per row keeps one row's change out of the next.
        json l = full;
        c.change(l);
        EXPECT_EQ(PlayerStyle::valid_render(l), c.valid);
    }
}

} // namespace
} // namespace velkora::test
