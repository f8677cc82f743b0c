// The guided tutorial match on the touch match screen: its step table, the ways the point goes
// live, the checks, the demonstrations, the move target and the hold on the computer side.
#include <QLabel>

#include "engine/powers.h"
#include "engine/simulation.h"
#include "shell/match/touch_match_screen.h"
#include "shell/match/tutorial.h"
#include "touch_fixture.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

class TutorialMatch : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        make({"--qa=menu"}, false);
        TouchMatchScreen::install(*game);
        game->start();
        game->window()->resize(450, 900);
        game->window()->show();
        game->canvas()->relayout();
        ASSERT_TRUE(game->start_match(true));
        pump();
        frame(0.02);
    }
    Simulation& sim() { return *game->sim->simulation(); }
    TouchMatchScreen& screen() { return static_cast<TouchMatchScreen&>(*game->touch_ui); }
    Tutorial& tutorial() { return *game->touch_ui->training(); }
    void press(QWidget* w) {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        QWidget* win = w->window();
        Finger(win).tap(w->mapTo(win, w->rect().center()));
        pump();
    }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i)
            frame(dt);
        pump();
    }
    void go_live() {
        tutorial().enter(5);
        press(tutorial().next_button());
        frames(2);
        ASSERT_EQ(sim().phase, "live");
    }
    QString next_text() { return tutorial().next_button()->text(); }
};

TEST_F(TutorialMatch, StartsOnPracticeDataWithBlankPracticePlans) {
    Simulation& s = sim();
    EXPECT_TRUE(game->help_mode);
    EXPECT_EQ(s.difficulty, 0);
    EXPECT_EQ(s.team_names[0], "ÉQUIPE DÉMO");
    EXPECT_EQ(s.team_names[1], "ENTRAÎNEMENT");
    EXPECT_EQ(game->data.team_name, "QROV"); // the running match data keeps its own names
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.squads[0][i].value("portrait_seed", -1), i);
        EXPECT_EQ(s.squads[0][i].value("id", ""), game->data.roster[i].value("id", "x"));
        EXPECT_EQ(s.squads[1][i].value("id", ""), game->data.roster[i].value("id", "x"));
        EXPECT_FALSE(s.plan_set[i]);
    }
    ASSERT_EQ(game->practice_plans.size(), 3u);
    EXPECT_EQ(tutorial().step, 0);
    EXPECT_EQ(tutorial().target_control(), screen().button("plan"));
    EXPECT_FALSE(tutorial().target_rect().isEmpty());
    // The layer lets a touch through to the plan button; the panel catches its own.
    QWidget* win = game->window();
    EXPECT_EQ(win->childAt(screen().button("plan")->mapTo(win, QPoint(10, 10))), screen().button("plan"));
    EXPECT_EQ(win->childAt(tutorial().next_button()->mapTo(win, QPoint(10, 10))), tutorial().next_button());
}

TEST_F(TutorialMatch, PracticeDataTakesTheRunningLayoutsIncludingPersonalOnes) {
    MatchData source = game->data;
    json personal = source.layouts[0];
    personal["id"] = "perso-1";
    personal["nom"] = "Mon terrain";
    source.layouts.push_back(personal);
    const MatchData d = Tutorial::practice_data(source);
    EXPECT_EQ(d.layouts, source.layouts);
    EXPECT_EQ(d.squad, [&] {
        json rows = d.roster;
        for (int i = 0; i < 5; ++i)
            rows[i]["portrait_seed"] = i;
        return rows;
    }());
    EXPECT_EQ(d.enemy_squad, d.roster);
    EXPECT_EQ(d.team_name, "ÉQUIPE DÉMO");
    EXPECT_EQ(d.enemy_name, "ENTRAÎNEMENT");
}

