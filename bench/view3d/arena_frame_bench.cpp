// Frame time of a full arena (every official layout's bunkers, ground, stadium, ten figure
// slots) at 450 × 900, drawn into the view's framebuffer and finished (glFinish).
// Run by hand: QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x1024x24' velkora_view3d_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include "engine/data.h"
#include "engine/layout_store.h"
#include "view3d/arena_view.h"

using namespace velkora;

namespace {
// Draws a whole arena without a running match, one layout per benchmark argument. The match data
// is loaded once, on the first call of data(), and shared by the later runs, while frame() builds
// a new view for each run. It draws one frame before the timed loop, so that one-off set-up stays
// out of the figures, and reads the renderer's counters after it.
MatchData& data() {
    static MatchData d = [] {
        MatchData m;
        m.load_all();
        m.layouts = LayoutStore::prepare_all(m.layouts);
        return m;
    }();
    return d;
}

// The scale multiplies both sides: 2 turns 450 × 900 into 900 × 1800, which is four times the
// pixels. The layout index comes from the benchmark's argument.
void frame(benchmark::State& state, int samples_scale) {
    const int layout = int(state.range(0));
    const int w = 450 * samples_scale, h = 900 * samples_scale;
    ArenaView view;
    view.resize(w, h);
    view.show();
    view.show_layout(data(), layout, true);
    QApplication::processEvents();
    if (qEnvironmentVariableIsSet("VELKORA_BENCH_PLAIN_TURF")) view.arena().ground_material->shader.reset();
    // The frames are drawn directly, not through a paint event, so the view's context has to be
    // made current by hand; currentContext() below depends on it.
    view.makeCurrent();
    auto* gl = QOpenGLContext::currentContext()->functions();
    auto draw = [&] {
        view.renderer()->render(view.root(), *view.camera(), view.environment(), QSize(w, h),
                                view.defaultFramebufferObject());
        // GL calls may return before the drawing is done. Waiting here makes the time cover the
        // rendering itself and not just the submission of commands.
        gl->glFinish();
    };
    if (qEnvironmentVariableIsSet("VELKORA_BENCH_SHADOW_MAP"))
        view.renderer()->shadow_map_size = qEnvironmentVariableIntValue("VELKORA_BENCH_SHADOW_MAP");
    // Unset, the variable leaves shadows on at the renderer's own map size. A value of 1024 sets
    // that size with shadows on; 0, or text that is not a number, gives size 0 and turns them off.
    view.renderer()->shadows =
        !qEnvironmentVariableIsSet("VELKORA_BENCH_SHADOW_MAP") || view.renderer()->shadow_map_size > 0;
    draw(); // first frame uploads meshes and builds programs
    for (auto _ : state)
        draw();
    const auto& s = view.renderer()->stats();
    state.counters["draw_calls"] = s.draw_calls;
    state.counters["shadow_draws"] = s.shadow_draw_calls;
    state.counters["instances"] = s.instances;
    state.counters["triangles"] = double(s.triangles);
    view.doneCurrent();
}

void BM_ArenaFrame450x900(benchmark::State& state) {
    frame(state, 1);
}
void BM_ArenaFrame900x1800(benchmark::State& state) {
    frame(state, 2);
}
} // namespace

// Runs layouts 0, 1, 2 and 3 at the base size; the larger size below runs layout 0 alone.
BENCHMARK(BM_ArenaFrame450x900)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ArenaFrame900x1800)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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
