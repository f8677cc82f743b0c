/*
 * Tests the club screen and what opens from it, from pure rules up to whole paths through the
 * running game. The score and list rules are called directly, with no window. The rest goes
 * through the Club fixture, which opens a tab, presses buttons or emits their signals, lets frames
 * pass and then compares the widgets, the club's state and the file on disk. Many tests edit the
 * state in memory first, so the screen must be opened or refreshed afterwards to show the change,
 * and reading the club again from its path drops such edits. Save faults are set just around a
 * press and cleared before the next step, and the message feed is emptied beforehand so that an
 * exact comparison shows which messages the press caused.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <fstream>

#include "engine/simulation.h"
#include "platform/files/save_file.h"
#include "ravu/json_rules.h"
#include "screens/equipment_gallery.h"
#include "screens/mobile_profiles.h"
#include "screens/ravu_list.h"
#include "screens/ravu_ui.h"
#include "online/game_update.h"
#include "platform/android/game_update_bridge.h"
#include "platform/windows/update_host.h"
#include "shell/updater_ui.h"
#include "screens_fixture.h"
#include "shell/silent_audio.h"

namespace velkora::test {
namespace {

// Parses without exceptions: a missing or malformed file gives a discarded value, so the
// comparisons that follow fail instead of the test being thrown out of its body.
json read_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    return json::parse(in, nullptr, false);
}

// Returns the raw text for files that are not JSON. A missing file gives an empty string.
std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MobileScores, ScoreAndAverageRoundHalvesAwayFromZero) {
    // condition_physique is kept on a scale of five and multiplied by 20: 4 gives 80, and 3.49
    // gives 69.8, which rounds to 70. The other metrics are already out of 100 and are clamped to
    // 0–100; an absent one scores 0.
    EXPECT_EQ(MobileProfiles::score({{"condition_physique", 4}}, "condition_physique"), 80);
    EXPECT_EQ(MobileProfiles::score({{"condition_physique", 3.49}}, "condition_physique"), 70);
    EXPECT_EQ(MobileProfiles::score(json::object(), "vitesse"), 0);
    EXPECT_EQ(MobileProfiles::score({{"vitesse", 140}}, "vitesse"), 100);
    EXPECT_EQ(MobileProfiles::score({{"vitesse", -3}}, "vitesse"), 0);
    // Six scores of 72, one of 73 and 3.6 × 20 = 72 sum to 577, and 577 / 8 = 72.125.
    json p = {{"vitesse", 72}, {"communication", 72}, {"precision", 72}, {"coordination", 72},
              {"vision", 72},  {"sang_froid", 72},    {"poteyage", 73},  {"condition_physique", 3.6}};
    EXPECT_EQ(MobileProfiles::average(p), 72); // 72.125
    p["poteyage"] = 76;                        // the scores sum to 580
    EXPECT_EQ(MobileProfiles::average(p), 73); // 72.5
    // The divisor stays eight: 580 - 72 = 508, and 508 / 8 = 63.5, which rounds up to 64.
    p.erase("vision");                         // a missing metric counts as 0
    EXPECT_EQ(MobileProfiles::average(p), 64);
    EXPECT_EQ(MobileProfiles::metric_label("condition_physique"), QStringLiteral("Endurance"));
    EXPECT_EQ(MobileProfiles::metric_label("coordination"), QStringLiteral("Tir en mouvement"));
}

// Eight catalogue players: P0 on the field, P1 on the bench, P2 an owned market player no longer
// available, P3 an available market player of the same identity as P2, P4 a real player, P5 free
// but two leagues up, P6 retired, P7 priced with an accented name.
class ListRules : public ::testing::Test {
protected:
    // Cuts the catalogue down to its first eight players and gives them their roles. The flags go
    // into ravu.players, the records the list rules consult, and not into the catalogue entries,
    // which here supply the set and its order.
    void SetUp() override {
        ravu.setup("");
        json players = json::array();
        for (int i = 0; i < 8; ++i)
            players.push_back(ravu.catalogue["players"][i]);
        ravu.catalogue["players"] = players;
        for (int i = 0; i < 8; ++i)
            id[i] = players[i]["id"].get<std::string>();
        // Three are owned but just one is placed, so P1 and P2 count as bench players.
        ravu.state["owned"] = {id[0], id[1], id[2]};
        ravu.state["squad"] = {id[0], "", "", "", ""};
        ravu.players[id[2]].update(
            {{"market_player", true}, {"market_available", false}, {"ravu_player_id", "r2"}});
        ravu.players[id[3]].update(
            {{"market_player", true}, {"market_available", true}, {"ravu_player_id", "r2"}});
        ravu.players[id[4]]["real_player"] = true;
        ravu.players[id[5]].update({{"prix", 0}, {"league_required", 2}});
        ravu.players[id[6]]["retired"] = true;
        ravu.players[id[7]].update({{"prix", 7}, {"nom", "Émile Varsovin"}});
    }
    // Lists a tab as "P<index>:<status>" so the expectations don't depend on the catalogue's ids.
    // A filter of -1 means no league filter. The inner search has no end test: it relies on the
    // shown ids being among the eight kept by SetUp().
    std::vector<std::string> run(const std::string& tab, const QString& query = {}, int filter = -1) {
        std::vector<std::string> out;
        for (const auto& e : RavuList::entries(ravu, tab, query, filter, 24).shown) {
            int k = 0;
            while (id[k] != e.id)
                ++k;
            out.push_back("P" + std::to_string(k) + ":" + e.status.toStdString());
        }
        return out;
    }
    Ravu ravu;
    std::string id[8];
};

// The club's own tab lists what is owned, while the market lists what could be recruited plus
// owned market players. P3 is not owned itself, but it shares its identity with the owned P2 and
// so reads as part of the team.
TEST_F(ListRules, TabsSkipsSearchAndFilterGiveNamesAndStatusLines) {
    using V = std::vector<std::string>;
    EXPECT_EQ(run("team"), (V{"P0:SUR LE TERRAIN", "P1:SUR LE BANC", "P2:SUR LE BANC"}));
    // Market players first; the owned one stays listed; owned, real and retired players are left out.
    EXPECT_EQ(run("market"),
              (V{"P2:DANS TON ÉQUIPE", "P3:DANS TON ÉQUIPE", "P5:GRATUIT · D2", "P7:7 CRÉDITS"}));
    // The search ignores case for accented letters too: "é" finds "Émile", just as "VARSO" finds
    // "Varsovin".
    EXPECT_EQ(run("market", QStringLiteral("é")), (V{"P7:7 CRÉDITS"}));
    EXPECT_EQ(run("market", QStringLiteral("VARSO")), (V{"P7:7 CRÉDITS"}));
    // The filter is compared with the league a player requires, so 2 keeps P5 alone.
    EXPECT_EQ(run("market", {}, 2), (V{"P5:GRATUIT · D2"}));
    EXPECT_EQ(run("market", QStringLiteral("zz")), V{});
    // Without the shared identity the available market player is for sale; unavailable, it is gone.
    ravu.players[id[3]]["ravu_player_id"] = "r3";
    ravu.players[id[3]]["prix"] = 12;
    // Index 1 is P3, because the owned market player P2 still comes first.
    EXPECT_EQ(run("market")[1], "P3:12 CRÉDITS");
    ravu.players[id[3]]["market_available"] = false;
    EXPECT_EQ(run("market").size(), 3u);
    // Only the first `limit` get a card; every kept player counts.
    const RavuList::Result r = RavuList::entries(ravu, "market", {}, -1, 1);
    EXPECT_EQ(r.shown.size(), 1u);
    EXPECT_EQ(r.counted, 3);
}

// Helpers for tests on the club screen. Pointers to its widgets last only as long as the page they
// belong to, so tests look them up again after an action that may rebuild it.
class Club : public ScreensTest {
protected:
    // Opens the club on a tab and returns the live screen. The check is an EXPECT because a
    // function that returns a value cannot use ASSERT; a caller would still receive the null
    // pointer.
    RavuUi* club(const std::string& tab = "team") {
        game->show_ravu(tab);
        frames(1);
        auto* ui = qobject_cast<RavuUi*>(game->ravu_ui.data());
        EXPECT_NE(ui, nullptr);
        return ui;
    }
    // Returns a copy, in the order of ownership. Several tests rely on the starting club having
    // its five starters first, so that indexes 5 and 6 are bench players.
    std::vector<std::string> owned() const {
        std::vector<std::string> out;
        for (const auto& o : game->ravu.state["owned"])
            out.push_back(o.get<std::string>());
        return out;
    }
    std::string nom(const std::string& id) { return game->ravu.players[id]["nom"].get<std::string>(); }
    // Collects the card pointers as they are now. Comparing two such lists tells whether cards
    // were kept or rebuilt, not merely whether their texts agree.
    std::vector<MenuButton*> cards() {
        std::vector<MenuButton*> out;
        for (MenuButton* b : game->canvas()->findChildren<MenuButton*>(QStringLiteral("PlayerCardButton")))
            out.push_back(b);
        return out;
    }
    // Looks in the open modal only and gives null when there is none.
    MenuButton* named(const char* object) {
        return game->modal ? game->modal->findChild<MenuButton*>(QString::fromUtf8(object)) : nullptr;
    }
    // Owns the first `n` catalogue players (the collective may pass ten).
    void own(int n) {
        // Replaces the owned list in memory; the line-up and the file stay as they were. `n` must
        // not exceed the number of catalogue players.
        json ids = json::array();
        for (int i = 0; i < n; ++i)
            ids.push_back(game->ravu.catalogue["players"][i]["id"]);
        game->ravu.state["owned"] = ids;
    }
};

TEST_F(Club, FromHomeABenchPlayerIsLinedUpAndPlaysTheFriendlyMatch) {
    shown();
    frame(0);
    ASSERT_TRUE(button("MON ÉQUIPE")->isEnabled());
    ASSERT_TRUE(tap("MON ÉQUIPE"));
    frames(8);
    auto* ui = qobject_cast<RavuUi*>(game->ravu_ui.data());
    ASSERT_NE(ui, nullptr);
    EXPECT_NE(find_label(game->scene_ui, "MES ÉQUIPES"), nullptr);
    // The sixth owned player, the first one after the starters.
    const std::string bench = owned()[5];
    const json before = game->ravu.state["squad"];
    ASSERT_TRUE(tap(QString::fromStdString(nom(bench))));
    frames(2);
    ASSERT_TRUE(titled(nom(bench).c_str()));
    ASSERT_TRUE(tap("ALIGNER DANS L’ÉQUIPE"));
    frames(2);
    EXPECT_EQ(game->modal, nullptr);
    EXPECT_EQ(game->ravu.state["squad"][0], bench); // the selected place 0
    // Read from disk, to show that lining up saves the club and does not merely change the running
    // game.
    EXPECT_EQ(read_file(folder / "ravu.json")["squad"][0], bench);
    ASSERT_TRUE(tap("RETOUR"));
    frames(2);
    ASSERT_NE(home(), nullptr);
    ASSERT_TRUE(tap("JOUER"));
    ASSERT_TRUE(tap("MATCH AMICAL"));
    ASSERT_TRUE(tap("ENTRER SUR LE TERRAIN"));
    frames(6);
    ASSERT_NE(game->engine_sim(), nullptr);
    bool plays = false;
    // An entry of the match squad may be a bare id or an object with an "id", so both forms are
    // reduced to the id before comparing. The size test keeps a short squad from being read past
    // its end.
    for (std::size_t i = 0; i < 5 && i < game->data.squad.size(); ++i) {
        const json& p = game->data.squad[i];
        plays |= (p.is_string() ? jr::text(p) : jr::text(jr::at(p, "id"))) == bench;
    }
    EXPECT_TRUE(plays) << game->data.squad.dump();
    (void)before;
}

TEST_F(Club, WithFourStartersEnterLandsOnTheTeamTab) {
    shown();
    frame(0);
    // Emptying place 2, and not 0 or 4, lets the later checks tell the first empty place from the
    // default one and from the last.
    ASSERT_TRUE(game->ravu.bench(game->ravu.state["squad"][2].get<std::string>()));
    home()->show_friendly();
    ASSERT_TRUE(tap("ENTRER SUR LE TERRAIN"));
    frames(8);
    // No simulation exists: the match is refused and the player is taken to the place where the
    // line-up can be completed.
    EXPECT_EQ(game->sim, nullptr);
    auto* ui = qobject_cast<RavuUi*>(game->ravu_ui.data());
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->tab, "team");
    EXPECT_EQ(game->feed.front(), "Choisis cinq joueurs avant de lancer le match.");
    // The emptied place reads PLACE; pressing it selects it and says why nothing opens.
    QList<MenuButton*> places = game->scene_ui->findChildren<MenuButton*>(QStringLiteral("LineupPlace"));
    ASSERT_EQ(places.size(), 5);
    EXPECT_EQ(places[2]->accessibleName(), QStringLiteral("PLACE"));
    EXPECT_NE(find_label(places[2], "PLACE"), nullptr);
    // Emptied so that the comparison below proves that the press gave this one message and no
    // other.
    game->feed.clear();
    ASSERT_TRUE(tap("PLACE"));
    frames(2);
    EXPECT_EQ(ui->slot, 2);
    EXPECT_TRUE(places[2]->property("selected").toBool());
    EXPECT_EQ(game->feed, std::vector<std::string>{"Choisis une fiche pour remplir cette place."});
    EXPECT_NE(find_label(game->scene_ui, "7 / 10 joueurs · 4 / 5 alignés"), nullptr);
    // A bench player's sheet targets the first empty place, whatever place was selected.
    ui->slot = 4;
    ui->show_player(owned()[6]);
    frames(2);
    EXPECT_EQ(ui->slot, 2);
}

TEST_F(Club, TheWarningPushesTheListDownPastTenPlayers) {
    shown();
    // One count on each side of the limit: ten players are still allowed without a warning, eleven
    // bring it up and move the search field, with the list under it, from 339 to 393.
    for (const int n : {10, 11}) {
        own(n);
        // Set for both counts, so the number of players is all that differs between the two
        // rounds.
        game->ravu.state["preserve_merged_roster"] = true;
        club();
        auto* search = game->scene_ui->findChild<QLineEdit*>(QStringLiteral("PlayerSearch"));
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(Logical::rect(search).top(), n > 10 ? 393 : 339) << n;
        EXPECT_EQ(find_label(game->scene_ui,
                             QString::fromUtf8("Attention : plus de 10 joueurs. Autorisé pour les joueurs "
                                               "Team. Tu peux garder ce collectif ou libérer un joueur.")) !=
                      nullptr,
                  n > 10);
    }
}

TEST_F(Club, TwentyFiveMatchesShowTwentyFourCardsThenAllAtTheSameScroll) {
    shown();
    // One more than a page of 24, the smallest collective that needs the button.
    own(25);
    game->ravu.state["preserve_merged_roster"] = true;
    RavuUi* ui = club();
    EXPECT_EQ(cards().size(), 24u);
    ASSERT_NE(button("VOIR PLUS DE JOUEURS"), nullptr);
    ui->list_scroller()->set_scroll(ui->list_scroller()->max_scroll()); // the button in view
    const double at = ui->list_scroller()->scroll();
    // A scroll of 0 would make the later comparison prove nothing, since a rebuilt list also
    // starts at 0.
    ASSERT_GT(at, 0);
    ASSERT_TRUE(tap("VOIR PLUS DE JOUEURS"));
    frames(1);
    EXPECT_EQ(cards().size(), 25u);
    EXPECT_EQ(button("VOIR PLUS DE JOUEURS"), nullptr);
    EXPECT_EQ(ui->list_scroller()->scroll(), at);
    // Typing waits 0.12 s after the last key, reads the latest text, and resets the page count.
    auto* search = game->scene_ui->findChild<QLineEdit*>(QStringLiteral("PlayerSearch"));
    QTest::keyClicks(search, QStringLiteral("zq"));
    // Three frames stay within the delay, so the old cards remain and the refill is merely queued.
    // Six more go past it.
    frames(3);
    EXPECT_EQ(cards().size(), 25u) << "no refill before 0.12 s";
    EXPECT_TRUE(ui->populate_queued);
    frames(6);
    EXPECT_FALSE(ui->populate_queued);
    EXPECT_TRUE(cards().empty());
    EXPECT_NE(find_label(game->scene_ui, "Aucun joueur pour ce filtre."), nullptr);
    // The longer list asked for earlier is given up with the new search: the limit is back to one
    // page.
    EXPECT_EQ(ui->list_limit, RavuUi::PAGE);
    // The filter refills at once.
    search->clear();
    // The query is cleared by hand because the field's change reaches it after the typing delay,
    // while the filter refills at once and would still search for the old text.
    ui->query.clear();
    auto* filter = game->scene_ui->findChild<QComboBox*>(QStringLiteral("LeagueFilter"));
    // The signal is emitted by hand because Qt sends `activated` for a user's choice, not for an
    // index set in code. Entry 1 stands for league level 0, so the level is one less than the
    // index.
    emit filter->activated(1);
    EXPECT_EQ(ui->level_filter, 0);
    EXPECT_FALSE(cards().empty());
}

TEST_F(Club, TeamModalsAndTheSelector) {
    shown();
    RavuUi* ui = club();
    auto* selector = game->scene_ui->findChild<QComboBox*>(QStringLiteral("TeamSelector"));
    ASSERT_NE(selector, nullptr);
    const std::string team = game->ravu.active_team;
    // The action entries never change the team; the selection returns to it.
    for (const QString& entry :
         {QStringLiteral("Créer une équipe…"), QStringLiteral("Renommer cette équipe…")}) {
        const int i = selector->findText(entry);
        ASSERT_GE(i, 0);
        // Setting the index imitates the visible choice and the signal its activation; the first
        // alone would not send `activated`. The screen must then put the selection back on the
        // team.
        selector->setCurrentIndex(i);
        emit selector->activated(i);
        frames(2);
        EXPECT_EQ(game->ravu.active_team, team);
        EXPECT_EQ(selector->currentIndex(), 0);
        ASSERT_NE(game->modal, nullptr);
        auto* field = game->modal->findChild<QLineEdit*>(QStringLiteral("TeamName"));
        ASSERT_NE(field, nullptr);
        field->clear();
        // 26 letters are typed as real keys, so the length limit of the field is what cuts them to
        // 24.
        QTest::keyClicks(field, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
        EXPECT_EQ(field->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX")); // no 25th character
        game->close_modal();
    }
    // Creation: a second slot becomes active.
    ui->new_team();
    auto* field = game->modal->findChild<QLineEdit*>(QStringLiteral("TeamName"));
    QTest::keyClicks(field, QStringLiteral("Les Bleus"));
    ASSERT_TRUE(tap("CRÉER"));
    frames(2);
    EXPECT_EQ(game->modal, nullptr);
    EXPECT_EQ(game->ravu.teams.size(), 2u);
    // Rename: an empty name keeps the modal silently; a failed save keeps it with the club's message.
    ui->edit_name();
    field = game->modal->findChild<QLineEdit*>(QStringLiteral("TeamName"));
    // A name of spaces counts as empty. There is no message for it, so the open modal is the only
    // sign that nothing was saved.
    field->setText(QStringLiteral("   "));
    game->feed.clear();
    ASSERT_TRUE(tap("ENREGISTRER"));
    EXPECT_TRUE(titled("NOM DE L’ÉQUIPE"));
    EXPECT_TRUE(game->feed.empty());
    // Markup in a name is kept as plain characters, which the saved state below confirms.
    field->setText(QStringLiteral("<b>Roux</b>"));
    files::inject_save_fault(files::SaveStep::Rename);
    ASSERT_TRUE(tap("ENREGISTRER"));
    files::inject_save_fault(std::nullopt);
    EXPECT_TRUE(titled("NOM DE L’ÉQUIPE"));
    EXPECT_EQ(game->feed, std::vector<std::string>{"Impossible de valider la sauvegarde."});
    // The field still holds the name after the failed save, so pressing again without the fault is
    // enough.
    ASSERT_TRUE(tap("ENREGISTRER"));
    frames(2);
    EXPECT_EQ(game->modal, nullptr);
    EXPECT_EQ(game->ravu.state["name"], "<b>Roux</b>");
    // Three slots: the refusal text and no field.
    ASSERT_TRUE(game->ravu.create_team("Trois"));
    ui->new_team();
    EXPECT_EQ(game->modal->findChild<QLineEdit*>(), nullptr);
    EXPECT_NE(find_label(game->modal,
                         "Tes trois places sont déjà occupées. Tu peux choisir ou renommer une équipe depuis "
                         "le sélecteur. Toutes tes équipes et leurs joueurs sont conservés."),
              nullptr);
    game->close_modal();
    // Switching team resets the place and the profile.
    ui = club();
    // Both are set to something other than their defaults first, otherwise the reset after the
    // switch could not be seen.
    ui->slot = 3;
    ui->profile_choice = game->ravu.state["squad"][0].get<std::string>();
    selector = game->scene_ui->findChild<QComboBox*>(QStringLiteral("TeamSelector"));
    // The entry's data holds the team's id. The team created last is active, so entry 0 is another
    // one, which the next line checks.
    const std::string other = selector->itemData(0).toString().toStdString();
    ASSERT_NE(other, game->ravu.active_team);
    emit selector->activated(0);
    frames(2);
    EXPECT_EQ(game->ravu.active_team, other);
    EXPECT_EQ(ui->slot, 0);
    EXPECT_EQ(ui->profile_choice, "");
}

TEST_F(Club, SheetActionsOnTheTeamTabReachTheSaveFile) {
    shown();
    RavuUi* ui = club();
    const std::string starter = game->ravu.state["squad"][1].get<std::string>();
    ui->show_player(starter);
    frames(2);
    ASSERT_TRUE(tap("METTRE SUR LE BANC"));
    frames(2);
    // A benched starter leaves an empty string in his place; the squad keeps its five positions
    // and nobody moves up.
    EXPECT_EQ(read_file(folder / "ravu.json")["squad"][1], "");
    // Fetched again, as the screen from before the press may have been replaced.
    ui = qobject_cast<RavuUi*>(game->ravu_ui.data());
    EXPECT_EQ(ui->slot, 0);
    // The benched player goes back into the first empty place.
    ui->show_player(starter);
    frames(2);
    // Opening the sheet of a bench player selects the first empty place, here the one he just
    // left, and that is where the next press puts him.
    EXPECT_EQ(ui->slot, 1);
    ASSERT_TRUE(tap("ALIGNER DANS L’ÉQUIPE"));
    frames(2);
    EXPECT_EQ(read_file(folder / "ravu.json")["squad"][1], starter);
    // Release of a bench player.
    const std::string bench = owned()[6];
    ui->show_player(bench);
    frames(2);
    ASSERT_TRUE(tap("LIBÉRER · SANS REMBOURSEMENT"));
    frames(2);
    EXPECT_FALSE(jr::list_has(read_file(folder / "ravu.json")["owned"], bench));
    // A failed release says so and keeps the player.
    const std::string other = owned()[5];
    ui->show_player(other);
    frames(2);
    game->feed.clear();
    // The fault covers just the press. The club's own message must reach the feed and the player
    // must still be owned, so a failed save has to undo the release.
    files::inject_save_fault(files::SaveStep::Rename);
    ASSERT_TRUE(tap("LIBÉRER · SANS REMBOURSEMENT"));
    files::inject_save_fault(std::nullopt);
    EXPECT_EQ(game->feed, std::vector<std::string>{"Impossible de valider la sauvegarde."});
    EXPECT_TRUE(game->ravu.owns(other));
    // A refused placement with no message of the club's.
    game->close_modal();
    // Set in memory before the sheet is opened, because the button's state is decided while the
    // sheet is built.
    game->ravu.players[other]["team_unavailable"] = true;
    ui->show_player(other);
    frames(2);
    EXPECT_FALSE(button("ALIGNER DANS L’ÉQUIPE")->isEnabled());
    // Equipment opens the player's equipment modal of the shop.
    ASSERT_TRUE(button("ÉQUIPEMENT")->isEnabled());
    ASSERT_TRUE(tap("ÉQUIPEMENT"));
    frames(2);
    EXPECT_TRUE(titled("ÉQUIPEMENT DU JOUEUR"));
}

// Runs through the states of the recruit button. The label tells why a player cannot be had when
// he is owned or locked by league; too few credits or a full team leave the price shown and merely
// disable the button.
TEST_F(Club, MarketButtonFollowsOwnershipLeagueCreditsAndTheTenRecruits) {
    shown();
    const json cat = game->ravu.catalogue["players"];
    std::string free_agent, locked;
    // Takes the first two fitting players from the catalogue: one not owned, open to the lowest
    // league and priced from 1 to 20, and one that needs a higher league. Without both the table
    // below has no meaning.
    for (const auto& p : cat) {
        const std::string id = p["id"];
        if (game->ravu.owns(id)) continue;
        const auto prix = jr::int_part(p["prix"]), lr = jr::int_part(p["league_required"]);
        if (lr == 0 && prix > 0 && prix <= 20 && free_agent.empty()) free_agent = id;
        if (lr > 0 && locked.empty()) locked = id;
    }
    ASSERT_FALSE(free_agent.empty() || locked.empty());
    // `setup` changes the club in memory after it was read again and before the sheet is opened,
    // so the sheet is built from the changed state.
    struct Case {
        const char* name;
        std::string id;
        std::function<void()> setup;
        QString text;
        bool enabled;
    };
    // Evaluated while the table is built, before a case changes anything, so the expected price is
    // the catalogue's own.
    const auto price = [&](const std::string& id) {
        return QStringLiteral("RECRUTER · %1 CRÉDITS").arg(jr::int_part(game->ravu.players[id]["prix"]));
    };
    const std::string mine = owned()[0];
    const std::vector<Case> cases = {
        {"for sale", free_agent, [] {}, price(free_agent), true},
        {"owned", mine, [] {}, QStringLiteral("DÉJÀ RECRUTÉ"), false},
        {"identity owned", free_agent,
         [&] {
             // Two records with the same ravu_player_id are one person, so owning one of them bars
             // recruiting the other.
             game->ravu.players[mine]["ravu_player_id"] = "shared-1";
             game->ravu.players[free_agent]["ravu_player_id"] = "shared-1";
         },
         QStringLiteral("DÉJÀ RECRUTÉ"), false},
        {"league lock", locked, [] {},
         QStringLiteral("LIGUE ") +
             QString::fromStdString(Progression::league_name(jr::int_part(game->ravu.players[locked]["league_required"]))),
         false},
        {"too dear", free_agent, [&] { game->ravu.state["credits"] = 0; }, price(free_agent), false},
        {"ten recruited", free_agent,
         [&] {
             // Ten owned players without the wanted one, so the count alone refuses him and not
             // his being owned already.
             json ids = json::array();
             for (const auto& p : cat)
                 if (p["id"] != free_agent && ids.size() < 10) ids.push_back(p["id"]);
             game->ravu.state["owned"] = ids;
         },
         price(free_agent), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reads the club again from its file, which undoes the previous case's changes. Without it
        // the shared identity set above would also mark the later cases as owned.
        game->ravu.setup(game->ravu.path);
        c.setup();
        RavuUi* ui = club("market");
        MobileProfiles::player(*ui, c.id);
        MenuButton* hire = named("SheetRecruit");
        ASSERT_NE(hire, nullptr);
        EXPECT_EQ(hire->text(), c.text);
        EXPECT_EQ(hire->isEnabled(), c.enabled);
        game->close_modal();
    }
}

TEST_F(Club, RecruitingTakesThePriceAndTheCardReadsOnTheBench) {
    shown();
    std::string id;
    // Takes a cheap player open to the lowest league; the price must be within the starting
    // credits, as the purchase below has to succeed.
    for (const auto& p : game->ravu.catalogue["players"])
        if (!game->ravu.owns(p["id"]) && jr::int_part(p["league_required"]) == 0 &&
            jr::int_part(p["prix"]) > 0 && jr::int_part(p["prix"]) <= 20) {
            id = p["id"];
            break;
        }
    // Price and credits are read before the purchase, so the saved amount can be checked as their
    // difference.
    const long long prix = jr::int_part(game->ravu.players[id]["prix"]);
    const long long credits = jr::int_part(game->ravu.state["credits"]);
    RavuUi* ui = club("market");
    ui->show_player(id);
    frames(2);
    ASSERT_TRUE(tap(QStringLiteral("RECRUTER · %1 CRÉDITS").arg(prix)));
    frames(2);
    EXPECT_EQ(game->modal, nullptr);
    EXPECT_EQ(jr::int_part(read_file(folder / "ravu.json")["credits"]), credits - prix);
    ui = club("team");
    MenuButton* card = button(QString::fromStdString(nom(id)));
    ASSERT_NE(card, nullptr);
    EXPECT_NE(find_label(card, "SUR LE BANC"), nullptr);
    // A refusal without the club's message.
    std::string other;
    // There is no break, so the last fitting player is kept. His price is not limited, because the
    // credits are set to 0 anyway.
    for (const auto& p : game->ravu.catalogue["players"])
        if (!game->ravu.owns(p["id"]) && jr::int_part(p["league_required"]) == 0 &&
            jr::int_part(p["prix"]) > 0)
            other = p["id"];
    ui = club("market");
    MobileProfiles::player(*ui, other);
    // Changed after the sheet was built, so its button is still enabled and the refusal has to
    // come from the press itself.
    game->ravu.state["credits"] = 0; // spent meanwhile
    game->feed.clear();
    ASSERT_TRUE(
        tap(QStringLiteral("RECRUTER · %1 CRÉDITS").arg(jr::int_part(game->ravu.players[other]["prix"]))));
    EXPECT_EQ(game->feed, std::vector<std::string>{"Crédits insuffisants."});
}

TEST_F(Club, TypedAndReceivedNamesShowAsTyped) {
    shown();
    const std::string id = game->ravu.state["squad"][0].get<std::string>();
    // A name that Qt would take for rich text if a label were left to detect its format. The label
    // must be set to plain text, so that the tags appear as characters both on the card and in the
    // sheet's title.
    game->ravu.players[id]["nom"] = "<b>X</b> Y";
    RavuUi* ui = club();
    MenuButton* card = nullptr;
    for (MenuButton* b : cards())
        if (b->property("player_id").toString().toStdString() == id) card = b;
    ASSERT_NE(card, nullptr);
    QLabel* name = find_label(card, "<b>X</b> Y");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    MobileProfiles::player(*ui, id);
    EXPECT_TRUE(titled("<b>X</b> Y"));
    EXPECT_EQ(find_label(game->modal, "<b>X</b> Y")->textFormat(), Qt::PlainText);
}

// The sheet is a modal of the game and outlives the club screen that opened it, so its buttons can
// still fire when the screen no longer exists.
TEST_F(Club, TheSheetAndTheTrainingDoNothingOnceTheScreenIsGone) {
    shown();
    RavuUi* ui = club();
    const json squad = game->ravu.state["squad"];
    MobileProfiles::player(*ui, squad[0].get<std::string>());
    MenuButton* bench = button("METTRE SUR LE BANC");
    ASSERT_NE(bench, nullptr);
    // The button is kept from before the deletion and its signal is emitted directly. The handler
    // must notice that the screen is gone and leave the squad unchanged.
    delete ui;
    emit bench->activated();
    frames(2);
    EXPECT_EQ(game->ravu.state["squad"], squad);
}

TEST_F(Club, TrainingPendingPointsLimitsAndTheTeamGuard) {
    shown();
    const std::string id = game->ravu.state["squad"][0].get<std::string>();
    club();
    // Finds a skill's row by its property, not by its label. An unknown skill gives null, which
    // the two helpers below would dereference.
    auto row = [&](const char* skill) {
        for (QWidget* r : game->modal->findChildren<QWidget*>(QStringLiteral("TrainingRow")))
            if (r->property("skill").toString() == QString::fromUtf8(skill)) return r;
        return static_cast<QWidget*>(nullptr);
    };
    // Looked up again for each press, because a press refreshes the modal and a stored pointer
    // might belong to the old rows.
    auto plus = [&](const char* skill) {
        return row(skill)->findChild<MenuButton*>(QStringLiteral("TrainPlus"));
    };
    auto limit = [&](const char* skill) {
        return row(skill)->findChild<QLabel*>(QStringLiteral("TrainLimit"))->text().toStdString();
    };
    // 3 credits: "+" stops after three points in total, across skills.
    game->ravu.state["credits"] = 3;
    MobileProfiles::train(*game, id);
    for (int i = 0; i < 2; ++i)
        emit plus("vitesse")->activated();
    emit plus("vision")->activated();
    EXPECT_FALSE(plus("precision")->isEnabled());
    // Emitting the signal goes past the disabled state, so this checks that the handler itself
    // refuses a fourth point; the status must still say 3 and 0.
    emit plus("precision")->activated();
    EXPECT_EQ(game->modal->findChild<QLabel*>(QStringLiteral("TrainingStatus"))->text(),
              QStringLiteral("À investir : 3 crédits\nAprès validation : 0 crédits"));
    game->close_modal();
    // 88 takes two points; 90 is at the maximum; a reached league cap asks for a promotion.
    game->ravu.state["credits"] = 20;
    // Three different limits at once: 88 + 2 reaches the maximum of 90, vision is there already,
    // and poteyage has used up what its league allows. The messages tell the last two apart.
    game->ravu.players[id]["precision"] = 88;
    game->ravu.players[id]["vision"] = 90;
    game->ravu.state["training"] = {{id, {{"poteyage", game->ravu.training_limit()}}}};
    MobileProfiles::train(*game, id);
    emit plus("precision")->activated();
    emit plus("precision")->activated();
    EXPECT_FALSE(plus("precision")->isEnabled());
    EXPECT_EQ(limit("vision"), "Compétence au maximum.");
    EXPECT_EQ(limit("poteyage"), "Monte en ligue pour progresser.");
    EXPECT_EQ(limit("vitesse"), "Progression : 0 / 4");
    game->close_modal();
    // +2 vitesse validated: two credits spent, the skill up by two in the file.
    game->ravu.setup(game->ravu.path);
    const long long speed = jr::int_part(game->ravu.players[id]["vitesse"], 50);
    const long long credits = jr::int_part(game->ravu.state["credits"]);
    MobileProfiles::train(*game, id);
    emit plus("vitesse")->activated();
    emit plus("vitesse")->activated();
    EXPECT_EQ(limit("vitesse"), "Progression : 2 / 4");
    ASSERT_TRUE(tap("VALIDER LES POINTS"));
    EXPECT_EQ(game->feed.front(), "Compétences améliorées !");
    EXPECT_EQ(jr::int_part(read_file(folder / "ravu.json")["credits"]), credits - 2);
    // A second club reads the same file from scratch, which shows that the trained skill can be
    // rebuilt from what was saved and is not just held in the running game.
    Ravu reread;
    reread.setup(game->ravu.path);
    EXPECT_EQ(jr::int_part(reread.players[id]["vitesse"]), speed + 2);
    // Another team meanwhile: every "+" and VALIDER disabled, and validating says why.
    emit plus("vitesse")->activated();
    ASSERT_TRUE(game->ravu.create_team("Autre"));
    emit plus("vision")->activated(); // a press refreshes the modal
    for (MenuButton* b : game->modal->findChildren<MenuButton*>(QStringLiteral("TrainPlus")))
        EXPECT_FALSE(b->isEnabled());
    MenuButton* validate = button("VALIDER LES POINTS");
    EXPECT_FALSE(validate->isEnabled());
    game->feed.clear();
    // Sent despite the disabled button, to reach the handler's own check that the team is still
    // the same.
    emit validate->activated();
    EXPECT_EQ(game->feed, std::vector<std::string>{"L’équipe a changé : rouvre sa fiche."});
}

TEST_F(Club, SettingsVolumeMusicAndTheirFiles) {
    shown();
    frame(0);
    game->show_settings();
    ASSERT_TRUE(titled("RÉGLAGES"));
    auto* slider = game->modal->findChild<QSlider*>(QStringLiteral("VolumeSlider"));
    ASSERT_NE(slider, nullptr);
    // The slider works in whole percent while the volume is a fraction, hence the factor of 100
    // and the rounding.
    EXPECT_EQ(slider->value(), static_cast<int>(std::lround(game->volume * 100)));
    // Volume 0 also mutes. Moving the slider up again, as done below, lifts the mute.
    slider->setValue(0);
    EXPECT_TRUE(game->muted);
    EXPECT_EQ(game->modal->findChild<QLabel*>(QStringLiteral("VolumeValue"))->text(), QStringLiteral("0 %"));
    json profile = read_file(folder / "profil.json");
    // The defaults are values that would fail the check, so a missing key is not taken for a saved
    // one.
    EXPECT_EQ(profile.value("volume", -1.0), 0.0);
    EXPECT_EQ(profile.value("muted", false), true);
    // The cast requires the fixture's audio to be a SilentAudio, which records the levels handed
    // to it in place of playing sound.
    EXPECT_EQ(static_cast<SilentAudio&>(*game->audio).levels, json::array({0.0, true, true}));
    slider->setValue(40);
    EXPECT_FALSE(game->muted);
    EXPECT_DOUBLE_EQ(game->volume, 0.4);
    // A failed save is told once per opening; the value is kept in memory.
    game->feed.clear();
    // Two changes fail to save but give one message, so dragging the slider does not flood the
    // feed. The later value still applies in memory.
    files::inject_save_fault(files::SaveStep::Write);
    slider->setValue(41);
    slider->setValue(42);
    files::inject_save_fault(std::nullopt);
    EXPECT_EQ(game->feed,
              std::vector<std::string>{"Impossible d’enregistrer tes réglages sur cet appareil."});
    EXPECT_DOUBLE_EQ(game->volume, 0.42);
    // MUSIQUE writes its switch file and opens the settings again.
    ASSERT_TRUE(tap("MUSIQUE : OUI"));
    frames(2);
    EXPECT_FALSE(game->music_enabled);
    // The music switch has a file of its own, separate from profil.json, whose whole content is
    // the word.
    EXPECT_EQ(slurp(game->music_path()), "off");
    ASSERT_NE(button("MUSIQUE : NON"), nullptr);
    // On Linux: the screen mode, no Android shortcut and no update check.
    EXPECT_NE(button("BASCULER LE PLEIN ÉCRAN"), nullptr);
    EXPECT_EQ(button("AJOUTER À L’ACCUEIL"), nullptr);
    EXPECT_EQ(button("VÉRIFIER LES MISES À JOUR"), nullptr);
    EXPECT_NE(find_label(game->modal, "Tes réglages sont sauvegardés sur cet appareil."), nullptr);
    // The play time, rewritten every second while the modal is open.
    ASSERT_TRUE(game->online && game->online->playtime);
    auto* played = game->modal->findChild<QLabel*>(QStringLiteral("PlaytimeText"));
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->text().toStdString(), game->online->playtime->description());
    // Blanked so that a rewrite can be seen. After 30 frames the text is still empty, after 62 in
    // total the full second has passed and it is back.
    played->setText(QString());
    frames(30);
    EXPECT_TRUE(played->text().isEmpty());
    frames(32);
    EXPECT_EQ(played->text().toStdString(), game->online->playtime->description());
    ASSERT_TRUE(tap("TERMINÉ"));
    frames(2);
    EXPECT_EQ(game->modal, nullptr);
}

TEST_F(Club, TheGearTabHoldsOnlyTheShopAndRetourLeavesTheClubScreen) {
    shown();
    frame(0);
    RavuUi* ui = club();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(tap("BOUTIQUE"));
    frames(2);
    EXPECT_EQ(ui->tab, "gear");
    // Searched under the club screen itself, which shows that the shop is part of the page.
    auto* shop = ui->findChild<QWidget*>(QStringLiteral("RavuShop"));
    ASSERT_NE(shop, nullptr);
    auto* gallery = shop->findChild<EquipmentGallery*>();
    ASSERT_NE(gallery, nullptr);
    EXPECT_FALSE(gallery->tiles.empty());
    EXPECT_EQ(find_label(ui, "MES ÉQUIPES"), nullptr) << "nothing else of the club screen";
    EXPECT_EQ(game->modal, nullptr) << "the shop is the page, not a modal over it";
    ASSERT_TRUE(tap("RETOUR"));
    frames(3);
    // RETOUR ends the club screen as a whole and does not go back to the team tab, so `ui` and the
    // widgets found above must not be used from here on.
    EXPECT_EQ(game->ravu_ui, nullptr);
    EXPECT_NE(home(), nullptr);
}

TEST_F(Club, SettingsRunTheUpdatersManualCheckWhenThereIsOne) {
    shown();
    frame(0);
    // As on Android: an updater exists, its release site is a closed local port.
    game->updater = std::make_unique<ShellUpdater>(*game, ShellUpdater::Kind::Android, nullptr, nullptr, nullptr);
    game->updater->android()->origin = "http://127.0.0.1:9";
    // Set beforehand so that the manual check has something to reset; otherwise the later check
    // would pass without it.
    game->updater->set_offered(true);
    game->show_settings();
    ASSERT_TRUE(titled("RÉGLAGES"));
    ASSERT_TRUE(tap("VÉRIFIER LES MISES À JOUR"));
    frames(2);
    EXPECT_FALSE(titled("RÉGLAGES"));
    EXPECT_FALSE(game->updater->offered()) << "a manual check may offer the same release again";
    // A bounded wait: at most 400 turns of one frame and 5 ms, so about two seconds or more.
    // qWait() runs the event loop, without which the failed request could not be delivered and the
    // updater would stay busy.
    for (int i = 0; i < 400 && game->updater->busy(); ++i) {
        frames(1);
        QTest::qWait(5);
    }
    EXPECT_FALSE(game->updater->busy());
    game->close_modal();
    // The updater was built with a reference to the game, so it is ended here while the game still
    // exists.
    game->updater.reset();
}

TEST_F(Club, InlineProfileAndIdentityRefresh) {
    shown();
    // Fourteen players make the list long enough to hold the scroll positions used below.
    own(14);
    game->ravu.state["preserve_merged_roster"] = true;
    RavuUi* ui = club();
    ui->list_scroller()->set_scroll(300);
    const std::string first = game->ravu.state["squad"][0].get<std::string>();
    // A filled place opens its inline profile in place of the list.
    ASSERT_TRUE(tap(QString::fromStdString(nom(first))));
    frames(2);
    EXPECT_EQ(ui->profile_choice, first);
    // The list is gone while the profile is shown, so its scroll is kept in the screen itself and
    // given back when the collective returns.
    EXPECT_EQ(ui->collective_scroll, 300);
    MenuButton* open = button(QStringLiteral("Ouvrir la fiche de ") + QString::fromStdString(nom(first)));
    ASSERT_NE(open, nullptr);
    EXPECT_NE(open->findChild<QCheckBox*>(QStringLiteral("CaptainCheck")), nullptr);
    EXPECT_EQ(ui->list_scroller(), nullptr);
    // 8.1: the profile's record changed.
    game->ravu.players[first]["nom"] = "Zoé Renommée";
    ui->refresh_identity_widgets();
    frames(1);
    EXPECT_NE(button(QStringLiteral("Ouvrir la fiche de Zoé Renommée")), nullptr);
    ASSERT_TRUE(tap("VOIR TOUT LE COLLECTIF"));
    frames(2);
    EXPECT_EQ(ui->profile_choice, "");
    ASSERT_NE(ui->list_scroller(), nullptr);
    EXPECT_EQ(ui->list_scroller()->scroll(), 300);
    // 8.3 and 8.4: names change in place; an emptied place reads PLACE.
    const auto before = cards();
    const std::string bench = owned()[9];
    game->ravu.players[bench]["nom"] = "Léo Nouveau";
    // Changed together with the name, so one refresh must handle a renamed bench card and an
    // emptied place.
    game->ravu.state["squad"][1] = "";
    ui->refresh_identity_widgets();
    EXPECT_EQ(cards(), before);
    bool renamed = false;
    for (MenuButton* b : before)
        renamed |= find_label(b, "Léo Nouveau") != nullptr;
    EXPECT_TRUE(renamed);
    QList<MenuButton*> places = game->scene_ui->findChildren<MenuButton*>(QStringLiteral("LineupPlace"));
    EXPECT_NE(find_label(places[1], "PLACE"), nullptr);
    // 8.2: another collective rebuilds at the same scroll.
    ui->list_scroller()->set_scroll(200);
    // One player fewer changes the set of cards, which cannot be mended in place: new cards are
    // built, and the scroll must be carried over to them.
    game->ravu.state["owned"].erase(game->ravu.state["owned"].end() - 1);
    ui->refresh_identity_widgets();
    EXPECT_NE(cards(), before);
    EXPECT_EQ(ui->list_scroller()->scroll(), 200);
}

} // namespace
} // namespace velkora::test
