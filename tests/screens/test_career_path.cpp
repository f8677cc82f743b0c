/*
 * Checks the career path page with its round cards, league badges and finished-season pages, and
 * the drawing of the rank chart. open_path() puts a prepared career into a shown game and opens
 * the page; the tests then find widgets by object name and text, or tap into a round or a season
 * and come back. The chart test needs no game: it renders RankChart to an image and probes single
 * pixels, with near() allowing for blended colours.
 */
#include "career_fixture.h"
#include "ravu/progression.h"
#include "screens/career_path.h"
#include "screens/rank_chart.h"

namespace velkora::test {
namespace {

class CareerPathScreens : public CareerTest {
protected:
    // The career is put in place before the page is opened, because the cards are checked against
    // it. Each call shows a new game, so a loop resets the old one first.
    void open_path(const json& c) {
        shown();
        frame(0);
        use(c);
        game->open("career_path");
        frames(1);
    }
    // The texts of round card i (1..5).
    std::vector<std::string> card(int i) {
        return texts(game->modal->findChild<QWidget*>(QStringLiteral("RoundCard%1").arg(i)));
    }
};

// Compares channel by channel and ignores alpha. With the default tolerance an expected red of 200
// accepts 190 to 210.
bool near(QRgb pixel, const QColor& expected, int tolerance = 10) {
    const QColor c(pixel);
    return std::abs(c.red() - expected.red()) <= tolerance &&
           std::abs(c.green() - expected.green()) <= tolerance &&
           std::abs(c.blue() - expected.blue()) <= tolerance;
}

TEST_F(CareerPathScreens, RoundCardsByResults) {
    struct Card {
        const char *mark, *title, *count;
        bool current;
    };
    // count is the number of results already in, from which the card texts follow.
    struct Case {
        const char* name;
        int league, count;
        std::vector<Card> cards;
    };
    // Six D4 results at four a round make one full round and 2 / 4 of the next; seven D2 results
    // at five a round make one full round and 2 / 5. With all 20 D4 results in, round 5 is
    // complete yet still marked current. The cards listed are a selection, not always all five.
    const std::vector<Case> cases = {
        {"new D4 season",
         0,
         0,
         {{"1", "MANCHE 1 · EN COURS", "0 / 4 matchs", true},
          {"2", "MANCHE 2", "0 / 4 matchs", false},
          {"5", "MANCHE 5", "0 / 4 matchs", false}}},
        {"six D4 results",
         0,
         6,
         {{"✓", "MANCHE 1", "4 / 4 matchs · 1e place", false},
          {"2", "MANCHE 2 · EN COURS", "2 / 4 matchs", true},
          {"3", "MANCHE 3", "0 / 4 matchs", false}}},
        {"seven D2 results",
         2,
         7,
         {{"✓", "MANCHE 1", "5 / 5 matchs · 1e place", false},
          {"2", "MANCHE 2 · EN COURS", "2 / 5 matchs", true}}},
        {"finished D4 season",
         0,
         20,
         {{"✓", "MANCHE 1", "4 / 4 matchs · 1e place", false},
          {"✓", "MANCHE 5", "4 / 4 matchs · 1e place", true}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        open_path(career(k.league, 1, k.count));
        ASSERT_TRUE(titled("MON PARCOURS"));
        for (const Card& want : k.cards) {
            // "MANCHE " is seven bytes long, so the number starts at offset 7, and atoi stops at
            // the first character that is not a digit: "MANCHE 2 · EN COURS" gives 2.
            const int i = std::atoi(want.title + 7);
            SCOPED_TRACE(want.title);
            const auto got = card(i);
            ASSERT_EQ(got.size(), 4u);
            EXPECT_EQ(got[0], want.mark);
            EXPECT_EQ(got[1], want.title);
            EXPECT_FALSE(got[2].empty()) << "the round's layout";
            EXPECT_EQ(got[3], want.count);
            EXPECT_EQ(game->modal->findChild<QWidget*>(QStringLiteral("RoundCard%1").arg(i))
                          ->property("current")
                          .toBool(),
                      want.current);
        }
        EXPECT_FALSE(has_text("MES SAISONS TERMINÉES"));
        game.reset();
    }
}

TEST_F(CareerPathScreens, LeagueBadgesAndWaysBack) {
    // Second season in D3 with six results: round 1 is complete and round 2 is running, which
    // gives the card titles tapped below.
    open_path(career(1, 2, 6));
    ASSERT_TRUE(has_text("SAISON 2 · LIGUE D3"));
    EXPECT_TRUE(has_text("5 MANCHES · TOP 2 POUR MONTER"));
    const auto current = game->modal->findChildren<QWidget*>("LeagueBadgeCurrent");
    ASSERT_EQ(current.size(), 1);
    EXPECT_EQ(texts(current[0]), std::vector<std::string>{"D3"});
    // findChildren matches the whole object name, so the current badge is not among these: 4 + 1 =
    // 5 leagues.
    EXPECT_EQ(game->modal->findChildren<QWidget*>("LeagueBadge").size(), 4);

    // A round card opens its results with the way back to the path.
    ASSERT_TRUE(tap("MANCHE 1"));
    frames(2);
    ASSERT_TRUE(titled("ROUND 1 · RÉSULTATS"));
    ASSERT_TRUE(tap("RETOUR AU PARCOURS"));
    frames(2);
    ASSERT_TRUE(titled("MON PARCOURS"));
    ASSERT_TRUE(tap("MANCHE 2 · EN COURS"));
    frames(2);
    // The general way back must lead to the same page as the button did for round 1.
    game->navigate_back();
    frames(1);
    ASSERT_TRUE(titled("MON PARCOURS"));
    ASSERT_TRUE(tap("RETOUR À LA LIGUE"));
    frames(2);
    EXPECT_TRUE(titled("LIGUE · D3"));
    ASSERT_TRUE(tap("PARCOURS"));
    frames(2);
    EXPECT_TRUE(titled("MON PARCOURS"));
}

TEST_F(CareerPathScreens, FinishedSeasonsAndTheirPages) {
    shown();
    frame(0);
    // A D4 title with its round ranks, then a D3 season recorded before the rounds were tracked.
    json first = career(0, 1, 20);
    game->ravu.state["career"] = first;
    // Records the finished season in the history. It runs before next_season(), which replaces the
    // career it reads.
    Achievements::finish(game->ravu);
    ASSERT_TRUE(game->ravu.next_season());
    game->ravu.state["career"] = career(1, 2, 20, "lwww", 0);
    Achievements::finish(game->ravu);
    // Entry 1 is the D3 season just recorded. Without its round ranks it looks like one played
    // before they were tracked, so its page shows a notice in place of the chart.
    game->ravu.state["season_history"][1].erase("round_ranks");
    use(career(1, 3, 2));
    game->open("career_path");
    frames(1);
    ASSERT_TRUE(has_text("MES SAISONS TERMINÉES"));
    std::vector<std::string> seasons;
    // Season buttons are told apart by their first letter, so another button starting with S would
    // break the list below.
    for (MenuButton* b : game->modal->findChildren<MenuButton*>())
        if (b->text().startsWith('S')) seasons.push_back(b->text().toStdString());
    EXPECT_EQ(seasons, (std::vector<std::string>{"S2 · D3 · 2e place", "S1 · D4 · 1re place · COUPE"}))
        << "newest first";

    ASSERT_TRUE(tap("S1 · D4 · 1re place · COUPE"));
    frames(2);
    ASSERT_TRUE(titled("SAISON 1 · D4"));
    EXPECT_TRUE(has_text("1RE PLACE · CHAMPION"));
    auto* chart = game->modal->findChild<RankChart*>();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->total, 5);
    EXPECT_EQ(chart->ranks, (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_FALSE(
        has_text("Cette saison a été jouée avant le suivi par round. Son classement final reste conservé."));
    EXPECT_TRUE(has_text("CLASSEMENT FINAL"));
    const auto own = texts(game->modal, "FinalUser");
    ASSERT_EQ(own.size(), 1u);
    // 20 wins at 3 points make the 60 points, and +40 over 20 matches is 2 a match.
    EXPECT_EQ(own[0], "1 · MON RAVU\n60 pts · différence +40");
    // Four rows and the user's own make five teams, the same total as the chart's.
    EXPECT_EQ(texts(game->modal, "FinalRow").size(), 4u);
    capture("season-page-champion");
    ASSERT_TRUE(tap("RETOUR AU PARCOURS"));
    frames(2);
    ASSERT_TRUE(titled("MON PARCOURS"));

    ASSERT_TRUE(tap("S2 · D3 · 2e place"));
    frames(2);
    ASSERT_TRUE(titled("SAISON 2 · D3"));
    EXPECT_TRUE(has_text("2E PLACE"));
    EXPECT_EQ(game->modal->findChild<RankChart*>(), nullptr);
    EXPECT_TRUE(
        has_text("Cette saison a été jouée avant le suivi par round. Son classement final reste conservé."));
    capture("season-page-untracked");
    game->navigate_back();
    frames(1);
    EXPECT_TRUE(titled("MON PARCOURS"));
}

TEST(RankChartDrawing, RankLinesAndPoints) {
    // Rank lines crossed at a column away from the points: one per team.
    auto lines = [](int total) {
        // No ranks are passed, so no points are drawn and the column crosses only the rules.
        const QImage image = RankChart(nullptr, {}, total).render();
        int runs = 0;
        bool in = false;
        for (int y = 0; y < image.height(); ++y) {
            // The wide tolerance of 48 accepts blended edges of a rule, but it also takes in the
            // second colour, which differs from the first by 39, 37 and 12. That colour therefore
            // has to be excluded by its own, tighter test.
            const bool rule = near(image.pixel(200, y), QColor(0xb1, 0xcb, 0xd8), 48) &&
                              !near(image.pixel(200, y), QColor(0xd8, 0xf0, 0xe4), 8);
            // Adds one only where a rule begins, so a line several pixels thick counts once.
            runs += rule && !in;
            in = rule;
        }
        return runs;
    };
    EXPECT_EQ(lines(6), 6) << "D2 and above";
    EXPECT_EQ(lines(5), 5) << "D4 and D3";

    RankChart chart(nullptr, {2, 3, 1}, 5);
    const QImage image = chart.render();
    for (int i = 0; i < 3; ++i) {
        const QPointF c = RankChart::point(i, chart.ranks[static_cast<std::size_t>(i)], 5);
        EXPECT_TRUE(near(image.pixel(c.toPoint()), RankChart::GOLD)) << i;
    }
    // Arguments are column, rank and number of teams, with columns counted from 0 and ranks from
    // 1. Columns 1 and 4 lie 314 - 110 = 204 apart, which is 68 a column.
    EXPECT_EQ(RankChart::point(1, 3, 5), QPointF(110, 90));
    EXPECT_EQ(RankChart::point(4, 6, 6), QPointF(314, 150));
    // Nothing past the third round.
    EXPECT_FALSE(near(image.pixel(RankChart::point(3, 1, 5).toPoint()), RankChart::GOLD, 40));

    // Out-of-range ranks are clamped and at most five points drawn.
    RankChart wild(nullptr, {0, 9, -4, 3, 2, 1, 1}, 5);
    // With five teams, 0 and -4 become 1 and 9 becomes 5; 3 and 2 stay, and the last two values
    // are dropped because a season has five rounds.
    EXPECT_EQ(wild.ranks, (std::vector<int>{1, 5, 1, 3, 2}));
    const QImage clamped = wild.render();
    // The rank given as 9 is drawn on the fifth line, so the drawing uses the clamped value as
    // well.
    EXPECT_TRUE(near(clamped.pixel(RankChart::point(1, 5, 5).toPoint()), RankChart::GOLD));
    EXPECT_TRUE(near(clamped.pixel(RankChart::point(0, 1, 5).toPoint()), RankChart::GOLD));
}

} // namespace
} // namespace velkora::test
