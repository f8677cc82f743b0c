// The remote configuration's rule and its putting into force, and both downloads against the
// local test game API: only a complete, valid answer replaces a cache.
#include <fstream>

#include "api_fixture.h"
#include "online/game_configuration.h"
#include "online/official_layouts.h"
#include "ravu/catalogue.h"
#include "ravu/progression.h"
#include "ravu/ravu.h"
#include "ravu/remote_catalogue.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// The file is read and parsed again on each call, so a test may change the returned value freely
// without touching what the next call gives. The path starts at the source directory, not at the
// working directory of the test run.
json packed_catalogue() {
    return json::parse(read_all(fs::path(VELKORA_SOURCE_DIR) / "data/catalogue.json"));
}
json served_fixture(const char* name) {
    return json::parse(read_all(fs::path(VELKORA_SOURCE_DIR) / "tests/api_server/fixtures" / name));
}

// A catalogue alone is already a valid configuration, as the first row of the rule's table shows.
// `layouts` and `opponents` are optional keys that tests add when they need them.
json base_configuration() {
    return json{{"catalogue", packed_catalogue()}};
}

// `change` edits a fresh valid configuration, so each row differs from the packed one by its own
// edit alone. `valid` is the verdict expected from both checks.
struct ValidRow {
    const char* name;
    std::function<void(json&)> change;
    bool valid;
};

TEST(RemoteConfiguration, ValidityRule) {
    // The spelled-out `json&` return type matters: without it the lambda would return a copy, and
    // rows such as "prix 1001" would edit a temporary and leave the configuration valid.
    const auto player = [](json& c) -> json& { return c["catalogue"]["players"][0]; };
    const ValidRow rows[] = {
        {"the packed catalogue", [](json&) {}, true},
        {"six starter ids",
         [](json& c) {
             // The first six ids are copied into a vector of their own before the assignment
             // replaces the array they come from, so the iterators are still good while they are
             // read.
             c["catalogue"]["starter"] = json(
                 std::vector<json>(c["catalogue"]["starter"].begin(), c["catalogue"]["starter"].begin() + 6));
         },
         false},
        {"a starter id of no player", [](json& c) { c["catalogue"]["starter"][0] = "inconnu"; }, false},
        {"vitesse 100.0", [&](json& c) { player(c)["vitesse"] = 100.0; }, true},
        {"vitesse 100.5", [&](json& c) { player(c)["vitesse"] = 100.5; }, false},
        {"vitesse 101", [&](json& c) { player(c)["vitesse"] = 101; }, false},
        {"prix 1000", [&](json& c) { player(c)["prix"] = 1000; }, true},
        {"prix 1001", [&](json& c) { player(c)["prix"] = 1001; }, false},
        {"league_required 5", [&](json& c) { player(c)["league_required"] = 5; }, false},
        {"a duplicate player id",
         [](json& c) { c["catalogue"]["players"][1]["id"] = c["catalogue"]["players"][0]["id"]; }, false},
        {"a player without special", [&](json& c) { player(c).erase("special"); }, false},
        {"no mask_frames group", [](json& c) { c["catalogue"]["cosmetics"].erase("mask_frames"); }, true},
        {"no kits group", [](json& c) { c["catalogue"]["cosmetics"].erase("kits"); }, false},
        {"a pattern without colour",
         [](json& c) { c["catalogue"]["cosmetics"]["jersey_patterns"][0].erase("color"); }, true},
        {"a kit colour of five digits",
         [](json& c) { c["catalogue"]["cosmetics"]["kits"][0]["color"] = "12345"; }, false},
        {"a duplicate kit id",
         [](json& c) {
             c["catalogue"]["cosmetics"]["kits"].push_back(c["catalogue"]["cosmetics"]["kits"][0]);
         },
         false},
        {"201 kits",
         [](json& c) {
             json& kits = c["catalogue"]["cosmetics"]["kits"];
             // Counting starts at the present size, so the list ends at exactly 201 whatever the
             // packed catalogue holds. With 12 kits, for example, k12 to k200 add 189 more. The
             // ids differ from each other, which leaves the length as the thing refused and not a
             // duplicate.
             for (int i = static_cast<int>(kits.size()); i < 201; ++i)
                 kits.push_back({{"id", "k" + std::to_string(i)}, {"nom", "K"}, {"color", "aabbcc"}});
         },
         false},
        {"an unknown group is not checked", [](json& c) { c["catalogue"]["cosmetics"]["autres"] = 3; }, true},
        {"layouts that are no list", [](json& c) { c["layouts"] = "official-rodu-classique"; }, false},
        {"opponents that are no list", [](json& c) { c["opponents"] = 8; }, false},
        {"no catalogue", [](json& c) { c.erase("catalogue"); }, false},
    };
    for (const ValidRow& row : rows) {
        SCOPED_TRACE(row.name);
        json c = base_configuration();
        row.change(c);
        EXPECT_EQ(RemoteCatalogue::valid(c), row.valid);
        // The second argument is the packed catalogue used as seed, and it must not change the
        // verdict. A configuration without `kits` is still refused although the seed has that
        // group, while one without `mask_frames` passes both checks.
        EXPECT_EQ(GameConfiguration::acceptable(c, packed_catalogue()), row.valid);
    }
}

