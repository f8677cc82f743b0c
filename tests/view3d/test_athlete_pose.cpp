// The figure builder and the per-frame pose: build values, clip choice, hand changes, gait
// hysteresis, reload layer and pod, jump and slide clips, shadow, scale, lean and frozen frames.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/simulation.h"
#include "view3d/athlete.h"
#include "view3d/player_marker.h"

using namespace velkora;

namespace {

constexpr double DT = 1.0 / 60.0;

struct Figure {
    render::Node parent;
    Athlete builder;
    AthleteActor a;
    std::vector<Obstacle> obstacles;
    explicit Figure(int id = 0, bool preview = false) {
        a = builder.build(&parent, id, id / 5, "21b9ab", {}, preview);
    }
    void frames(const PoseSample& s, int n, double dt = DT) {
        for (int i = 0; i < n; ++i)
            builder.update(a, s, obstacles, dt);
    }
    // Moves along a unit direction at `speed` for n frames.
    void walk(PoseSample& s, Vec2 dir, double speed, int n) {
        s.speed = speed;
        for (int i = 0; i < n; ++i) {
            s.pos += dir * (speed * DT);
            builder.update(a, s, obstacles, DT);
        }
    }
};

PoseSample at(Vec2 pos) {
    PoseSample s;
    s.pos = pos;
    return s;
}

} // namespace

TEST(AthleteBuild, FigureRecordAfterBuild) {
    Figure f(7);
    AthleteActor& a = f.a;
    ASSERT_TRUE(a.model) << f.builder.error;
    ASSERT_TRUE(a.skeleton);
    ASSERT_TRUE(a.animation);
    // Slot 2's marks, and the idle loop 7 × 0.07 s in.
    EXPECT_EQ(a.ring->material, f.builder.shapes.marker_material(PlayerMarker::COLORS[2]));
    EXPECT_EQ(a.selected->material, f.builder.shapes.marker_material("ff850d"));
    EXPECT_TRUE(a.ring->visible && a.selected->visible);
    EXPECT_EQ(a.animation->current_clip(), "Tir_droite");
    EXPECT_NEAR(a.animation->position(), 0.49, 1e-6);
    EXPECT_EQ(a.animation->library(), Athlete::prepared(false));
    EXPECT_EQ(a.reload_animation->library(), Athlete::prepared_reload());
    EXPECT_EQ(Athlete::find_animation(a.model), a.animation);
    EXPECT_EQ(a.pose, "Tir_droite");
    EXPECT_EQ(a.locomotion, "Course");
    EXPECT_DOUBLE_EQ(a.hand_target, 1.0);
    EXPECT_DOUBLE_EQ(a.reload_progress, -1.0);
    EXPECT_FALSE(a.reload_pod->visible);
    EXPECT_FLOAT_EQ(a.body->scale.x(), 1.5f);
    EXPECT_FLOAT_EQ(a.shadow->position.y(), 0.018f);
    EXPECT_FALSE(a.shadow->cast_shadow);
    // The model faces +z; turned half a turn, the figure faces −z of its root.
    EXPECT_NEAR(a.model->rotation.rotatedVector({0, 0, 1}).z(), -1, 1e-6);

    Figure preview(3, true);
    EXPECT_EQ(preview.a.animation->library(), Athlete::prepared(true));
    EXPECT_FALSE(preview.a.reload_animation->library());
    EXPECT_EQ(Athlete::find_animation(preview.a.model), preview.a.animation);
}

TEST(AthletePose, TwoKeySampleRunsOnTheSpotAndStands) {
    Figure f;
    PoseSample s;
    s.speed = 4.5;
    f.frames(s, 240);
    EXPECT_EQ(f.a.pose, "Course");
    EXPECT_NEAR(f.a.animation->speed_scale, 4.5 / 3.2, 1e-4);
    EXPECT_DOUBLE_EQ(f.a.travel.length(), 0.0);
    s.speed = 0;
    f.frames(s, 30);
    EXPECT_EQ(f.a.pose, "Tir_droite");
    // A hand change at rest plays the transition, then the other hand's aim.
    f.a.hand_target = -1;
    f.frames(s, 1);
    EXPECT_EQ(f.a.pose, "Tir_gauche");
    EXPECT_EQ(f.a.animation->current_clip(), "Vers_gauche");
    ASSERT_EQ(f.a.animation->queued().size(), 1u);
    f.frames(s, 60);
    EXPECT_EQ(f.a.animation->current_clip(), "Tir_gauche");
}