// Every step: its progress line open and folded, its next caption, the gesture button on steps
// 1 to 10 only, the framed control and a body that names the control by its current label.
TEST_F(TutorialMatch, StepTable) {
    struct Row {
        int step;
        const char* control; // screen button name, "card" or ""
        const char* label;   // the control's label the body holds ("" when none)
    };
    const Row rows[] = {{0, "plan", "PLAN"},         {1, "card", ""},         {2, "route", "OBSTACLE"},
                        {3, "lane", "PRÉ-BUNK"},     {4, "plan", "PLAN"},     {5, "ready", "PRÊT · LANCER"},
                        {6, "move", "DÉPLACER"},     {7, "fire", "TIRER"},    {8, "dump", "DUMP"},
                        {9, "power", "S"},           {10, "", ""},            {11, "", ""},
                        {12, "", ""},                {13, "", ""},            {14, "", ""},
                        {15, "", ""},                {16, "", ""}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.step + 1);
        if (r.step == 6) go_live();
        Tutorial& t = tutorial();
        t.enter(r.step);
        frames(1);
        const QString n = QStringLiteral("%1 / 17").arg(r.step + 1);
        EXPECT_EQ(t.progress_label()->text(), QStringLiteral("DÉMO GUIDÉE · ") + n);
        EXPECT_EQ(t.title_label()->text(), QString::fromUtf8(Tutorial::STEPS[r.step].title));
        const QString body = t.body_label()->text();
        EXPECT_GE(body.size(), 130);
        EXPECT_LE(body.size(), 220);
        EXPECT_EQ(t.gesture_button()->isVisible(), r.step < 10);
        EXPECT_EQ(next_text(), r.step == 16 ? QStringLiteral("JOUER CONTRE L’IA") : QStringLiteral("SUIVANT"));
        QWidget* want = nullptr;
        if (std::string(r.control) == "card")
            want = screen().card(game->selected);
        else if (*r.control)
            want = screen().button(r.control);
        EXPECT_EQ(t.target_control(), want);
        EXPECT_EQ(t.target_rect().isEmpty(), want == nullptr);
        if (*r.label) {
            EXPECT_TRUE(body.contains(QString::fromUtf8(r.label))) << body.toStdString();
            EXPECT_TRUE(static_cast<QPushButton*>(want)->text().startsWith(QString::fromUtf8(r.label)));
        }
        t.set_folded(true);
        EXPECT_EQ(t.progress_label()->text(), QStringLiteral("COURS · ") + n);
        EXPECT_FALSE(t.body_label()->isVisible());
        EXPECT_EQ(next_text(), r.step == 16 ? QStringLiteral("JOUER") : QStringLiteral("SUIVANT"));
        if (r.step < 10) {
            EXPECT_EQ(t.gesture_button()->text(), QStringLiteral("DÉMO"));
        }
        press(t.fold_button());
        EXPECT_FALSE(t.folded);
        EXPECT_TRUE(t.body_label()->isVisible());
    }
}

TEST_F(TutorialMatch, BallFiguresComeFromTheRules) {
    Rules rules;
    rules.loader = 180;
    rules.pods = 5;
    rules.capacite_pod = 120;
    const QString body = Tutorial::body(11, rules);
    EXPECT_TRUE(body.contains(QStringLiteral("un loader de 180 billes et 5 pots de 120"))) << body.toStdString();
    tutorial().enter(11);
    EXPECT_TRUE(tutorial().body_label()->text().contains(QStringLiteral("un loader de %1 billes et %2 pots de %3")
                                                             .arg(sim().rules.loader)
                                                             .arg(sim().rules.pods)
                                                             .arg(sim().rules.capacite_pod)));
}

TEST_F(TutorialMatch, NextAtTheLaunchStepStartsThePointWithoutCountdown) {
    tutorial().enter(4);
    press(tutorial().next_button());
    EXPECT_EQ(tutorial().step, 5);
    EXPECT_EQ(sim().phase, "prep"); // before the launch step the next button only moves on
    press(tutorial().next_button());
    EXPECT_EQ(sim().phase, "live");
    EXPECT_EQ(tutorial().step, 6);
    frames(2);
    EXPECT_EQ(tutorial().target_control(), screen().button("move"));
}

