// Frame time of the bare arena and of the same arena following a running point (ten animated
// figures and the referees) at 450 × 900, side by side in one run: BM_MatchScene/<layout>/0 is the
// bare arena (figures and referees hidden), /1 the live match scene. Per iteration the simulation
// advances two steps (untimed), then the arena's sync and one frame drawn and finished (glFinish)
// are timed. Counters: draw calls and triangles of the colour and shadow passes.
// Run by hand: QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x1024x24' velkora_match_bench
// Instructions per frame, which hold under load where times do not: LP_NUM_THREADS=0 (Mesa's
// software rasterizer then works in this thread) and
//   valgrind --tool=callgrind --collect-atstart=no velkora_match_bench --benchmark_min_time=0 ...
// collects the timed part only; divide the total by the iterations.
#include <benchmark/benchmark.h>

#include <memory>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include "engine/data.h"
#include "engine/headless_match.h"
#include "engine/layout_store.h"
#include "engine/simulation.h"
#include "view3d/arena_view.h"

using namespace velkora;

namespace {

MatchData& data() {
    static MatchData d = [] {
        MatchData m;
        m.load_all();
        m.layouts = LayoutStore::prepare_all(m.layouts);
        return m;
    }();
    return d;
}

struct RunningPoint {
    std::unique_ptr<Simulation> owned;
    Simulation* sim_ = nullptr;
    std::array<double, 2> next_order{0.0, 0.0};
    int layout;
    explicit RunningPoint(int index) : layout(index) { restart(); }
    Simulation& sim() { return *sim_; }
    void restart() {
        owned = std::make_unique<Simulation>();
        sim_ = owned.get();
        sim().setup(data(), layout, 1, 5);
        sim().configure_format(4);
        install_headless_plans(sim());
        sim().start_countdown();
        next_order = {0.0, 0.0};
        // Into live play, where the figures run and shoot.
        while (sim().phase != "live" || sim().point_time < 1.0)
            advance();
    }
    void advance() {
        coach_survivors(sim(), next_order);
        sim().step(1.0 / 60.0);
        sim().events.clear();
        if (sim().phase == "point_end" || sim().phase == "match_end") restart();
    }
};

void frame(benchmark::State& state, bool draw, bool live, bool no_figures = false) {
    const int layout = int(state.range(0));
    const int w = 450, h = 900;
    ArenaView view;
    view.resize(w, h);
    view.show();
    view.show_layout(data(), layout, true);
    QApplication::processEvents();
    RunningPoint point(layout);
    Arena& arena = view.arena();
    arena.sync(point.sim(), 0, 1.0);
    view.makeCurrent();
    auto* gl = QOpenGLContext::currentContext()->functions();
    auto render = [&] {
        view.renderer()->render(view.root(), *view.camera(), view.environment(), QSize(w, h),
                                view.defaultFramebufferObject());
        gl->glFinish();
    };
    // VELKORA_BENCH_HIDE=figures|referees: the live scene without them (to see their cost).
    const QByteArray hide = qgetenv("VELKORA_BENCH_HIDE");
    const bool hide_referees = !live || hide == "referees";
    const bool hide_figures = !live || no_figures || hide == "figures";
    if (hide_referees && arena.referees) arena.referees->visible = false;

    // VELKORA_BENCH_FULL_DETAIL: every figure at its full mesh, in both passes.
    view.renderer()->detail_levels = !qEnvironmentVariableIsSet("VELKORA_BENCH_FULL_DETAIL");
    render(); // uploads meshes and builds programs
    for (auto _ : state) {
        state.PauseTiming();
        point.advance();
        point.advance();
        state.ResumeTiming();
        CALLGRIND_TOGGLE_COLLECT;
        arena.sync(point.sim(), 0, 1.0 / 30.0);
        if (hide_figures)
            for (auto& a : arena.actors)
                a.root->visible = false;
        if (draw) render();
        CALLGRIND_TOGGLE_COLLECT;
    }
    const auto& s = view.renderer()->stats();
    state.counters["draw_calls"] = s.draw_calls;
    state.counters["shadow_draws"] = s.shadow_draw_calls;
    state.counters["triangles"] = double(s.triangles);
    state.counters["shadow_tris"] = double(s.shadow_triangles);
    int alive = 0;
    for (const auto& p : point.sim().players)
        alive += p.alive;
    state.counters["alive"] = alive;
    view.doneCurrent();
}

// range(1): 0 the bare arena, 1 the live match scene.
void BM_MatchScene(benchmark::State& state) {
    frame(state, true, state.range(1) == 1);
}
// The live scene with the figures hidden after each sync: what the figures cost to draw.
void BM_MatchSceneFiguresHidden(benchmark::State& state) {
    frame(state, true, true, true);
}
void BM_ArenaSync(benchmark::State& state) {
    frame(state, false, true);
}

} // namespace

BENCHMARK(BM_MatchScene)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"layout", "live"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_MatchSceneFiguresHidden)
    ->DenseRange(0, 3)
    ->ArgName("layout")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_ArenaSync)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char** argv) {
    // The match view uses 2× multisampling; VELKORA_BENCH_SAMPLES overrides it.
    render::configure_application(qEnvironmentVariableIsSet("VELKORA_BENCH_SAMPLES")
                                      ? qEnvironmentVariableIntValue("VELKORA_BENCH_SAMPLES")
                                      : 2);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
