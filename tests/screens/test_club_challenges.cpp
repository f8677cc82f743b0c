// The club's tactical challenges and XP rewards screens, opened from the home page and from the
// match result.
#include <QLabel>

#include "engine/simulation.h"
#include "platform/qt/logical.h"
#include "ravu/cosmetic_store.h"
#include "ravu/ui/xp_rewards_screen.h"
#include "screens_fixture.h"
#include "shell/kit_panel.h"
#include "shell/scroll_list.h"

namespace velkora::test {
namespace {

// Keeps the home page's widget so a test can tell that closing a modal led back to that same page
// and not to a rebuilt one.
class ClubScreens : public ScreensTest {
protected:
    // Set by open_home and compared by pointer in back_home, so open_home has to run first.
    QWidget* page = nullptr;
    void open_home() {
        shown();
        frame(0);
        page = game->scene_ui;
    }
    // Searches below root by object name. A null root or a missing label gives an empty string, so
    // the caller's text comparison fails without a null dereference.
    QString text_in(QWidget* root, const char* object_name) {
        auto* l = root ? root->findChild<QLabel*>(QString::fromUtf8(object_name)) : nullptr;
        return l ? l->text() : QString();
    }
    // Taps RETOUR inside the modal and expects the page to be uncovered again. A failed ASSERT
    // returns from this helper alone; the calling test goes on.
    void back_home() {
        MenuButton* back = find_button(game->modal, QStringLiteral("RETOUR"));
        ASSERT_NE(back, nullptr);
        Finger(back).tap(centre(back));
        frames(2);
        EXPECT_EQ(game->modal, nullptr);
        EXPECT_EQ(game->scene_ui, page);
    }
};

TEST_F(ClubScreens, ChallengesShowEachMilestoneOfTheActiveTeam) {
    open_home();
    game->ravu.state["name"] = "LES ORAGES";
    // A claimed entry joins family and milestone with a colon. Dorito has 250 but no claimed
    // entry, which separates a milestone that is reached from one that is claimed.
    game->ravu.state["challenges"] = {{"counts", {{"intact", 7}, {"snake", 1}, {"dorito", 250}}},
                                      {"claimed", {"snake:1"}},
                                      {"seen", json::object()}};
    ASSERT_TRUE(tap(QStringLiteral("DÉFIS TACTIQUES  ›")));
    frames(2);
    ASSERT_TRUE(titled("DÉFIS TACTIQUES"));
    EXPECT_NE(find_label(game->modal, QStringLiteral("Des points réussis, des crédits gagnés.\nProgression "
                                                     "propre à LES ORAGES.")),
              nullptr);
    // The shown count stops at the milestone, so 250 dorito reads 10 / 10 on the second card. A
    // claimed card replaces the count with VALIDÉ.
    const struct {
        const char* card;
        const char* status;
        bool claimed;
        // Count over milestone times 362, capped at the full track and never under 2: 250 / 1000
        // gives 90.5, while 1 / 1000 would give 0.362 and is drawn 2 wide.
        double fill; // width of the bar on its 362 track
    } cards[] = {
        {"Challenge_intact_10", "7 / 10 · +10 CRÉDITS", false, 362 * 0.7},
        {"Challenge_intact_100", "7 / 100 · +40 CRÉDITS", false, 362 * 0.07},
        {"Challenge_intact_1000", "7 / 1000 · +150 CRÉDITS", false, 2.534},
        {"Challenge_snake_1", "VALIDÉ · +2 CRÉDITS", true, 362},
        {"Challenge_snake_10", "1 / 10 · +10 CRÉDITS", false, 36.2},
        {"Challenge_snake_100", "1 / 100 · +40 CRÉDITS", false, 3.62},
        {"Challenge_snake_1000", "1 / 1000 · +150 CRÉDITS", false, 2},
        {"Challenge_dorito_1", "1 / 1 · +2 CRÉDITS", false, 362},
        {"Challenge_dorito_10", "10 / 10 · +10 CRÉDITS", false, 362},
        {"Challenge_dorito_100", "100 / 100 · +40 CRÉDITS", false, 362},
        {"Challenge_dorito_1000", "250 / 1000 · +150 CRÉDITS", false, 90.5},
    };
    auto* list = game->modal->findChild<ScrollList*>();
    ASSERT_NE(list, nullptr);
    // Direct children only, because the cards hold further KitPanels such as ProgressFill that a
    // recursive search would count too. The eleven are the rows of the table above.
    EXPECT_EQ(list->findChildren<KitPanel*>(QString(), Qt::FindDirectChildrenOnly).size(), 11u);
    // Starts below zero so that a first card at y 0 passes the strict comparison.
    double last_y = -1;
    for (const auto& c : cards) {
        SCOPED_TRACE(c.card);
        auto* card = list->findChild<KitPanel*>(QString::fromUtf8(c.card));
        ASSERT_NE(card, nullptr);
        EXPECT_GT(Logical::rect(card).y(), last_y) << "in the order of the families and milestones";
        last_y = Logical::rect(card).y();
        EXPECT_EQ(text_in(card, "Status"), QString::fromUtf8(c.status));
        // The fill follows the claim and not the progress: Challenge_dorito_1 has a full bar and
        // still stays white.
        EXPECT_EQ(card->box().fill, c.claimed ? QColor(0xdf, 0xf5, 0xe3) : QColor(Qt::white));
        auto* fill = card->findChild<KitPanel*>(QStringLiteral("ProgressFill"));
        ASSERT_NE(fill, nullptr);
        EXPECT_NEAR(Logical::rect(fill).width(), c.fill, 0.01);
    }
    back_home();
}

TEST_F(ClubScreens, XpRewardsListWhatXpUnlocksAndOpenTheShop) {
    open_home();
    // An item of 300 XP shows its requirement until the club holds 300 XP.
    game->ravu.catalogue["cosmetics"]["headwear"].push_back(
        {{"id", "palier"}, {"nom", "Palier"}, {"prix", 40}, {"xp_required", 300}, {"color", "aa5500"}});
    // One XP short of the new item. The XP is written straight into the state, so grant_rewards is
    // called by hand to bring the owned items up to date.
    game->ravu.state["xp"] = 299;
    CosmeticStore::grant_rewards(game->ravu);
    // The list shows its messages on a label inside the modal. This pointer lets the last check
    // prove that notice_label is handed back to the page.
    const QLabel* page_notice = game->notice_label.data();
    ASSERT_TRUE(tap(QStringLiteral("RÉCOMPENSES XP  ›")));
    frames(2);
    ASSERT_TRUE(titled("TES RÉCOMPENSES XP"));
    auto* level = game->modal->findChild<QLabel*>(QStringLiteral("XpLevel"));
    ASSERT_NE(level, nullptr) << "the XP header under the title";
    EXPECT_TRUE(level->text().endsWith(QStringLiteral(" · 299 XP"))) << level->text().toStdString();
    // Looks in the current modal at each call, so it still works after the screen is closed and
    // shown again, when earlier card pointers no longer hold.
    auto card = [&](const char* name) {
        return game->modal->findChild<MenuButton*>(QString::fromUtf8(name));
    };
    ASSERT_NE(card("XpReward_headwear_palier"), nullptr);
    EXPECT_EQ(text_in(card("XpReward_headwear_palier"), "Status"), QStringLiteral("300 XP · ESSAYER ›"));
    EXPECT_EQ(text_in(card("XpReward_headwear_sable"), "Status"), QStringLiteral("ACQUIS · ESSAYER ›"));
    EXPECT_EQ(card("XpReward_headwear_classic"), nullptr) << "0 XP items are not rewards";
    EXPECT_EQ(card("XpReward_headwear_sable")->box(MenuButton::Normal).fill, QColor(0xd9, 0xf3, 0xdf));
    EXPECT_EQ(card("XpReward_headwear_palier")->box(MenuButton::Normal).fill, QColor(0xee, 0xe6, 0xfb));
    EXPECT_NE(find_label(card("XpReward_headwear_palier"), QStringLiteral("Couleur du bonnet")), nullptr);
    EXPECT_NE(find_label(card("XpReward_headwear_palier"), QStringLiteral("PALIER")), nullptr);

    // Rows by ascending XP, every XP item of the catalogue once.
    auto* list = game->modal->findChild<ScrollList*>();
    ASSERT_NE(list, nullptr);
    const auto rows = list->findChildren<MenuButton*>(QString(), Qt::FindDirectChildrenOnly);
    // Counted from the catalogue at run time, with the item added above included, so the expected
    // number follows the data.
    int xp_items = 0;
    for (const auto& [category, group] : CosmeticStore::GROUPS)
        for (const auto& item : game->ravu.catalogue["cosmetics"][group])
            if (item.value("xp_required", 0) > 0) ++xp_items;
    EXPECT_EQ(static_cast<int>(rows.size()), xp_items);
    // Pairs sort by y and then by XP, so cards that share a y come out in XP order whichever was
    // found first. Equal requirements are allowed.
    std::vector<std::pair<double, long long>> by_place;
    for (MenuButton* b : rows) {
        const json item = CosmeticStore::item(game->ravu, b->property("category").toString().toStdString(),
                                              b->property("item").toString().toStdString());
        // Stops before xp_required is read: item is const, and operator[] on a const json needs
        // the key to exist.
        ASSERT_FALSE(item.empty()) << b->objectName().toStdString();
        by_place.emplace_back(Logical::rect(b).y(), item["xp_required"].get<long long>());
    }
    std::sort(by_place.begin(), by_place.end());
    for (std::size_t i = 1; i < by_place.size(); ++i)
        EXPECT_LE(by_place[i - 1].second, by_place[i].second);

    // Without a shop, a tap says so instead of doing nothing.
    game->openers.erase("shop");
    MenuButton* palier = card("XpReward_headwear_palier");
    // Brings the card into view before the tap; its y within the list serves as the scroll offset.
    list->scroller()->set_scroll(Logical::rect(palier).y());
    frames(1);
    Finger(palier).tap(centre(palier));
    frames(2);
    EXPECT_TRUE(titled("TES RÉCOMPENSES XP"));
    QLabel* notice = find_label(game->modal, QStringLiteral("La boutique arrive bientôt."));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(game->feed.front(), "La boutique arrive bientôt.");

    // With the shop: its category and item, and the way back to this list.
    json asked;
    // Records its arguments and opens nothing, so the reward list stays up and `list` can still be
    // used for the glide below.
    game->openers["shop"] = [&](const json& args) { asked = args; };
    palier = card("XpReward_headwear_palier");
    Finger(palier).tap(centre(palier));
    frames(2);
    EXPECT_EQ(asked, json({{"category", "headwear"}, {"item", "palier"}, {"back", "xp_rewards"}}));

    // A tap while the list glides only stops it.
    asked = nullptr;
    TouchScroller* scroller = list->scroller();
    EXPECT_TRUE(scroller->property("consume_inertia_tap").toBool());
    scroller->set_scroll(0);
    Finger f(scroller);
    const QPoint from = centre(scroller);
    f.down(from);
    // Drags 40 pixels up per 1/64 s, about 2560 a second, so the release leaves the list gliding.
    for (int k = 1; k <= 3; ++k) {
        frame(1.0 / 64);
        f.move(from - QPoint(0, 40 * k));
    }
    f.up(from - QPoint(0, 120));
    frame(1.0 / 60);
    // Guards the premise: on a list at rest the next tap would be an ordinary one and the check on
    // `asked` would prove nothing.
    ASSERT_GT(std::fabs(scroller->velocity()), TouchScroller::GLIDE_MIN);
    f.tap(from);
    frames(2);
    EXPECT_TRUE(asked.is_null());
    EXPECT_EQ(scroller->velocity(), 0.0);

    // The card turns to owned once the XP is there.
    game->close_modal();
    // Exactly the requirement, so the bound is inclusive: 299 was refused and 300 is granted.
    game->ravu.state["xp"] = 300;
    CosmeticStore::grant_rewards(game->ravu);
    XpRewardsScreen::show(*game);
    frames(1);
    EXPECT_EQ(text_in(card("XpReward_headwear_palier"), "Status"), QStringLiteral("ACQUIS · ESSAYER ›"));
    back_home();
    EXPECT_EQ(game->notice_label.data(), page_notice) << "the page's notice line is the page's again";
}

TEST_F(ClubScreens, ChallengesFromTheResultLeadBackToIt) {
    open_home();
    game->start_match(false);
    frames(2);
    Simulation* s = game->engine_sim();
    ASSERT_NE(s, nullptr);
    // A point has to begin and end for point_history to hold a record to edit.
    s->begin_point();
    s->end_point(0, "Dernier joueur éliminé");
    // The record is changed before the next frames run, so the frame loop's handling of the ended
    // point sees these values. The reference holds only while point_history does not grow.
    PointRecord& r = s->point_history.back();
    r.eligible = true;
    // One hit each by two different players of the same point makes a single DOUBLE SNAKE, hence
    // the count of 1 below and not 2.
    r.players[0].snake_hits = 1;
    r.players[2].snake_hits = 1;
    frames(3);
    ASSERT_NE(game->modal, nullptr);
    ASSERT_TRUE(tap(QStringLiteral("DÉFIS")));
    frames(2);
    ASSERT_TRUE(titled("DÉFIS TACTIQUES"));
    auto* snake = game->modal->findChild<KitPanel*>(QStringLiteral("Challenge_snake_1"));
    ASSERT_NE(snake, nullptr);
    EXPECT_NE(find_label(snake, QStringLiteral("DOUBLE SNAKE · 1")), nullptr);
    EXPECT_EQ(text_in(snake, "Status"), QStringLiteral("VALIDÉ · +2 CRÉDITS"));
    // back_home does not fit here: it expects no modal after RETOUR, while this path must land on
    // the result, itself a modal.
    MenuButton* back = find_button(game->modal, QStringLiteral("RETOUR"));
    ASSERT_NE(back, nullptr);
    Finger(back).tap(centre(back));
    frames(2);
    ASSERT_NE(game->modal, nullptr);
    EXPECT_FALSE(titled("DÉFIS TACTIQUES"));
    EXPECT_NE(find_button(game->modal, QStringLiteral("DÉFIS")), nullptr) << "back on the result";
}

} // namespace
} // namespace velkora::test
