// The shop and the player's equipment modal on the program's main object: what the gallery lists,
// previews, buys, equips and saves in "ravu.json".
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <fstream>
#include <iterator>

#include "online/liveops_controller.h"
#include "online/online.h"
#include "ravu/cosmetic_store.h"
#include "ravu/json_rules.h"
#include "ravu/player_style.h"
#include "screens/equipment_gallery.h"
#include "screens/equipment_stage.h"
#include "screens/wardrobe_preview.h"
#include "screens_fixture.h"

namespace velkora::test {
namespace {

// Drives the gallery inside a running game object and compares three views of the same facts: its
// widgets, the club state in memory and the bytes of the save file. A test usually seeds the club
// through `club()` or `own()`, opens a page, then acts by touch, by click or by calling the
// gallery directly. Labels and buttons catch up with a changed state on a frame, so frames run
// between an action and most checks on widgets. `gallery()` looks in the modal that is open now,
// so a pointer kept from an earlier modal must not be used after closing or reopening.
class Shop : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        shown();
        frame(0);
    }
    // Binary mode keeps the bytes as they are, so two calls can be compared to prove that nothing
    // was written. A file that can't be opened reads as an empty string.
    std::string file_text() const {
        std::ifstream in(game->ravu.path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Exceptions are off: broken or empty text gives a discarded value and the checks on it fail,
    // rather than a throw ending the test.
    json file() const { return json::parse(file_text(), nullptr, false); }
    // Changes the club and saves it, as an earlier session would have.
    void club(const std::function<void(json&)>& change) {
        change(game->ravu.state);
        // ASSERT leaves only this helper; after a failed save the calling test is marked failed
        // but still runs on.
        ASSERT_TRUE(game->ravu.save());
    }
    // The key is "category:id", as in "kit:corail". It goes in the owned list only, not in the
    // purchased one, and a repeated key is added twice.
    void own(const std::string& key) {
        club([&](json& s) { s["cosmetics_owned"].push_back(key); });
    }
    // Null when no modal is open or when the open one holds no gallery.
    EquipmentGallery* gallery() {
        return game->modal ? game->modal->findChild<EquipmentGallery*>() : nullptr;
    }
    EquipmentGallery* open_shop(const json& args) {
        // EXPECT, since ASSERT can't be used in a function that returns a value; a caller must
        // therefore be ready for a null gallery.
        EXPECT_TRUE(game->open("shop", args));
        frames(2);
        return gallery();
    }
    std::vector<std::string> tile_ids() {
        std::vector<std::string> ids;
        for (const auto& t : gallery()->tiles)
            ids.push_back(t.id);
        return ids;
    }
    // Speaks of the category and mode on show, so the same id can be listed in the shop and absent
    // from the inventory, or the reverse.
    bool listed(const std::string& id) {
        const auto ids = tile_ids();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    // A finger tap on the item's tile, inside the tile scroller.
    void tap_tile(const std::string& id) {
        EquipmentGallery* g = gallery();
        MenuButton* b = nullptr;
        for (const auto& t : g->tiles)
            if (t.id == id) b = t.button;
        ASSERT_NE(b, nullptr) << id;
        const QPoint in = b->mapTo(g->scroll, b->rect().center());
        // Brings a tile whose centre is out of view to 40 pixels below the scroller's top. With
        // scroll 200 and the centre at -60, the new scroll is 200 - 60 - 40 = 100, which puts the
        // centre at 40, provided the scroller can go that far.
        if (in.y() < 0 || in.y() > g->scroll->height())
            g->scroll->set_scroll(g->scroll->scroll() + in.y() - 40);
        QWidget* window = b->window();
        // Mapped again after the scroll, because the tile may have moved inside the window.
        const QPoint at = b->mapTo(window, b->rect().center());
        // Press and release share one point, so the gesture has no drag in it. Automatic commit is
        // off and each event is sent by its own commit.
        QTest::touchEvent(window, touch_screen(), false).press(0, at, window).commit(true);
        QTest::touchEvent(window, touch_screen(), false).release(0, at, window).commit(true);
        frames(2);
    }
    std::string first_player() { return game->ravu.state["owned"][0].get<std::string>(); }
    std::string toast() const { return game->feed.empty() ? std::string() : game->feed.front(); }
};

TEST_F(Shop, HomeTileOpensTheShopUnderTheOverlayAndRetourGoesHome) {
    // Kept to prove at the end that the same home page is back, not a rebuilt one.
    QWidget* page = game->scene_ui;
    ASSERT_NE(button("BOUTIQUE"), nullptr);
    EXPECT_TRUE(button("BOUTIQUE")->isEnabled());
    ASSERT_TRUE(tap("BOUTIQUE"));
    EXPECT_NE(game->loading_status, nullptr);
    frames(12);
    ASSERT_NE(gallery(), nullptr);
    EXPECT_EQ(gallery()->category, "mask_model");
    EXPECT_FALSE(gallery()->owned_only);
    EXPECT_FALSE(find_label(game->modal, "BOUTIQUE")->isVisible())
        << "the mode selector takes the title's place";
    EXPECT_EQ(game->modal->property("music_context").toString(), QStringLiteral("shop"));
    EXPECT_EQ(gallery()->wallet->text(), QStringLiteral("20 crédits"));
    // Without this check the loop below would pass on an empty shop.
    EXPECT_FALSE(gallery()->tiles.empty());
    for (const auto& t : gallery()->tiles)
        EXPECT_FALSE(CosmeticStore::owned(game->ravu, "mask_model", t.id)) << t.id;
    EXPECT_TRUE(button("Cadeau +5")->isEnabled()) << "claims today's gift";
    ASSERT_TRUE(tap("RETOUR"));
    frames(3);
    EXPECT_EQ(game->modal, nullptr);
    EXPECT_EQ(game->scene_ui, page);
}

TEST_F(Shop, PurchaseWritesBothListsAndTheItemLeavesTheShop) {
    club([](json& s) { s["credits"] = 200; });
    EquipmentGallery* g = open_shop({{"category", "kit"}});
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(listed("lagon")) << "owned";
    EXPECT_TRUE(listed("corail"));
    const std::string before = file_text();
    tap_tile("corail");
    EXPECT_EQ(g->selected_id, "corail");
    EXPECT_EQ(g->action->text(), QStringLiteral("Acheter · 20 crédits"));
    EXPECT_EQ(g->detail->text(), QStringLiteral("Corail · À essayer"));
    EXPECT_EQ(file_text(), before) << "trying saves nothing";
    // Any value but 0 will do: it tells a kept scroll position from one reset when the list loses
    // the bought tile.
    g->scroll->set_scroll(30);
    ASSERT_TRUE(g->action->isEnabled());
    g->action->click();
    frames(2);
    // Read back from disk, so a purchase made only in memory would fail here. The price is 20: 200
    // - 20 = 180.
    const json saved = file();
    EXPECT_EQ(saved["credits"], 180);
    EXPECT_TRUE(jr::list_has(saved["cosmetics_owned"], "kit:corail"));
    EXPECT_TRUE(jr::list_has(saved["cosmetics_purchased"], "kit:corail"));
    EXPECT_EQ(saved["kit"], "corail") << "bought, then equipped";
    EXPECT_FALSE(listed("corail"));
    EXPECT_EQ(g->scroll->scroll(), 30);
    EXPECT_EQ(g->selected_id, "");
    EXPECT_EQ(g->action->text(), QStringLiteral("Choisir un article"));
    EXPECT_FALSE(g->action->isEnabled());
    EXPECT_EQ(toast(), "Équipement ajouté à ton inventaire.");
    // Inventory lists only owned items, the bought one among them.
    g->set_mode(true);
    for (const auto& id : tile_ids())
        EXPECT_TRUE(CosmeticStore::owned(game->ravu, "kit", id)) << id;
    EXPECT_TRUE(listed("corail"));
    EXPECT_EQ(game->modal->property("music_context").toString(), QStringLiteral("inventory"));
}

TEST_F(Shop, CreditsThatDropBeforeThePressRefuseAndKeepTheFile) {
    club([](json& s) { s["credits"] = 200; });
    EquipmentGallery* g = open_shop({{"category", "kit"}});
    g->try_item("soleil");
    ASSERT_TRUE(g->action->isEnabled());
    game->ravu.state["credits"] = 10; // spent elsewhere, no frame since
    const std::string before = file_text();
    // Called directly, with no frame since the drop, so the button is still enabled from the
    // balance of 200 and the refusal has to come from `buy()` itself.
    g->buy();
    EXPECT_EQ(toast(), "Crédits insuffisants. Gagne des matchs pour compléter ton épargne.");
    EXPECT_EQ(file_text(), before);
    EXPECT_TRUE(listed("soleil"));
    // The next frame shows the balance and disables the purchase.
    frame(1.0 / 60);
    EXPECT_EQ(g->wallet->text(), QStringLiteral("10 crédits"));
    EXPECT_FALSE(g->action->isEnabled());
}

TEST_F(Shop, BrowsingOnlyPreviewsItNeverEquipsOrSaves) {
    club([](json& s) { s["credits"] = 200; });
    // Taken before the shop opens, so a save made by opening it would show as well.
    const std::string before = file_text();
    EquipmentGallery* g = open_shop({{"category", "kit"}});
    EXPECT_FALSE(g->selected_id.empty()) << "the first tile is shown on the figure";
    // The outfit holds the item's colour value, not its id.
    EXPECT_EQ(g->preview_outfit["kit"], CosmeticStore::item(game->ravu, "kit", g->selected_id)["color"]);
    // Inventory after trying an item not owned: the equipped item, shown, nothing saved.
    g->set_mode(true);
    EXPECT_EQ(g->selected_id, "lagon");
    g->show_category("pants");
    g->show_category("jersey_pattern");
    g->set_mode(false);
    g->show_category("mask_model");
    EXPECT_EQ(file_text(), before);
    // The file alone isn't enough: an item equipped in memory without a save would leave it
    // unchanged.
    EXPECT_EQ(game->ravu.state["kit"], "lagon");
}

TEST_F(Shop, OwnedTileTapsEquipThePlayerOrTheTeam) {
    own("headband:noir");
    own("kit:corail");
    const std::string id = first_player();
    ASSERT_TRUE(game->open("player_style", {{"player", id}}));
    frames(2);
    EquipmentGallery* g = gallery();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->category, "headband");
    EXPECT_TRUE(g->owned_only);
    EXPECT_EQ(g->player_id, id);
    // In the inventory the tap itself equips and saves; no press on the action button follows.
    tap_tile("noir");
    json saved = file();
    EXPECT_EQ(saved["player_styles"][id]["headband"], "noir");
    EXPECT_EQ(saved["headband"], "classic") << "the team keeps its own";
    // The jersey colour is shared: with a player chosen it changes the whole team.
    g->show_category("kit");
    tap_tile("corail");
    saved = file();
    EXPECT_EQ(saved["kit"], "corail");
    EXPECT_FALSE(saved["player_styles"][id].contains("kit"));
    // "Équipe entière": the team's equipment.
    g->choose_player("");
    g->show_category("headband");
    tap_tile("noir");
    EXPECT_EQ(file()["headband"], "noir");
    EXPECT_EQ(g->action->text(), QStringLiteral("Équipé"));
    // Not for a player the team does not own.
    game->close_modal();
    // `open` returns true although no modal appears, so its result doesn't tell whether a page was
    // shown.
    EXPECT_TRUE(game->open("player_style", {{"player", "personne"}}));
    EXPECT_EQ(game->modal, nullptr);
}

TEST_F(Shop, AnXpRewardOpensOnItsItemAndTheWayBackReopensTheList) {
    own("mask:fume");
    EquipmentGallery* g = open_shop({{"category", "mask"}, {"item", "fume"}, {"back", "xp_rewards"}});
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->category, "mask");
    EXPECT_EQ(file()["mask"], "fume") << "an owned reward is equipped for the team at once";
    // Two ways back are tried, this call and the RETOUR button below; both must lead to the page
    // named by "back".
    game->navigate_back();
    EXPECT_NE(game->modal, nullptr);
    EXPECT_TRUE(titled("TES RÉCOMPENSES XP"));
    open_shop({{"category", "mask"}, {"item", "fume"}, {"back", "xp_rewards"}});
    ASSERT_TRUE(tap("RETOUR"));
    frames(3);
    EXPECT_TRUE(titled("TES RÉCOMPENSES XP"));
}

TEST_F(Shop, TriedItemsStayUntilAnotherPlayerAndFamiliesRememberTheirCategory) {
    EquipmentGallery* g = open_shop({{"category", "kit"}});
    g->try_item("corail");
    g->show_category("pants");
    g->try_item("sable");
    g->show_category("mask_frame");
    EXPECT_EQ(g->preview_outfit["kit"], "fc7869");
    EXPECT_EQ(g->preview_outfit["pants"], "c9b48a");
    EXPECT_EQ(g->stage->actor().kit, "fc7869") << "the figure wears it";
    g->choose_family("jersey");
    EXPECT_EQ(g->category, "kit");
    g->show_category("jersey_pattern");
    g->choose_family("mask");
    EXPECT_EQ(g->category, "mask_frame");
    g->choose_family("jersey");
    // The jersey family opened on "kit" a moment ago; it now gives the category shown last, so the
    // memory follows each visit.
    EXPECT_EQ(g->category, "jersey_pattern");
    g->choose_family("loader");
    EXPECT_EQ(g->category, "loader_model") << "the default of a family not shown yet";
    g->choose_player(first_player());
    // The new page may preview an item of its own, hence one entry at most; the tried "corail" and
    // "sable" must be gone.
    EXPECT_TRUE(g->preview_choices.size() <= 1u) << "only what the new page previews";
    EXPECT_EQ(g->preview_outfit["pants"], game->ravu.outfit(first_player())["pants"]);
    // A category the gallery doesn't accept leaves the current page in place.
    g->show_category("cape");
    EXPECT_EQ(g->category, "loader_model");
}

TEST_F(Shop, TheFigureTurnsByItselfUntilItIsGrabbed) {
    EquipmentGallery* g = open_shop({{"category", "kit"}});
    ASSERT_TRUE(g->has_figure());
    const double yaw = g->stage->yaw();
    frame(0.5);
    // Half a second turns the figure by 0.09, a rate of 0.18 per second.
    EXPECT_NEAR(g->stage->yaw() - yaw, 0.09, 1e-6);
    QTest::mousePress(g->view, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(g->view, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(g->manual);
    const double held = g->stage->yaw();
    // Left to itself the figure would have turned by 5 × 0.09 = 0.45 in these frames.
    frames(5, 0.5);
    EXPECT_DOUBLE_EQ(g->stage->yaw(), held);
    // A credit change made elsewhere shows at the next frame.
    game->ravu.state["credits"] = 77;
    frame(1.0 / 60);
    EXPECT_EQ(g->wallet->text(), QStringLiteral("77 crédits"));
}

TEST_F(Shop, IdentityPageSavesNameAndNumberAndRefusesControlCharacters) {
    EquipmentGallery* g = open_shop({{"category", "identity"}});
    ASSERT_NE(g, nullptr);
    EXPECT_NE(find_label(game->modal, "Choisis un joueur en haut pour inscrire son nom et son numéro."),
              nullptr);
    EXPECT_EQ(g->action->text(), QStringLiteral("Enregistrer"));
    EXPECT_FALSE(g->action->isEnabled());
    const std::string id = first_player();
    g->choose_player(id);
    ASSERT_NE(g->name_field, nullptr);
    EXPECT_EQ(g->detail->text(), QStringLiteral("Marquage individuel"));
    // Checked before any frame runs, since the figure's own turning would add to the angle.
    EXPECT_NEAR(g->stage->yaw(), 0.15 * M_PI, 1e-9);
    // Each edit shows on the figure at once, unsaved.
    const std::string before = file_text();
    g->name_field->setText(QStringLiteral("TEST"));
    // `setText` doesn't emit `textEdited`, which Qt keeps for typing, so the signal is sent by
    // hand. The spin box below needs no such help: `setValue` emits its change signal.
    emit g->name_field->textEdited(QStringLiteral("TEST"));
    g->number_field->setValue(7);
    EXPECT_EQ(g->stage->actor().look["shirt_name"], "TEST");
    EXPECT_EQ(g->stage->actor().look["number"], 7);
    EXPECT_EQ(file_text(), before);
    ASSERT_TRUE(tap("Enregistrer"));
    frames(2);
    EXPECT_EQ(file()["player_styles"][id]["shirt_name"], "TEST");
    EXPECT_EQ(file()["player_styles"][id]["number"], 7);
    EXPECT_EQ(toast(), "Nom et numéro enregistrés.");

    const std::string saved = file_text();
    g->name_field->setText(QStringLiteral("A\tB"));
    g->buy();
    // `rfind` with position 0 tests for a prefix, so the message may go on with a reason.
    EXPECT_EQ(toast().rfind("Nom et numéro non enregistrés.", 0), 0u) << toast();
    EXPECT_EQ(g->name_field->text(), QStringLiteral("A\tB")) << "the field keeps what was typed";
    EXPECT_EQ(file_text(), saved);

    // The common equipment again: the player's overrides go, his name and number stay.
    own("headband:noir");
    // Gives the player an override, so the reset below has something to remove.
    ASSERT_TRUE(PlayerStyle::equip(game->ravu, id, "headband", "noir"));
    ASSERT_TRUE(tap("Reprendre l’équipement commun"));
    frames(2);
    const json style = file()["player_styles"][id];
    EXPECT_FALSE(style.contains("headband"));
    EXPECT_EQ(style["shirt_name"], "TEST");
    EXPECT_EQ(style["number"], 7);
    EXPECT_EQ(toast(), "Équipement commun rétabli.");
}

TEST_F(Shop, WarmUpBuildsOneFigureOnceAndWaitsForTheEndOfAMatch) {
    // The warm-up mark belongs to the whole process, not to one game object, so an earlier test
    // could have left it set.
    EquipmentGallery::forget_warm_up();
    ASSERT_TRUE(game->start_match(false));
    EquipmentGallery::warm_later(*game);
    // A real wait that runs the event loop; no game frame is stepped here.
    QTest::qWait(850);
    EXPECT_FALSE(EquipmentGallery::warmed()) << "never during a match";
    game->show_menu(); // the home page asks again
    frames(1);
    QTest::qWait(850);
    EXPECT_TRUE(EquipmentGallery::warmed());
    EXPECT_NE(game->findChild<QObject*>(QStringLiteral("GalleryWarmup")), nullptr);
    frames(4);
    pump();
    EXPECT_EQ(game->findChild<QObject*>(QStringLiteral("GalleryWarmup")), nullptr)
        << "freed after three frames";
    EquipmentGallery::warm_later(*game);
    QTest::qWait(850);
    EXPECT_EQ(game->findChild<QObject*>(QStringLiteral("GalleryWarmup")), nullptr) << "once per run";
}

TEST_F(Shop, TheGiftWaitsForItsAnswerAndAFailureKeepsIt) {
    LiveopsController* live = game->online->liveops;
    Online* client = game->online->client;
    ASSERT_TRUE(live && client);
    // Signed in against a port where nothing answers: the claim fails after a real round trip.
    client->origin = "http://127.0.0.1:9";
    client->endpoint = client->origin + "/game-api";
    client->token = "token";
    open_shop(json::object());
    // Found by object name, which doesn't depend on the button's text.
    auto* gift = game->modal->findChild<MenuButton*>(QStringLiteral("DailyGift"));
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->text(), QStringLiteral("Cadeau +5"));
    ASSERT_TRUE(gift->isEnabled());
    gift->click();
    // Checked straight after the click, with no frame between, so the button must be disabled by
    // the click itself.
    EXPECT_FALSE(gift->isEnabled()) << "no second claim while one is under way";
    EXPECT_TRUE(live->claiming);
    // Frames step the game and the wait lets the network answer arrive. The limit of 500 rounds,
    // at least 2.5 seconds in all, keeps a claim that never ends from hanging the test.
    for (int i = 0; i < 500 && live->claiming; ++i) {
        frames(1);
        QTest::qWait(5);
    }
    ASSERT_FALSE(live->claiming);
    EXPECT_TRUE(gift->isEnabled());
    EXPECT_EQ(gift->text(), QStringLiteral("Cadeau +5")) << "a failed claim keeps the gift";
    client->token.clear();
}

} // namespace
} // namespace velkora::test
