// The largest balance effects on a small seeded sample of the official layouts: the top computer
// level is clearly harder than the bottom one, a boosted squad wins clearly more often than not
// (on either side), and no computer player spends a point on his start base for want of a cover.
#include <gtest/gtest.h>

#include <cstdint>

#include "balance_run.h"
#include "sim_fixture.h"

using velkora::BalanceCase;
using velkora::BalanceMatch;
using velkora::test::official_data;

namespace {

struct Tally {
    int matches = 0, computer_wins = 0, stuck = 0;
};

Tally play(const BalanceCase& c, int matches, std::int64_t first_seed) {
    Tally t;
    const int layouts = static_cast<int>(official_data().layouts.size());
    for (int i = 0; i < matches; ++i) {
        const BalanceMatch m = velkora::play_balance_match(official_data(), c, i % layouts, first_seed + i);
        EXPECT_TRUE(m.finished) << "seed " << first_seed + i;
        ++t.matches;
        t.computer_wins += m.winner == 1;
        for (const velkora::BalancePoint& p : m.points)
            t.stuck += p.stuck_in_open;
    }
    return t;
}

BalanceCase race_to_4(int level, double boost0 = 0, double boost1 = 0) {
    BalanceCase c;
    c.level = level;
    c.race_to = 4;
    c.boost0 = boost0;
    c.boost1 = boost1;
    return c;
}

} // namespace

TEST(Balance, TopLevelHarderAndBoostedSquadsWinOnEitherSide) {
    const int n = 20;
    const Tally low = play(race_to_4(0), 2 * n, 300), high = play(race_to_4(2), 2 * n, 300);
    const Tally coach = play(race_to_4(1, 15, 0), n, 400), computer = play(race_to_4(1, 0, 15), n, 400);

    // Level 2 wins about half its matches, level 0 about one in five; a +15 squad about four in five.
    EXPECT_GE(high.computer_wins, low.computer_wins + n / 4) << low.computer_wins << " / " << high.computer_wins;
    EXPECT_GE(coach.matches - coach.computer_wins, n * 6 / 10);
    EXPECT_GE(computer.computer_wins, n * 6 / 10);
    for (const Tally* t : {&low, &high, &coach, &computer})
        EXPECT_EQ(t->stuck, 0);
}
