/*
 * Drives the layout editor's model without its page and checks what the calls leave in the draft,
 * the undo lists, the message and the files on disk. The fixture's editor starts with two bases,
 * so the first placed obstacle has index 2, and put() leaves the one it placed selected. A save
 * can be refused by validation, by the path check or, for an official layout, by an access check
 * whose answer may come late. The fixture counts access checks, frames and saved ids. Adding an
 * obstacle can invalidate references taken from modules(), so elements are read again by index
 * afterwards.
 */
#include "editor_fixture.h"
#include "engine/field_calls.h"
#include "engine/simulation.h"
#include "platform/files/save_file.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

TEST_F(EditorTest, PlacingRespectsTheCapAndMirrorsAwayFromTheCentreLine) {
    editor->mirror = true;
    put("box", 10, 22.0); // |22.0 − 22.5| is not above 0.5
    EXPECT_EQ(editor->count(), 3);
    // |21.99 − 22.5| is 0.51, so this one gets a copy at 45 − 21.99 = 23.01. Indexes 0 and 1 are
    // the bases and 2 is the first box, which puts this box at 3 and its copy at 4; the selection
    // stays on the box.
    put("box", 10, 21.99);
    ASSERT_EQ(editor->count(), 5);
    const json& made = editor->modules()[3];
    const json& copy = editor->modules()[4];
    EXPECT_EQ(copy["id"], made["id"].get<std::string>() + "-miroir");
    EXPECT_NEAR(copy["y"].get<double>(), 23.01, 1e-9);
    EXPECT_EQ(editor->selected, 3);
    EXPECT_TRUE(editor->dirty);

    // The cap is tested once, before a placement: 99 plus a mirrored one gives 101.
    editor->mirror = false;
    // The count picks the place, with integer division giving the row: 5 gives (7, 6) and 35 gives
    // (7, 10).
    while (editor->count() < 99)
        put("cake", 2 + editor->count() % 30, 6 + editor->count() / 30 * 4);
    editor->mirror = true;
    put("cake", 30, 12);
    EXPECT_EQ(editor->count(), 101);
    editor->tool = "cake";
    EXPECT_FALSE(editor->place({30, 14}));
    // A plain obstacle and not a base, so that the refusal comes from the cap.
    editor->selected = 5;
    EXPECT_FALSE(editor->duplicate());
    EXPECT_EQ(editor->count(), 101);
    editor->save("Plein");
    EXPECT_EQ(editor->message, "À corriger : Maximum : 100 obstacles.");
    EXPECT_FALSE(std::filesystem::exists(library()));

    // Ids stay unique, also when placements come within the same microsecond.
    std::set<std::string> ids;
    for (const json& m : editor->modules())
        ids.insert(m["id"].get<std::string>());
    EXPECT_EQ(ids.size(), 101u);
}

TEST_F(EditorTest, DuplicateFacesTheOtherHalfAndStaysIndependent) {
    // The copy's angle is 360 minus the source's, brought into the range from 0 to below 360: 30
    // gives 330, −90 gives 450 and so 90, 360 gives 0. Its y becomes 45 − 12 = 33 and its x stays.
    const struct {
        double angle, expected;
    } cases[] = {{30, 330}, {-90, 90}, {0, 0}, {360, 0}, {-360, 0}, {200.5, 159.5}};
    for (const auto& c : cases) {
        put("dorito", 10, 12);
        json& m = editor->modules()[editor->selected];
        m["angle"] = c.angle;
        m["calls"] = {{"0", "snake2"}, {"1", "dorito50"}};
        // duplicate() appends to the array and may move its elements, so m is not used after it;
        // the source is read again through this index.
        const int source = editor->selected;
        ASSERT_TRUE(editor->duplicate());
        const json& copy = editor->modules().back();
        EXPECT_DOUBLE_EQ(copy["x"].get<double>(), 10);
        EXPECT_DOUBLE_EQ(copy["y"].get<double>(), 33);
        EXPECT_DOUBLE_EQ(copy["angle"].get<double>(), c.expected) << c.angle;
        EXPECT_EQ(copy["calls"], editor->modules()[source]["calls"]);
        EXPECT_NE(copy["id"], editor->modules()[source]["id"]);
        EXPECT_EQ(editor->selected, source);
    }
    // The selection is still the last source and back() is its copy: the new width must show in
    // the first, while the copy keeps the 2.1 it was made with.
    editor->set_value("w", 4.0);
    EXPECT_DOUBLE_EQ(editor->modules()[editor->selected]["w"].get<double>(), 4.0);
    EXPECT_DOUBLE_EQ(editor->modules().back()["w"].get<double>(), 2.1);
    // A base is neither copied nor removed.
    editor->selected = 0;
    EXPECT_FALSE(editor->duplicate());
    EXPECT_FALSE(editor->remove());
}