TEST_F(TutorialMatch, ReadyAtTheLaunchStepHidesThePanelThroughTheCountdown) {
    tutorial().enter(5);
    press(screen().button("ready"));
    frames(1);
    ASSERT_EQ(sim().phase, "countdown");
    EXPECT_FALSE(tutorial().panel()->isVisible());
    EXPECT_FALSE(tutorial().next_button()->isEnabled());
    tutorial().next(); // the next button waits out the countdown
    EXPECT_EQ(tutorial().step, 5);
    for (int i = 0; i < 400 && sim().phase != "live"; ++i)
        frame(1.0 / 60);
    pump();
    ASSERT_EQ(sim().phase, "live");
    frames(1);
    EXPECT_EQ(tutorial().step, 6);
    EXPECT_TRUE(tutorial().panel()->isVisible());
    EXPECT_TRUE(tutorial().next_button()->isEnabled());
}

// The variants check needs plans 2 and 3 both in force during the step.
TEST_F(TutorialMatch, VariantsCheckNeedsPlansTwoAndThree) {
    const std::vector<std::pair<std::vector<int>, bool>> cases = {
        {{0}, false}, {{1}, false}, {{2}, false}, {{1, 2}, true}, {{2, 0, 1}, true}};
    for (const auto& [plans, holds] : cases) {
        tutorial().enter(4);
        for (int p : plans) {
            ASSERT_TRUE(game->issue("tactic", 0, p));
            frames(1);
        }
        EXPECT_EQ(tutorial().complete, holds) << plans.size();
        EXPECT_EQ(next_text(), holds ? QStringLiteral("SUIVANT ✓") : QStringLiteral("SUIVANT"));
        game->issue("tactic", 0, 0);
    }
}

TEST_F(TutorialMatch, ACheckThatStopsHoldingKeepsItsMarkUntilTheStepChanges) {
    Tutorial& t = tutorial();
    t.enter(2);
    press(t.gesture_button()); // OBSTACLE, then a tap on the useful obstacle
    frames(1);
    ASSERT_TRUE(sim().plan_set[game->selected]);
    EXPECT_TRUE(t.folded);
    EXPECT_EQ(next_text(), QStringLiteral("SUIVANT ✓"));
    ASSERT_TRUE(game->issue("clear_route", game->selected));
    frames(1);
    EXPECT_FALSE(sim().plan_set[game->selected]);
    EXPECT_FALSE(t.complete);
    EXPECT_EQ(next_text(), QStringLiteral("SUIVANT ✓"));
    press(t.next_button());
    EXPECT_EQ(t.step, 3);
    EXPECT_EQ(next_text(), QStringLiteral("SUIVANT"));
}

TEST_F(TutorialMatch, SelectingAPlayerCountsAndFoldsThePanel) {
    Tutorial& t = tutorial();
    t.enter(1);
    frames(1);
    EXPECT_FALSE(t.complete);
    press(screen().card(3));
    frames(1);
    EXPECT_EQ(game->selected, 3);
    EXPECT_TRUE(t.manual_selection);
    EXPECT_TRUE(t.folded);
    EXPECT_EQ(next_text(), QStringLiteral("SUIVANT ✓"));
    // A mode button folds the panel too.
    t.enter(3);
    EXPECT_FALSE(t.folded);
    press(screen().button("lane"));
    EXPECT_TRUE(t.folded);
    EXPECT_EQ(game->prep_edit, "lane");
}