// Gives each test a club in a scratch folder and a host whose callbacks write into the fixture's
// members, so a test reads the effects of `apply` from `order`, `portraits` and `rebuilt`.
class ConfigurationApply : public ::testing::Test {
protected:
    void SetUp() override {
        // The opponents are a static list shared by all tests of the process, and `apply`
        // overwrites it. The copy is taken before any configuration is applied; TearDown puts it
        // back, and tests also use it as the expected unchanged value.
        saved_opponents = Progression::OPPONENTS;
        folder = scratch_dir("configuration");
        club.setup((folder / "ravu.json").string());
        GameConfiguration::Host h;
        h.club = &club;
        // The host points at members of the fixture, so these must outlive every service set up
        // with it. The services are locals of the tests, which end before the fixture does.
        h.league_layout_order = &order;
        h.refresh_portraits = [this](const json& players) { portraits = players; };
        h.club_changed = [this] { ++rebuilt; };
        host = h;
    }
    void TearDown() override { Progression::OPPONENTS = saved_opponents; }

    std::vector<std::string> saved_opponents;
    fs::path folder;
    Ravu club;
    json order = json::array();
    json portraits;
    int rebuilt = 0;
    GameConfiguration::Host host;
};

TEST_F(ConfigurationApply, PutsTheConfigurationIntoForce) {
    GameConfiguration config;
    config.setup(host, "http://127.0.0.1:1"); // nothing listens: only the cache would apply
    json c = base_configuration();
    // A remote catalogue without the seed's last player, without mask frames, with a free kit
    // that needs 500 XP.
    const std::string dropped = c["catalogue"]["players"].back()["id"];
    // `dropped` was copied before this erase, since afterwards the last element is another player.
    // The player removed must not be one of the starter ids: a starter id without a player makes
    // the whole configuration invalid.
    c["catalogue"]["players"].erase(c["catalogue"]["players"].size() - 1);
    c["catalogue"]["cosmetics"].erase("mask_frames");
    c["catalogue"]["cosmetics"]["kits"].push_back(
        {{"id", "palier"}, {"nom", "Palier"}, {"prix", 0}, {"xp_required", 500}, {"color", "112233"}});
    // The braces build a JSON list with one string. A bare string here would be refused by the
    // validity rule.
    c["layouts"] = {"official-vizi-ouvert"};
    c["opponents"] = {"A", "B", "C", "D", "E", "F", "G"};
    // 100 XP short of what the free kit asks, so its price of 0 alone must not make it owned.
    club.state["xp"] = 400;
    ASSERT_TRUE(config.apply(c));
    EXPECT_EQ(Catalogue::player(club.catalogue, dropped), nullptr); // players are never merged in
    EXPECT_FALSE(club.players.contains(dropped));
    // A cosmetic group absent from the remote catalogue is filled in from the packed one. Players
    // are treated differently: the remote list stands as it is, and the dropped one stays away.
    EXPECT_EQ(Catalogue::group(club.catalogue, "mask_frames"),
              packed_catalogue()["cosmetics"]["mask_frames"]);
    EXPECT_FALSE(CosmeticStore::owned(club, "kit", "palier"));
    EXPECT_EQ(order, json({"official-vizi-ouvert"}));
    EXPECT_EQ(Progression::OPPONENTS, saved_opponents); // seven names change nothing
    // The portraits callback receives the players of the catalogue now in force, which is why the
    // comparison is with the club and not with `c`.
    EXPECT_EQ(portraits, club.catalogue["players"]);
    EXPECT_EQ(rebuilt, 1);

    // Exactly the kit's threshold, which is enough: the same kit that was not owned at 400 XP is
    // owned at 500 once the configuration is applied again.
    club.state["xp"] = 500;
    // Eight names is the right count this time, but the last one has 29 characters. One name that
    // is too long leaves the whole list unused, while the rest of the configuration still applies
    // and `apply` returns true.
    c["opponents"] = {"A", "B", "C", "D", "E", "F", "G", "UN NOM BIEN TROP LONG POUR UN"};
    ASSERT_TRUE(config.apply(c));
    EXPECT_TRUE(CosmeticStore::owned(club, "kit", "palier"));
    EXPECT_EQ(Progression::OPPONENTS, saved_opponents);
    // The last name has 24 characters but 26 bytes in UTF-8, because É and À take two bytes each.
    // It must be accepted, so a change to the length check has to keep accented names in mind.
    c["opponents"] = {"A", "B", "C", "D", "E", "F", "G", "ÉQUIPE À VINGT-QUATRE CA"};
    ASSERT_TRUE(config.apply(c));
    EXPECT_EQ(Progression::OPPONENTS.back(), "ÉQUIPE À VINGT-QUATRE CA");

    // An invalid configuration changes nothing.
    const json before = club.catalogue;
    // An empty starter list breaks the validity rule. The catalogue is compared by value with a
    // copy taken just before, so even a partial change would show.
    c["catalogue"]["starter"] = json::array();
    EXPECT_FALSE(config.apply(c));
    EXPECT_EQ(club.catalogue, before);
}

