// Whole matches with every supporting component at work (counted paintballs, powers, dump
// charges, team play, callouts, computer tactics, peeking), timed step by step for the worst
// step; and the searches of the components on their own. Heap allocations are counted with a
// replaced global operator new.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>

#include <benchmark/benchmark.h>

#include "alloc_count.h"

#include "engine/data.h"
#include "engine/dump.h"
#include "engine/headless_match.h"
#include "engine/match_sample.h"
#include "engine/powers.h"
#include "engine/simulation.h"

namespace {

using velkora::MatchData;
using velkora::Simulation;
using velkora::SimPlayer;
using velkora::Vec2;
using Clock = std::chrono::steady_clock;

const MatchData& data() {
    static MatchData d = [] {
        const auto dir = std::filesystem::temp_directory_path() / "velkora-bench-components";
        std::filesystem::create_directories(dir);
        setenv("VELKORA_TEST_DATA", dir.c_str(), 1);
        MatchData m;
        m.load_all();
        // Every player of team 0 carries a power, the seven types in turn.
        static const char* const TYPES[] = {"ghost", "double", "shield", "focus", "pressure", "sprint", "cover"};
        nlohmann::json squad = m.roster;
        for (std::size_t i = 0; i < squad.size(); ++i)
            squad[i]["special"] = {{"type", TYPES[i % 7]}, {"nom", TYPES[i % 7]}, {"description", "x"}};
        m.squad = squad;
        return m;
    }();
    return d;
}

// The coach of team 0 using the components: a ghost armed before each point, the other powers
// as soon as they may be used, a dump charge every few seconds for the player nearest to an
// opponent, and the ammunition modes in turn.
struct ComponentCoach {
    double next_dump = 8.0;
    int mode = 0;

    void prepare(Simulation& sim) {
        next_dump = 8.0;
        for (SimPlayer& p : sim.players)
            if (p.team == 0 && p.attr.power_type == "ghost" && velkora::Powers::available(sim, p))
                velkora::Powers::activate(sim, p.id, 0);
    }

    void live(Simulation& sim) {
        if (sim.phase != "live") return;
        for (SimPlayer& p : sim.players)
            if (p.team == 0 && p.alive && p.attr.power_type != "ghost" && sim.point_time > 3.0 &&
                velkora::Powers::available(sim, p))
                velkora::Powers::activate(sim, p.id, 0);
        if (sim.point_time < next_dump) return;
        next_dump = sim.point_time + 4.0;
        static const char* const MODES[] = {"ammo_max", "ammo_eco", "ammo_max"};
        int best = -1;
        double best_d = 14.0;
        for (const SimPlayer& p : sim.players) {
            if (p.team != 0 || !p.alive || p.dump_active || !velkora::Dump::available(sim, p)) continue;
            sim.order(p.slot, MODES[mode++ % 3]);
            const int t = sim.nearest_fire_target(p.pos, 0);
            if (t >= 0 && sim.players[t].pos.distance_to(p.pos) < best_d) {
                best = p.slot;
                best_d = sim.players[t].pos.distance_to(p.pos);
            }
        }
        if (best >= 0) sim.order(best, "dump");
    }
};

struct MatchFigures {
    long long steps = 0;
    double simulated = 0, worst_step_us = 0, worst_live_us = 0; // worst_live: steps of a running point
    long long allocations = 0, live_steps = 0;
};

// The headless demo's match (plans from the layout, a coach for the last survivor), stepped
// here so that each step is timed; with `components` the component coach plays along and
// paintballs are counted.
void play(int layout, int level, std::int64_t seed, bool components, MatchFigures& f) {
    Simulation sim;
    sim.setup(data(), layout, level, seed);
    sim.configure_format(4);
    sim.configure_ammo(components);
    ComponentCoach coach;
    velkora::install_headless_plans(sim);
    if (components) coach.prepare(sim);
    sim.start_countdown();
    std::array<double, 2> next_order{0.0, 0.0};
    for (long long n = 0; n < 2000000; ++n) {
        velkora::coach_survivors(sim, next_order);
        if (components) coach.live(sim);
        const bool was_live = sim.phase == "live";
        const bool live = was_live && sim.point_time > 1.0;
        const long long before = velkora::bench::allocations();
        const auto t0 = Clock::now();
        sim.step(1.0 / 60.0);
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        f.worst_step_us = std::max(f.worst_step_us, us);
        if (was_live && sim.phase == "live") f.worst_live_us = std::max(f.worst_live_us, us);
        // Steady state: the steps of a running point after its first second (the step that
        // ends a point records it).
        if (live && sim.phase == "live") {
            f.allocations += velkora::bench::allocations() - before;
            ++f.live_steps;
        }
        ++f.steps;
        sim.events.clear();
        if (sim.phase == "point_end" || sim.phase == "match_end") {
            if (sim.phase == "match_end") break;
            next_order = {0.0, 0.0};
            sim.next_point();
            velkora::install_headless_plans(sim);
            if (components) coach.prepare(sim);
            sim.start_countdown();
        }
    }
    f.simulated += sim.total_time;
}

void match_bench(benchmark::State& state, bool components) {
    const int layout = static_cast<int>(state.range(0));
    std::int64_t seed = 1;
    MatchFigures f;
    long long matches = 0;
    for (auto _ : state) {
        play(layout, static_cast<int>(seed % 3), seed, components, f);
        ++seed;
        ++matches;
    }
    state.counters["matches/s"] = benchmark::Counter(static_cast<double>(matches), benchmark::Counter::kIsRate);
    state.counters["sim_s/wall_s"] = benchmark::Counter(f.simulated, benchmark::Counter::kIsRate);
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(f.steps), benchmark::Counter::kIsRate);
    state.counters["worst_step_us"] = f.worst_step_us;
    state.counters["worst_live_step_us"] = f.worst_live_us;
    state.counters["live_allocs/step"] =
        f.live_steps ? static_cast<double>(f.allocations) / static_cast<double>(f.live_steps) : 0.0;
}