TEST_F(EditorTest, UndoKeepsFortyStepsAndANewChangeDropsTheRedoList) {
    // 45 placements overrun the 40 undo steps, so five can no longer be taken back: 2 bases + 5
    // stay, and one redo makes 8.
    for (int i = 0; i < 45; ++i)
        put("cylindre", 3 + (i % 10) * 3, 5 + (i / 10) * 3);
    int undone = 0;
    while (editor->undo())
        ++undone;
    EXPECT_EQ(undone, 40);
    EXPECT_EQ(editor->count(), 2 + 5); // the five oldest placements stay
    EXPECT_TRUE(editor->redo());
    EXPECT_EQ(editor->count(), 8);
    EXPECT_EQ(editor->selected, -1);
    put("cake", 30, 30);
    EXPECT_TRUE(editor->redo_stack.empty());
    EXPECT_FALSE(editor->redo());

    // Inspector changes are undo steps too; sizes are clamped to their ranges.
    editor->selected = editor->count() - 1;
    // Three changes follow the placement: height, type and call. The undos take them back in
    // reverse, one each, so after the third the obstacle is a cake with its 0.65 height again.
    editor->set_value("h", 9.0);
    EXPECT_DOUBLE_EQ(editor->modules().back()["h"].get<double>(), 3.5);
    editor->set_type("temple");
    editor->set_call("1", "dorito50");
    EXPECT_EQ(LayoutEditor::call_of(editor->modules().back(), "1"), "dorito50");
    editor->undo();
    EXPECT_EQ(editor->modules().back()["type"], "temple");
    EXPECT_FALSE(editor->modules().back().contains("calls"));
    editor->undo();
    editor->undo();
    EXPECT_EQ(editor->modules().back()["type"], "cake");
    EXPECT_DOUBLE_EQ(editor->modules().back()["h"].get<double>(), 0.65);
}

TEST_F(EditorTest, InspectorDropsTheModelOnTypeAndSizeChanges) {
    put("box", 10, 10);
    json& m = editor->modules()[editor->selected];
    m["catalog_id"] = "maison-xl";
    m["catalog_status"] = "review";
    m["catalog_candidates"] = json::array({"maison-xl", "maison-l"});
    // A model goes with its sizes, so a new depth drops catalog_id and empties the candidates, and
    // the description falls back to not identified.
    editor->set_value("d", 2.0);
    EXPECT_FALSE(editor->modules()[editor->selected].contains("catalog_id"));
    EXPECT_EQ(editor->modules()[editor->selected]["catalog_candidates"], json::array());
    EXPECT_EQ(editor->description(editor->modules()[editor->selected]), "Modèle non identifié · à vérifier");
    EXPECT_EQ(editor->description(json::object()), "Dimensions personnalisées");
    EXPECT_EQ(editor->description({{"catalog_candidates", {"a"}}}), "Modèle proposé · à confirmer");
    EXPECT_EQ(editor->description({{"catalog_status", "review"}, {"catalog_candidates", {"a", "b"}}}),
              "Modèle ambigu · choisir ci-dessus");
    // Thirteen codes, shown with a capital and a blank before the number; unknown values read Auto.
    ASSERT_EQ(LayoutEditor::CALL_CODES.size(), 13u);
    EXPECT_EQ(LayoutEditor::call_label(""), "Auto");
    EXPECT_EQ(LayoutEditor::call_label("snake1"), "Snake 1");
    EXPECT_EQ(LayoutEditor::call_label("dorito50"), "Dorito 50");
    // A code outside the list, or a calls value that is not an object, reads as no call instead of
    // failing.
    EXPECT_EQ(LayoutEditor::call_of({{"calls", {{"0", "central"}}}}, "0"), "");
    EXPECT_EQ(LayoutEditor::call_of({{"calls", "dorito1"}}, "0"), "");
    // set_call has to replace a calls value it cannot write into; indexing a string by key would
    // throw in the JSON library.
    editor->modules()[editor->selected]["calls"] = "broken";
    editor->set_call("0", "snake50");
    EXPECT_EQ(editor->modules()[editor->selected]["calls"], json({{"0", "snake50"}}));
}

