// Whole seeded matches on every official layout at each computer level (a small sample; the
// benchmark runs the full one).
#include <gtest/gtest.h>

#include "match_invariants.h"
#include "sim_fixture.h"

using velkora::test::check_match;
using velkora::test::official_count;
using velkora::test::official_data;

TEST(MatchInvariants, SeededMatchesEndCleanly) {
    int matches = 0;
    for (int layout = 0; layout < official_count(); ++layout)
        for (int level = 0; level < 3; ++level)
            for (int seed = 0; seed < 2; ++seed) {
                const int race = (seed + level) % 2 == 0 ? 4 : 2;
                const auto c = check_match(official_data(), layout, level, 1000 + 17 * seed + layout, race);
                ++matches;
                std::string faults;
                for (const auto& f : c.faults)
                    faults += f + "; ";
                EXPECT_TRUE(c.faults.empty())
                    << "layout " << layout << " level " << level << " seed " << seed << ": " << faults;
                EXPECT_TRUE(c.ended);
            }
    EXPECT_EQ(matches, official_count() * 6);
}

// The headless demo: one seeded match played and printed, a line per point and the score.
TEST(HeadlessDemo, PlaysAndPrintsAMatch) {
    const auto r = velkora::play_headless_match(official_data(), 0, 1, 2036, 4, true);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.score0 == 4 || r.score1 == 4);
    EXPECT_GE(r.points, 4);
    EXPECT_GT(r.simulated_s, 0);
}