void BM_MatchTimedSteps(benchmark::State& state) {
    match_bench(state, false);
}
BENCHMARK(BM_MatchTimedSteps)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_MatchEveryComponent(benchmark::State& state) {
    match_bench(state, true);
}
BENCHMARK(BM_MatchEveryComponent)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A live point a few seconds in, with players spread over the field.
void spread_point(Simulation& sim, int layout, std::int64_t seed) {
    sim.setup(data(), layout, 1, seed);
    velkora::install_headless_plans(sim);
    sim.begin_point();
    for (int i = 0; i < 60 * 4 && sim.phase == "live"; ++i)
        sim.step(1.0 / 60.0);
    sim.events.clear();
}

// The charge's spot search from each living player of team 0 toward his nearest opponent.
void BM_DumpApproach(benchmark::State& state) {
    Simulation sim;
    spread_point(sim, static_cast<int>(state.range(0)), 3);
    long long found = 0, searches = 0;
    const long long settled = sim.walk_flood.settled_total();
    for (auto _ : state)
        for (const SimPlayer& p : sim.players) {
            if (p.team != 0 || !p.alive) continue;
            const int t = sim.nearest_fire_target(p.pos, 0);
            if (t < 0) continue;
            found += velkora::Dump::approach(sim, p, t).found ? 1 : 0;
            ++searches;
        }
    state.counters["searches/s"] = benchmark::Counter(static_cast<double>(searches), benchmark::Counter::kIsRate);
    state.counters["found"] = searches ? static_cast<double>(found) / static_cast<double>(searches) : 0.0;
    state.counters["nodes/search"] =
        searches ? static_cast<double>(sim.walk_flood.settled_total() - settled) / static_cast<double>(searches)
                 : 0.0;
    state.counters["graph_nodes"] = static_cast<double>(sim.vault_navigation.node_count());
}
BENCHMARK(BM_DumpApproach)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The return-to-shelter search from each living player of team 0.
void BM_DumpShelter(benchmark::State& state) {
    Simulation sim;
    spread_point(sim, static_cast<int>(state.range(0)), 3);
    long long found = 0, searches = 0;
    for (auto _ : state)
        for (const SimPlayer& p : sim.players) {
            if (p.team != 0 || !p.alive) continue;
            found += velkora::Dump::shelter(sim, p).found ? 1 : 0;
            ++searches;
        }
    state.counters["searches/s"] = benchmark::Counter(static_cast<double>(searches), benchmark::Counter::kIsRate);
    state.counters["found"] = searches ? static_cast<double>(found) / static_cast<double>(searches) : 0.0;
}
BENCHMARK(BM_DumpShelter)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The peek search of each living player in cover toward each opponent, the cache bypassed.
void BM_PeekSolve(benchmark::State& state) {
    Simulation sim;
    spread_point(sim, static_cast<int>(state.range(0)), 3);
    long long solves = 0, clear = 0;
    for (auto _ : state)
        for (SimPlayer& p : sim.players) {
            if (!p.alive || p.cover < 0) continue;
            for (const SimPlayer& q : sim.players) {
                if (!q.alive || q.team == p.team) continue;
                p.peek_age = 0;
                clear += sim.cover_aim.solve(sim, p, q.pos, 1.1).clear ? 1 : 0;
                ++solves;
            }
        }
    state.counters["solves/s"] = benchmark::Counter(static_cast<double>(solves), benchmark::Counter::kIsRate);
    state.counters["clear"] = solves ? static_cast<double>(clear) / static_cast<double>(solves) : 0.0;
}
BENCHMARK(BM_PeekSolve)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The balance of matches in which the coach gives no orders (120 matches, race to 4): even
// squads, each squad boosted by 25, each computer level, and each level's tuning factors
// played at level 1 (same plans and lanes). Shares are those of team 1 (the computer).
void BM_NoOrderSample(benchmark::State& state) {
    velkora::SampleSetup s;
    s.matches = 120;
    switch (state.range(0)) {
    case 1: s.boost0 = 25; break;
    case 2: s.boost1 = 25; break;
    case 3: s.level = 0; break;
    case 4: s.level = 2; break;
    case 5: s.factors_of = 0; break;
    case 6: s.factors_of = 2; break;
    default: break;
    }
    velkora::SampleFigures f;
    for (auto _ : state)
        f = velkora::play_sample(data(), s);
    state.counters["points1"] = f.point_share(1);
    state.counters["elims1"] = f.elimination_share(1);
    state.counters["matches1"] = f.match_share(1);
    state.counters["points"] = f.points;
    state.counters["no_stall"] = f.points ? static_cast<double>(f.points_with_elimination) / f.points : 0.0;
    state.counters["clock_ends"] = f.matches ? static_cast<double>(f.clock_ends) / f.matches : 0.0;
}
BENCHMARK(BM_NoOrderSample)->DenseRange(0, 6)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
