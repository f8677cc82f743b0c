/*
 * Exercises the layout list that the game merges from its packed layouts, a downloaded JSON file
 * and a personal one, then what the picker, the library and the editor do with it. The tests write
 * files into the fixture's folder, call reload_layouts() and read game->data.layouts, where
 * positions matter: packed layouts come first, then new downloaded ones, then personal ones.
 * make() has to run before the helpers, because they read the list it loads.
 */
#include <QLabel>
#include <fstream>

#include "engine/layout_store.h"
#include "shell/layout_library.h"
#include "shell/menu_button.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

class Catalogue : public ShellTest {
protected:
    // A valid layout built from the first packed one, under another id and name.
    json variant(const std::string& id, const std::string& name, bool with_plans = true) {
        // A copy, so the changes below leave the loaded catalogue alone.
        json l = game->data.layouts[0];
        l["id"] = id;
        l["nom"] = name;
        // The flag is dropped so that a later "official" can only have been set while loading, not
        // carried in by the test's file.
        l.erase("official");
        if (!with_plans) l.erase("plans");
        return l;
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a following reload reads it. An earlier file of that name is overwritten.
    void write(const char* file, const json& value) { std::ofstream(folder / file) << value.dump(); }
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const json& l : game->data.layouts)
            out.push_back(Main::layout_id_text(l));
        return out;
    }
};

TEST_F(Catalogue, PackedThenDownloadedThenPersonalMergedById) {
    make();
    // Taken before any file is written, so it is the baseline for the merged order.
    const std::vector<std::string> packed = ids();
    ASSERT_EQ(packed.size(), 4u);
    write("layouts-officiels.json",
          {{"layouts",
            {variant(packed[1], "Vizi Ouvert 2027"), variant("official-nouveau", "Nouveau terrain")}}});
    write("layouts-personnels.json",
          json::array({variant("custom-1", "Mon bac à sable", false),
                       variant("official-copie", "Copie interdite"), variant(packed[2], "Dorito perso")}));
    game->reload_layouts();
    const std::vector<std::string> merged = ids();
    // The download replaces the packed layout in place and appends the new one; the personal
    // layout with a packed id counts as official and stays out, as does "official-copie".
    EXPECT_EQ(merged, (std::vector<std::string>{packed[0], packed[1], packed[2], packed[3],
                                                "official-nouveau", "custom-1"}));
    const json& layouts = game->data.layouts;
    EXPECT_EQ(layouts[1]["nom"], "Vizi Ouvert 2027");
    // The packed name proves that the personal "Dorito perso", which has the same id, did not
    // overwrite the entry.
    EXPECT_EQ(layouts[2]["nom"], "Dorito Serré");
    EXPECT_TRUE(layouts[4].value("official", false));
    EXPECT_FALSE(LayoutStore::is_official(layouts[5]));
    EXPECT_EQ(layouts[5]["plans"].size(), 3u); // prepared on the way in
    // This list belongs to LayoutStore, not to the game object, and the reload has to add
    // downloaded ids to it.
    EXPECT_NE(
        std::find(LayoutStore::official_ids.begin(), LayoutStore::official_ids.end(), "official-nouveau"),
        LayoutStore::official_ids.end());
    // A broken download is ignored as a whole.
    std::ofstream(folder / "layouts-officiels.json") << "{\"layouts\": [";
    game->reload_layouts();
    // Index 1 is the packed layout again, "official-nouveau" is gone, and the personal file still
    // loads because it is read separately.
    EXPECT_EQ(ids(), (std::vector<std::string>{packed[0], packed[1], packed[2], packed[3], "custom-1"}));
}

