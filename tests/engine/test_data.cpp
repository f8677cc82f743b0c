/*
 * Damages the rules, roster and layout files in the fixture's folder on purpose, loads them with
 * MatchData and compares the collected error lines, text and order included. The table tests share
 * one path: read the good JSON, edit a copy, store it over the file, then load with a new
 * MatchData. Loading goes on after a fault, so a single load can report several lines. The last
 * test turns to nesting depth, for the layouts, the coach's own layouts and the strategy book.
 */
#include <functional>

#include "data_fixture.h"
#include "engine/data.h"
#include "engine/layout_store.h"
#include "engine/strategies.h"
#include "platform/files/json_text.h"

using nlohmann::json;
using velkora::MatchData;
using Lines = std::vector<std::string>;

namespace velkora::test {
namespace {

// The counts matter to the tests below: they index players 0 to 2 and layouts 0 to 2 of these same
// files without checking that they exist.
TEST_F(DataFolder, ShippedFilesLoadCleanly) {
    MatchData d;
    EXPECT_TRUE(d.load_all()) << (d.errors.empty() ? "" : d.errors.front());
    EXPECT_EQ(d.roster.size(), 5u);
    EXPECT_GE(d.layouts.size(), 4u);
}

// `edit` changes the parsed file in place; `expected` is the whole error list in order, not a line
// to look for among others.
struct RulesCase {
    const char* name;
    std::function<void(json&)> edit;
    Lines expected;
};

// Since the whole list is compared, a fault must not draw follow-on lines. A grid step of 0 gives
// only the null-value line although it also lies under the 0.25 minimum, while 0.01 gives the
// out-of-range line.
TEST_F(DataFolder, BrokenRulesGiveTheirLines) {
    const std::vector<RulesCase> cases = {
        {"negative",
         [](json& r) { r["joueur"]["rayon_m"] = -0.5; },
         {"regles.json : valeur invalide joueur/rayon_m"}},
        {"text in number",
         [](json& r) { r["tir"]["cadence_max"] = "10"; },
         {"regles.json : valeur non numérique tir/cadence_max"}},
        {"missing key",
         [](json& r) { r["match"].erase("decompte_s"); },
         {"regles.json : clé absente match/decompte_s"}},
        {"missing late key",
         [](json& r) { r["ia"].erase("bond_max_m"); },
         {"regles.json : clé absente ia/bond_max_m"}},
        {"missing burst key",
         [](json& r) { r["tir"].erase("duree_rafale_s"); },
         {"regles.json : clé absente tir/duree_rafale_s"}},
        {"section not a map",
         [](json& r) { r["visuel"] = json::array(); },
         {"regles.json : section absente visuel"}},
        {"zero grid step",
         [](json& r) { r["ia"]["navigation_pas_m"] = 0; },
         {"regles.json : valeur nulle interdite ia/navigation_pas_m"}},
        {"zero ball speed",
         [](json& r) { r["tir"]["vitesse_initiale"] = 0.0; },
         {"regles.json : valeur nulle interdite tir/vitesse_initiale"}},
        {"zero fire rate",
         [](json& r) { r["tir"]["cadence_max"] = 0; },
         {"regles.json : valeur nulle interdite tir/cadence_max"}},
        {"peek period under window",
         [](json& r) { r["ia"]["periode_snap_s"] = 1.0; },
         {"regles.json : ia/periode_snap_s doit dépasser ia/fenetre_snap_s et 0.45"}},
        {"two levels",
         [](json& r) { r["ia"]["difficultes"].erase(2); },
         {"regles.json : ia/difficultes doit donner un niveau par difficulté (0, 1 et 2)"}},
        {"level without key",
         [](json& r) { r["ia"]["difficultes"][1].erase("reaction"); },
         {"regles.json : clé absente ia/difficultes/1/reaction"}},
        {"colour not text",
         [](json& r) { r["visuel"]["couleur_allies"] = 5; },
         {"regles.json : valeur invalide visuel/couleur_allies"}},
        {"counted paint not boolean",
         [](json& r) { r["match"]["billes_comptees"] = "oui"; },
         {"regles.json : valeur invalide match/billes_comptees"}},
        // Values that size the walk grid, the ball pool and the arena's effects.
        {"huge field",
         [](json& r) { r["match"]["largeur_m"] = 1e5; },
         {"regles.json : valeur hors limites match/largeur_m (de 0 à 100)"}},
        {"long field",
         [](json& r) { r["match"]["longueur_m"] = 100.5; },
         {"regles.json : valeur hors limites match/longueur_m (de 0 à 100)"}},
        {"fine grid",
         [](json& r) { r["ia"]["navigation_pas_m"] = 0.01; },
         {"regles.json : valeur hors limites ia/navigation_pas_m (de 0.25 à 5)"}},
        {"ball pool",
         [](json& r) { r["tir"]["limite_billes"] = 1e9; },
         {"regles.json : valeur hors limites tir/limite_billes (de 0 à 4096)"}},
        {"stains and particles",
         [](json& r) {
             // Two limits broken in one load: both lines must come, max_impacts first, which shows
             // that checking does not stop at the first value out of range.
             r["visuel"]["max_impacts"] = 20000;
             r["visuel"]["max_particules"] = 1e12;
         },
         {"regles.json : valeur hors limites visuel/max_impacts (de 0 à 10000)",
          "regles.json : valeur hors limites visuel/max_particules (de 0 à 10000)"}},
    };
    // Read once, before the loop: the loop overwrites this same file, so reading it inside would
    // hand a case the damage of the case before.
    const json good = load("regles.json");
    for (const auto& c : cases) {
        json r = good;
        c.edit(r);
        store("regles.json", r);
        // A new object for each case, so that no error line or loaded value can carry over from
        // the last one.
        MatchData d;
        EXPECT_FALSE(d.load_all()) << c.name;
        EXPECT_EQ(d.errors, c.expected) << c.name;
    }
}

// With the file gone, the list is the absent file, then the five sections, then six single keys:
// twelve lines in this order. Other keys of an absent section are not listed one by one. The
// roster and layouts are intact and must add nothing. A key newly reported in this way has to be
// added here, at its place in the order.
TEST_F(DataFolder, MissingRulesFileListsEverySectionAndLateKey) {
    std::filesystem::remove(packed / "data" / "regles.json");
    MatchData d;
    EXPECT_FALSE(d.load_all());
    const Lines expected = {"Fichier absent : " + path_of("regles.json"),
                            "regles.json : section absente match",
                            "regles.json : section absente joueur",
                            "regles.json : section absente tir",
                            "regles.json : section absente ia",
                            "regles.json : section absente visuel",
                            "regles.json : clé absente match/buzzer_y_m",
                            "regles.json : clé absente ia/pause_abri_s",
                            "regles.json : clé absente ia/bond_max_m",
                            "regles.json : clé absente ia/acquisition_tir_s",
                            "regles.json : clé absente tir/stabilisation_s",
                            "regles.json : clé absente tir/dispersion_verticale_m"};
    EXPECT_EQ(d.errors, expected);
}

TEST_F(DataFolder, InvalidAndTruncatedJsonNameTheLine) {
    // The text is read before the file is overwritten; keeping its first half leaves the outer
    // object unclosed, so it cannot parse.
    const std::string text = read_file(packed / "data" / "roster-source.json");
    write_file(packed / "data" / "roster-source.json", text.substr(0, text.size() / 2));
    // The stray comma stands on the third line of this text, which is the line number expected in
    // errors[2].
    write_file(packed / "data" / "layouts.json", "{\n \"layouts\": [\n  {,}\n ]\n}\n");
    MatchData d;
    EXPECT_FALSE(d.load_all());
    // An assertion that stops the test, because the lines below index errors[0] to errors[3].
    ASSERT_GE(d.errors.size(), 4u);
    // Where the cut falls depends on the length of the roster file, so only the start of the
    // message is compared: rfind from position 0 returns 0 just when the text begins with it.
    EXPECT_EQ(d.errors[0].rfind("JSON invalide : " + path_of("roster-source.json") + " (ligne ", 0), 0u);
    EXPECT_EQ(d.errors[1], "roster-source.json : equipe_a absente");
    EXPECT_EQ(d.errors[2], "JSON invalide : " + path_of("layouts.json") + " (ligne 3)");
    EXPECT_EQ(d.errors[3], "layouts.json : layouts absent");
    // The player count is reported last, after the lines of the layouts, although the roster fault
    // comes first. As this text differs from errors[3], the list holds at least five lines.
    EXPECT_EQ(d.errors.back(), "Le roster doit contenir cinq joueurs.");
}

// Same shape as the rules cases, and also used for the layouts. In the roster test an empty
// `expected` means that the edited file must load.
struct RosterCase {
    const char* name;
    std::function<void(json&)> edit;
    Lines expected;
};

// Both sides of a bound are tried where it matters: a duration of 30 loads and 30.5 is refused; 1
// and 3 targets load, 0 and 4 are refused.
TEST_F(DataFolder, BrokenRosterGivesItsLines) {
    const std::vector<RosterCase> cases = {
        {"six players",
         [](json& r) { r["equipe_a"].push_back(r["equipe_a"][0]); },
         {"Le roster doit contenir cinq joueurs."}},
        {"empty list",
         [](json& r) { r["equipe_a"] = json::array(); },
         {"Le roster doit contenir cinq joueurs."}},
        {"no list",
         [](json& r) { r.erase("equipe_a"); },
         {"roster-source.json : equipe_a absente", "Le roster doit contenir cinq joueurs."}},
        {"missing key", [](json& r) { r["equipe_a"][2].erase("vision"); }, {"Joueur incomplet : vision"}},
        {"text attribute",
         [](json& r) { r["equipe_a"][2]["vitesse"] = "rapide"; },
         {"Valeur de joueur invalide : vitesse"}},
        {"unknown power without text",
         [](json& r) {
             // The new map replaces the whole power, so its description goes too: one line for the
             // unknown type and one for the missing text.
             r["equipe_a"][0]["special"] = {{"type", "laser"}, {"nom", "Laser"}};
         },
         {"Pouvoir inconnu pour Ilan Maréchal", "Description du pouvoir incomplète."}},
        {"power not a map",
         [](json& r) { r["equipe_a"][0]["special"] = "sprint"; },
         {"Pouvoir de joueur invalide."}},
        {"duration 30.5",
         [](json& r) { r["equipe_a"][0]["special"]["duration"] = 30.5; },
         {"Durée du pouvoir invalide."}},
        {"duration 30", [](json& r) { r["equipe_a"][0]["special"]["duration"] = 30; }, {}},
        {"targets 0",
         [](json& r) { r["equipe_a"][0]["special"]["targets"] = 0; },
         {"Nombre de cibles du pouvoir invalide."}},
        {"targets 4",
         [](json& r) { r["equipe_a"][0]["special"]["targets"] = 4; },
         {"Nombre de cibles du pouvoir invalide."}},
        {"targets 1 and 3",
         [](json& r) {
             // Two players are changed so that one load covers both ends of the accepted range.
             r["equipe_a"][0]["special"]["targets"] = 1;
             r["equipe_a"][1]["special"]["targets"] = 3;
         },
         {}},
    };
    const json good = load("roster-source.json");
    for (const auto& c : cases) {
        json r = good;
        c.edit(r);
        store("roster-source.json", r);
        MatchData d;
        // Ties the return value to the list: load_all must answer true exactly when no line is
        // expected.
        EXPECT_EQ(d.load_all(), c.expected.empty()) << c.name;
        EXPECT_EQ(d.errors, c.expected) << c.name;
    }
}

// The rules and roster stay as they were, so the lines can come only from the layouts.
TEST_F(DataFolder, BrokenLayoutsGiveTheirLines) {
    const json good = load("layouts.json");
    const std::vector<RosterCase> cases = {
        {"no list", [](json& l) { l.erase("layouts"); }, {"layouts.json : layouts absent"}},
        {"layout without plans",
         [](json& l) { l["layouts"][1].erase("plans"); },
         {"Layout incomplet : plans"}},
        {"module without angle",
         [](json& l) { l["layouts"][0]["modules"][3].erase("angle"); },
         {"Obstacle incomplet : angle"}},
        {"module with text size",
         [](json& l) { l["layouts"][0]["modules"][3]["w"] = "2"; },
         {"Obstacle invalide : w"}},
        {"top level not an object", [](json& l) { l = json::array(); }, {"layouts.json : layouts absent"}},
        {"flat module",
         [](json& l) {
             // One bad size in each of two layouts. The message names neither module nor layout,
             // so the same text must appear twice; a single line would mean that checking stopped
             // at the first.
             l["layouts"][0]["modules"][3]["h"] = 0;
             l["layouts"][1]["modules"][2]["w"] = -1.5;
         },
         {"Un obstacle a des dimensions hors limites.", "Un obstacle a des dimensions hors limites."}},
        {"too many modules",
         [](json& l) {
             // `m` refers into `l`, so filling it changes the layout that is stored. The added
             // modules copy an existing one, which leaves their number as the only fault.
             json& m = l["layouts"][2]["modules"];
             while (m.size() < 129)
                 m.push_back(m[0]);
         },
         {"Maximum : 100 obstacles."}},
    };
    for (const auto& c : cases) {
        json l = good;
        c.edit(l);
        store("layouts.json", l);
        MatchData d;
        EXPECT_FALSE(d.load_all()) << c.name;
        EXPECT_EQ(d.errors, c.expected) << c.name;
    }
}

// Calls check_rules directly on the parsed file, so a limit tightened past a shipped value shows
// here without the roster or layouts playing a part.
TEST_F(DataFolder, ShippedRulesPassTheirOwnChecks) {
    EXPECT_TRUE(velkora::check_rules(load("regles.json")).empty());
}

} // namespace
} // namespace velkora::test

