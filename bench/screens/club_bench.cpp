// The club screen's list: a whole market-tab rebuild (24 cards and their portraits) and one search
// refill. Run under a display (xvfb-run, QT_QPA_PLATFORM=xcb), or offscreen when there is none.
#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "screens/ravu_ui.h"
#include "shell/main.h"

namespace {

// Both benchmarks build a Club before their timed loop: it points the game's data at a temporary
// folder, starts the main object without its run timer and opens the market page. Each iteration
// then makes one change to that page and calls settle(), so the deletions this change puts off
// count in its time.
struct Club {
    Club() : folder(std::filesystem::temp_directory_path() / "velkora-bench-club") {
        std::filesystem::create_directories(folder);
        ::setenv("VELKORA_TEST_DATA", folder.c_str(), 1);
        velkora::Main::Options o;
        o.run_timer = false;
        game = std::make_unique<velkora::Main>(o);
        velkora::RavuUi::install(*game);
        game->start();
        game->show_ravu("market");
        ui = qobject_cast<velkora::RavuUi*>(game->ravu_ui.data());
    }
    ~Club() {
        // Destroys the main object before its data folder is removed; ui only borrows the page and
        // must not be used after this.
        game.reset();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    std::unique_ptr<velkora::Main> game;
    velkora::RavuUi* ui = nullptr;
};

// Qt holds back deleteLater() until an event loop runs, and the timed loops run none. Without this
// call such objects would pile up from one iteration to the next.
void settle() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_MarketRebuild(benchmark::State& state) {
    Club club;
    for (auto _ : state) {
        club.ui->rebuild();
        settle();
    }
}
BENCHMARK(BM_MarketRebuild)->Unit(benchmark::kMillisecond);

void BM_SearchRefill(benchmark::State& state) {
    Club club;
    const QString queries[] = {QStringLiteral("an"), QStringLiteral("é"), QString()};
    int i = 0;
    for (auto _ : state) {
        // Cycles through "an", "é" and the empty query, then "an" again on the fourth pass, so the
        // reported time is a mean over the three.
        club.ui->query = queries[i++ % 3];
        club.ui->populate();
        settle();
    }
}
BENCHMARK(BM_SearchRefill)->Unit(benchmark::kMillisecond);

} // namespace
