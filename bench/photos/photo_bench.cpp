// Lanczos 1024² → 256² and the decode of a 5 MB JPEG body down to a stored photo.
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include "online/photos/photo_table.h"
#include "platform/image/lanczos.h"

namespace {

QImage noise(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = 0xff000000u | (rng.generate() & 0xffffffu);
    }
    return img;
}

void BM_Lanczos1024To256(benchmark::State& state) {
    const QImage src = noise(1024, 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(velkora::Lanczos::resize(src, 256, 256));
}
BENCHMARK(BM_Lanczos1024To256)->Unit(benchmark::kMillisecond);

void BM_Decode5MbJpeg(benchmark::State& state) {
    // Noise at full quality: close to 5 MB, under the download cap.
    QByteArray body;
    QBuffer b(&body);
    b.open(QIODevice::WriteOnly);
    noise(1800, 1150).save(&b, "JPEG", 100);
    state.counters["bytes"] = static_cast<double>(body.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(velkora::PhotoPaths::decode(body));
}
BENCHMARK(BM_Decode5MbJpeg)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
