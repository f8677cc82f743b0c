/*
 * Loads the match data, plays one headless match with it and expects it to succeed.
 */
#include <gtest/gtest.h>

#include "engine/data.h"
#include "engine/headless_match.h"
#include "engine/simulation.h"

TEST(SimSmoke, PlaysAMatch) {
    velkora::MatchData data;
    ASSERT_TRUE(data.load_all());
    auto r = velkora::play_headless_match(data, 0, 1, 7, 4, true);
    EXPECT_TRUE(r.ok);
}
