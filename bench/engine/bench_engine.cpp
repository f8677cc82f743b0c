// The match simulation stepped headless: steps per second with ten moving players, navigation
// build times, route queries, whole computer-coached matches; heap allocations per step are
// counted with a replaced global operator new.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include <benchmark/benchmark.h>

#include "alloc_count.h"

#include "engine/data.h"
#include "engine/headless_match.h"
#include "engine/simulation.h"
#include "tests/engine/match_invariants.h"

namespace {

using velkora::MatchData;
using velkora::Simulation;

const MatchData& data() {
    static MatchData d = [] {
        const auto dir = std::filesystem::temp_directory_path() / "velkora-bench-engine";
        std::filesystem::create_directories(dir);
        setenv("VELKORA_TEST_DATA", dir.c_str(), 1);
        MatchData m;
        m.load_all();
        return m;
    }();
    return d;
}

// A point made live, both sides on their plans.
void start_point(Simulation& sim, int layout, std::int64_t seed) {
    sim.setup(data(), layout, 1, seed);
    velkora::install_headless_plans(sim);
    sim.start_countdown();
    while (sim.phase == "countdown")
        sim.step(1.0 / 60.0);
    sim.events.clear();
}

void BM_StepLivePoint(benchmark::State& state) {
    const int layout = static_cast<int>(state.range(0));
    Simulation sim;
    std::int64_t seed = 1;
    start_point(sim, layout, seed);
    long long steps = 0, measured = 0, allocs = 0;
    std::array<double, 2> next_order{0, 0};
    for (auto _ : state) {
        if (sim.phase != "live" || sim.point_time > 20.0) {
            state.PauseTiming();
            start_point(sim, layout, ++seed);
            next_order = {0, 0};
            state.ResumeTiming();
        }
        velkora::coach_survivors(sim, next_order);
        const long long before = velkora::bench::allocations();
        sim.step(1.0 / 60.0);
        sim.events.clear();
        // The first second of a point warms the caches (cover spots, walk cache), and the step
        // that ends a point records it: count the steps of a running point after that second.
        if (sim.point_time > 1.0 && sim.phase == "live") {
            allocs += velkora::bench::allocations() - before;
            ++measured;
        }
        ++steps;
    }
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.counters["allocs/step"] = measured ? static_cast<double>(allocs) / measured : 0.0;
}
BENCHMARK(BM_StepLivePoint)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_BuildWalkingGrid(benchmark::State& state) {
    Simulation sim;
    sim.setup(data(), static_cast<int>(state.range(0)), 1, 1);
    for (auto _ : state) {
        sim.vault_navigation.built = true; // keep the graph: the grid and line grids only
        sim.build_navigation();
    }
}
BENCHMARK(BM_BuildWalkingGrid)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_BuildWalkGraph(benchmark::State& state) {
    Simulation sim;
    sim.setup(data(), static_cast<int>(state.range(0)), 1, 1);
    for (auto _ : state) {
        sim.vault_navigation.built = false;
        sim.vault_navigation.build(sim);
    }
    state.counters["nodes"] = static_cast<double>(sim.vault_navigation.node_count());
    state.counters["portals"] = static_cast<double>(sim.vault_navigation.portals.size());
}
BENCHMARK(BM_BuildWalkGraph)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_RouteQueries(benchmark::State& state) {
    Simulation sim;
    sim.setup(data(), static_cast<int>(state.range(0)), 1, 1);
    velkora::Rng rng(99);
    std::vector<velkora::Vec2> points;
    while (points.size() < 512) {
        const velkora::Vec2 p{rng.uniform(1, 35), rng.uniform(1, 44)};
        if (sim.is_free(p)) points.push_back(p);
    }
    std::size_t i = 0;
    long long found = 0;
    for (auto _ : state) {
        const auto r = sim.vault_route(points[i % points.size()], points[(i * 7 + 3) % points.size()]);
        found += r.empty() ? 0 : 1;
        ++i;
    }
    state.counters["routes/s"] = benchmark::Counter(static_cast<double>(i), benchmark::Counter::kIsRate);
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(std::max<std::size_t>(1, i));
}
BENCHMARK(BM_RouteQueries)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_WholeMatch(benchmark::State& state) {
    const int layout = static_cast<int>(state.range(0));
    std::int64_t seed = 1;
    double simulated = 0;
    long long matches = 0, steps = 0, allocs = 0;
    for (auto _ : state) {
        const long long before = velkora::bench::allocations();
        const auto r = velkora::play_headless_match(data(), layout, static_cast<int>(seed % 3), seed, 4);
        allocs += velkora::bench::allocations() - before;
        ++seed;
        simulated += r.simulated_s;
        steps += r.steps;
        ++matches;
    }
    state.counters["matches/s"] =
        benchmark::Counter(static_cast<double>(matches), benchmark::Counter::kIsRate);
    state.counters["sim_s/wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.counters["allocs/step"] = steps ? static_cast<double>(allocs) / steps : 0.0;
}
BENCHMARK(BM_WholeMatch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
// The same seeds on a fixed count, so that instruction counts of two runs compare exactly.
BENCHMARK(BM_WholeMatch)->Name("BM_WholeMatchFixed")->DenseRange(0, 3)->Iterations(3)->Unit(benchmark::kMillisecond);

// The full sample: 200 seeded matches for each official layout and computer level, all of them
// checked (points end, the race-to score is reached, nobody inside an obstacle, balls inside the
// field, events and point reports agree with the score). Faults are reported as a counter.
void BM_SeededMatchesChecked(benchmark::State& state) {
    const int layouts = static_cast<int>(data().layouts.size());
    long long matches = 0, faulty = 0, steps = 0;
    double simulated = 0;
    for (auto _ : state) {
        for (int layout = 0; layout < layouts; ++layout)
            for (int level = 0; level < 3; ++level)
                for (int seed = 0; seed < 200; ++seed) {
                    const auto c =
                        velkora::test::check_match(data(), layout, level, 5000 + seed, seed % 4 == 3 ? 2 : 4);
                    ++matches;
                    faulty += c.faults.empty() ? 0 : 1;
                    steps += c.steps;
                    simulated += c.simulated;
                }
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.counters["faulty"] = static_cast<double>(faulty);
    state.counters["matches/s"] =
        benchmark::Counter(static_cast<double>(matches), benchmark::Counter::kIsRate);
    state.counters["sim_s/wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SeededMatchesChecked)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
