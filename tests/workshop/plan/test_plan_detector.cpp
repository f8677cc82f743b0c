// Obstacle detection and the grid search on generated plans (648 x 810, 18 px per metre).
#include <gtest/gtest.h>

#include "plan_fixture.h"

using namespace velkora;
using namespace velkora::test;

namespace {
std::vector<DetectedObstacle> detect(const RgbImage& plan) {
    return LayoutPlanDetector::detect(plan).modules;
}

std::vector<std::string> types(const std::vector<DetectedObstacle>& list) {
    std::vector<std::string> out;
    for (const DetectedObstacle& o : list)
        out.push_back(o.type);
    return out;
}
} // namespace

// A snake keeps w as its thickness and d as its length whichever way it lies; only the angle
// changes from 0 to 90. Here the bar is 108 px long, which is 6 m at 18 px per metre.
TEST(PlanDetector, SolidRedBarsBecomeSnakes) {
    RgbImage vertical = sheet();
    rect(vertical, 200, 300, 11, 108, RED);
    std::vector<DetectedObstacle> v = detect(vertical);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].type, "snake");
    EXPECT_DOUBLE_EQ(v[0].w, 13.0 / 18); // the rail band is widened by a pixel on each side
    EXPECT_DOUBLE_EQ(v[0].d, 6.0);
    EXPECT_EQ(v[0].angle, 0);
    EXPECT_EQ(v[0].h, 0.65);
    // The centre is the mean of the pixel indices: 200 to 210 gives 205, and 300 to 407 gives
    // 353.5.
    EXPECT_NEAR(v[0].x, 205.0 / 18, 1e-9);
    EXPECT_NEAR(v[0].y, 353.5 / 18, 1e-9);

    RgbImage horizontal = sheet();
    rect(horizontal, 200, 300, 108, 11, RED);
    std::vector<DetectedObstacle> h = detect(horizontal);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].type, "snake");
    EXPECT_EQ(h[0].angle, 90);
    EXPECT_DOUBLE_EQ(h[0].w, 13.0 / 18);
    EXPECT_DOUBLE_EQ(h[0].d, 6.0);

    // Two bars end to end, joined by a narrow neck.
    RgbImage necked = sheet();
    rect(necked, 200, 200, 11, 108, RED);
    // The neck is 3 px wide against 11 for the bars. All three touch, so they form one red shape
    // that must be cut at the neck.
    rect(necked, 204, 308, 3, 6, RED);
    rect(necked, 200, 314, 11, 108, RED);
    std::vector<DetectedObstacle> n = detect(necked);
    EXPECT_EQ(types(n), (std::vector<std::string>{"snake", "snake"}));
    ASSERT_EQ(n.size(), 2u);
    EXPECT_LT(n[0].y, n[1].y);
    // 110 rows, two more than the bar's own 108.
    EXPECT_NEAR(n[0].d, 110.0 / 18, 1e-9);
}

TEST(PlanDetector, AttachedBunkersComeApartFromTheirTube) {
    // A red bar with two boxes on its side: the snake, then low boxes.
    RgbImage boxes = sheet();
    rect(boxes, 200, 200, 11, 108, RED);
    rect(boxes, 211, 220, 20, 20, BLUE);
    rect(boxes, 211, 270, 20, 20, BLUE);
    std::vector<DetectedObstacle> b = detect(boxes);
    // The tube comes first in the list and the boxes follow, which the index checks below rely on.
    ASSERT_EQ(types(b), (std::vector<std::string>{"snake", "box", "box"}));
    // Boxes attached to a snake take its low height of 0.65.
    EXPECT_EQ(b[1].h, 0.65);
    EXPECT_EQ(b[2].h, 0.65);
    EXPECT_GT(b[1].x, b[0].x);

    // A blue tube with a round cap, and a red block on its side: no rail, two colour parts.
    RgbImage capped = sheet();
    rect(capped, 300, 200, 18, 126, BLUE);
    // The disc reaches from row 312 to 348 and the tube ends at 325, so the two overlap in one
    // blue shape and must be told apart by outline, not by colour.
    disc(capped, 309, 330, 18, BLUE);
    rect(capped, 318, 240, 12, 12, RED);
    std::vector<DetectedObstacle> c = detect(capped);
    ASSERT_EQ(types(c), (std::vector<std::string>{"box", "snake", "cylindre"}));
    EXPECT_EQ(c[1].h, 0.65);
    EXPECT_EQ(c[2].h, 1.7);
    EXPECT_GT(c[2].y, c[1].y); // the cap at the tube's lower end
    // 0.3 m is about 5 px, room for a cut that does not fall exactly where the disc begins.
    EXPECT_NEAR(c[2].y, 330.0 / 18, 0.3);
}

