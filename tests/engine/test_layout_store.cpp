/*
 * Drives LayoutStore through its static calls, from pure checks up to files on disk. The first
 * tests build layouts as JSON with the small builders here and look at validate, prepare and the
 * catalog limits. The Library tests then save into a temporary user folder and compare file
 * contents and messages, with forced save failures and damaged libraries. Validation messages are
 * matched word for word, so changing a French text in the engine means changing it here too. Two
 * pieces of shared state, the official id list and the injected save fault, have to be reset after
 * use.
 */
#include "data_fixture.h"
#include "engine/data.h"
#include "engine/layout_store.h"
#include "engine/storage.h"
#include "platform/files/save_file.h"
#include <cmath>
#include <set>

using nlohmann::json;
using velkora::LayoutStore;

namespace velkora::test {
namespace {

// Angles are in degrees. The default size passes validation for a box, so a test names only the
// values it wants to push out of range.
json module(const char* type, double x, double y, double w = 1.5, double d = 1.5, double h = 1.2,
            double a = 0) {
    return {{"type", type}, {"x", x}, {"y", y}, {"w", w}, {"d", d}, {"h", h}, {"angle", a}};
}

// A valid layout: one obstacle in each half.
json two_halves() {
    json l = LayoutStore::blank();
    l["modules"].push_back(module("box", 10, 10));
    l["modules"].push_back(module("box", 10, 30));
    return l;
}

// The extra obstacle comes third, after one valid box in each half, so the rule about both halves
// is already met and cannot add a message of its own.
json with(json extra) {
    json l = two_halves();
    l["modules"].push_back(std::move(extra));
    return l;
}

using Lines = std::vector<std::string>;

// Each case compares the whole list of messages, so a layout with one flaw must give exactly one
// line and a valid one an empty list.
TEST(LayoutValidate, Table) {
    json no_name = two_halves();
    no_name["nom"] = "   ";
    json bad_id = two_halves();
    bad_id["id"] = 3;
    json no_modules = two_halves();
    no_modules.erase("modules");
    json one_half = LayoutStore::blank();
    one_half["modules"].push_back(module("box", 10, 10));
    // The field is 45 long, so y = 22.5 is exactly the half-way line. An obstacle centred there
    // has to count for the half that the box at y = 10 leaves empty.
    json on_line = LayoutStore::blank();
    on_line["modules"].push_back(module("box", 10, 10));
    on_line["modules"].push_back(module("box", 10, 22.5));
    json many = two_halves();
    // Two boxes plus 99 make 101, one more than the maximum of 100.
    for (int i = 0; i < 99; ++i)
        many["modules"].push_back(module("box", 10, 15));
    json late_bad_type = with(module("laser", 10, 20));
    late_bad_type["nom"] = "";

    // Several rows come in pairs around a limit. A 4 by 1 box at x = 1.0 turned by 90 degrees
    // covers x from 0.5 to 1.5 and fits, while unturned it would start at -1. At x = 18 a box is
    // accepted at y = 42 and refused at 42.1, yet 42.1 is fine at x = 22, away from the base. A
    // snake needs its second size larger than its first, whatever its angle.
    const std::vector<std::pair<json, Lines>> cases = {
        {two_halves(), {}},
        {json::array(), {"Le fichier ne contient pas un layout."}},
        {bad_id, {"Identifiant de layout invalide."}},
        {no_name, {"Donne un nom à ton terrain."}},
        {no_modules, {"Liste d’obstacles absente."}},
        {late_bad_type, {"Type d’obstacle inconnu."}}, // drops the name line gathered before
        {with(json(5)), {"Obstacle invalide."}},
        {with(module("box", 10, 20, 1, 1, 1, NAN)), {"Dimensions d’obstacle invalides."}},
        {with({{"type", "box"}, {"x", 10}, {"y", 20}}), {"Dimensions d’obstacle invalides."}},
        {with(module("box", 10, 20, 0.2)), {"Un obstacle a des dimensions hors limites."}},
        {with(module("cake", 10, 20, 2, 2, 3.6)), {"Un obstacle a des dimensions hors limites."}},
        {with(module("snake", 10, 20, 1.0, 0.8)),
         {"Une poutre snake doit être plus longue que large. Utilise sa rotation pour changer son sens."}},
        {with(module("snake", 10, 20, 0.8, 1.0, 0.8, 90)), {}},
        {with(module("box", 1.0, 20, 4, 1, 1, 90)), {}},
        {with(module("box", 1.0, 20, 4, 1, 1, 0)), {"Un obstacle dépasse les limites du terrain."}},
        {with(module("box", 18, 42, 1, 1)), {}},
        {with(module("box", 18, 42.1, 1, 1)), {"Laisse les places autour des bases dégagées."}},
        {with(module("box", 22, 42.1, 1, 1)), {}},
        {one_half, {"Place au moins un obstacle dans chaque moitié de terrain."}},
        {on_line, {}},
        {many, {"Maximum : 100 obstacles."}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(LayoutStore::validate(cases[i].first), cases[i].second) << "case " << i;
}

TEST(LayoutPrepare, NormalFormAndPlans) {
    json l = LayoutStore::blank();
    // Trimming has to come before the cut to 42 characters. Cutting first would keep two spaces
    // and 40 letters, and the name would end up with 40 letters instead of 42.
    l["nom"] = "  " + std::string(50, 'a') + "  ";
    l["modules"].push_back(module("box", 10, 10));
    // 22.8 is past the half-way line at 22.5 but short of 23, the depth an obstacle needs to serve
    // as a start position.
    l["modules"].push_back(module("box", 10, 22.8));
    // A key that the layout format does not use has to survive prepare.
    l["keep"] = "workshop";
    const json p = LayoutStore::prepare(l);
    EXPECT_EQ(p["nom"], std::string(42, 'a'));
    // The count includes the two base obstacles that prepare appends, so two given obstacles are
    // described as four.
    EXPECT_EQ(p["description"], "Layout personnel · 4 obstacles");
    EXPECT_EQ(p["keep"], "workshop");
    ASSERT_EQ(p["modules"].size(), 4u);
    EXPECT_EQ(p["modules"][0]["id"], "obstacle-0");
    EXPECT_EQ(p["modules"][1]["id"], "obstacle-1");
    EXPECT_EQ(p["modules"][2]["id"], "base-proche");
    EXPECT_EQ(p["modules"][3]["id"], "base-loin");
    ASSERT_EQ(p["plans"].size(), 3u);
    EXPECT_EQ(p["plans"][0]["nom"], "Équilibré");
    EXPECT_EQ(p["plans"][2]["nom"], "Pression dorito");
    // Neither given obstacle reaches y = 23, so each position falls back to the same point, 18,
    // 37.
    for (const json& plan : p["plans"])
        for (const json& pos : plan["positions"])
            EXPECT_EQ(pos, json::array({18.0, 37.0}));
}

TEST(LayoutPrepare, PlansPickTheCheapestObstacleFirstOnTies) {
    json l = LayoutStore::blank();
    l["modules"].push_back(module("box", 9, 33)); // exact for line 9 of plan 0
    l["modules"].push_back(module("box", 29, 33));
    l["modules"].push_back(
        module("box", 27, 33)); // ties with 29 for line 28 of plan 2: 29 comes first? no, 27 is later
    l["modules"].push_back(module("box", 10, 10));
    const json p = LayoutStore::prepare(l);
    EXPECT_EQ(p["plans"][0]["positions"][0], json::array({9.0, 33.0}));
    EXPECT_EQ(p["plans"][0]["positions"][1], json::array({29.0, 33.0}));
    EXPECT_EQ(p["plans"][2]["positions"][1], json::array({29.0, 33.0})); // |29-28| == |27-28|: earlier wins
    // Module 3 stands below y = 23 and is never a start position.
    for (const json& plan : p["plans"])
        for (const json& pos : plan["positions"])
            EXPECT_NE(pos, json::array({10.0, 10.0}));
}

TEST(LayoutCatalog, ValidAndRefused) {
    json ok = {{"layouts", json::array()}};
    for (int i = 0; i < 40; ++i) {
        json l = two_halves();
        // Ids have to differ, because a catalog with a repeated id is refused.
        l["id"] = "official-" + std::to_string(i);
        ok["layouts"].push_back(l);
    }
    EXPECT_TRUE(LayoutStore::valid_catalog(ok));
    json too_many = ok;
    too_many["layouts"].push_back(two_halves());
    // A fresh id leaves the count of 41 as the only reason to refuse.
    too_many["layouts"].back()["id"] = "official-x";
    EXPECT_FALSE(LayoutStore::valid_catalog(too_many));
    json twice = {{"layouts", {ok["layouts"][0], ok["layouts"][0]}}};
    EXPECT_FALSE(LayoutStore::valid_catalog(twice));
    json bad_plans = {{"layouts", {ok["layouts"][0]}}};
    bad_plans["layouts"][0]["plans"] = "none";
    EXPECT_FALSE(LayoutStore::valid_catalog(bad_plans));
    EXPECT_FALSE(LayoutStore::valid_catalog(json::array()));

    auto dir = temp_dir("catalog");
    // Trailing spaces are legal JSON, so both files hold the same valid catalog and differ only in
    // size: 2000001 bytes read back as null, 2000000 bytes are accepted. The subtraction is
    // unsigned and relies on the dump being shorter than the limit.
    write_file(dir / "big.json", ok.dump() + std::string(2000001 - ok.dump().size(), ' '));
    EXPECT_TRUE(LayoutStore::read_catalog(dir / "big.json").is_null());
    write_file(dir / "fits.json", ok.dump() + std::string(2000000 - ok.dump().size(), ' '));
    EXPECT_FALSE(LayoutStore::read_catalog(dir / "fits.json").is_null());
    std::filesystem::remove_all(dir);
}

TEST(LayoutStoreIds, OfficialAndBase) {
    EXPECT_TRUE(LayoutStore::is_official({{"official", true}}));
    // The flag has to be the boolean true; the number 1 does not count.
    EXPECT_FALSE(LayoutStore::is_official({{"official", 1}}));
    EXPECT_TRUE(LayoutStore::is_official({{"id", "official-x"}}));
    // The list is static and outlives the test, so it is emptied again below. Here it makes an id
    // official that lacks the usual prefix.
    LayoutStore::official_ids = {"shared-7"};
    EXPECT_TRUE(LayoutStore::is_official({{"id", "shared-7"}}));
    LayoutStore::official_ids.clear();
    EXPECT_TRUE(LayoutStore::is_base({{"id", "base-x"}}));
    EXPECT_TRUE(LayoutStore::is_base({{"id", "depart-qrov"}}));
    EXPECT_FALSE(LayoutStore::is_base({{"id", "obstacle-0"}}));
}

TEST(ShippedLayouts, AreValidAndMirrored) {
    MatchData d;
    set_packed_dir(VELKORA_SOURCE_DIR);
    const json file = d.read_json("data/layouts.json");
    // Reset before the first ASSERT, which would leave the test early and keep the source folder
    // set for the tests that follow.
    set_packed_dir({});
    ASSERT_TRUE(file.contains("layouts"));
    std::set<std::string> types;
    for (const json& l : file["layouts"]) {
        EXPECT_EQ(LayoutStore::validate(l), Lines{}) << l["nom"];
        ASSERT_EQ(l["plans"].size(), 3u);
        // Every obstacle has its mirror image across the half-way line.
        for (const json& m : l["modules"]) {
            types.insert(m["type"].get<std::string>());
            bool found = false;
            // The mirror of y is 45 - y with x unchanged, so an obstacle at y = 10 needs one of
            // the same type at y = 35. One standing on 22.5 is its own mirror.
            for (const json& o : l["modules"])
                found = found || (o["type"] == m["type"] &&
                                  std::abs(o["x"].get<double>() - m["x"].get<double>()) < 1e-9 &&
                                  std::abs(o["y"].get<double>() - (45.0 - m["y"].get<double>())) < 1e-9);
            EXPECT_TRUE(found) << l["nom"] << " " << m["id"];
        }
    }
    // Comparing sizes is enough, since validate has already refused unknown types: the shipped
    // layouts together use each known type at least once.
    EXPECT_EQ(types.size(), LayoutStore::TYPES.size());
}

class Library : public DataFolder {
protected:
    std::filesystem::path lib() { return user / "layouts-personnels.json"; }
    void TearDown() override {
        // A test that stops at a failed ASSERT may leave its fault set, which would make saves in
        // later tests fail too.
        files::inject_save_fault(std::nullopt);
        DataFolder::TearDown();
    }
};

TEST_F(Library, SaveTwiceKeepsOneEntry) {
    json l = two_halves();
    ASSERT_EQ(LayoutStore::save(l), "");
    // save writes the new id back into the layout it was given. The second save finds the stored
    // entry through that id and replaces it, even though the name has changed.
    const std::string id = l["id"];
    EXPECT_EQ(id.rfind("custom-", 0), 0u);
    l["nom"] = "Renommé";
    ASSERT_EQ(LayoutStore::save(l), "");
    const json stored = LayoutStore::read_custom();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["id"], id);
    EXPECT_EQ(stored[0]["nom"], "Renommé");
    EXPECT_NE(read_file(lib()).find("\n\t"), std::string::npos); // tab-indented
    // The personal layouts join the official ones at load.
    MatchData d;
    ASSERT_TRUE(d.load_all());
    EXPECT_EQ(d.layouts.back()["id"], id);
}

TEST_F(Library, RefusesOfficialAndInvalid) {
    json official = two_halves();
    official["id"] = "official-rodu";
    EXPECT_EQ(LayoutStore::save(official),
              "Terrain partagé : modification réservée au propriétaire de Velkora Ravu.");
    // The third argument lifts the refusal for official ids.
    EXPECT_EQ(LayoutStore::save(official, {}, true), "");
    json invalid = LayoutStore::blank();
    EXPECT_EQ(LayoutStore::save(invalid),
              "Terrain invalide : Place au moins un obstacle dans chaque moitié de terrain.");
}

// save rewrites the whole library, so it gives up if the existing content is cut-off JSON, is not
// an array or holds an invalid entry. Going on would lose what it could not read.
TEST_F(Library, UnreadableLibraryIsLeftUntouched) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[{\"nom\": ", "Bibliothèque existante illisible. Elle est conservée sans modification."},
        {"{\"layouts\": []}", "Bibliothèque existante illisible. Elle est conservée sans modification."},
        {"[{\"nom\": \"x\", \"modules\": []}]",
         "Un ancien layout est invalide. La bibliothèque est conservée sans modification."},
    };
    for (const auto& [content, message] : cases) {
        write_file(lib(), content);
        json l = two_halves();
        EXPECT_EQ(LayoutStore::save(l), message);
        EXPECT_EQ(read_file(lib()), content);
        EXPECT_FALSE(std::filesystem::exists(user / "layouts-personnels.json.tmp"));
    }
}

TEST_F(Library, EveryFailingStepKeepsThePreviousLibrary) {
    json first = two_halves();
    ASSERT_EQ(LayoutStore::save(first), "");
    const std::string before = read_file(lib());
    const std::vector<std::pair<files::SaveStep, std::string>> cases = {
        {files::SaveStep::Write, "Impossible d’enregistrer dans le dossier du jeu."},
        {files::SaveStep::Backup, "Impossible de sauvegarder la bibliothèque précédente."},
        {files::SaveStep::Rename, "L’enregistrement a échoué."},
    };
    for (const auto& [step, message] : cases) {
        // The fault makes the named step of the next save fail. Whichever step it is, the old file
        // must stay the same byte for byte.
        files::inject_save_fault(step);
        json second = two_halves();
        EXPECT_EQ(LayoutStore::save(second), message);
        EXPECT_EQ(second["id"], ""); // no id written back on failure
        files::inject_save_fault(std::nullopt);
        EXPECT_EQ(read_file(lib()), before);
        EXPECT_EQ(LayoutStore::read_custom().size(), 1u);
    }
}

TEST_F(Library, ReadFallsBackToTheBackup) {
    json a = two_halves();
    ASSERT_EQ(LayoutStore::save(a), "");
    json b = two_halves();
    ASSERT_EQ(LayoutStore::save(b), ""); // the backup now holds the library with a
    // At this point the library held a and b, and the backup only a. With the main file gone,
    // reading gives 1 entry, and saving c on top of the backup gives 2.
    std::filesystem::remove(lib());      // as if the program died between backup and rename
    EXPECT_EQ(LayoutStore::read_custom().size(), 1u);
    json c = two_halves();
    ASSERT_EQ(LayoutStore::save(c), ""); // saving again starts from the backup, nothing lost
    EXPECT_EQ(LayoutStore::read_custom().size(), 2u);
    // No main file was there to copy when c was saved, so the backup still holds a alone and
    // reading falls back to 1 entry.
    write_file(lib(), "garbage");
    EXPECT_EQ(LayoutStore::read_custom().size(), 1u);
}

TEST_F(Library, InvalidEntriesAreSkippedOnRead) {
    json good = LayoutStore::prepare(two_halves());
    // The id is set by hand because the file is written directly, without save, which would hand
    // one out.
    good["id"] = "custom-1";
    write_file(lib(), json::array({good, {{"nom", "cassé"}}, 7}).dump());
    const json read = LayoutStore::read_custom();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]["id"], "custom-1");
}

TEST_F(DataFolder, StorageWithTestDataCopiesNothing) {
    // A save file beside the executable is never copied into the test folder.
    EXPECT_EQ(Storage::folder(), std::filesystem::absolute(user));
    // Asking for the folder must not put anything in it.
    EXPECT_TRUE(std::filesystem::is_empty(user));
    auto nested = user / "a" / "b";
    // Neither level of the nested path exists yet. The variable is read again on the next call,
    // which also has to create both directories.
    setenv("VELKORA_TEST_DATA", nested.c_str(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(Storage::folder()));
}

} // namespace
} // namespace velkora::test