// Preparation demonstrations act in preparation only; the live ones in the live point only.
TEST_F(TutorialMatch, DemonstrationsPlayInTheirOwnPhaseOnly) {
    Simulation& s = sim();
    Tutorial& t = tutorial();
    const int sel = game->selected;
    // Live steps in preparation: only the fold and the busy mark.
    for (int step : {6, 7, 8, 9}) {
        t.enter(step);
        t.demonstrate();
        EXPECT_TRUE(t.folded) << step;
        EXPECT_FALSE(t.demo_busy) << step;
        EXPECT_EQ(s.phase, "prep");
        EXPECT_FALSE(s.powers_used[sel]);
        EXPECT_EQ(game->action, "fire");
    }
    // Preparation steps in preparation.
    t.enter(2);
    t.demonstrate();
    EXPECT_TRUE(s.plan_set[sel]);
    EXPECT_GT(t.gesture_life, 0);
    t.enter(3);
    t.demonstrate();
    EXPECT_GE(s.fire_plans[sel].x, 0);
    EXPECT_FALSE(t.demo_busy);
    // The variants demonstration: plans 2, 3 and 1 in force, 0.65 s apart.
    t.enter(4);
    t.demonstrate();
    EXPECT_TRUE(t.demo_busy);
    EXPECT_EQ(game->strategy_index, 1);
    frames(1, 0.3);
    EXPECT_EQ(game->strategy_index, 1);
    frames(1, 0.4);
    EXPECT_EQ(game->strategy_index, 2);
    EXPECT_FALSE(t.gesture_button()->isEnabled());
    frames(1, 0.7);
    EXPECT_EQ(game->strategy_index, 0);
    EXPECT_FALSE(t.demo_busy);
    EXPECT_TRUE(t.complete);
    // The launch step's demonstration starts the countdown.
    t.enter(5);
    t.demonstrate();
    EXPECT_EQ(s.phase, "countdown");
    for (int i = 0; i < 400 && s.phase != "live"; ++i)
        frame(1.0 / 60);
    frames(1);
    ASSERT_EQ(s.phase, "live");
    EXPECT_EQ(t.step, 6); // the point going live moved on by itself
    // Preparation steps in the live point: nothing but the fold.
    const bool route = s.plan_set[sel];
    for (int step : {2, 3, 4, 5}) {
        t.enter(step);
        const int plan = game->strategy_index;
        t.demonstrate();
        EXPECT_TRUE(t.folded) << step;
        EXPECT_FALSE(t.demo_busy) << step;
        EXPECT_EQ(game->strategy_index, plan);
        EXPECT_EQ(s.phase, "live");
    }
    EXPECT_EQ(s.plan_set[sel], route);
    // Live steps in the live point.
    t.enter(6);
    const int moves = s.match_stats[sel].moves;
    t.demonstrate();
    EXPECT_EQ(game->action, "move");
    frames(1);
    EXPECT_GT(s.match_stats[sel].moves, moves);
    EXPECT_TRUE(t.complete);
    t.enter(7);
    t.demonstrate();
    EXPECT_EQ(game->action, "fire");
    EXPECT_TRUE(s.players[sel].fire_order);
    t.enter(8);
    EXPECT_FALSE(s.players[sel].fire_order); // the charge shows on its own
    t.demonstrate();
    frames(1);
    EXPECT_TRUE(t.complete);
    t.enter(9);
    const int chosen = game->selected;
    EXPECT_TRUE(Powers::available(s, s.players[chosen]));
    t.demonstrate();
    EXPECT_TRUE(s.powers_used[chosen]);
}

TEST_F(TutorialMatch, TheVariantsDemonstrationStopsWhenThePointGoesLive) {
    Tutorial& t = tutorial();
    t.enter(4);
    t.demonstrate();
    EXPECT_EQ(game->strategy_index, 1);
    sim().begin_point();
    frames(1, 0.7);
    frames(1, 0.7);
    EXPECT_EQ(game->strategy_index, 1);
    EXPECT_FALSE(t.demo_busy);
}