TEST(PlanDetector, TwoColourPlusIsACross) {
    RgbImage plan = sheet();
    rect(plan, 297, 295, 54, 11, RED);
    // Drawn second, the blue bar cuts the red one into two stubs. All the pieces must still come
    // out as one obstacle, not as separate bars.
    rect(plan, 319, 273, 11, 54, BLUE);
    std::vector<DetectedObstacle> o = detect(plan);
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].type, "cross");
    EXPECT_EQ(o[0].angle, 45);
    EXPECT_EQ(o[0].h, 1.1);
}

TEST(PlanDetector, TrianglesBecomeFittedDoritos) {
    // Angles grow from a tip pointing up the image, by way of the right. Each triangle has a base
    // of 40 px and a height of 45 px.
    const struct {
        PlanPoint tip, base0, base1;
        double angle;
    } cases[] = {
        {{300, 200}, {280, 245}, {320, 245}, 0},   // tip to the far end
        {{345, 300}, {300, 280}, {300, 320}, 90},  // tip to the right
        {{300, 245}, {320, 200}, {280, 200}, 180}, // tip to the own end
        {{255, 300}, {300, 320}, {300, 280}, 270}, // tip to the left
    };
    for (const auto& c : cases) {
        RgbImage plan = sheet();
        triangle(plan, c.tip, c.base0, c.base1, RED);
        std::vector<DetectedObstacle> o = detect(plan);
        ASSERT_EQ(o.size(), 1u) << c.angle;
        EXPECT_EQ(o[0].type, "dorito") << c.angle;
        EXPECT_EQ(o[0].h, 2.1);
        EXPECT_EQ(o[0].angle, c.angle);
        // w and d belong to the symbol and not to the image axes, so the same sizes hold at all
        // four turns.
        EXPECT_NEAR(o[0].w, 40.0 / 18, 0.25) << c.angle; // the base
        EXPECT_NEAR(o[0].d, 45.0 / 18, 0.25) << c.angle; // base to tip
        const json j = o[0].to_json();
        EXPECT_EQ(j["footprint_source"], "colored_symbol_fit");
        EXPECT_EQ(j["height_source"], "estimated_not_measured");
        ASSERT_TRUE(j.contains("detected_center"));
        // The centre before the fit is the symbol's box centre.
        const double box_x =
            (std::min({c.tip.x, c.base0.x, c.base1.x}) + std::max({c.tip.x, c.base0.x, c.base1.x})) / 36;
        // Dividing by 36 halves the sum of the two extremes and turns pixels into metres at once:
        // 200 and 245 give 445 / 36, about 12.36 m.
        const double box_y =
            (std::min({c.tip.y, c.base0.y, c.base1.y}) + std::max({c.tip.y, c.base0.y, c.base1.y})) / 36;
        EXPECT_NEAR(j["detected_center"][0].get<double>(), box_x, 0.1) << c.angle;
        EXPECT_NEAR(j["detected_center"][1].get<double>(), box_y, 0.1) << c.angle;
        for (const char* key : {"id", "type", "x", "y", "w", "d", "h", "angle", "detected_bounds"})
            EXPECT_TRUE(j.contains(key)) << key;
    }
}

