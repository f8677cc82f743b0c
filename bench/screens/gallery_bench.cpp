// The shop gallery's costs. Run by hand under a display for its 3D frame:
// QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x1024x24' build/bench/screens/velkora_gallery_bench
#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "platform/render/offscreen_target.h"
#include "platform/render/render_view.h"
#include "ravu/cosmetic_store.h"
#include "screens/equipment_gallery.h"
#include "screens/equipment_stage.h"
#include "screens/store_ui.h"
#include "shell/main.h"

using namespace velkora;

namespace {

Main& game() {
    static Main* g = [] {
        const auto folder = std::filesystem::temp_directory_path() / "velkora-bench-gallery";
        std::filesystem::create_directories(folder);
        ::setenv("VELKORA_TEST_DATA", folder.c_str(), 1);
        Main::Options o;
        o.run_timer = false;
        o.show_window = false;
        auto* m = new Main(o);
        m->start();
        m->ravu.path.clear(); // nothing is saved
        return m;
    }();
    return *g;
}

// One gallery frame: the figure's idle pose and framing, then the 600 × 382 picture drawn with the
// asked samples (the gallery asks two; GL may round up), finished.
void BM_GalleryFrame(benchmark::State& state) {
    EquipmentStage stage(nullptr, true);
    stage.resize(390, 248);
    stage.show();
    QApplication::processEvents();
    json look = game().ravu.outfit();
    look.erase("players");
    stage.dress(look);
    stage.makeCurrent();
    if (!QOpenGLContext::currentContext()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    render::OffscreenTarget target(QSize(EquipmentStage::PIXELS_W, 382), int(state.range(0)));
    auto* gl = QOpenGLContext::currentContext()->functions();
    auto draw = [&] {
        stage.step(1.0 / 60, "kit");
        target.render(stage.world(), stage.camera(), stage.environment());
        gl->glFinish();
    };
    draw(); // uploads meshes, builds programs
    for (auto _ : state)
        draw();
    state.counters["samples"] = target.samples();
    state.counters["draw_calls"] = target.stats().draw_calls;
    state.counters["triangles"] = double(target.stats().triangles);
    stage.doneCurrent();
}
BENCHMARK(BM_GalleryFrame)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The tiles of the 26 mask models (inventory mode, every model owned), rebuilt.
void BM_PopulateMaskModels(benchmark::State& state) {
    Main& g = game();
    for (const auto& [category, group] : CosmeticStore::GROUPS)
        if (category == "mask_model")
            for (const json& it : g.ravu.catalogue["cosmetics"][group])
                if (!CosmeticStore::owned(g.ravu, category, it["id"].get<std::string>()))
                    g.ravu.state["cosmetics_owned"].push_back(CosmeticStore::key(category, it["id"]));
    QWidget panel;
    panel.resize(426, 876);
    auto* gallery = new EquipmentGallery(g, &panel);
    gallery->setup("mask_model", true, 730, "");
    for (auto _ : state)
        gallery->populate();
    state.counters["tiles"] = double(gallery->tiles.size());
}
BENCHMARK(BM_PopulateMaskModels)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    render::configure_application(0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::_Exit(0); // the main object outlives the benchmarks
}