// The move target: obstacles that are no base, between y 25 and 40, more than 3 m away; forward
// mode also keeps 3 m from the destination and adds 5 m for what lies at or behind the player.
TEST_F(TutorialMatch, UsefulObstacle) {
    Simulation& s = sim();
    auto obstacle = [](const char* id, double x, double y) {
        Obstacle m;
        m.id = id;
        m.type = "dorito";
        m.x = x;
        m.y = y;
        return m;
    };
    struct Case {
        const char* what;
        std::vector<Obstacle> modules;
        Vec2 player, dest;
        bool forward;
        Vec2 want;
    };
    const Vec2 none{-1, -1};
    const std::vector<Case> cases = {
        {"nothing between 25 and 40", {obstacle("a", 10, 20), obstacle("b", 10, 41)}, {18, 35}, none, false,
         {18, 31}},
        {"bases never count", {obstacle("base-0", 18, 30), obstacle("depart-qrov", 12, 30)}, {18, 36}, none,
         false, {18, 31}},
        {"the nearest", {obstacle("a", 10, 30), obstacle("b", 20, 30)}, {18, 36}, none, false, {20, 30}},
        {"3 m or closer is too close", {obstacle("a", 18, 33), obstacle("b", 10, 30)}, {18, 35}, none, false,
         {10, 30}},
        {"forward: behind costs 5 m", {obstacle("a", 18, 38), obstacle("b", 18, 28)}, {18, 34}, none, true,
         {18, 28}},
        {"not forward: behind is as good", {obstacle("a", 18, 38), obstacle("b", 18, 28)}, {18, 34}, none,
         false, {18, 38}},
        {"forward: not at the destination", {obstacle("a", 18, 28), obstacle("b", 12, 27)}, {18, 34},
         {18, 29}, true, {12, 27}},
    };
    const int slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.modules = c.modules;
        s.players[slot].pos = c.player;
        s.players[slot].dest = c.dest;
        const Vec2 got = Tutorial::useful_obstacle(s, slot, c.forward);
        EXPECT_DOUBLE_EQ(got.x, c.want.x);
        EXPECT_DOUBLE_EQ(got.y, c.want.y);
    }
}

TEST_F(TutorialMatch, TheComputerSideNeverShootsAndTheClockHolds) {
    Simulation& s = sim();
    // Every own player with a plan and a pre-bunk, so the point has shooting on it.
    for (int i = 0; i < 5; ++i) {
        game->selected = i;
        game->prep_edit = "lane";
        game->field_click(json::array({18.0 + 2 * (i - 2), 12.0}));
    }
    s.begin_point();
    int own_shots = 0;
    for (int i = 0; i < 600 && s.phase == "live"; ++i) {
        tutorial().before_frame();
        EXPECT_DOUBLE_EQ(s.clock, s.rules.chronometre_s);
        s.step(Main::STEP);
    }
    for (int id = 5; id < 10; ++id)
        EXPECT_EQ(s.match_stats[id].shots, 0) << id;
    for (int id = 0; id < 5; ++id)
        own_shots += s.match_stats[id].shots;
    EXPECT_GT(own_shots, 0); // the pre-bunk runs still fire
    EXPECT_GE(s.clock, s.rules.chronometre_s - Main::STEP);
}

TEST_F(TutorialMatch, ThePointsEndLeadsToTheLastStepAndPageChangesDropTheLayer) {
    go_live();
    Simulation& s = sim();
    for (int id = 5; id < 10; ++id)
        s.eliminate(s.players[id], 0);
    // A wiped-out side throws in the towel: the towel cue plays before the hand-off.
    for (int i = 0; i < 1200 && tutorial().step != 16; ++i)
        frame(1.0 / 60);
    frames(2);
    ASSERT_EQ(s.phase, "point_end");
    EXPECT_EQ(game->modal, nullptr); // no result modal in the tutorial
    EXPECT_EQ(tutorial().step, 16);
    EXPECT_EQ(next_text(), QStringLiteral("JOUER CONTRE L’IA"));
    QPointer<Tutorial> layer = game->touch_ui->training();
    game->show_menu();
    pump();
    EXPECT_TRUE(layer.isNull());
    EXPECT_FALSE(game->help_mode);
}

} // namespace
} // namespace velkora::test
