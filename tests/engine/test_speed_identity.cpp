// Seeded whole matches hashed step by step (events, players' positions and state, balls, records):
// speed work on the simulation must leave every digest unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/headless_match.h"
#include "engine/simulation.h"
#include "sim_fixture.h"

namespace {

using namespace velkora;

// Folds bytes into a 64-bit value, one xor and one multiplication per byte, so the order of the
// input counts as well as its content.
struct Digest {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    // The raw bytes are hashed, so a change in the last bit of a double already alters the digest.
    void num(double v) { bytes(&v, sizeof v); }
    // Callers cast whole numbers to long long, as other integer types could be ambiguous between
    // the two overloads.
    void num(long long v) { bytes(&v, sizeof v); }
    void text(const std::string& s) { bytes(s.data(), s.size()); }
};

// The loop of play_headless_match, hashing the simulation after every step.
std::uint64_t match_digest(int layout, int level, std::int64_t seed, int race) {
    Digest d;
    Simulation sim;
    if (!sim.setup(test::official_data(), layout, level, seed)) return 0;
    sim.configure_format(race);
    install_headless_plans(sim);
    sim.start_countdown();
    std::array<double, 2> next_order{0.0, 0.0};
    // The bound is about 33,333 s of simulated time, so a match that did not end could not hang
    // the test.
    for (long long steps = 0; steps < 2000000; ++steps) {
        // Orders are given before the step, so their events are hashed together with those of the
        // same step.
        coach_survivors(sim, next_order);
        sim.step(1.0 / 60.0);
        for (const SimEvent& e : sim.events)
            d.text(to_json(e).dump());
        sim.events.clear();
        for (const SimPlayer& p : sim.players) {
            d.num(p.pos.x);
            d.num(p.pos.y);
            d.num(p.lift);
            // Packs four fields into one number: alive with 150 balls, cover 3 and target 7 gives
            // 1150037.
            d.num(static_cast<long long>(p.alive) * 1000000 + p.ammo * 1000 + p.cover * 10 + p.target);
            d.num(static_cast<long long>(p.fire_target));
        }
        d.num(static_cast<long long>(sim.bullets.size()));
        if (sim.phase == "point_end" || sim.phase == "match_end") {
            // A score of 3 to 2 is hashed as 302, before next_point goes on to the following
            // point.
            d.num(static_cast<long long>(sim.score[0] * 100 + sim.score[1]));
            if (sim.phase == "match_end") break;
            // The order times belong to one point and start again from zero with the next.
            next_order = {0.0, 0.0};
            sim.next_point();
            install_headless_plans(sim);
            sim.start_countdown();
        }
    }
    for (int team = 0; team < 2; ++team)
        for (const auto& r : sim.records(team))
            d.text(r.dump());
    d.text(sim.reason);
    d.num(sim.total_time);
    return d.h;
}

std::uint64_t set_digest(int seeds) {
    Digest all;
    for (int layout = 0; layout < test::official_count(); ++layout)
        for (int level = 0; level < 3; ++level)
            for (int s = 0; s < seeds; ++s) {
                // Sample 1 on layout 2 gets seed 7000 + 31 + 2 = 7033. Odd samples race to 2, even
                // ones to 4.
                const std::uint64_t one = match_digest(layout, level, 7000 + 31 * s + layout, s % 2 ? 2 : 4);
                // Printing each match's digest shows which layout, level and seed has changed,
                // which the combined value cannot tell.
                if (std::getenv("VELKORA_PRINT_DIGEST"))
                    std::printf("layout %d level %d seed %d: %016llx\n", layout, level, s,
                                static_cast<unsigned long long>(one));
                all.bytes(&one, sizeof one);
            }
    return all.h;
}

} // namespace

// One match per layout and level, race to 4.
TEST(SpeedIdentity, SeededMatchesUnchanged) {
    const std::uint64_t h = set_digest(1);
    if (std::getenv("VELKORA_PRINT_DIGEST"))
        std::printf("digest %016llx\n", static_cast<unsigned long long>(h));
    // One constant covers all matches, so a change in any single one should alter it.
    EXPECT_EQ(h, 0x140e1abca3cf8572ull);
}

// The wider check run by hand (--gtest_also_run_disabled_tests): three matches per layout and level.
TEST(SpeedIdentity, DISABLED_WideSampleUnchanged) {
    // With three samples the middle one is a race to 2, which the shorter test does not play.
    const std::uint64_t h = set_digest(3);
    if (std::getenv("VELKORA_PRINT_DIGEST"))
        std::printf("digest %016llx\n", static_cast<unsigned long long>(h));
    EXPECT_EQ(h, 0x37c72f3cc9acb7fdull);
}
