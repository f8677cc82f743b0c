// Rectification, automatic framing and orientation on generated images.
#include <atomic>
#include <gtest/gtest.h>
#include <limits>

#include "plan_fixture.h"

using namespace velkora;
using namespace velkora::test;

TEST(PlanRectify, LandscapeRectangleFillsThePlanCornerToCorner) {
    RgbImage src = sheet(2000, 1000);
    put(src, 0, 999, RED);   // corner 0
    put(src, 1999, 0, BLUE); // corner 2
    const auto plan = LayoutImport::rectify(src, {{0, 999}, {1999, 999}, {1999, 0}, {0, 0}});
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->width, 648);
    EXPECT_EQ(plan->height, 810);
    EXPECT_TRUE(is(*plan, 0, 809, RED));
    EXPECT_TRUE(is(*plan, 647, 0, BLUE));
    // Their neighbours sample three source pixels further on: nearest neighbour, no blending.
    EXPECT_TRUE(is(*plan, 1, 809, WHITE));
    EXPECT_TRUE(is(*plan, 646, 0, WHITE));
}

TEST(PlanRectify, RefusesUnusableCorners) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::vector<PlanPoint> corners;
    } cases[] = {
        {"three corners", {{0, 999}, {1999, 999}, {1999, 0}}},
        {"five corners", {{0, 999}, {1999, 999}, {1999, 0}, {0, 0}, {10, 10}}},
        {"bow tie", {{0, 999}, {1999, 0}, {1999, 999}, {0, 0}}},
        {"three in a line", {{0, 999}, {1000, 999}, {1999, 999}, {0, 0}}},
        {"squashed", {{0, 3}, {3, 3}, {3, 0}, {0, 0}}},
        {"not a number", {{0, 999}, {1999, 999}, {1999, 0}, {nan, 0}}},
        {"infinite", {{0, 999}, {inf, 999}, {1999, 0}, {0, 0}}},
    };
    const RgbImage src = sheet(2000, 1000);
    for (const auto& c : cases)
        EXPECT_FALSE(LayoutImport::rectify(src, c.corners)) << c.name;
    EXPECT_FALSE(LayoutImport::rectify(RgbImage{}, {{0, 999}, {1999, 999}, {1999, 0}, {0, 0}}));
}

TEST(PlanRectify, BothTurningDirectionsGiveMirrorImages) {
    RgbImage src = sheet(1200, 900);
    for (int y = 0; y < 900; ++y)
        for (int x = 0; x < 1200; ++x)
            put(src, x, y,
                {std::uint8_t(x / 7 * 13), std::uint8_t(y / 5 * 7), std::uint8_t((x + y) / 11 * 5)});
    const PlanPoint bl{100, 800}, br{1100, 820}, tr{1050, 60}, tl{140, 90};
    const auto a = LayoutImport::rectify(src, {bl, br, tr, tl}); // one turning direction
    const auto b = LayoutImport::rectify(src, {br, bl, tl, tr}); // the other
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    int same = 0;
    for (int y = 0; y < 810; ++y)
        for (int x = 0; x < 648; ++x)
            same += std::equal(a->at(x, y), a->at(x, y) + 3, b->at(647 - x, y));
    // Rounding may differ on a few exact halves.
    EXPECT_GT(same, 0.998 * 648 * 810);
}

TEST(PlanAutomatic, PortraitSourceIsTurnedClockwise) {
    RgbImage src = sheet(400, 600);
    rect(src, 20, 20, 8, 8, RED); // near the top-left corner
    ImportTrace trace;
    const PlanDetection d = LayoutImport::automatic(src, KnownPlans{}, {}, &trace);
    EXPECT_TRUE(trace.turned);
    EXPECT_EQ(trace.rule, "whole");
    ASSERT_FALSE(d.image.empty());
    // Turned clockwise, the top-left corner is the top-right one: near (575, 24) of 600 x 400.
    EXPECT_TRUE(is(d.image, 622, 49, RED));
    EXPECT_TRUE(is(d.image, 26, 49, WHITE));
    EXPECT_TRUE(is(d.image, 622, 760, WHITE));
    EXPECT_FALSE(d.orientation_certain); // an 8-pixel mark is no snake
}

TEST(PlanOrientation, GapsOfThreePixelsKeepARunAndFourBreakIt) {
    const struct { int gap, score; } cases[] = {{1, 40}, {3, 40}, {4, 20}, {7, 20}};
    for (const auto& c : cases) {
        RgbImage plan = sheet();
        rect(plan, 600, 100, 1, 20, RED); // a column of the right side
        rect(plan, 600, 120 + c.gap, 1, 20, RED);
        EXPECT_EQ(LayoutImport::side_scores(plan), (std::array<int, 4>{c.score, 0, 0, 1})) << c.gap;
    }
    // The middle band of lines (36 % to 64 %) does not count.
    RgbImage plan = sheet();
    rect(plan, 324, 100, 1, 300, RED);
    EXPECT_EQ(LayoutImport::side_scores(plan), (std::array<int, 4>{0, 0, 0, 1}));
}