TEST_F(ConfigurationApply, MarketPlayersFollowTheAppliedCatalogue) {
    GameConfiguration config;
    config.setup(host, "http://127.0.0.1:1");
    json c = base_configuration();
    // Starting from a complete packed player keeps every required field in place. The new id is
    // needed, since two players with one id make the configuration invalid.
    json market = c["catalogue"]["players"][0];
    market["id"] = "marche-a";
    market["nom"] = "Nouveau nom";
    market["market_player"] = true;
    market["market_available"] = true;
    market["ravu_photo"] = "/market/photo/a.jpg";
    c["catalogue"]["players"].push_back(market);
    // The club keeps its own copies of market players, keyed by id. One has an outdated name and
    // is still in the catalogue; the other is no longer listed there.
    club.state["market_members"] = {{"marche-a", {{"id", "marche-a"}, {"nom", "Ancien nom"}, {"market_player", true}}},
                                    {"marche-parti", {{"id", "marche-parti"}, {"market_player", true}}}};
    ASSERT_TRUE(config.apply(c));
    EXPECT_EQ(club.state["market_members"]["marche-a"]["nom"], "Nouveau nom");
    const json& gone = club.state["market_members"]["marche-parti"];
    // A member that left the catalogue is kept in the club's state and marked with three flags,
    // not erased. Code that walks `market_members` must therefore expect retired entries.
    EXPECT_EQ(gone["retired"], true);
    EXPECT_EQ(gone["market_available"], false);
    EXPECT_EQ(gone["team_unavailable"], true);
    // The portraits service gets the merged catalogue's players, the market player among them.
    bool listed = false;
    for (const json& p : portraits)
        listed = listed || p.value("id", "") == "marche-a";
    EXPECT_TRUE(listed);
}

class Downloads : public ConfigurationApply {
protected:
    void SetUp() override {
        // The base comes first because it makes the folder, the club and the host that `run` uses,
        // and saves the opponents before a download can change them.
        ConfigurationApply::SetUp();
        ASSERT_TRUE(server.start());
    }
    // One run of both services; the cache files' bytes afterwards.
    std::pair<std::string, std::string> run() {
        // Both services are new in each run, which makes a run equal to a program start. The
        // folder stays the same between runs, so caches written by one are found by the next.
        GameConfiguration config;
        OfficialLayouts layouts;
        OfficialLayouts::Host lh;
        lh.folder = folder;
        lh.busy = [this] { return busy; };
        lh.reload = [this] { ++reloads; };
        config.setup(host, server.origin());
        layouts.setup(lh, server.origin());
        // `answered` has to become true after a failed download as well, since the fault rows
        // below go through this same wait.
        EXPECT_TRUE(pump_until([&] { return config.answered && layouts.answered; }));
        // Raw bytes are returned, not parsed JSON, so a cache that was merely rewritten in another
        // format would count as changed.
        return {read_all(folder / RemoteCatalogue::CACHE), read_all(folder / OfficialLayouts::CACHE)};
    }

