/*
 * Drives the league screens through the running game: a prepared career is put into the club's
 * state, a page is opened, buttons are pressed by their French labels, and the shown texts are
 * compared with the state and with the saved club. The fixture's open_league() is the usual way
 * in, and some tests set up the club by hand when they need the state from before the opening. A
 * finished season follows one path: it is recorded, announced by a notice, listed among the
 * trophies and then followed by the next season. Injected save faults check what stays in memory
 * and on screen when the file cannot be written. Since a game is ended with game.reset() and
 * started again with shown(), whatever survives that pair must have come from the file.
 */
#include <fstream>
#include <sstream>

#include "career_fixture.h"
#include "platform/files/save_file.h"
#include "ravu/progression.h"
#include "screens/cup.h"

namespace velkora::test {
namespace {

// Gives the whole content as one string, so that two readings can be compared to show that nothing
// was written in between. A file that cannot be opened gives an empty string, not an error.
std::string file_text(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LeagueScreens : public CareerTest {
protected:
    // Starts the game, puts the career `c` in place and opens the league. The order matters: the
    // lists must be empty before the page opens, because opening it with `notice` set can record
    // the season and add to them. With `notice` set and a finished career, the season end appears
    // in place of the league.
    void open_league(const json& c, bool notice = false) {
        shown();
        frame(0);
        // Each case starts from a club without recorded seasons.
        game->ravu.state["season_history"] = json::array();
        game->ravu.state["trophies"] = json::array();
        use(c, notice);
        game->open("league");
        frames(1);
    }
    // Looks up the five round buttons, with round i at index i - 1. A completed round carries a
    // tick in its label, hence the second lookup. A round found under neither label leaves a null
    // entry, so the indexes stay aligned and callers must test for null.
    std::vector<MenuButton*> round_buttons() {
        std::vector<MenuButton*> out;
        for (int i = 1; i <= 5; ++i) {
            MenuButton* b = button(QStringLiteral("R%1").arg(i));
            if (!b) b = button(QStringLiteral("✓ R%1").arg(i));
            out.push_back(b);
        }
        return out;
    }
    // Without an open modal the list is empty, so a test that expects no cup should first check
    // that its page is open.
    QList<Cup*> cups() { return game->modal ? game->modal->findChildren<Cup*>() : QList<Cup*>{}; }
};

TEST_F(LeagueScreens, LeagueLinesFollowTheSeason) {
    // `lines` are texts that must be present, not the page's full content, so a case can list just
    // what changes from the one before. `main` is the label of the large button that plays the
    // next match or closes the season.
    struct Case {
        const char* name;
        int league, count;
        std::vector<const char*> lines;
        const char* main;
        int ticked, highlighted; // round buttons with "✓ ", the highlighted one (-1: none)
    };
    // The career is given by its number of played matches, and the round follows from it. With 4
    // matches a round in D4, 6 played means 4 for round 1 and 2 for round 2: the next is R2 match
    // 3, one round is ticked and index 1 is highlighted. At 20 = 5 × 4 nothing is left to play, so
    // no round is highlighted.
    const std::vector<Case> cases = {
        {"fresh D4",
         0,
         0,
         {"LIGUE · D4", "SAISON 1 · ROUND 1 / 5", "0 / 4 MATCHS JOUÉS · RACE TO 2",
          "4 MATCHS RESTANTS DANS LA MANCHE"},
         "JOUER R1 · MATCH 1",
         0,
         0},
        {"three played",
         0,
         3,
         {"3 / 4 MATCHS JOUÉS · RACE TO 2", "1 MATCH RESTANT DANS LA MANCHE"},
         "JOUER R1 · MATCH 4",
         0,
         0},
        {"second round",
         0,
         6,
         {"SAISON 1 · ROUND 2 / 5", "2 / 4 MATCHS JOUÉS · RACE TO 2"},
         "JOUER R2 · MATCH 3",
         1,
         1},
        {"finished",
         0,
         20,
         {"SAISON 1 · ROUND 5 / 5", "4 / 4 MATCHS JOUÉS · RACE TO 2", "SAISON TERMINÉE"},
         "BILAN DE SAISON",
         5,
         -1},
        {"D2",
         2,
         0,
         {"LIGUE · D2", "0 / 5 MATCHS JOUÉS · RACE TO 4", "5 MATCHS RESTANTS DANS LA MANCHE"},
         "JOUER R1 · MATCH 1",
         0,
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        open_league(career(k.league, 1, k.count));
        ASSERT_NE(game->modal, nullptr);
        for (const char* line : k.lines)
            EXPECT_TRUE(has_text(line)) << line;
        EXPECT_NE(button(QString::fromUtf8(k.main)), nullptr) << k.main;
        // Fetched anew in each case, since the buttons belong to the modal of the game that
        // game.reset() ends below.
        const auto rounds = round_buttons();
        int ticked = 0, highlighted = -1;
        for (int i = 0; i < 5; ++i) {
            ASSERT_NE(rounds[i], nullptr) << i;
            ticked += rounds[i]->text().startsWith(QStringLiteral("✓ "));
            if (rounds[i]->property("highlighted").toBool()) highlighted = i;
        }
        EXPECT_EQ(ticked, k.ticked);
        EXPECT_EQ(highlighted, k.highlighted);
        // One standings card per team, the user's alone in gold, and the round's layout named.
        const int per = Progression::per_round(game->ravu.state["career"]);
        EXPECT_EQ(game->modal->findChildren<QWidget*>("Standing").size(), static_cast<qsizetype>(per));
        EXPECT_EQ(game->modal->findChildren<QWidget*>("StandingUser").size(), 1);
        QLabel* layout = game->modal->findChild<QLabel*>("LeagueLayout");
        ASSERT_NE(layout, nullptr);
        EXPECT_FALSE(layout->text().isEmpty());
        // Ends this case's game; the next open_league() starts a fresh one through shown().
        game.reset();
    }
}

TEST_F(LeagueScreens, StandingsCountTheUsersMatches) {
    // Two wins and a draw against the first three teams; their AI matches drawn.
    open_league(career(0, 1, 3, "wwd"));
    const auto rows = texts(game->modal->findChild<QWidget*>("StandingUser"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "1 · MON RAVU");
    // Two wins and a draw give 3 + 3 + 1 = 7 points. Each win counts as 2–0 and the draw adds no
    // difference, hence +4.
    EXPECT_EQ(rows[1], "7 pts · 3 matchs · +4 · TON ÉQUIPE");
    // Opening the league saves nothing.
    EXPECT_EQ(saved_club()["career"]["results"].size(), 3u);
}

// The button depends on whether an "online" opener is registered, and the page looks at this while
// it is built. That is why the league is opened a second time after the registration.
TEST_F(LeagueScreens, FriendsButtonWaitsForTheOnlinePage) {
    open_league(career(0, 1, 0));
    ASSERT_NE(button("XP / AMIS"), nullptr);
    EXPECT_FALSE(button("XP / AMIS")->isEnabled());
    json asked = nullptr;
    // The lambda writes to the local `asked`, so it must not be called once this test body has
    // ended.
    game->openers["online"] = [&](const json& args) { asked = args; };
    game->open("league");
    ASSERT_TRUE(button("XP / AMIS")->isEnabled());
    ASSERT_TRUE(tap("XP / AMIS"));
    frames(2);
    // The request names the page to return to as well as the section, so the online page can lead
    // back to the league.
    EXPECT_EQ(asked, json({{"section", "friends"}, {"return_page", "league"}}));
}

TEST_F(LeagueScreens, PendingSeasonEndOpensFirstAndBackLeadsToTheModes) {
    // A finished career with its notice pending: asking for "league" shows the season end first.
    open_league(career(0, 1, 20), true);
    EXPECT_TRUE(titled("SAISON TERMINÉE !"));
    game.reset();

    open_league(career(0, 1, 2));
    EXPECT_EQ(game->modal->property("music_context").toString(), "league");
    // Going back and pressing RETOUR must both lead to the choice of modes, even when the league
    // was entered directly and not from there.
    game->navigate_back();
    frames(1);
    EXPECT_TRUE(titled("À TOI DE JOUER"));
    ASSERT_TRUE(tap("LIGUE"));
    frames(2);
    ASSERT_TRUE(titled("LIGUE · D4"));
    ASSERT_TRUE(tap("RETOUR"));
    frames(2);
    EXPECT_TRUE(titled("À TOI DE JOUER"));
}

TEST_F(LeagueScreens, RoundResults) {
    // Season 2: the user's i-th match of a round was against opponent (i + 1) mod 8.
    open_league(career(0, 2, 6, "wl"));
    ASSERT_TRUE(tap("✓ R1"));
    frames(2);
    ASSERT_TRUE(titled("ROUND 1 · RÉSULTATS"));
    // A reference into the live state and not a copy, so it holds only while the career object
    // stays in place.
    json& c = game->ravu.state["career"];
    std::vector<std::string> expected;
    // Builds the four expected cards in playing order: opponents 1, 2, 3 and 4, with 2–0, 0–2, 2–0
    // and 0–2.
    for (int i = 0; i < 4; ++i)
        expected.push_back(std::string("MON RAVU ") + (i % 2 == 0 ? "2–0" : "0–2") + "\n" +
                           Progression::opponent_name(c, (i + 1) % 8, &game->ravu.catalogue));
    EXPECT_EQ(texts(game->modal, "UserResult"), expected);
    capture("round-results");
    // The six AI matches of the round, each team named.
    const auto ai = texts(game->modal, "AiResult");
    // Four opponents meeting each other once make 4 × 3 / 2 = 6 matches.
    ASSERT_EQ(ai.size(), 6u);
    const json teams = Progression::league_teams(c, &game->ravu.catalogue);
    // The first AI match pairs teams 0 and 1, the first name before the score and the second below
    // it.
    EXPECT_EQ(ai[0], teams[0]["name"].get<std::string>() + " 1–1\n" + teams[1]["name"].get<std::string>());
    ASSERT_TRUE(tap("RETOUR À LA LIGUE"));
    frames(2);
    ASSERT_TRUE(titled("LIGUE · D4"));

    // Round 2 has begun without AI results; round 3 has not.
    ASSERT_TRUE(tap("R2"));
    frames(2);
    // 6 played - 4 in round 1 = 2 results. A round in progress shows what it has and must not show
    // the text for a round that has not begun.
    EXPECT_EQ(texts(game->modal, "UserResult").size(), 2u);
    EXPECT_FALSE(has_text("Ce round n’a pas encore commencé."));
    game->navigate_back();
    frames(1);
    // A round that has not begun can still be opened; it shows the explanation in place of result
    // cards.
    ASSERT_TRUE(tap("R3"));
    frames(2);
    ASSERT_TRUE(titled("ROUND 3 · RÉSULTATS"));
    EXPECT_TRUE(has_text("Ce round n’a pas encore commencé."));
    capture("round-not-started");
    EXPECT_TRUE(texts(game->modal, "UserResult").empty());
    EXPECT_TRUE(texts(game->modal, "AiResult").empty());
}

TEST_F(LeagueScreens, SeasonEndByRank) {
    // `pattern` repeats over the season. `strong` and `weak` pick opponents by index to settle the
    // table, with -1 for none. With four opponents in D4, "lllw" loses to the first three and
    // beats the fourth in every round, which together with weak = 3 leaves the user fourth.
    struct Case {
        const char* name;
        int league;
        const char* pattern;
        int strong, weak, rank;
        const char *headline, *outcome, *xp, *advice;
    };
    const char* cup_line = "Une coupe rejoint ton palmarès !";
    const char* advice = "Termine parmi les deux premiers pour monter. Le prochain défi t’attend.";
    // Ranks 1 and 2 climb one league, except in Pro, which has none above it: its champion stays
    // and gets another XP amount. The last column holds the cup line when a cup was won and the
    // advice otherwise.
    const std::vector<Case> cases = {
        {"fourth", 0, "lllw", -1, 3, 4, "LA SAISON EST BOUCLÉE", "Tu restes en D4.", "+50 XP DE SAISON",
         advice},
        {"first", 0, "w", -1, -1, 1, "CHAMPIONS !", "Montée en D3 !", "+500 XP DE SAISON", cup_line},
        {"second", 0, "lwww", 0, -1, 2, "FÉLICITATIONS !", "Montée en D3 !", "+200 XP DE SAISON", cup_line},
        {"champion of Pro", 4, "w", -1, -1, 1, "CHAMPIONS !", "Tu restes en Pro.", "+350 XP DE SAISON",
         cup_line},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The season length depends on the league, so it is read from a blank career: five rounds
        // of that league's matches, for instance 5 × 4 = 20 in D4.
        const int count = 5 * Progression::per_round(Progression::blank(k.league, 1));
        open_league(career(k.league, 1, count, k.pattern, k.strong, k.weak), true);
        ASSERT_TRUE(titled("SAISON TERMINÉE !"));
        EXPECT_TRUE(has_text(k.headline));
        EXPECT_TRUE(has_text(k.xp));
        EXPECT_TRUE(has_text(k.advice));
        // French ordinals differ for the first place: "1re place", but "2e place" and "4e place".
        const std::string paragraph = "MON RAVU\n" + std::to_string(k.rank) + (k.rank == 1 ? "re" : "e") +
                                      " place · Saison 1\n" + k.outcome;
        EXPECT_EQ(texts(game->modal, "SeasonParagraph"), std::vector<std::string>{paragraph});
        const auto shown_cups = cups();
        if (k.rank <= 3) {
            ASSERT_EQ(shown_cups.size(), 1);
            EXPECT_EQ(shown_cups[0]->rank(), k.rank);
            // The cup shrinks with the rank: 1.25, 1.15 or 1.05 times Cup::SIZE. Half a unit of
            // tolerance absorbs rounding of the widget's geometry.
            const double scale = k.rank == 1 ? 1.25 : (k.rank == 2 ? 1.15 : 1.05);
            EXPECT_NEAR(Logical::rect(shown_cups[0]).width(), Cup::SIZE * scale, 0.5);
        } else {
            EXPECT_TRUE(shown_cups.empty());
            capture("season-end-fourth");
        }
        game.reset();
    }
}

// Recording must happen once, however often the season end is opened. The file text, the list
// sizes and the XP are each checked, because a second recording could show in one and not in the
// others.
TEST_F(LeagueScreens, SeasonIsRecordedOnceThroughTheTrophiesAndBack) {
    shown();
    frame(0);
    use(career(0, 1, 20), true);
    // Read before the opening, since opening the page records the season and adds the 500 XP of a
    // first place.
    const long long xp = game->ravu.state["xp"].get<long long>();
    game->open("league");
    ASSERT_TRUE(titled("SAISON TERMINÉE !"));
    const std::string recorded = file_text(game->ravu.path);
    ASSERT_TRUE(tap("OUVRIR MES TROPHÉES"));
    frames(2);
    ASSERT_TRUE(titled("PALMARÈS · MON RAVU"));
    EXPECT_TRUE(has_text("COUPE D4"));
    ASSERT_TRUE(tap("RETOUR À LA LIGUE"));
    frames(2);
    ASSERT_TRUE(titled("SAISON TERMINÉE !")) << "the notice is still pending";
    EXPECT_EQ(file_text(game->ravu.path), recorded) << "an opening that records nothing saves nothing";
    const json saved = saved_club();
    EXPECT_EQ(saved["season_history"].size(), 1u);
    EXPECT_EQ(saved["trophies"].size(), 1u);
    EXPECT_EQ(saved["xp"].get<long long>(), xp + 500);

    // Opened again while its save would fail: nothing to record, so it shows.
    files::inject_save_fault(files::SaveStep::Rename);
    game->open("season_end");
    files::inject_save_fault(std::nullopt);
    EXPECT_TRUE(titled("SAISON TERMINÉE !"));
    EXPECT_EQ(game->ravu.state["xp"].get<long long>(), xp + 500);

    // The next season.
    ASSERT_TRUE(tap("SAISON SUIVANTE"));
    frames(2);
    ASSERT_TRUE(titled("LIGUE · D3"));
    EXPECT_TRUE(has_text("SAISON 2 · ROUND 1 / 5"));
    // The first place in D4 leads to season 2 in D3. The history keeps its single entry, because
    // moving on must not record the finished season again.
    EXPECT_EQ(saved_club()["career"]["season"], 2);
    EXPECT_EQ(saved_club()["season_history"].size(), 1u);
}

TEST_F(LeagueScreens, SeasonEndFailures) {
    // A season that cannot be recorded: a toast, the league screen stays, nothing changed.
    open_league(career(0, 1, 20));
    ASSERT_TRUE(titled("LIGUE · D4"));
    // A full copy, so later changes to the live state cannot alter what is compared.
    const json before = game->ravu.state;
    files::inject_save_fault(files::SaveStep::Rename);
    ASSERT_TRUE(tap("BILAN DE SAISON"));
    frames(2);
    // The fault stays set until the frames have run, so a save made in one of them would fail as
    // well. It must be cleared before the next part, which needs a working save.
    files::inject_save_fault(std::nullopt);
    EXPECT_TRUE(titled("LIGUE · D4"));
    EXPECT_EQ(game->ravu.state["season_history"], before["season_history"]);
    EXPECT_EQ(game->ravu.state["xp"], before["xp"]);
    ASSERT_FALSE(game->feed.empty());
    EXPECT_EQ(game->feed[0], game->ravu.error);

    // A next season that cannot be saved leaves the season end in place.
    ASSERT_TRUE(tap("BILAN DE SAISON"));
    frames(2);
    ASSERT_TRUE(titled("SAISON TERMINÉE !"));
    files::inject_save_fault(files::SaveStep::Rename);
    ASSERT_TRUE(tap("SAISON SUIVANTE"));
    frames(2);
    files::inject_save_fault(std::nullopt);
    EXPECT_TRUE(titled("SAISON TERMINÉE !"));
    EXPECT_EQ(Progression::season_of(game->ravu.state["career"]), 1);

    // Leaving with a failed save clears the notice for this run only.
    files::inject_save_fault(files::SaveStep::Rename);
    game->navigate_back();
    frames(2);
    files::inject_save_fault(std::nullopt);
    ASSERT_TRUE(titled("LIGUE · D4"));
    EXPECT_NE(button("BILAN DE SAISON"), nullptr);
    game->navigate_back();
    game->open("league");
    EXPECT_TRUE(titled("LIGUE · D4"));
    // Dropping the game discards the cleared notice held in memory. The file still has it pending,
    // because the save on leaving had failed.
    game.reset();
    shown();
    frame(0);
    game->open("league");
    EXPECT_TRUE(titled("SAISON TERMINÉE !")) << "the notice returns after a restart";

    // Left with a working save, it stays cleared.
    game->navigate_back();
    frames(2);
    game.reset();
    shown();
    frame(0);
    game->open("league");
    EXPECT_TRUE(titled("LIGUE · D4"));
}

TEST_F(LeagueScreens, Trophies) {
    shown();
    frame(0);
    game->open("trophies");
    ASSERT_TRUE(titled("PALMARÈS · MON RAVU"));
    EXPECT_TRUE(has_text("Ta première coupe t’attend."));
    EXPECT_TRUE(has_text("Termine dans le top 3 d’une saison !"));
    EXPECT_TRUE(cups().empty());
    capture("trophies-empty");

    // Builds a season record as the club stores it. The id joins the schema number, league and
    // season, so row(1, 2, 3) has the id "3:1:2"; the rank is not part of it.
    auto row = [](int league, int season, int rank) {
        return json{{"id", "3:" + std::to_string(league) + ":" + std::to_string(season)},
                    {"division_schema", 3},
                    {"league", league},
                    {"season", season},
                    {"rank", rank}};
    };
    game->ravu.state["trophies"] = json::array({row(0, 1, 1), row(1, 2, 3)});
    game->ravu.state["season_history"] = json::array({row(0, 1, 1), row(1, 2, 3), row(1, 3, 4)});
    game->ravu.state["trophies"][1].erase("rank"); // counts as a first place
    game->open("trophies");
    EXPECT_FALSE(has_text("Ta première coupe t’attend."));
    const auto shown_cups = cups();
    ASSERT_EQ(shown_cups.size(), 2);
    // On the shelf a cup is drawn at 0.7 of its size whatever its rank, unlike the larger cups of
    // the season end.
    EXPECT_NEAR(Logical::rect(shown_cups[0]).width(), Cup::SIZE * 0.7, 0.5);
    EXPECT_EQ(shown_cups[1]->rank(), 1);
    const auto all = texts(game->modal);
    // Gives the position of a text in the modal, or the size of the list when it is absent. A
    // result below the size therefore means present, and two positions compare the order on the
    // page.
    auto at = [&](const std::string& t) { return std::find(all.begin(), all.end(), t) - all.begin(); };
    for (const char* t : {"COUPE D4", "Saison 1 · 1re place", "COUPE D3", "Saison 2 · 1re place"})
        EXPECT_LT(at(t), static_cast<long>(all.size())) << t;
    EXPECT_LT(at("COUPE D4"), at("COUPE D3")) << "oldest first";
    // The season lines come from the history and not from the trophies: season 2 still reads third
    // although its trophy lost its rank, and the fourth place is listed without having a cup.
    EXPECT_EQ(texts(game->modal, "SeasonLine"),
              (std::vector<std::string>{"Saison 1 · D4 · 1re place", "Saison 2 · D3 · 3e place",
                                        "Saison 3 · D3 · 4e place"}));
}

} // namespace
} // namespace velkora::test