// ---- Save ----

// A layout whose near base is shut off from the centre by a tall wall across the field.
void build_wall(LayoutEditor& e) {
    e.tool = "cake";
    e.place({18.0, 10.0});
    // Boxes 12 wide centred at 6, 18 and 30 cover x from 0 to 36 without a gap, at y 39.5 to 40.5.
    // The sizes are written straight into the modules, as set_value clamps them and adds an undo
    // step.
    for (double x : {6.0, 18.0, 30.0}) {
        e.tool = "box";
        e.place({x, 40.0});
        json& m = e.modules()[e.selected];
        m["w"] = 12.0;
        m["d"] = 1.0;
        m["h"] = 3.5;
    }
}

// Each case starts from a blank draft and is refused for a different reason. Library, backup,
// draft and undo lists are recorded after arrange, which may itself write the library, and
// compared after save().
TEST_F(EditorTest, SaveFailuresLeaveTheLibraryAndTheDraftAlone) {
    // A valid library with one layout in it, and its backup.
    {
        put("dorito", 12, 30);
        put("dorito", 12, 12);
        editor->save("Premier");
        ASSERT_EQ(editor->message, LayoutEditor::SAVED);
        // The second save is there to leave a .bak, so that the cases have a backup to compare.
        put("dorito", 20, 30);
        editor->save("Premier");
        ASSERT_TRUE(std::filesystem::exists(library().string() + ".bak"));
    }
    const struct {
        const char* what;
        std::function<void(EditorTest&)> arrange;
        std::string message;
    } cases[] = {
        {"locked official layout",
         [](EditorTest& t) {
             t.editor->open(t.packed_official());
             t.put("cake", 30, 30);
         },
         LayoutEditor::LOCKED},
        {"validation error",
         [](EditorTest& t) {
             t.put("cake", 30, 30);
             t.put("cake", 30, 10);
             t.editor->modules()[t.editor->selected]["type"] = "tour";
         },
         "À corriger : Type d’obstacle inconnu."},
        {"wall before the near base", [](EditorTest& t) { build_wall(*t.editor); }, LayoutEditor::BLOCKED},
        {"unreadable library",
         [](EditorTest& t) {
             t.put("cake", 30, 30);
             t.put("cake", 30, 10);
             // The temporary stream closes at the end of the statement, so the cut-off JSON is on
             // disk before the save. This case comes last, since it ruins the library for any
             // other.
             std::ofstream(t.library(), std::ios::trunc) << "[{\"id\": ";
         },
         "Bibliothèque existante illisible. Elle est conservée sans modification."},
    };
    for (const auto& c : cases) {
        editor->open(LayoutStore::blank());
        c.arrange(*this);
        const std::string file = read_file(library()), backup = read_file(library().string() + ".bak");
        json draft = editor->draft;
        // The name is left out on both sides, since save() is given a new one and may store it
        // even when it then refuses.
        draft.erase("nom");
        const auto undo = editor->undo_stack;
        const auto redo = editor->redo_stack;
        const std::size_t saves = saved_ids.size();
        editor->save("Nom essayé");
        EXPECT_EQ(editor->message, c.message) << c.what;
        EXPECT_FALSE(editor->busy) << c.what;
        EXPECT_TRUE(editor->dirty) << c.what;
        EXPECT_EQ(read_file(library()), file) << c.what;
        EXPECT_EQ(read_file(library().string() + ".bak"), backup) << c.what;
        json after = editor->draft;
        after.erase("nom");
        EXPECT_EQ(after, draft) << c.what;
        EXPECT_EQ(editor->undo_stack, undo) << c.what;
        EXPECT_EQ(editor->redo_stack, redo) << c.what;
        EXPECT_EQ(saved_ids.size(), saves) << c.what;
    }
}

