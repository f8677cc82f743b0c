// Seeded matches with no orders from the coach, played with every component at work: points do
// not stall, stronger squads win more, and the computer levels' tuning moves its strength.
#include <gtest/gtest.h>

#include "engine/match_sample.h"
#include "sim_fixture.h"

using velkora::SampleFigures;
using velkora::SampleSetup;
using velkora::test::official_data;

namespace {
SampleFigures play_sample(const SampleSetup& s) {
    return velkora::play_sample(official_data(), s);
}
} // namespace

TEST(ComponentMatches, PointsDoNotStallAndStrongerSquadsWinMore) {
    SampleSetup even;
    even.race_to = 2;
    even.matches = 24; // twelve seeded matches leave the strength margins to the luck of the seeds
    SampleSetup strong0 = even, strong1 = even;
    strong0.boost0 = 25;
    strong1.boost1 = 25;
    const SampleFigures e = play_sample(even), s0 = play_sample(strong0), s1 = play_sample(strong1);
    for (const SampleFigures* f : {&e, &s0, &s1}) {
        ASSERT_EQ(f->matches, even.matches);
        // In nearly every point someone is eliminated before the clock ends.
        EXPECT_GE(f->points_with_elimination, 0.9 * f->points);
    }
    // The stronger squad wins most matches, and squad strength moves points and eliminations
    // either way (the computer's fire at range is a suppressing one, which its attributes help
    // less: see the report for the whole table).
    EXPECT_GE(s0.match_share(0), 0.75);
    EXPECT_GT(s1.point_share(1), s0.point_share(1) + 0.2);
    EXPECT_GT(s1.elimination_share(1), s0.elimination_share(1) + 0.08);
}

TEST(ComponentMatches, ComputerTuningMovesItsStrength) {
    // The same level (plans and lanes), with the reaction, spread and aggression of each level.
    SampleSetup recruit;
    recruit.matches = 24;
    recruit.race_to = 2;
    recruit.factors_of = 0;
    SampleSetup elite = recruit;
    elite.factors_of = 2;
    const SampleFigures r = play_sample(recruit), l = play_sample(elite);
    EXPECT_GT(l.point_share(1), r.point_share(1) + 0.04);
    EXPECT_GT(l.match_share(1), r.match_share(1));
}