    ApiProcess server;
    bool busy = false;
    int reloads = 0;
};

TEST_F(Downloads, OnlyACompleteValidAnswerReplacesTheCaches) {
    const auto first = run();
    EXPECT_EQ(first.first,
              read_all(fs::path(VELKORA_SOURCE_DIR) / "tests/api_server/fixtures/configuration.json"));
    EXPECT_EQ(first.second,
              read_all(fs::path(VELKORA_SOURCE_DIR) / "tests/api_server/fixtures/layouts.json"));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(Progression::OPPONENTS.front(), "SERVEUR UN");
    EXPECT_TRUE(CosmeticStore::owned(club, "kit", "serveur"));
    EXPECT_EQ(order, served_fixture("configuration.json")["layouts"]);

    json many = served_fixture("layouts.json");
    // Forty-one layouts are one content the service must refuse. Each copy takes its id from the
    // list's current size, which grows by one per turn, so no duplicate id can be the cause of the
    // refusal.
    while (many["layouts"].size() < 41) {
        json copy = many["layouts"][0];
        copy["id"] = "official-copie-" + std::to_string(many["layouts"].size());
        many["layouts"].push_back(copy);
    }
    json twice = served_fixture("layouts.json");
    twice["layouts"].push_back(twice["layouts"][0]);
    json broken_layout = served_fixture("layouts.json");
    broken_layout["layouts"][0]["modules"][0]["type"] = "rocher";
    json bad_catalogue = served_fixture("configuration.json");
    bad_catalogue["catalogue"]["starter"] = json::array();

    struct Row {
        const char* name;
        const char* kind;
        json config_body, layouts_body;
    };
    // In the three "json" rows the configuration is wrong in the same way and the layouts differ:
    // too many, one id twice, and a module type that fails the layout check.
    const Row rows[] = {
        {"status 500", "status500", nullptr, nullptr},
        {"text that is not JSON", "text", nullptr, nullptr},
        {"a list", "list", nullptr, nullptr},
        {"invalid content", "json", bad_catalogue, many},
        {"a duplicate layout id", "json", bad_catalogue, twice},
        {"a layout that fails its check", "json", bad_catalogue, broken_layout},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.fault("/configuration", row.kind, {{"body", row.config_body}});
        server.fault("/layouts", row.kind, {{"body", row.layouts_body}});
        reloads = 0;
        // `first` holds the caches of the successful run. Each row must leave both files byte for
        // byte as they were, so the rows do not depend on their order.
        EXPECT_EQ(run(), first);
        EXPECT_EQ(reloads, 0);
    }

    // During a match the configuration is dropped; the layouts are cached for the next reload.
    json other_config = served_fixture("configuration.json");
    other_config["opponents"][0] = "PENDANT LE MATCH";
    json other_layouts = served_fixture("layouts.json");
    // Removing the last layout gives a list that is still valid but differs from the cached one,
    // so a replaced cache can be told from an untouched one.
    other_layouts["layouts"].erase(other_layouts["layouts"].size() - 1);
    server.fault("/configuration", "json", {{"body", other_config}});
    server.fault("/layouts", "json", {{"body", other_layouts}});
    busy = true;
    // The layouts host in `run` reads `busy` already; the configuration's host learns of it here.
    // It must be set before `run` passes the host to `setup`.
    host.busy = [this] { return busy; };
    reloads = 0;
    const auto during = run();
    EXPECT_EQ(during.first, first.first);
    EXPECT_EQ(json::parse(during.second), other_layouts);
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(Progression::OPPONENTS.front(), "SERVEUR UN");

    // The next start offline applies the cache.
    Progression::OPPONENTS = saved_opponents;
    server.stop();
    GameConfiguration offline;
    // Nothing is pumped after this call, so the cache has to be applied inside `setup` itself.
    // `busy` is still true here, so a running match does not hold the cache back.
    offline.setup(host, server.origin());
    EXPECT_EQ(Progression::OPPONENTS.front(), "SERVEUR UN");
}

} // namespace
} // namespace velkora::test