// The cases come in pairs around a limit. 15 coloured pixels are dropped and 16 kept. At y = 43 a
// symbol is dropped in the middle of the width but kept at x = 13, while at 43.5 or 1.9 it goes
// even there.
TEST(PlanDetector, SmallPaleOrBaseZoneSymbolsAreDropped) {
    const struct {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, so each case can carry
        // its own drawing.
        void (*draw)(RgbImage&);
        std::size_t count;
    } cases[] = {
        {"grid lines and labels only",
         [](RgbImage& p) {
             for (int k = 0; k < 25; ++k)
                 rect(p, 27 * k, 0, 2, 810, GREY);
             for (int k = 0; k < 31; ++k)
                 rect(p, 0, 27 * k, 648, 2, BLACK);
             rect(p, 100, 100, 30, 8, BLACK);
         },
         0},
        {"15 red pixels", [](RgbImage& p) { rect(p, 300, 300, 3, 5, RED); }, 0},
        {"16 red pixels", [](RgbImage& p) { rect(p, 300, 300, 4, 4, RED); }, 1},
        {"red on 16 % of a dark blot",
         [](RgbImage& p) {
             rect(p, 300, 300, 20, 20, BLACK);
             // 8 x 8 = 64 red pixels on a blot of 400 is 16 %, too little colour to count as a
             // symbol.
             rect(p, 306, 306, 8, 8, RED);
         },
         0},
        {"red on 20 % of a dark blot",
         [](RgbImage& p) {
             rect(p, 300, 300, 20, 20, BLACK);
             // 9 x 9 = 81 of 400 is just over 20 %, enough to be kept.
             rect(p, 306, 306, 9, 9, RED);
         },
         1},
        {"centred at (18, 43)", [](RgbImage& p) { rect(p, 314, 764, 20, 20, BLUE); }, 0},
        {"centred at (13, 43)", [](RgbImage& p) { rect(p, 224, 764, 20, 20, BLUE); }, 1},
        {"centred at (13, 43.5)", [](RgbImage& p) { rect(p, 224, 773, 20, 20, BLUE); }, 0},
        {"centred at (13, 1.9)", [](RgbImage& p) { rect(p, 224, 24, 20, 20, BLUE); }, 0},
    };
    for (const auto& c : cases) {
        RgbImage plan = sheet();
        c.draw(plan);
        EXPECT_EQ(detect(plan).size(), c.count) << c.name;
    }
}

// The same 8 x 2 fragment is drawn twice. With 16 pixels it is large enough to count, so only its
// place inside the box can remove it.
TEST(PlanDetector, FragmentsInsideABunkerGoAndIdsLeaveNoHoles) {
    RgbImage plan = sheet();
    rect(plan, 100, 100, 40, 40, BLUE); // a 2.2 m box with a hole
    rect(plan, 114, 114, 12, 12, WHITE);
    rect(plan, 116, 119, 8, 2, RED);    // a fragment in the hole
    rect(plan, 400, 100, 11, 108, RED); // a snake
    // Starts at column 413 while the snake ends at 410, so the two do not touch and this one stays
    // an obstacle of its own.
    rect(plan, 413, 150, 8, 2, RED);    // the same fragment beside it
    const std::vector<DetectedObstacle> o = detect(plan);
    ASSERT_EQ(types(o), (std::vector<std::string>{"box", "snake", "box"}));
    for (std::size_t k = 0; k < o.size(); ++k)
        EXPECT_EQ(o[k].id, "plan-" + std::to_string(k));
    // Columns 413 to 420 have their mean at 416.5. The ids above run from 0 to 2 because numbering
    // counts only the obstacles that are kept.
    EXPECT_NEAR(o[2].x, 416.5 / 18, 1e-9);
    // Two pixels are only 0.11 m, so the short side is raised.
    EXPECT_EQ(std::min(o[2].w, o[2].d), 0.4); // at the 0.4 m minimum
}

