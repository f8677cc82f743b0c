// Frame time of a full arena following a running point: ten animated figures and the ten referees,
// at 450 × 900. Per iteration the simulation advances two steps (untimed), then the arena's sync
// and one frame drawn and finished (glFinish) are timed.
// Run by hand: QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x1024x24' velkora_match_bench
#include <benchmark/benchmark.h>

#include <memory>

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

void frame(benchmark::State& state, bool draw) {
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
    // VELKORA_BENCH_HIDE=figures|referees|both: the same frame without them (to see their cost).
    const QByteArray hide = qgetenv("VELKORA_BENCH_HIDE");
    if ((hide == "referees" || hide == "both") && arena.referees) arena.referees->visible = false;
    const bool hide_figures = hide == "figures" || hide == "both";

    render(); // uploads meshes and builds programs
    for (auto _ : state) {
        state.PauseTiming();
        point.advance();
        point.advance();
        state.ResumeTiming();
        arena.sync(point.sim(), 0, 1.0 / 30.0);
        if (hide_figures)
            for (auto& a : arena.actors)
                a.root->visible = false;
        if (draw) render();
    }
    const auto& s = view.renderer()->stats();
    state.counters["draw_calls"] = s.draw_calls;
    state.counters["shadow_draws"] = s.shadow_draw_calls;
    state.counters["instances"] = s.instances;
    state.counters["triangles"] = double(s.triangles);
    int alive = 0;
    for (const auto& p : point.sim().players)
        alive += p.alive;
    state.counters["alive"] = alive;
    view.doneCurrent();
}

void BM_MatchFrame450x900(benchmark::State& state) {
    frame(state, true);
}
void BM_ArenaSync(benchmark::State& state) {
    frame(state, false);
}

} // namespace

BENCHMARK(BM_MatchFrame450x900)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(1.0);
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
