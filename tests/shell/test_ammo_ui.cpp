// The counted paint controls: the ammo button's caption, the card plate and the switch's texts.
#include <QCheckBox>

#include "engine/simulation.h"
#include "shell/match/ammo_ui.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

class CountedPaint : public ShellTest {
protected:
    Simulation& start(bool counted) {
        make({"--qa=match"});
        // Set before start_match so that the new match begins with the chosen rule.
        game->match_counted = counted;
        game->start_match(false);
        return *game->engine_sim();
    }
};

// The rows cover which caption wins. With no pod left, 31 balls still show the mode and 30 switch
// to the low-paint text; one pod in reserve keeps the mode's caption even at 20.
TEST_F(CountedPaint, CaptionTable) {
    Simulation& s = start(true);
    SimPlayer& p = s.players[0];
    const struct {
        const char* mode;
        int ammo, pods;
        double reload;
        const char* caption;
    } rows[] = {
        {"pause", 20, 0, 0, "BILLES · PAUSE"}, // pause wins over low
        {"eco", 31, 0, 0, "BILLES · ÉCO · DERNIER POT"},
        {"eco", 30, 0, 0, "30 BILLES · TIRS PAR DEUX"},
        {"max", 29, 0, 0, "29 BILLES · TIRS PAR DEUX"},
        {"max", 20, 0, 1.5, "BILLES · MAX · DERNIER POT"}, // reloading is not low
        {"max", 200, 3, 0, "BILLES · MAX"},
        {"eco", 20, 1, 0, "BILLES · ÉCO"},
    };
    for (const auto& r : rows) {
        // Each row sets all four fields, so nothing carries over from the row before.
        p.ammo_mode = r.mode;
        p.ammo = r.ammo;
        p.pods = r.pods;
        p.reload = r.reload;
        EXPECT_EQ(AmmoUi::caption(s, p).toStdString(), r.caption) << r.mode << " " << r.ammo;
    }
}

TEST_F(CountedPaint, PlateColoursAndTheirAbsence) {
    Simulation& s = start(true);
    SimPlayer& p = s.players[1];
    // A full loader and every pod at the start.
    EXPECT_EQ(AmmoUi::plate_text(p), QStringLiteral("%1 · %2P").arg(s.rules.loader).arg(s.rules.pods));
    // The plate goes from white with no outline to yellow at 120 balls without pods, then orange
    // at 30. An eliminated player gets an invalid colour, meaning no plate.
    const struct {
        int ammo, pods;
        bool alive;
        QColor colour;
        bool outline;
    } rows[] = {{200, 3, true, QColor(0xff, 0xff, 0xff), false},
                {120, 0, true, QColor(0xff, 0xe0, 0x4a), true},
                {30, 0, true, QColor(0xff, 0x8a, 0x1f), true},
                {30, 0, false, QColor(), false}};
    for (const auto& r : rows) {
        p.ammo = r.ammo;
        p.pods = r.pods;
        p.alive = r.alive;
        p.reload = 0;
        // Starts as the opposite of the expected value, so the check fails if plate_colour leaves
        // it unwritten.
        bool outline = !r.outline;
        EXPECT_EQ(AmmoUi::plate_colour(s, p, &outline), r.colour) << r.ammo << " " << r.pods;
        EXPECT_EQ(outline, r.outline) << r.ammo << " " << r.pods;
    }
}

// With the rule off, an empty caption and an invalid colour are the signs for nothing to draw. The
// outline argument may be left out.
TEST_F(CountedPaint, NoCaptionNorPlateWithCountedPaintOff) {
    Simulation& s = start(false);
    EXPECT_TRUE(AmmoUi::caption(s, s.players[0]).isEmpty());
    EXPECT_FALSE(AmmoUi::plate_colour(s, s.players[0]).isValid());
}

// The totals are the loader plus the pods: 200 + 4 × 140 = 760 and 120 + 1 × 60 = 180. The second
// row also checks the singular "pot".
TEST_F(CountedPaint, SwitchTextsFollowTheRulesFile) {
    make();
    const struct {
        int loader, pods, pod;
        const char* name;
        const char* tip;
    } rows[] = {{200, 4, 140, "réserve limitée à 760 billes par joueur", "200 billes + 4 pots de 140. Dernier pot"},
                {120, 1, 60, "réserve limitée à 180 billes par joueur", "120 billes + 1 pot de 60. Dernier pot"}};
    for (const auto& r : rows) {
        // The rules are changed before the switch is built, so its texts must come from the
        // current values and not from fixed ones.
        game->data.rules["tir"]["loader"] = r.loader;
        game->data.rules["tir"]["pods"] = r.pods;
        game->data.rules["tir"]["capacite_pod"] = r.pod;
        QWidget parent;
        QCheckBox* box = AmmoUi::option(*game, &parent, QRectF(0, 0, 390, 60));
        EXPECT_EQ(box->accessibleName(),
                  QStringLiteral("Gestion des billes : activer une ") + QString::fromUtf8(r.name));
        // Only the start of the tip is compared; the text goes on after it.
        EXPECT_TRUE(box->toolTip().startsWith(QString::fromUtf8(r.tip))) << box->toolTip().toStdString();
    }
}

} // namespace
} // namespace velkora::test

#include <fstream>

#include "shell/match/touch_match_screen.h"

namespace velkora::test {
namespace {

class CountedPaintScreen : public ShellTest {};

TEST_F(CountedPaintScreen, APreparedProfileGivesTheLiveAmmoButtonAndPlates) {
    // The temporary stream closes at the end of this statement, so the profile is complete on disk
    // before the game is made.
    std::ofstream(folder / "profil.json") << R"({"match_counted": true})";
    // Made without starting, so that the touch screen is installed before start() runs.
    make({"--qa=match"}, false);
    TouchMatchScreen::install(*game);
    game->start();
    game->window()->resize(450, 900);
    game->start_match(false);
    pump();
    Simulation& s = *game->engine_sim();
    s.begin_point();
    // Runs at most 240 frames, 4 seconds of play, and stops early if the point ends.
    for (int i = 0; i < 240 && s.phase == "live"; ++i)
        frame(1.0 / 60);
    auto& screen = static_cast<TouchMatchScreen&>(*game->touch_ui);
    ASSERT_NE(screen.button("ammo"), nullptr);
    EXPECT_EQ(screen.button("ammo")->text(), QStringLiteral("BILLES · MAX"));
    // Checks the pods alone and leaves the loader's count open after the frames played.
    EXPECT_TRUE(AmmoUi::plate_text(s.players[0]).endsWith(QStringLiteral(" · %1P").arg(s.rules.pods)));
    EXPECT_TRUE(AmmoUi::plate_colour(s, s.players[0]).isValid());
}

} // namespace
} // namespace velkora::test
