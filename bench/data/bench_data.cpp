// Loading and checking the data files, and the layout normal form.
#include <benchmark/benchmark.h>

#include "engine/data.h"
#include "engine/layout_store.h"

namespace {

void BM_LoadAll(benchmark::State& state) {
    for (auto _ : state) {
        // Built anew on each pass, so loading starts from an empty object and the timing includes
        // constructing and destroying it.
        velkora::MatchData d;
        benchmark::DoNotOptimize(d.load_all());
    }
}
BENCHMARK(BM_LoadAll)->Unit(benchmark::kMicrosecond);

void BM_ValidateAndPrepare(benchmark::State& state) {
    velkora::MatchData d;
    // Loaded once outside the timed loop; one iteration then covers every layout, so its time
    // grows with their number.
    d.load_all();
    for (auto _ : state) {
        for (const auto& l : d.layouts) {
            benchmark::DoNotOptimize(velkora::LayoutStore::validate(l));
            benchmark::DoNotOptimize(velkora::LayoutStore::prepare(l));
        }
    }
}
BENCHMARK(BM_ValidateAndPrepare)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
