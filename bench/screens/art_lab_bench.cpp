// Frame time of the art lab page: every figure posed for one frame (clips, motion layers, pods)
// and the 450 × 630 view drawn and finished (glFinish), in the field view and the close view.
// Run by hand under software GL:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x1024x24' build/bench/screens/velkora_art_lab_bench
#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "platform/render/render_view.h"
#include "screens/art_lab.h"
#include "screens/screen_install.h"
#include "shell/main.h"

namespace {

void frame(benchmark::State& state, bool far, const char* pose) {
    const auto folder = std::filesystem::temp_directory_path() / "velkora-bench-art-lab";
    std::filesystem::create_directories(folder);
    ::setenv("VELKORA_TEST_DATA", folder.c_str(), 1);
    velkora::Main::Options o;
    o.run_timer = false;
    velkora::Main game(o);
    velkora::ScreenInstall::install(game);
    game.start();
    game.show_art_lab();
    auto* lab = game.scene_ui ? game.scene_ui->findChild<velkora::ArtLab*>() : nullptr;
    if (!lab || !lab->setup_finished) {
        state.SkipWithError("the art lab did not open");
        return;
    }
    lab->show_view(far);
    lab->choose_pose(pose);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    velkora::render::RenderView* view = lab->view();
    view->makeCurrent();
    auto* gl = QOpenGLContext::currentContext()->functions();
    const QSize pixels(view->width(), view->height());
    auto draw = [&] {
        lab->step(1.0 / 60);
        view->renderer()->render(view->root(), *view->camera(), view->environment(), pixels,
                                 view->defaultFramebufferObject());
        gl->glFinish();
    };
    draw(); // the first frame uploads the meshes and builds the programs
    for (auto _ : state)
        draw();
    const auto& s = view->renderer()->stats();
    state.counters["draw_calls"] = s.draw_calls;
    state.counters["triangles"] = double(s.triangles);
    view->doneCurrent();
    std::filesystem::remove_all(folder);
}

void BM_ArtLabFieldView(benchmark::State& state) {
    frame(state, true, "Tir_droite");
}
void BM_ArtLabFieldViewRunning(benchmark::State& state) {
    frame(state, true, "Course");
}
void BM_ArtLabCloseView(benchmark::State& state) {
    frame(state, false, "Tir_droite");
}
} // namespace

BENCHMARK(BM_ArtLabFieldView)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ArtLabFieldViewRunning)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ArtLabCloseView)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
    velkora::render::configure_application(2);
    QApplication app(argc, argv);
    velkora::render::drop_multisampling_on_software_renderer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