TEST(AthletePose, RunningHandChangeKeepsTheStridePhase) {
    Figure f;
    PoseSample s = at({10, 20});
    f.walk(s, {0, -1}, 4, 20);
    ASSERT_EQ(f.a.pose, "Course");
    const double phase = f.a.animation->position() / f.a.animation->length();
    f.a.hand_target = -1;
    f.builder.update(f.a, s, f.obstacles, 0);
    EXPECT_EQ(f.a.animation->current_clip(), "Course_gauche");
    EXPECT_NEAR(f.a.animation->position() / f.a.animation->length(), phase, 1e-6);
}

TEST(AthletePose, SideStepHysteresisAndPlacement) {
    Figure f;
    PoseSample s = at({10, 20}); // facing (0, −1): the right-hand side is +x
    auto dir = [](double side) { return Vec2{side, -std::sqrt(1 - side * side)}; };
    f.walk(s, dir(0.72), 3, 60);
    EXPECT_EQ(f.a.locomotion, "Course"); // a runner starts stepping only above 0.77
    f.walk(s, dir(0.8), 3, 60);
    EXPECT_EQ(f.a.locomotion, "Pas_droite");
    EXPECT_EQ(f.a.pose, "Pas_droite");
    f.walk(s, dir(0.7), 3, 60);
    EXPECT_EQ(f.a.locomotion, "Pas_droite"); // a stepper keeps stepping down to 0.66
    f.walk(s, dir(-0.9), 3, 60);
    EXPECT_EQ(f.a.pose, "Pas_gauche");
    f.walk(s, {0, 1}, 3, 60);
    EXPECT_EQ(f.a.pose, "Recul");
    s.height = 1.0;
    f.walk(s, {0, 1}, 1.5, 10);
    EXPECT_EQ(f.a.pose, "Recul_bas");
    // Placed anew (2 m or more): the travel estimate is forgotten, no back-pedal from the jump.
    s.pos += Vec2{0, 3};
    f.builder.update(f.a, s, f.obstacles, DT);
    EXPECT_DOUBLE_EQ(f.a.travel.length(), 0.0);
}

TEST(AthletePose, ReloadLayerLatchesTheHandAndShowsThePod) {
    Figure f;
    PoseSample s = at({10, 20});
    s.reload_total = 2.0;
    f.a.hand_target = -1;
    struct Step {
        double reload;
        bool pod;
    };
    for (const Step& st : {Step{1.8, false}, Step{1.2, true}, Step{0.5, true}, Step{0.3, false}}) {
        s.reload = st.reload;
        f.builder.update(f.a, s, f.obstacles, DT);
        EXPECT_EQ(f.a.reload_animation->current_clip(), "Recharge_gauche") << st.reload;
        EXPECT_NEAR(f.a.reload_progress, 1 - st.reload / 2.0, 1e-9);
        EXPECT_NEAR(f.a.reload_animation->position(), f.a.reload_progress * f.a.reload_animation->length(),
                    1e-5);
        EXPECT_EQ(f.a.reload_pod->visible, st.pod) << st.reload;
        f.a.hand_target = 1; // the cover side flips: the reload keeps its hand
    }
    s.reload = 0;
    f.builder.update(f.a, s, f.obstacles, DT);
    EXPECT_EQ(f.a.reload_animation->current_clip(), "");
    EXPECT_DOUBLE_EQ(f.a.reload_progress, -1.0);
    EXPECT_FALSE(f.a.reload_pod->visible);
    // Crouched and prone reloads.
    s.reload = 1.0;
    s.height = 1.0;
    f.builder.update(f.a, s, f.obstacles, DT);
    EXPECT_EQ(f.a.reload_animation->current_clip(), "Recharge_basse");
    s.height = 0.5;
    f.builder.update(f.a, s, f.obstacles, DT);
    EXPECT_EQ(f.a.reload_animation->current_clip(), "Recharge_sol");

    // A preview figure shows the pod in the window but has no reload arms.
    Figure p(0, true);
    PoseSample r;
    r.reload_total = 2.0;
    r.reload = 1.0;
    p.builder.update(p.a, r, p.obstacles, DT);
    EXPECT_TRUE(p.a.reload_pod->visible);
    EXPECT_EQ(p.a.reload_animation->current_clip(), "");
}

