// The slide into cover at the end of a run: at least 2.0 m run on the trip and between 0.35 and
// 2.0 m left, so no run shorter than 2.35 m ever slides.
#include <gtest/gtest.h>

#include "engine/snake_cover.h"
#include "stage_fixture.h"

namespace velkora::test {
namespace {

// One box in the open; the runner comes at it from the near end of the field.
nlohmann::json slide_modules() {
    return nlohmann::json::array({module("box", 18, 20, 2.0, 1.0, 1.3)});
}

struct SlideStage : Stage {
    Vec2 spot; // the cover spot in front of the box, on the runner's side

    SlideStage() : Stage(slide_modules()) {
        go();
        spot = sim.cover_destination({18, 21.2}, 0);
    }

    // Stands player 0 `length` metres straight behind the spot and orders him to it; answers the
    // route's length.
    double order(double length) {
        SimPlayer& p = put(0, spot + Vec2{0, length});
        EXPECT_TRUE(sim.move(p, spot, true));
        return Simulation::route_length(p.pos, p.path);
    }

    // Runs the trip; counts the slides started and notes the trip's length at the first one.
    int run_trip(double& trip_at_slide) {
        SimPlayer& p = sim.players[0];
        int slides = 0;
        double last = p.slide;
        trip_at_slide = -1;
        run(4.0, [&] {
            if (p.slide > last) {
                ++slides;
                if (trip_at_slide < 0) trip_at_slide = p.trip_distance;
            }
            last = p.slide;
            return p.path.empty() && p.slide <= 0;
        });
        return slides;
    }
};

TEST(ArrivalSlide, RunLength) {
    struct Case {
        double length;
        int slides;
    } cases[] = {{1.2, 0}, {1.9, 0}, {2.1, 0}, {2.25, 0}, {2.8, 1}, {4.0, 1}, {7.0, 1}};
    for (const Case& c : cases) {
        SlideStage st;
        ASSERT_GE(st.spot.x, 0);
        const double route = st.order(c.length);
        ASSERT_NEAR(route, c.length, 0.1) << c.length;
        double trip_at_slide;
        EXPECT_EQ(st.run_trip(trip_at_slide), c.slides) << c.length;
        if (c.slides) {
            // He starts on the step after both bounds first hold: 2.0 m run and at most 2.0 m left.
            const double start = std::max(2.0, route - 2.0);
            EXPECT_GE(trip_at_slide, start) << c.length;
            EXPECT_LT(trip_at_slide, start + 0.25) << c.length;
        }
        EXPECT_LT(st.sim.players[0].pos.distance_to(st.spot), 0.05) << c.length;
    }
}

TEST(ArrivalSlide, OncePerTripAndAgainOnTheNext) {
    SlideStage st;
    st.order(4.0);
    double trip;
    ASSERT_EQ(st.run_trip(trip), 1);
    SimPlayer& p = st.sim.players[0];
    EXPECT_TRUE(p.slide_used);
    // A new trip from 4 m away again.
    p.pos = p.anchor = p.dest = st.spot + Vec2{0, 4.0};
    ASSERT_TRUE(st.sim.move(p, st.spot, true));
    EXPECT_FALSE(p.slide_used);
    EXPECT_EQ(st.run_trip(trip), 1);
}

TEST(ArrivalSlide, ReadyRefusals) {
    // Standing 1.0 m from the spot after a 3 m run: ready, unless one of the refusals holds.
    struct Case {
        const char* name;
        std::function<void(SimPlayer&)> change;
        bool ready;
    } cases[] = {
        {"plain", [](SimPlayer&) {}, true},
        {"already slid on this trip", [](SimPlayer& p) { p.slide_used = true; }, false},
        {"ran 1.99 m", [](SimPlayer& p) { p.trip_distance = 1.99; }, false},
        {"0.34 m left",
         [](SimPlayer& p) {
             p.pos = p.dest + Vec2{0, 0.34};
         },
         false},
        {"2.01 m left",
         [](SimPlayer& p) {
             p.pos = p.dest + Vec2{0, 2.01};
         },
         false},
        {"charging", [](SimPlayer& p) { p.dump_active = true; }, false},
        {"ghost run", [](SimPlayer& p) { p.power_active = "ghost"; }, false},
        {"reloading", [](SimPlayer& p) { p.reload = 0.5; }, false},
        {"in a jump", [](SimPlayer& p) { p.jump_time = 0.2; }, false},
        {"far from any cover",
         [](SimPlayer& p) {
             p.dest = p.pos = {30, 40};
             p.pos.y -= 1.0;
         },
         false},
    };
    for (const Case& c : cases) {
        SlideStage st;
        SimPlayer& p = st.put(0, st.spot + Vec2{0, 1.0});
        p.dest = st.spot;
        p.trip_distance = 3.0;
        c.change(p);
        EXPECT_EQ(ArrivalSlide::ready(st.sim, p), c.ready) << c.name;
    }
}

} // namespace
} // namespace velkora::test
