// The packed catalogue holds what the club, the career and the store rely on.
#include "ravu_fixture.h"

#include <set>

#include "ravu/ai_teams.h"
#include "ravu/catalogue.h"
#include "engine/gear_models.h"
#include "ravu/json_rules.h"
#include "ravu/remote_catalogue.h"

namespace velkora::test {
namespace {

// Reads the packed catalogue with catalogue() and checks it in two ways. The first test applies
// the catalogue's validators and then walks the raw player rows for ranges, unique names and
// league coverage. The other tests pass the same data to the code that uses it: AiTeams builds
// opponents from it, and CosmeticStore and Catalogue look up its item groups. A catalogue edit can
// therefore pass the row checks and still fail here because a league lacks a role or a default
// item has a price.
class PackedCatalogue : public ClubFolder {};

TEST_F(PackedCatalogue, PlayersAreCompleteAndWithinTheirRules) {
    const json cat = catalogue();
    EXPECT_TRUE(Catalogue::check(cat).empty());
    EXPECT_TRUE(RemoteCatalogue::valid({{"catalogue", cat}})) << "the same rules as a downloaded catalogue";
    std::set<std::string> ids, names;
    // Indexed by league, 0 to 4, and filled in the player loop so that league coverage can be
    // judged afterwards.
    int per_league[5] = {};
    for (const auto& p : cat["players"]) {
        const std::string id = p["id"];
        SCOPED_TRACE(id);
        EXPECT_TRUE(jr::starts_with(id, "j_"));
        EXPECT_TRUE(ids.insert(id).second);
        EXPECT_TRUE(names.insert(p["nom"].get<std::string>()).second);
        EXPECT_TRUE(p["poste"].is_string());
        const int league = p["league_required"];
        // This has to be an ASSERT: the next line uses the value as an index into five counters,
        // so a value outside 0 to 4 must end the test first.
        ASSERT_TRUE(league >= 0 && league <= 4);
        ++per_league[league];
        EXPECT_EQ(p["categorie"], Progression::league_name(league));
        EXPECT_TRUE(p["prix"].is_number_integer() && p["prix"] >= 0 && p["prix"] <= 1000);
        for (const char* k : {"vitesse", "precision", "coordination", "vision", "sang_froid", "poteyage",
                              "communication", "esquive", "billes"})
            EXPECT_TRUE(p[k].is_number_integer() && p[k] >= 0 && p[k] <= 100) << k;
        EXPECT_TRUE(p["condition_physique"] >= 0 && p["condition_physique"] <= 5);
        EXPECT_TRUE(p["taille_cm"] >= 150 && p["taille_cm"] <= 210);
        const json& sp = p["special"];
        ASSERT_TRUE(sp.is_object());
        // A player without a power has an empty object, not a missing key or null. The fields
        // inside are read only when something is there.
        if (!sp.empty()) {
            static const std::set<std::string> types = {"double",   "ghost",  "shield", "focus",
                                                        "pressure", "sprint", "cover"};
            EXPECT_TRUE(types.count(sp["type"].get<std::string>()));
            EXPECT_TRUE(sp["nom"].is_string() && sp["description"].is_string());
            EXPECT_TRUE(sp["duration"] > 0 && sp["duration"] <= 30);
        }
    }
    for (int l = 0; l < 5; ++l)
        EXPECT_GE(per_league[l], 10) << Progression::league_name(l);
    for (const char* n : {"Pell Ravinet", "Tevo Orvelle", "Maxen Quenard", "Dravel-Mevel Vaucel"})
        EXPECT_TRUE(names.count(n)) << n;
    // Seven starters fill five places and leave two on the bench; the lineup tests index the
    // starter list up to 6.
    ASSERT_GE(cat["starter"].size(), 7u);
    for (const auto& id : cat["starter"]) {
        const json* p = Catalogue::player(cat, id);
        ASSERT_NE(p, nullptr);
        // Starters must be free and in league 0, the lowest.
        EXPECT_EQ((*p)["prix"], 0);
        EXPECT_EQ((*p)["league_required"], 0);
    }
}

TEST_F(PackedCatalogue, EveryLeagueBuildsItsTeamsWithEveryRole) {
    const json cat = catalogue();
    for (int league = 0; league < 5; ++league) {
        SCOPED_TRACE(league);
        std::set<std::string> roles;
        for (const auto& p : AiTeams::pool(cat, league))
            roles.insert(AiTeams::role(p));
        // A set keeps one copy of each role, so 3 means that the league's pool covers three
        // distinct roles, however many players share them.
        EXPECT_EQ(roles.size(), 3u);
        for (int season = 1; season <= 8; ++season) {
            // Leagues 0 and 1 use 4 and leagues 2 to 4 use 5. The same amount goes to build and to
            // valid, since the check depends on it.
            const int amount = league <= 1 ? 4 : 5;
            const json teams = AiTeams::build(cat, league, season, Progression::OPPONENTS, amount);
            ASSERT_TRUE(AiTeams::valid(teams, amount));
            for (const auto& t : teams)
                EXPECT_EQ(AiTeams::resolve(t, cat, league).size(), 5u);
        }
    }
}

TEST_F(PackedCatalogue, CosmeticGroupsHoldTheDefaultsAndTheirIds) {
    const json cat = catalogue();
    for (const auto& [category, group] : CosmeticStore::GROUPS) {
        SCOPED_TRACE(group);
        const json& items = Catalogue::group(cat, group);
        ASSERT_FALSE(items.empty());
        // Stays false when the default id is absent from the group, so the expectation after the
        // loop catches a missing default as well as one with a price or an XP threshold.
        bool default_free = false;
        std::set<std::string> ids;
        for (const auto& it : items) {
            const std::string id = it["id"];
            EXPECT_TRUE(ids.insert(id).second);
            EXPECT_TRUE(it["nom"].is_string());
            if (id == CosmeticStore::team_default(category))
                default_free = jr::int_part(it["prix"]) == 0 && jr::int_part(it["xp_required"]) == 0;
            // Only categories with "_model" in their name must match an id the engine knows; the
            // others, such as kits, skip this check.
            if (category.find("_model") != std::string::npos) {
                EXPECT_TRUE(MODELS::valid(category, id)) << id;
            }
        }
        EXPECT_TRUE(default_free) << "the team default is owned from the start";
    }
    const std::vector<std::string> jersey = {"plain", "stripe",   "chevron", "camo", "grid",  "lightning",
                                             "dots",  "diagonal", "split",   "hex",  "tiger", "racing"};
    std::vector<std::string> have;
    for (const auto& it : Catalogue::group(cat, "jersey_patterns"))
        have.push_back(it["id"]);
    // Comparing vectors checks the order too: moving a pattern in the catalogue fails here even if
    // no id changes.
    EXPECT_EQ(have, jersey);
    have.clear();
    for (const auto& it : Catalogue::group(cat, "pants_patterns"))
        have.push_back(it["id"]);
    // Pants offer the first seven jersey patterns in the same order, "plain" to "dots".
    EXPECT_EQ(have, std::vector<std::string>(jersey.begin(), jersey.begin() + 7));
    for (const char* id : {"red", "cobalt", "acid", "violet"}) {
        // A new club is set up for each id, so nothing carries over from one lookup to the next.
        Ravu r;
        r.setup("");
        EXPECT_GT(jr::int_part(CosmeticStore::item(r, "headwear", id)["prix"]), 0) << id;
    }
    int xp_rewards = 0;
    for (const auto& [category, group] : CosmeticStore::GROUPS)
        for (const auto& it : Catalogue::group(cat, group))
            if (jr::int_part(it["xp_required"]) > 0) ++xp_rewards;
    EXPECT_GE(xp_rewards, 10);
}

} // namespace
} // namespace velkora::test