TEST(PlanOrientation, EqualScoresFavourRightThenBottomLeftTop) {
    const struct {
        std::array<int, 4> scores;
        int side;
    } cases[] = {{{30, 30, 30, 30}, 0}, {{10, 30, 30, 30}, 1}, {{0, 0, 40, 40}, 2}, {{0, 0, 0, 9}, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(LayoutImport::best_side(c.scores), c.side);
}

// A 360 x 360 source is framed whole with corners on its own pixel grid.
TEST(PlanAutomatic, LongestRedLineOnTheLeftTurnsThePlanHalfATurn) {
    RgbImage src = sheet(360, 360);
    rect(src, 20, 60, 3, 240, RED);   // the snake, on the left
    rect(src, 300, 30, 10, 10, BLUE); // a mark at the top right
    ImportTrace trace;
    const PlanDetection d = LayoutImport::automatic(src, KnownPlans{}, {}, &trace);
    EXPECT_FALSE(trace.turned);
    EXPECT_EQ(trace.rule, "whole");
    EXPECT_EQ(trace.best_side, 2);
    EXPECT_TRUE(d.orientation_certain);
    EXPECT_FALSE(d.catalog_calibrated);
    ASSERT_FALSE(d.image.empty());
    // Half a turn: the line now on the right, the mark at the bottom left.
    EXPECT_TRUE(is(d.image, 609, 400, RED));
    EXPECT_TRUE(is(d.image, 97, 731, BLUE));
    ASSERT_EQ(d.modules.size(), 2u);
    EXPECT_EQ(d.modules[0]["type"], "snake");
    EXPECT_GT(d.modules[0]["x"].get<double>(), 30);
    EXPECT_EQ(d.modules[1]["type"], "box");

    // Runs of 25 pixels or less leave the plan as framed.
    RgbImage short_runs = sheet(360, 360);
    for (int k = 0; k < 6; ++k)
        rect(short_runs, 20, 60 + 40 * k, 3, 10, RED);
    const PlanDetection s = LayoutImport::automatic(short_runs, KnownPlans{}, {}, &trace);
    EXPECT_FALSE(s.orientation_certain);
    EXPECT_LE(trace.best_score, 25);
    EXPECT_GT(trace.best_score, 15);
    EXPECT_TRUE(is(s.image, 38, 146, RED));
}

TEST(PlanAutomatic, TinyOrFlatSourcesStillGiveARecord) {
    // Under 16 pixels: the empty record.
    const PlanDetection tiny = LayoutImport::automatic(sheet(15, 200), KnownPlans{}, {}, nullptr);
    EXPECT_TRUE(tiny.image.empty());
    EXPECT_TRUE(tiny.modules.empty());
    EXPECT_FALSE(tiny.orientation_certain);
    // A green strip three sample rows high: too few rows to fit the field's sides, framed otherwise.
    ImportTrace trace;
    RgbImage strip = sheet(2000, 16);
    rect(strip, 0, 0, 2000, 11, GREEN); // two of the three sample rows
    const PlanDetection flat = LayoutImport::automatic(strip, KnownPlans{}, {}, &trace);
    EXPECT_EQ(trace.rule, "whole");
    ASSERT_EQ(flat.image.width, 648);
    for (const PlanPoint& c : trace.corners)
        EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y));
}

TEST(PlanAutomatic, ReportsEachStageAndStopsWhenCancelled) {
    RgbImage src = sheet(360, 360);
    rect(src, 300, 60, 3, 240, RED);
    std::vector<ImportStage> seen;
    std::atomic<bool> cancel{false};
    ImportControl control;
    control.progress = [&](ImportStage s) { seen.push_back(s); };
    control.cancel = &cancel;
    const PlanDetection whole = LayoutImport::automatic(src, KnownPlans{}, control, nullptr);
    EXPECT_FALSE(whole.cancelled);
    EXPECT_EQ(seen, (std::vector<ImportStage>{ImportStage::framing, ImportStage::rectification,
                                              ImportStage::orientation, ImportStage::detection,
                                              ImportStage::matching}));
    EXPECT_EQ(whole.modules.size(), 1u);

    seen.clear();
    control.progress = [&](ImportStage s) {
        seen.push_back(s);
        if (s == ImportStage::orientation) cancel = true;
    };
    const PlanDetection stopped = LayoutImport::automatic(src, KnownPlans{}, control, nullptr);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_TRUE(stopped.image.empty());
    EXPECT_TRUE(stopped.modules.empty());
    EXPECT_EQ(seen.back(), ImportStage::orientation);
}