TEST(AthletePose, JumpSlideAndProneClips) {
    Figure f;
    PoseSample s = at({10, 20});
    s.height = 1.0;
    s.speed = 2;
    s.jump_time = 0.3;
    s.jump_duration = 0.6;
    f.builder.update(f.a, s, f.obstacles, DT);
    EXPECT_EQ(f.a.pose, "Saut"); // even crouched
    EXPECT_NEAR(f.a.animation->position(), 0.5 * f.a.animation->length(), 1e-5);
    s.jump_time = 0;
    s.height = 0.5; // below the prone line, but sliding
    s.slide = 0.325;
    f.builder.update(f.a, s, f.obstacles, 0); // dt 0: the slide clip still follows its timer
    EXPECT_EQ(f.a.pose, "Glissade");
    EXPECT_NEAR(f.a.animation->position(), 0.5 * f.a.animation->length(), 1e-5);
    s.slide = 0;
    s.speed = 0;
    f.builder.update(f.a, s, f.obstacles, DT);
    EXPECT_EQ(f.a.pose, "Au_sol");
    EXPECT_FLOAT_EQ(f.a.shadow->scale.z(), 1.7f);
    s.speed = 0.15; // above 0.1 while crawling counts as moving
    f.walk(s, {0, -1}, 1.0, 2);
    EXPECT_EQ(f.a.pose, "Ramper");
}

TEST(AthletePose, HandFromCoverScaleShadowLeanAndFrozenFrames) {
    Figure f;
    Obstacle m;
    m.x = 10;
    m.y = 10;
    m.refresh();
    f.obstacles = {m};
    PoseSample s = at({11, 10.5});
    s.cover = 0;
    s.anchor = s.pos;
    f.frames(s, 2);
    EXPECT_DOUBLE_EQ(f.a.hand_target, 1.0); // right of the cover (the spot gives no side)
    s.pos = {9, 10.5};
    s.anchor = {9.5, 10.5};
    f.frames(s, 2);
    EXPECT_DOUBLE_EQ(f.a.hand_target, -1.0);
    EXPECT_EQ(f.a.pose, "Tir_gauche");
    // Shuffling at the spot leans the body away from it.
    f.frames(s, 60);
    EXPECT_NEAR(f.a.lean_roll, -0.1 * -0.5, 1e-3);

    s.dump_active = true;
    s.standing = 1.9;
    s.lift = 0.5;
    f.frames(s, 1);
    EXPECT_NEAR(f.a.body->scale.x(), 1.9 / 1.8 * 1.5 * 1.25, 1e-5);
    EXPECT_NEAR(f.a.shadow->position.y(), 0.018 - 0.5, 1e-6);
    EXPECT_NEAR(f.a.shadow->scale.x(), 1 - 0.16 * 0.5, 1e-6);
    EXPECT_NEAR(f.a.shadow->scale.z(), 1 - 0.12 * 0.5, 1e-6);

    // dt 0: clocks and looping clips stand still.
    const double clock = *f.a.visual_time, position = f.a.animation->position();
    f.frames(s, 5, 0.0);
    EXPECT_DOUBLE_EQ(*f.a.visual_time, clock);
    EXPECT_DOUBLE_EQ(f.a.animation->position(), position);
}

TEST(AthletePose, ReloadWindowMatchesTheSimulation) {
    for (double total : {1.0, 2.5, 6.0})
        for (double reload = 0; reload <= total; reload += total / 23) {
            SimPlayer p;
            p.reload = reload;
            p.reload_total = total;
            for (bool attempted : {false, true}) {
                p.reload_attempted = attempted;
                EXPECT_EQ(PoseSample::of(p).reload_window(), Simulation::reload_window(p))
                    << reload << " / " << total;
            }
        }
}