TEST(PlanDetector, GridNeedsEightLinesOverMostOfTheImage) {
    const struct {
        const char* name;
        int columns, step;
        bool found;
    } cases[] = {
        {"21 columns", 21, 40, true}, {"7 columns", 7, 40, false}, {"12 columns over 49 %", 12, 40, false}};
    for (const auto& c : cases) {
        RgbImage src = sheet(900, 1125);
        // Lines start at 50 and stand 40 apart: 21 of them span 800 px, while 12 span 440 of the
        // 900, which is 49 %. The rows are the same in all cases, so the columns alone decide.
        for (int k = 0; k < c.columns; ++k)
            rect(src, 50 + c.step * k, 0, 2, 1125, GREY);
        for (int k = 0; k < 26; ++k)
            rect(src, 0, 50 + 40 * k, 900, 2, GREY);
        const PlanRect r = LayoutPlanDetector::grid_bounds(src);
        EXPECT_EQ(!r.empty(), c.found) << c.name;
        if (!c.found) continue;
        // A line two pixels thick at 50 and 51 has its middle at 50.5, and the bounds run from the
        // first line's middle to the last one's.
        EXPECT_DOUBLE_EQ(r.x, 50.5);
        EXPECT_DOUBLE_EQ(r.y, 50.5);
        EXPECT_DOUBLE_EQ(r.width, 800);
        EXPECT_DOUBLE_EQ(r.height, 1000);
    }
    // A wider source: the rectangle comes back in its own pixels.
    RgbImage big = sheet(1800, 2250);
    for (int k = 0; k < 21; ++k)
        rect(big, 100 + 80 * k, 0, 4, 2250, GREY);
    for (int k = 0; k < 26; ++k)
        rect(big, 0, 100 + 80 * k, 1800, 4, GREY);
    const PlanRect r = LayoutPlanDetector::grid_bounds(big);
    // Lines of 4 px from column 100 have their middle at 101.5. The tolerance of 2 px is one pixel
    // of the half-size plan above.
    EXPECT_NEAR(r.x, 101.5, 2);
    EXPECT_NEAR(r.width, 1600, 2);
    EXPECT_NEAR(r.height, 2000, 2);
}

TEST(PlanDetector, DoritoAnglesAcrossAreFoundWhateverTheirTurn) {
    // -90 and 270 are the same left-pointing tip: both lie across (w and d swapped).
    const struct {
        double angle, mod;
    } cases[] = {{-90, 90}, {270, 90}, {90, 90}, {-180, 0}, {180, 0}, {0, 0}, {-0.05, 179.95}};
    // The result takes the sign of the divisor, unlike std::fmod, which would leave -90 as it is:
    // -90 + 180 = 90, and -0.05 becomes 179.95.
    for (const auto& c : cases)
        EXPECT_NEAR(floored_mod(c.angle, 180), c.mod, 1e-9) << c.angle;
}

TEST(PlanDetector, ComponentsGrowBreadthFirstLeftRightUpDown) {
    const int W = 9, H = 5;
    std::vector<std::uint8_t> mask(W * H, 0);
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 4; ++x)
            mask[y * W + x] = 1; // 12 pixels
    for (int y = 0; y < 3; ++y)
        for (int x = 6; x < 9; ++x)
            mask[y * W + x] = 1; // 9 pixels: too small
    const std::vector<PlanComponent> c = LayoutPlanDetector::components(mask, W, H);
    ASSERT_EQ(c.size(), 1u);
    // Indices are y * 9 + x, so 10 is (1, 1). It adds 11 on its right and 19 below; 11 then adds
    // 12 and 20, and 19 adds 28. Code that depends on this order breaks if the neighbours are
    // visited differently.
    EXPECT_EQ(c[0].pixels, (std::vector<int>{10, 11, 19, 12, 20, 28, 21, 29, 37, 30, 38, 39}));
    EXPECT_EQ(c[0].box.x0, 1);
    // The box's upper bounds are inclusive: 4 is the last filled row, not the one after it.
    EXPECT_EQ(c[0].box.y1, 4);
}