TEST_F(EditorTest, PathCheckRefusesAWallAndAFailedSetup) {
    build_wall(*editor);
    EXPECT_FALSE(LayoutEditor::paths_open(packed_data(), LayoutStore::prepare(editor->draft)));
    // Bases alone leave the way open, so the refusal above comes from the wall.
    editor->modules() = LayoutStore::bases();
    EXPECT_TRUE(LayoutEditor::paths_open(packed_data(), LayoutStore::prepare(editor->draft)));
    // Without rules and roster the trial match cannot be set up: the layout counts as blocked.
    EXPECT_FALSE(LayoutEditor::paths_open(MatchData(), LayoutStore::prepare(editor->draft)));
}

TEST_F(EditorTest, SavingTwiceKeepsOneEntryAndTheSelection) {
    put("snake", 28, 20);
    put("dorito", 10, 30);
    const std::string id = editor->modules()[editor->selected]["id"];
    editor->save("Bac à sable");
    EXPECT_EQ(editor->message, LayoutEditor::SAVED);
    EXPECT_EQ(frames, 1); // one frame with the check's message
    EXPECT_FALSE(editor->dirty);
    // A new layout has its id once it is saved. It is copied because the second save must reuse it
    // and replace the entry instead of adding one.
    const std::string layout_id = editor->draft["id"];
    EXPECT_EQ(layout_id.rfind("custom-", 0), 0u);
    ASSERT_GE(editor->selected, 0);
    EXPECT_EQ(editor->modules()[editor->selected]["id"], id);
    EXPECT_EQ(editor->draft["plans"].size(), 3u);
    put("cake", 20, 12);
    editor->save("Bac à sable 2");
    const json stored = json::parse(read_file(library()));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["id"], layout_id);
    EXPECT_EQ(stored[0]["nom"], "Bac à sable 2");
    EXPECT_EQ(saved_ids, (std::vector<std::string>{layout_id, layout_id}));
}

TEST_F(EditorTest, OfficialLayoutSavesOnlyAfterTheAccessCheck) {
    // Lets the access check grant the edit; the failure table leaves it out and an official layout
    // ends there in LOCKED.
    may_edit = true;
    editor->open(packed_official());
    const std::string id = editor->draft["id"];
    editor->save("Copie du club");
    EXPECT_EQ(access_checks, 1);
    EXPECT_EQ(editor->message, LayoutEditor::SAVED);
    const json stored = json::parse(read_file(library()));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["id"], id); // under its own id

    // An answer that never comes: the time-out clears busy, and a late answer saves nothing.
    answer_access = false;
    editor->save("Encore");
    EXPECT_TRUE(editor->busy);
    editor->save("Deux fois"); // ignored while busy
    EXPECT_EQ(access_checks, 2);
    editor->access_timed_out();
    EXPECT_FALSE(editor->busy);
    EXPECT_EQ(editor->message, LayoutEditor::LOCKED);
    pending_access();
    EXPECT_EQ(editor->message, LayoutEditor::LOCKED);
    EXPECT_EQ(json::parse(read_file(library()))[0]["nom"], "Copie du club");
}

TEST_F(EditorTest, VoiceCodeReachesTheMatchOnTheSavedLayout) {
    put("cake", 20, 32);
    put("dorito", 12, 14);
    editor->set_call("1", "dorito50");
    editor->save("Appels");
    ASSERT_EQ(editor->message, LayoutEditor::SAVED);
    MatchData data = packed_data();
    data.layouts = LayoutStore::read_custom(library());
    ASSERT_EQ(data.layouts.size(), 1u);
    Simulation sim;
    ASSERT_TRUE(sim.setup(data, 0, 1, 7));
    int index = -1;
    // The dorito's index is looked up in the stored layout, as p.cover counts in that list and not
    // in the editor's.
    for (int i = 0; i < static_cast<int>(data.layouts[0]["modules"].size()); ++i)
        if (data.layouts[0]["modules"][i]["type"] == "dorito") index = i;
    ASSERT_GE(index, 0);
    for (SimPlayer& p : sim.players) {
        // Every player stands at the same spot, y 12.8, so the team alone decides: the call under
        // key "1" serves team 1, and the others get the plain "dorito".
        p.pos = Vec2(12, 14 - 1.2); // behind it, on the far side
        p.cover = index;
        EXPECT_STREQ(FieldCalls::code_at(sim, p), p.team == 1 ? "dorito50" : "dorito") << p.id;
    }
}