TEST_F(Catalogue, SelectionFollowsItsIdAndClampsWhenItDisappears) {
    make();
    write("layouts-personnels.json", json::array({variant("custom-a", "A"), variant("custom-b", "B")}));
    game->reload_layouts();
    // Four packed layouts take indices 0 to 3, so custom-a is 4 and custom-b is 5.
    game->selected_layout = 5; // custom-b
    write("layouts-personnels.json", json::array({variant("custom-b", "B")}));
    game->reload_layouts();
    EXPECT_EQ(game->selected_layout, 4); // followed by id
    std::filesystem::remove(folder / "layouts-personnels.json");
    game->reload_layouts();
    EXPECT_EQ(game->selected_layout, 3); // gone: clamped to the last layout
    // A preferred id wins over the current selection on the next reload and is then cleared, so it
    // acts once.
    game->preferred_layout_id = Main::layout_id_text(game->data.layouts[1]);
    game->reload_layouts();
    EXPECT_EQ(game->selected_layout, 1);
    EXPECT_TRUE(game->preferred_layout_id.empty());
}

TEST_F(Catalogue, ChoosingALayoutSavesItAndReturnsWhereThePickerCameFrom) {
    make();
    game->open_layout_picker("friendly");
    ASSERT_NE(game->scene_ui->findChild<QWidget*>("LayoutLibrary"), nullptr);
    // An unknown id must leave the picker open with a message, so the user can choose again.
    game->choose_layout("nulle-part");
    EXPECT_EQ(game->feed.front(), "Ce terrain n’est plus disponible. Choisis un autre terrain.");
    ASSERT_NE(game->scene_ui->findChild<QWidget*>("LayoutLibrary"), nullptr);
    const std::string id = Main::layout_id_text(game->data.layouts[2]);
    game->choose_layout(id);
    EXPECT_EQ(game->selected_layout, 2);
    EXPECT_EQ(game->scene_ui->findChild<QWidget*>("LayoutLibrary"), nullptr);
    EXPECT_NE(game->modal, nullptr); // the friendly set-up again
    // Reads the profile from disk, since the selection in memory would not show that it was saved.
    std::ifstream in(folder / "profil.json");
    EXPECT_EQ(json::parse(in, nullptr, false).value("layout_id", ""), id);
}

TEST_F(Catalogue, LibraryCardsAndTheEditorGate) {
    make();
    write("layouts-personnels.json", json::array({variant("custom-1", "Club D1 Round 3 — Demi-finale")}));
    game->show_layout_library();
    QWidget* library = game->scene_ui->findChild<QWidget*>("LayoutLibrary");
    ASSERT_NE(library, nullptr);
    const auto cards = library->findChildren<QWidget*>("LayoutCard");
    ASSERT_EQ(cards.size(), 5);
    // Each comparison adds 0 or 1, so these count the matching labels and buttons over all the
    // cards.
    int catalogue_notes = 0, edits = 0;
    for (QWidget* card : cards) {
        for (QLabel* l : card->findChildren<QLabel*>())
            catalogue_notes += l->text() == "TERRAIN DU CATALOGUE";
        for (MenuButton* b : card->findChildren<MenuButton*>())
            edits += b->text() == "MODIFIER";
    }
    EXPECT_EQ(catalogue_notes, 4); // no account: every official layout is the catalogue's
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(LayoutLibrary::card_title("Club D1 Round 3 — Demi-finale"), "Club D1\nRound 3\nDemi-finale");
    // The editor refuses official layouts and indices outside the catalogue.
    json opened;
    // Stands in for the real editor and records its arguments. `opened` stays null until a call
    // gets through, which is how the two refusals below are detected.
    game->openers["editor"] = [&](const json& args) { opened = args; };
    game->show_editor(0);
    game->show_editor(99);
    EXPECT_TRUE(opened.is_null());
    EXPECT_EQ(game->feed.front(),
              "Terrain officiel : modification réservée au propriétaire. Crée ton terrain "
              "personnel dans le bac à sable.");
    // Index 4 is the personal layout, after the four packed ones.
    game->show_editor(4);
    EXPECT_EQ(opened["layout"]["id"], "custom-1");
    // Without an index the editor starts from the blank layout's modules.
    game->show_editor();
    EXPECT_EQ(opened["layout"]["modules"], LayoutStore::blank()["modules"]);
}

} // namespace
} // namespace velkora::test
