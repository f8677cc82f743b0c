/*
 * Checks that field positions survive the trip to the screen and back, that the camera fit chooses
 * the right pitch and width, and that picking finds obstacles. Each test sets up an Arena first.
 * Where a StageProjection is used, the camera is fitted before the projection is built from that
 * arena.
 */
#include <gtest/gtest.h>

#include "arena_fixture.h"
#include "view3d/arena.h"
#include "view3d/arena_view.h"
#include "view3d/stage_projection.h"

using namespace velkora;

namespace {
struct Sized {
    double w, h, scale;
};
} // namespace

TEST(StageProjection, FieldPointsRoundTripThroughTheScreen) {
    MatchData data = test::match_data(json::array(
        {test::obstacle("box", 7, 12, 2, 1, 1.2), test::obstacle("dorito", 29, 33, 1.6, 1.4, 1.4, 90)}));
    Arena a;
    a.setup(data, 0);
    // A tall phone field, a short wide one, and a doubled render scale.
    for (const Sized s : {Sized{450, 618, 1.0}, Sized{1600, 650, 1.0}, Sized{450, 618, 2.0}}) {
        a.render_scale = s.scale;
        // The fit receives render pixels and the projection receives view units: at scale 2, a 450
        // by 618 view is fitted as 900 by 1236.
        ArenaView::fit_camera(a, s.w * s.scale, s.h * s.scale);
        StageProjection proj(a, QSizeF(s.w, s.h));
        for (double x = 0; x <= 36; x += 3)
            for (double y : {0.0, 1.3, 11.0, 22.5, 33.0, 43.7, 45.0}) {
                const QPointF p = proj.project(x, y, 0.0);
                EXPECT_GE(p.x(), -1);
                EXPECT_LE(p.x(), s.w + 1);
                const auto back = proj.ground_pick(p);
                ASSERT_TRUE(back.has_value());
                EXPECT_NEAR(back->x(), x, 0.01) << x << "," << y;
                EXPECT_NEAR(back->y(), y, 0.01) << x << "," << y;
            }
        // The local end (y = 45) is at the bottom of the screen.
        EXPECT_GT(proj.project(18, 45).y(), proj.project(18, 0).y());
        EXPECT_LT(proj.project(0, 22.5).x(), proj.project(36, 22.5).x());
    }
}

TEST(StageProjection, CameraFitKeepsThePitchBetween60And68) {
    Arena a;
    a.setup(test::match_data(json::array()), 0);
    const double g = a.field_width * Arena::PRESENTATION_WIDTH;
    // Tall: the pitch stops at 68° and the view keeps the field width.
    ArenaView::fit_camera(a, 450, 900);
    EXPECT_NEAR(a.camera->ortho_width, g + 0.18, 1e-4);
    // The forward vector's y is minus the sine of the downward pitch, so asin of its negation
    // recovers the angle.
    EXPECT_NEAR(std::asin(-a.camera->forward().y()) * 180 / M_PI, 68.0, 0.01);
    // In between: the depth exactly fills the height.
    ArenaView::fit_camera(a, 450, 618);
    // Seen at an angle, the 45 deep field takes up 45 * sin(pitch) of the view height, which is
    // the view width times 618 / 450. Equating the two gives this sine.
    EXPECT_NEAR(std::sin(std::asin(-a.camera->forward().y())), (g + 0.18) * 618 / 450 / 45, 1e-4);
    ArenaView::fit_camera(a, 1600, 650);
    // At 60 degrees the height governs: 45 * sin(60°) + 0.12 is about 39.09, and the 1600 / 650
    // aspect widens that to about 96.2.
    EXPECT_NEAR(a.camera->ortho_width, (45 * std::sin(M_PI / 3) + 0.12) * 1600 / 650, 1e-3);
    EXPECT_NEAR(std::asin(-a.camera->forward().y()) * 180 / M_PI, 60.0, 0.01);
}

TEST(StageProjection, BunkerPickFindsTheObstacleUnderThePoint) {
    MatchData data = test::match_data(json::array(
        {test::obstacle("box", 9, 12, 2, 1, 1.2), test::obstacle("cylindre", 27, 30, 1.2, 1.2, 1.6)}));
    Arena a;
    a.setup(data, 0);
    ArenaView::fit_camera(a, 450, 618);
    StageProjection proj(a, QSizeF(450, 618));
    // Aims at half of each obstacle's height. The result is its index in the obstacle list, or -1
    // over open ground.
    EXPECT_EQ(proj.bunker_pick(proj.project(9, 12, 0.6)), 0);
    EXPECT_EQ(proj.bunker_pick(proj.project(27, 30, 0.8)), 1);
    EXPECT_EQ(proj.bunker_pick(proj.project(18, 22.5, 0.0)), -1);
}
