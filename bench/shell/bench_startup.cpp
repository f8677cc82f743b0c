// Start-up of the main object to its first drawn page (run under a display, e.g. xvfb-run, with
// QT_QPA_PLATFORM=xcb; offscreen when there is none).
#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "platform/qt/canvas.h"
#include "screens/home_menu.h"
#include "shell/main.h"

namespace {

void BM_StartToFirstPage(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "velkora-bench-shell";
    std::filesystem::create_directories(folder);
    ::setenv("VELKORA_TEST_DATA", folder.c_str(), 1);
    for (auto _ : state) {
        velkora::Main::Options o;
        o.run_timer = false;
        velkora::Main game(o);
        game.home_page_factory = &velkora::HomeMenu::create;
        game.start();
        const long before = game.canvas()->frames_drawn();
        QElapsedTimer guard;
        guard.start();
        while (game.canvas()->frames_drawn() == before && guard.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartToFirstPage)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
