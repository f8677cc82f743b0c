/*
 * Checks obstacles held as JSON on a 36 by 45 field: placing a new one, clamping its centre,
 * testing a point against its footprint and listing its outline. The placement case takes each
 * kind's own default size, while the others build their JSON through one helper with hand-picked
 * sizes and angles. Expected numbers are worked from half extents, so a changed default size
 * breaks the placement case first.
 */
#include <gtest/gtest.h>

#include "engine/layout_shapes.h"

namespace velkora {
namespace {

using json = nlohmann::json;

// x and y are the centre, angle is in degrees; the height stays at 1.0 because these checks
// concern the ground plan only.
json make(const std::string& type, double x, double y, double w, double d, double angle = 0) {
    return {{"type", type}, {"x", x}, {"y", y}, {"w", w}, {"d", d}, {"h", 1.0}, {"angle", angle}};
}

TEST(LayoutShapes, NewObstaclesSnapToCentimetresAndStayInside) {
    const struct {
        const char* kind;
        // The clamp has the last word over the rounding: a cross 3.1 wide asked for at 0.5 ends at
        // 1.55 + 0.00001, which is no whole centimetre.
        Vec2 at, centre;
    } cases[] = {
        {"cross", {0.5, 0.5}, {1.55001, 1.55001}},
        {"box", {10.004, 20.006}, {10.0, 20.01}},
        {"snake", {35.9, 44.9}, {36 - 0.325 - 0.00001, 45 - 3 - 0.00001}},
        {"dorito", {18.0, 22.5}, {18.0, 22.5}},
    };
    for (const auto& c : cases) {
        const json m = LayoutShapes::obstacle(c.kind, c.at);
        EXPECT_NEAR(m["x"].get<double>(), c.centre.x, 1e-9) << c.kind;
        EXPECT_NEAR(m["y"].get<double>(), c.centre.y, 1e-9) << c.kind;
        EXPECT_EQ(m["id"], "preview");
        EXPECT_EQ(m["angle"], 0.0);
        EXPECT_EQ(m["w"], LayoutShapes::dims(c.kind).w);
    }
}

TEST(LayoutShapes, TurnedBoundingBoxClamp) {
    const json snake = make("snake", 18, 22.5, 0.65, 6);
    const Vec2 top = LayoutShapes::bounded({18, 0.5}, snake);
    EXPECT_DOUBLE_EQ(top.y, 3.00001);
    EXPECT_DOUBLE_EQ(top.x, 18);
    // Turned a quarter: half extents 3 across and 0.325 along.
    const Vec2 corner = LayoutShapes::bounded({0, 0}, make("snake", 18, 22.5, 0.65, 6, 90));
    EXPECT_NEAR(corner.x, 3.00001, 1e-9);
    EXPECT_NEAR(corner.y, 0.32501, 1e-9);
    // A 2 by 2 box at 45° reaches 1 · cos 45° + 1 · sin 45° = √2 from its centre on both axes.
    const Vec2 far = LayoutShapes::bounded({40, 50}, make("box", 18, 22.5, 2, 2, 45));
    EXPECT_NEAR(far.x, 36 - std::sqrt(2.0) - 0.00001, 1e-9);
    EXPECT_NEAR(far.y, 45 - std::sqrt(2.0) - 0.00001, 1e-9);
}

TEST(LayoutShapes, InsideWithMarginAndTurns) {
    const json box = make("box", 18, 22.5, 2.6, 1.4);
    EXPECT_TRUE(LayoutShapes::inside({18 + 1.3 + 0.1, 22.5}, box, 0.12));
    EXPECT_FALSE(LayoutShapes::inside({18 + 1.3 + 0.13, 22.5}, box, 0.12));
    EXPECT_FALSE(LayoutShapes::inside({18 + 1.3 + 0.1, 22.5}, box));
    // The same box turned 90°: its long side now runs along y.
    const json turned = make("box", 18, 22.5, 2.6, 1.4, 90);
    EXPECT_TRUE(LayoutShapes::inside({18, 22.5 + 1.25}, turned));
    EXPECT_FALSE(LayoutShapes::inside({18 + 1.25, 22.5}, turned));

    // The cross's notches are outside, its arms inside, also near the concave corners.
    const json cross = make("cross", 10, 10, 3.1, 3.1);
    // Arms reach 0.19 · 3.1 = 0.589 either side of the axes, so 0.9 on both lies in a notch, while
    // 0.5 on one is within an arm.
    EXPECT_FALSE(LayoutShapes::inside({10 + 0.9, 10 + 0.9}, cross));
    EXPECT_TRUE(LayoutShapes::inside({10 + 1.4, 10 + 0.5}, cross));
    const double arm = 0.19 * 3.1;
    EXPECT_TRUE(LayoutShapes::inside({10 + arm + 0.08, 10 + arm + 0.08}, cross, 0.12));
    EXPECT_FALSE(LayoutShapes::inside({10 + arm + 0.13, 10 + arm + 0.13}, cross, 0.12));
}

TEST(LayoutShapes, DoritoTipAndRoundedOutlines) {
    // At 0° the tip points toward y = 0; at 90° toward x = 36.
    const json up = make("dorito", 18, 22.5, 2.1, 1.7);
    EXPECT_TRUE(LayoutShapes::inside({18, 22.5 - 0.8}, up));
    // The width grows from the tip at -0.85 to the base at +0.85: at -0.7 the half width is about
    // 0.09, at +0.7 about 0.96, so 0.9 sideways fits only near the base.
    EXPECT_FALSE(LayoutShapes::inside({18.9, 22.5 - 0.7}, up));
    EXPECT_TRUE(LayoutShapes::inside({18.9, 22.5 + 0.7}, up));
    const json right = make("dorito", 18, 22.5, 2.1, 1.7, 90);
    EXPECT_TRUE(LayoutShapes::inside({18 + 0.8, 22.5}, right));
    EXPECT_FALSE(LayoutShapes::inside({18 + 0.7, 22.5 + 0.9}, right));

    const auto snake = LayoutShapes::polygon(make("snake", 0, 0, 0.65, 6));
    ASSERT_EQ(snake.size(), 48u);
    // The outline is centred on the origin, so the largest coordinates are the half extents.
    double top = 0, side = 0;
    for (const Vec2& p : snake) {
        top = std::max(top, p.y);
        side = std::max(side, p.x);
    }
    EXPECT_NEAR(top, 3.0, 1e-12);
    EXPECT_NEAR(side, 0.325, 1e-12);
    EXPECT_DOUBLE_EQ(snake[0].y, 0.0); // the points on the short axis stay in place
    EXPECT_NEAR(snake[24].y, 0.0, 1e-12);
    // Wider than deep: the bar runs along x.
    const auto flat = LayoutShapes::polygon(make("snake", 0, 0, 6, 0.65));
    EXPECT_NEAR(flat[0].x, 3.0, 1e-12);
    // Twelve of 48 points make a quarter turn, from the bar's end to its short axis.
    EXPECT_NEAR(flat[12].x, 0.0, 1e-12);
    EXPECT_EQ(LayoutShapes::polygon(make("cake", 0, 0, 1.5, 1.5)).size(), 48u);
    EXPECT_EQ(LayoutShapes::polygon(make("cross", 0, 0, 3.1, 3.1)).size(), 12u);
    EXPECT_EQ(LayoutShapes::polygon(make("temple", 0, 0, 1.7, 1.5)).size(), 4u);
}

} // namespace
} // namespace velkora