// ---- Export and import ----

TEST_F(EditorTest, ExportWritesSortedTabbedJsonOrSaysWhyNot) {
    put("temple", 8, 30);
    put("temple", 8, 9);
    const json before = editor->draft;
    const auto out = folder / "terrain.json";
    ASSERT_TRUE(editor->export_to(out, "Export"));
    const std::string text = read_file(out);
    // One tab per level; the JSON library keeps object keys sorted, which puts description before
    // modules.
    EXPECT_EQ(text, LayoutStore::prepare(editor->draft).dump(1, '\t'));
    EXPECT_NE(text.find("\n\t\"description\""), std::string::npos);
    EXPECT_LT(text.find("\"description\""), text.find("\"modules\""));
    EXPECT_EQ(editor->draft["id"], before["id"]);
    EXPECT_TRUE(editor->dirty);

    // A failed write leaves the earlier file whole.
    files::inject_save_fault(files::SaveStep::Write);
    EXPECT_FALSE(editor->export_to(out, "Autre nom"));
    files::inject_save_fault(std::nullopt);
    EXPECT_EQ(editor->message, "Impossible d’exporter ici.");
    EXPECT_EQ(read_file(out), text);
    EXPECT_FALSE(editor->export_to(folder / "absent" / "terrain.json", "Export"));
    EXPECT_EQ(editor->message, "Impossible d’exporter ici.");
    editor->modules()[editor->selected]["type"] = "tour";
    EXPECT_FALSE(editor->export_to(out, "Export"));
    EXPECT_EQ(editor->message, "Vérifie le terrain avant de l’exporter.");
}

TEST_F(EditorTest, ImportReplacesTheObstaclesAsANewLayoutAndUndoes) {
    json file = packed_official();
    file["nom"] = "Importé";
    const auto path = folder / "plan.json";
    std::ofstream(path) << file.dump();
    put("wing", 20, 20);
    const json mine = editor->modules();
    ASSERT_TRUE(editor->import_json(path));
    // The import must not take over the file's identity: an official layout is saved under its own
    // id, so a kept id would aim a later save at it.
    EXPECT_EQ(editor->draft["id"], "");
    EXPECT_FALSE(editor->draft.contains("official"));
    EXPECT_EQ(editor->draft["nom"], "Importé");
    EXPECT_EQ(editor->draft["modules"].size(), LayoutStore::prepare(file)["modules"].size());
    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(editor->modules(), mine);
    // Undo covers the obstacles and not the name.
    EXPECT_EQ(editor->draft["nom"], "Importé");

    // A layout that nests deeper than any file the game writes is no layout.
    json deep = file;
    // An empty array gives a mark that can be found in the compact dump, which writes no blank
    // after the colon; the mark is then swapped for 100000 nested arrays.
    deep["modules"][0]["calls"] = json::array();
    std::string text = deep.dump();
    const std::string mark = "\"calls\":[]";
    text.replace(text.find(mark), mark.size(),
                 "\"calls\":" + std::string(100000, '[') + std::string(100000, ']'));
    std::ofstream(path, std::ios::trunc) << text;
    EXPECT_FALSE(editor->import_json(path));
    EXPECT_EQ(editor->message, "Le fichier ne contient pas un layout.");
    std::ofstream(path, std::ios::trunc) << "[1, 2";
    EXPECT_FALSE(editor->import_json(path));
    EXPECT_EQ(editor->message, "Le fichier ne contient pas un layout.");
    EXPECT_FALSE(editor->import_json(folder / "absent.json"));
    EXPECT_EQ(editor->modules(), mine);
}

} // namespace
} // namespace velkora::test
