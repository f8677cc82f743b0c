#include "engine/simulation.h"
#include "screens_fixture.h"
#include "shell/match/match_report.h"

namespace velkora::test {
namespace {

class FriendlyMatch : public ScreensTest {};

TEST_F(FriendlyMatch, StartedFromTheHomeScreenAndPlayedToItsEnd) {
    shown();
    frame(0);
    ASSERT_TRUE(tap("JOUER"));
    ASSERT_TRUE(tap("MATCH AMICAL"));
    ASSERT_TRUE(tap("PACIFIC TRESKAL · Facile"));
    ASSERT_TRUE(tap("2 POINTS · 5 MIN"));
    ASSERT_TRUE(tap("ENTRER SUR LE TERRAIN"));
    frames(6);
    ASSERT_NE(game->sim, nullptr);
    Simulation* s = game->sim->simulation();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(game->modal, nullptr);
    EXPECT_EQ(game->loading_status, nullptr);
    EXPECT_TRUE(game->canvas()->full_bleed());
    EXPECT_EQ(s->phase, "prep");
    EXPECT_EQ(s->difficulty, 0);
    EXPECT_EQ(s->team_names[0], "MON RAVU");
    EXPECT_EQ(s->team_names[1], "PACIFIC TRESKAL");
    EXPECT_EQ(s->rules.score_victoire, 2);
    EXPECT_EQ(game->strategy_point, s->point_number); // the start plans are in
    const int points = play_to_end();
    ASSERT_EQ(s->phase, "match_end");
    // Without orders a first point can last until the 5-minute match clock ends the match.
    if (s->clock > 0) {
        EXPECT_GE(points, 2) << s->reason;
    }
    EXPECT_TRUE(s->events.empty()); // every event went through the frame loop's dispatch
    EXPECT_TRUE(s->score[0] == 2 || s->score[1] == 2 || s->clock <= 0) << s->score[0] << " - " << s->score[1];
    EXPECT_NE(find_label(game->modal, MatchReport::headline(*s, true)), nullptr);
    // Back from the match: the home screen with the friendly set-up open.
    ASSERT_TRUE(tap("RETOUR AU MATCH AMICAL"));
    frames(2);
    EXPECT_EQ(game->sim, nullptr);
    EXPECT_FALSE(game->canvas()->full_bleed());
    EXPECT_TRUE(titled("MATCH AMICAL"));
}

TEST_F(FriendlyMatch, TutorialFromTheHomeScreen) {
    shown();
    frame(0);
    ASSERT_TRUE(tap("APPRENDRE À JOUER"));
    frames(6);
    ASSERT_NE(game->sim, nullptr);
    EXPECT_TRUE(game->help_mode);
    EXPECT_EQ(game->sim->simulation()->difficulty, 0);
    ASSERT_TRUE(tap("MENU"));
    frames(2);
    ASSERT_TRUE(tap("QUITTER CE MATCH"));
    frames(2);
    EXPECT_EQ(game->sim, nullptr);
    ASSERT_NE(game->modal, nullptr); // the tutorial returns to the mode chooser
    EXPECT_NE(find_label(game->modal, "À TOI DE JOUER"), nullptr);
}

} // namespace
} // namespace velkora::test
