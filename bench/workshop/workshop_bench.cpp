// The save's path check on a busy layout (the frame it blocks) and one repaint of the
// workshop's 404 x 480 canvas. Run by hand: build/bench/workshop/velkora_workshop_bench.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "engine/data.h"
#include "engine/layout_shapes.h"
#include "engine/layout_store.h"
#include "shell/layout_canvas.h"
#include "workshop/layout_editor.h"

namespace {

using json = nlohmann::json;

// Times two operations on the same generated layout, which each benchmark builds before its loop.
// The path check also takes the match data, loaded once on the first call of packed(). The canvas
// is painted straight into an image, without being shown.
const velkora::MatchData& packed() {
    static velkora::MatchData data = [] {
        velkora::MatchData d;
        d.load_all();
        return d;
    }();
    return data;
}

// A field of 60 obstacles in rows with lanes between them, the bases included.
json busy_layout() {
    json layout = velkora::LayoutStore::blank();
    // A reference into layout, so the obstacles pushed below land in the layout itself.
    json& list = layout["modules"];
    const char* kinds[] = {"dorito", "snake", "box", "cylindre", "cake", "temple", "cross", "wing"};
    int n = 0;
    // Seven rows (y from 6 to 39) of seven columns (x from 3 to 30) add at most 49 obstacles; the
    // limit of 60 also counts those already in the blank layout.
    for (double y = 6; y <= 39 && list.size() < 60; y += 5.5)
        for (double x = 3; x <= 33 && list.size() < 60; x += 4.5) {
            // Kinds repeat every eight: obstacle 9 is a snake, with the id "bench-9".
            json m = velkora::LayoutShapes::obstacle(kinds[n % 8], {x, y});
            m["id"] = "bench-" + std::to_string(n++);
            list.push_back(m);
        }
    return velkora::LayoutStore::prepare(layout);
}

void BM_SavePathCheck(benchmark::State& state) {
    const json layout = busy_layout();
    bool open = false;
    for (auto _ : state) {
        open = velkora::LayoutEditor::paths_open(packed(), layout);
        benchmark::DoNotOptimize(open);
    }
    state.counters["open"] = open ? 1 : 0;
}
BENCHMARK(BM_SavePathCheck)->Unit(benchmark::kMillisecond);

void BM_CanvasRepaint(benchmark::State& state) {
    json modules = busy_layout()["modules"];
    velkora::LayoutCanvas canvas;
    canvas.resize(404, 480);
    // The canvas is given a pointer, so modules must stay alive while it draws.
    canvas.modules = &modules;
    canvas.selected = 5;
    canvas.tool = "cross";
    canvas.ghost = QPointF(18, 30);
    QImage target(404, 480, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The painter's start and end count in the time, and the image is not cleared between
        // passes.
        QPainter p(&target);
        canvas.draw(p);
    }
}
BENCHMARK(BM_CanvasRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
