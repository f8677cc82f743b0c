// The workshop's plan import, run by hand: a 4000 x 3000 photo from the chosen file to the
// applied analysis (worker task, polled as the page does), and one PDF page through the child
// reader process.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

#include "platform/pdf/pdf_reader.h"
#include "workshop/layout_editor.h"

namespace velkora {
namespace {
// Times two imports of files from the plans folder: a photo through a LayoutEditor polled until
// its task ends, and a PDF page through a reader process. The input photo and the output paths are
// prepared before the loops. The executable can also act as the reader itself, which main()
// decides before anything else.
const std::string PLANS = VELKORA_PLANS_DIR;

void BM_ImportLargePhoto(benchmark::State& state) {
    QTemporaryDir dir;
    const QString photo = dir.path() + QStringLiteral("/photo.jpg");
    // The aspect ratio is ignored so that the photo is exactly 4000 x 3000 whatever the source's
    // shape.
    QImage(QString::fromStdString(PLANS + "/rodu-classique-photo-landscape.jpg"))
        .scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .save(photo, "JPEG", 88);
    LayoutEditor::Host host;
    host.user_folder = dir.path().toStdString();
    for (auto _ : state) {
        // A new editor per iteration keeps one import's state out of the next; its construction is
        // part of the time.
        LayoutEditor editor(host);
        editor.import_file(photo.toStdString());
        while (editor.task_running()) {
            editor.poll();
            // Yields between polls instead of spinning. The end of the task may be noticed one
            // sleep late, which is little on a scale of milliseconds.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        benchmark::DoNotOptimize(editor.count());
        // Guards the measurement: a result of any width but 1800 is reported as an error.
        if (editor.import_source.width != 1800) state.SkipWithError("not downscaled");
    }
}
// Wall time is used because the work happens in a worker task, whose processor time the
// benchmark's own thread does not show.
BENCHMARK(BM_ImportLargePhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdfPageThroughTheChildReader(benchmark::State& state) {
    QTemporaryDir dir;
    const QString out = dir.path() + QStringLiteral("/page.png");
    const PdfReaderCommand reader = PdfReader::installed();
    for (auto _ : state) {
        const PdfReadOutcome r =
            PdfReader::run(reader, QString::fromStdString(PLANS + "/deux-terrains.pdf"), out, 2);
        if (r.exit_code != 0) state.SkipWithError(r.output.c_str());
    }
}
BENCHMARK(BM_PdfPageThroughTheChildReader)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace velkora

int main(int argc, char** argv) {
    // Has to come first: a process started as the reader must answer with child_main's exit code
    // and not start the application or the benchmarks.
    if (velkora::PdfReader::requested(argc, argv)) return velkora::PdfReader::child_main(argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