namespace velkora::test {
namespace {

// Every file the game reads is refused when it nests too deep, before anything is built from it.
TEST_F(DataFolder, DeeplyNestedFilesAreRefused) {
    const std::string deep = "{\"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    write_file(packed / "data" / "layouts.json", deep);
    MatchData d;
    EXPECT_FALSE(d.load_all());
    ASSERT_FALSE(d.errors.empty());
    EXPECT_EQ(d.errors[0], "JSON invalide : " + path_of("layouts.json") + " (ligne 1)");
    // Here the refusal shows in the result instead of an error list: an empty set of layouts, and
    // below a null strategy book.
    write_file(user / "layouts-personnels.json", "[" + deep + "]");
    EXPECT_TRUE(LayoutStore::read_custom().empty());
    write_file(user / "strategies.json", deep);
    EXPECT_TRUE(StrategyBook::read_book(user / "strategies.json").is_null());
    // Sixty-four levels still parse.
    EXPECT_FALSE(files::parse_json(std::string(64, '[') + std::string(64, ']')).is_discarded());
    // The bound from its other side: one level more than the 64 just accepted is discarded.
    EXPECT_TRUE(files::parse_json(std::string(65, '[') + std::string(65, ']')).is_discarded());
    EXPECT_FALSE(files::parse_json("[\"[[[[[[[[\\\"[[[[\"]").is_discarded()) << "brackets in texts do not count";
}

} // namespace
} // namespace velkora::test
