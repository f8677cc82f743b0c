/*
 * Checks the home page from its tile texts to the set-up of a friendly match. The text functions
 * are tested alone on JSON states; the other tests show the page, run frames at 60 a second and
 * tap as a player would. Choices are followed from the tap to the game's fields, the profile file
 * and, after a restart on the same folder, back to the buttons. Screens behind the tiles are
 * replaced where needed by openers that record their arguments, so a route can be checked without
 * opening its target.
 */
#include <QCheckBox>
#include <fstream>

#include "engine/layout_store.h"
#include "screens_fixture.h"
#include "shell/kit_label.h"
#include "shell/menu_palette.h"

namespace velkora::test {
namespace {

// qobject_cast gives null for a null label as well as for a plain QLabel. Both end in an invalid
// colour, which matches none of the expected inks.
QColor ink_of(QLabel* l) {
    auto* k = qobject_cast<KitLabel*>(l);
    return k ? k->ink() : QColor();
}

// Shows what was really saved. Callers read it with value() and a default that differs from the
// expected value, so a missing key fails the check.
json read_profile(const std::filesystem::path& folder) {
    std::ifstream in(folder / "profil.json");
    return json::parse(in, nullptr, false);
}

// Needs no fixture, since both functions take the state as an argument and build a string without
// a running game.
TEST(HomeTexts, DailyTilesFollowTheLiveOpsState) {
    EXPECT_EQ(HomeMenu::gift_text(nullptr), QStringLiteral("CADEAU QUOTIDIEN\n+5 crédits gratuits"));
    EXPECT_EQ(HomeMenu::gift_text({{"daily_claimed", true}}), QStringLiteral("CADEAU RÉCUPÉRÉ\nÀ demain"));
    // A string is not the boolean true, so the gift still counts as unclaimed.
    EXPECT_EQ(HomeMenu::gift_text({{"daily_claimed", "oui"}}),
              QStringLiteral("CADEAU QUOTIDIEN\n+5 crédits gratuits"));
    // The first challenge alone is shown. Its count is held between 0 and the target, so 4 of 3
    // reads 3 / 3 and -2 reads 0, and a target that is not a number reads 0. The name is cut to 20
    // characters, and a missing name leaves the line break with nothing after it.
    const struct {
        json state;
        const char* text;
    } cases[] = {
        {nullptr, "DÉFI DU JOUR\nVoir mes objectifs"},
        {{{"challenges", json::array()}}, "DÉFI DU JOUR\nVoir mes objectifs"},
        {{{"challenges", {{{"count", 4}, {"target", 3}, {"name", "Élimine trois adversaires d’un coup"}}}}},
         "DÉFI · 3 / 3\nÉlimine trois advers"},
        {{{"challenges", {{{"count", 1}, {"target", 5}, {"name", "Gagne"}}, {{"count", 9}, {"target", 9}}}}},
         "DÉFI · 1 / 5\nGagne"},
        {{{"challenges", {{{"count", -2}, {"target", "x"}}}}}, "DÉFI · 0 / 0\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HomeMenu::challenge_text(c.state), QString::fromUtf8(c.text)) << c.state.dump();
}

class Home : public ScreensTest {};

TEST_F(Home, EveryEntryWithItsRoleLook) {
    shown();
    HomeMenu* h = home();
    ASSERT_NE(h, nullptr);
    for (const char* role : {"play", "profile", "team", "recruit", "shop", "friends", "rewards", "challenges",
                             "daily", "daily_gift", "quit", "learn", "layouts", "workshop"}) {
        // Has to stop the test: the lookups below use operator[], which would add a null button
        // for a missing role and then dereference it.
        ASSERT_TRUE(h->role_buttons.count(role)) << role;
    }
    EXPECT_EQ(h->role_buttons["team"]->box(MenuButton::Normal).fill, QColor(0x24, 0x77, 0xa5));
    EXPECT_EQ(h->role_buttons["friends"]->font_color(MenuButton::Normal), QColor(0xff, 0xfd, 0xf8));
    EXPECT_EQ(Logical::font_size(h->role_buttons["play"]), 31);
    EXPECT_TRUE(h->role_buttons["play"]->shine());
    EXPECT_FALSE(h->role_buttons["profile"]->shine());
    EXPECT_EQ(h->role_buttons["profile"]->box(MenuButton::Normal).fill, QColor(Qt::white));
    EXPECT_EQ(h->role_buttons["challenges"]->box(MenuButton::Normal).fill, QColor(0x24, 0x77, 0xa5));
    EXPECT_EQ(h->role_buttons["daily_gift"]->box(MenuButton::Normal).fill, QColor(0xff, 0xcf, 0x48));
    EXPECT_EQ(h->role_buttons["quit"]->box(MenuButton::Normal).fill, MenuPalette::PAPER);
    QLabel* title = find_label(h->role_buttons["team"], "MON ÉQUIPE");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Logical::font_size(title), 23);
    EXPECT_EQ(ink_of(find_label(h->content, "DAV UZUZ")), QColor(0x21, 0x76, 0x9e));
    EXPECT_EQ(ink_of(find_label(h->content, "VELKORA RAVU")), QColor(0x16, 0x3b, 0x55));
    // The values of a new club, which the refresh at the end of the test must replace.
    EXPECT_EQ(h->wallet->text(), QStringLiteral("20 CRÉDITS"));
    EXPECT_EQ(h->experience->text(), QStringLiteral("NIV. 1 · 0 XP"));
    EXPECT_EQ(h->league_label->text(), QStringLiteral("LIGUE D4 · SAISON 1"));
    EXPECT_EQ(h->team_label->text(), QStringLiteral("MON RAVU"));
    EXPECT_EQ(h->scroller->content_size().height(), HomeMenu::CONTENT_H);
    // Right after the page is shown the gift reads its short form; half a second later the
    // refreshed one.
    EXPECT_EQ(h->daily_gift_card->text(), QStringLiteral("CADEAU QUOTIDIEN\n+5 crédits"));
    EXPECT_EQ(h->daily_card->text(), QStringLiteral("DÉFI DU JOUR"));
    frame(0);
    // 29 frames are 0.483 s, just before the half-second refresh; the two after them make 0.517 s,
    // just past it.
    frames(29);
    EXPECT_EQ(h->daily_gift_card->text(), QStringLiteral("CADEAU QUOTIDIEN\n+5 crédits"));
    frames(2);
    EXPECT_EQ(h->daily_gift_card->text(), QStringLiteral("CADEAU QUOTIDIEN\n+5 crédits gratuits"));
    EXPECT_EQ(h->daily_card->text(), QStringLiteral("DÉFI DU JOUR\nVoir mes objectifs"));
    // The refresh follows the club.
    game->ravu.state["credits"] = 57;
    game->ravu.state["xp"] = 260;
    // 31 frames last longer than half a second, so a refresh falls within them wherever the timer
    // stood.
    frames(31);
    EXPECT_EQ(h->wallet->text(), QStringLiteral("57 CRÉDITS"));
    EXPECT_EQ(h->experience->text(), QStringLiteral("NIV. 2 · 260 XP"));
}

TEST_F(Home, EntriesWithoutTheirScreenLeadNowhere) {
    shown();
    frame(0);
    frames(31); // the daily tile's refreshed text
    // Remembered so the loop can tell that a tap on a disabled tile did not change the page.
    QWidget* page = game->scene_ui;
    // The club screen is installed: its two tiles are live.
    EXPECT_TRUE(button("MON ÉQUIPE")->isEnabled());
    EXPECT_TRUE(button("RECRUTER")->isEnabled());
    for (const char* text : {"MES AMIS", "Mon compte", "DÉFI DU JOUR\nVoir mes objectifs"}) {
        ASSERT_NE(button(QString::fromUtf8(text)), nullptr) << text;
        EXPECT_FALSE(button(QString::fromUtf8(text))->isEnabled()) << text << " is shown disabled";
        // Success here means that the button was found and tapped, not that it reacted.
        ASSERT_TRUE(tap(QString::fromUtf8(text)));
        // As many frames as the live tile gets below before its opener is checked, so a late
        // opening would show up here too.
        frames(6);
        EXPECT_EQ(game->scene_ui, page) << text;
        EXPECT_EQ(game->modal, nullptr) << text;
        EXPECT_EQ(game->loading_status, nullptr) << text;
    }
    // The captain picture inside the disabled account card still opens its chooser.
    EXPECT_TRUE(button(QStringLiteral("Changer l’image du capitaine"))->isEnabled());
    // Once a screen registers its opener, the tile is enabled at the next frame and opens it under the
    // loading overlay.
    json asked;
    // Keeps the arguments and opens no screen, which leaves the tile's choice of section to be
    // read.
    game->openers["ravu"] = [&](const json& args) { asked = args; };
    frame(0);
    EXPECT_TRUE(button("RECRUTER")->isEnabled());
    ASSERT_TRUE(tap("RECRUTER"));
    // The overlay appears with the tap itself; the opener's arguments are checked some frames
    // later.
    EXPECT_NE(game->loading_status, nullptr);
    frames(6);
    EXPECT_EQ(asked.value("section", ""), "market");
}

TEST_F(Home, FriendlySetUpSavesItsChoicesAndShowsThemAfterARestart) {
    shown();
    ASSERT_TRUE(tap("JOUER"));
    ASSERT_NE(game->modal, nullptr);
    EXPECT_NE(find_label(game->modal, "À TOI DE JOUER"), nullptr);
    ASSERT_TRUE(tap("MATCH AMICAL"));
    EXPECT_NE(find_label(game->modal, "MATCH AMICAL"), nullptr);
    EXPECT_EQ(game->modal->property("music_context").toString(), QStringLiteral("friendly"));
    ASSERT_TRUE(tap("QROV · Difficile"));
    EXPECT_EQ(game->level, 2);
    // Saved at the moment of the tap, without waiting for the match to start or the modal to
    // close.
    EXPECT_EQ(read_profile(folder).value("level", -1), 2);
    EXPECT_EQ(button("QROV · Difficile")->box(MenuButton::Normal).fill, QColor(0xff, 0xdc, 0x79));
    // The choices exclude each other, so the level not chosen must go back to the plain fill.
    EXPECT_EQ(button("PACIFIC TRESKAL · Facile")->box(MenuButton::Normal).fill, MenuPalette::PAPER);
    ASSERT_TRUE(tap("2 POINTS · 5 MIN"));
    EXPECT_EQ(game->match_format, 2);
    EXPECT_EQ(button("2 POINTS · 5 MIN")->box(MenuButton::Normal).fill, QColor(0xff, 0xdc, 0x79));
    auto* counted = game->modal->findChild<QCheckBox*>("CountedPaint");
    ASSERT_NE(counted, nullptr);
    EXPECT_FALSE(counted->isChecked());
    QTest::mouseClick(counted, Qt::LeftButton, {}, counted->rect().center());
    EXPECT_TRUE(game->match_counted);
    EXPECT_EQ(read_profile(folder).value("match_counted", false), true);
    // The expected field name comes from the game's own selection, so the test does not depend on
    // which layout leads the catalogue.
    const json layout = game->selected_layout_record();
    EXPECT_NE(find_label(game->modal, QString::fromStdString(layout["nom"].get<std::string>())), nullptr);
    // Back returns to the chooser, then closes it.
    game->navigate_back();
    EXPECT_NE(find_label(game->modal, "À TOI DE JOUER"), nullptr);
    game->navigate_back();
    EXPECT_EQ(game->modal, nullptr);
    // A restart shows the saved choices.
    game.reset();
    // The folder outlives the game, so the new one loads the profile written above. Buttons and
    // modals found earlier went with the old game.
    shown();
    home()->show_friendly();
    EXPECT_EQ(game->level, 2);
    EXPECT_EQ(button("QROV · Difficile")->box(MenuButton::Normal).fill, QColor(0xff, 0xdc, 0x79));
    EXPECT_EQ(button("4 POINTS · 10 MIN")->box(MenuButton::Normal).fill, MenuPalette::PAPER);
    EXPECT_TRUE(game->modal->findChild<QCheckBox*>("CountedPaint")->isChecked());
}

TEST_F(Home, EnterWithoutFiveStartersStaysWithTheNotice) {
    shown();
    frame(0);
    // A copy, since benching a player changes the squad held in the state.
    const json squad = game->ravu.state["squad"];
    // Taking one player out leaves four starters, one too few to enter the field.
    ASSERT_TRUE(game->ravu.bench(squad[2].get<std::string>()));
    json asked;
    game->openers["ravu"] = [&](const json& args) { asked = args; };
    home()->show_friendly();
    ASSERT_TRUE(tap("ENTRER SUR LE TERRAIN"));
    frames(8);
    EXPECT_EQ(game->sim, nullptr);
    EXPECT_EQ(game->modal, nullptr);
    // If the opener never ran, `asked` is still null and value() throws, which fails the test as
    // well.
    EXPECT_EQ(asked.value("section", ""), "team");
    ASSERT_FALSE(game->feed.empty());
    EXPECT_EQ(game->feed.front(), "Choisis cinq joueurs avant de lancer le match.");
    ASSERT_NE(game->notice_label, nullptr);
    EXPECT_TRUE(game->notice_label->isVisible());
    frames(240); // 4 s later the notice has gone
    EXPECT_FALSE(game->notice_label->isVisible());
}

TEST_F(Home, DamagedClubSaveNoticeIsShownWhole) {
    { std::ofstream(folder / "ravu.json") << "{}"; }
    // The braces above close the stream, so the file is complete on disk when the club loads it.
    // Its content is valid JSON, so it is rejected for lacking a club's data and not for its
    // syntax.
    shown();
    frames(2);
    ASSERT_FALSE(game->ravu.rejected_file.empty());
    ASSERT_NE(game->notice_label, nullptr);
    QLabel* notice = game->notice_label;
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text().toStdString(), game->ravu.notice);
    // The player must be told the name of the rejected file, so the text has to contain it.
    EXPECT_NE(game->ravu.notice.find(game->ravu.rejected_file), std::string::npos);
    // Every wrapped line fits inside the pill, which stays on the page and keeps its bottom.
    const QRect inside = notice->contentsRect();
    // Measures the text with word wrap inside the label's contents. The label's own heightForWidth
    // is checked as well, which also takes its margins into account.
    const QRect need =
        notice->fontMetrics().boundingRect(inside, Qt::TextWordWrap | Qt::AlignCenter, notice->text());
    EXPECT_LE(need.height(), inside.height());
    EXPECT_LE(notice->heightForWidth(notice->width()), notice->height());
    const QRectF r = Logical::rect(notice);
    EXPECT_GT(r.height(), 48);
    // A short notice sits at y 820 and is 48 high, so its bottom is 868. A longer one keeps that
    // edge and grows upwards, and its top must not leave the page.
    EXPECT_NEAR(r.bottom(), 868, 1e-9);
    EXPECT_GE(r.top(), 0);
    // A short notice afterwards takes the line's own size again.
    game->toast("Choisis cinq joueurs avant de lancer le match.");
    // Exact again, so the height taken by the long text does not stick to the next message.
    EXPECT_EQ(Logical::rect(notice), QRectF(30, 820, 390, 48));
}

TEST_F(Home, ChangingTheFieldGoesThroughTheLibraryAndBack) {
    shown();
    frame(0);
    home()->show_friendly();
    ASSERT_TRUE(tap("CHANGER DE TERRAIN"));
    QWidget* library = game->scene_ui->findChild<QWidget*>("LayoutLibrary");
    ASSERT_NE(library, nullptr);
    const auto cards = library->findChildren<QWidget*>("LayoutCard");
    ASSERT_EQ(cards.size(), static_cast<qsizetype>(game->data.layouts.size()));
    // Not the layout selected at the start, so choosing it must change something.
    const json second = game->data.layouts[1];
    QWidget* card = nullptr;
    // The card is found by its layout id and not by its place in the library.
    for (QWidget* c : cards)
        if (c->property("layout_id").toString().toStdString() == Main::layout_id_text(second)) card = c;
    ASSERT_NE(card, nullptr);
    EXPECT_NE(find_label(card, "TERRAIN DU CATALOGUE"), nullptr);
    // The first card carries the current selection before anything is chosen.
    EXPECT_NE(find_button(cards[0], "SÉLECTIONNÉ"), nullptr);
    MenuButton* choose = find_button(card, "CHOISIR");
    ASSERT_NE(choose, nullptr);
    Finger(choose).tap(centre(choose));
    // An index into data.layouts, where the second record is 1.
    EXPECT_EQ(game->selected_layout, 1);
    ASSERT_NE(game->modal, nullptr); // back on the home screen with the set-up open
    EXPECT_NE(find_label(game->modal, QString::fromStdString(second["nom"].get<std::string>())), nullptr);
    // The file keeps the layout's id and not its index, so the saved choice does not depend on the
    // order of the catalogue.
    EXPECT_EQ(read_profile(folder).value("layout_id", ""), Main::layout_id_text(second));
}

} // namespace
} // namespace velkora::test
