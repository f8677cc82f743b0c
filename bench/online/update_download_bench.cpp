// The Windows updater's download of a 250 MiB archive from the local game API: straight to disk,
// SHA-256 computed while reading. Reports MiB/s and the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sodium.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <random>

#include "api_process.h"
#include "online/update_manifest.h"
#include "online/windows_update.h"
#include "platform/crypto/signature.h"

namespace {

using namespace velkora;
using nlohmann::json;

// Fixed answers for a player who is idle: terms accepted, offer open, no match, no other dialog,
// network free. The notifications do nothing, so no user interface is needed.
class Shell : public UpdaterShell {
public:
    bool match_running() const override { return false; }
    bool modal_open() const override { return false; }
    bool terms_accepted() const override { return true; }
    bool network_in_use() const override { return false; }
    void toast(const std::string&) override {}
    void open_offer(const UpdateOffer&) override {}
    void refresh_offer(const UpdateOffer&) override {}
    bool offer_open() const override { return true; }
    void close_modal() override {}
    void open_report(const std::string&) override {}
    void save_preferences() override {}
};

// Presents an installed game whose program folder and user data folder are both `data`.
// start_detached reports failure and quit does nothing, so the benchmark neither launches a
// program nor ends itself through this class.
class Host : public UpdateHost {
public:
    std::filesystem::path data;
    std::string executable_name() const override { return WindowsUpdate::GAME_EXE; }
    std::filesystem::path executable_folder() const override { return data; }
    bool installed() const override { return true; }
    bool exported() const override { return false; }
    std::filesystem::path user_data_folder() const override { return data; }
    long long process_id() const override { return 1; }
    bool safe_graphics() const override { return false; }
    bool start_detached(const std::filesystem::path&, const std::vector<std::string>&) override { return false; }
    void quit() override {}
};

// 250 MiB, or 262,144,000 bytes.
constexpr std::size_t SIZE = 250u << 20;

void BM_UpdateDownload(benchmark::State& state) {
    const auto site = test::scratch_dir("bench-site");
    std::filesystem::create_directories(site / "downloads");
    const auto archive = site / "downloads/Velkora-Ravu-The-Game-Windows-0.2.0.zip";
    crypto::Sha256 h;
    {
        std::ofstream out(archive, std::ios::binary);
        std::mt19937_64 g(1);
        // 131,072 values of 8 bytes make a 1 MiB block, so 250 rounds hit SIZE exactly. A SIZE
        // that is not a whole number of blocks would leave the file longer than the "bytes"
        // announced below.
        std::vector<std::uint64_t> block(1 << 17);
        for (std::size_t done = 0; done < SIZE; done += block.size() * 8) {
            for (auto& v : block) v = g();
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
            // Hashing each block as it is written gives the expected digest without reading the
            // archive back.
            h.add(block.data(), block.size() * 8);
        }
    }
    test::ApiProcess server;
    if (!server.start({}, {"--release", site.string()})) {
        state.SkipWithError("the local game API did not start");
        return;
    }
    Shell shell;
    Host host;
    host.data = test::scratch_dir("bench-user");
    WindowsUpdate u(shell, host, "");
    // Stands in for a release lookup. The digest and length must describe the file generated
    // above.
    u.release = {{"code", 200}, {"version", "0.2.0"},
                 {"url", server.origin() + "/game/downloads/Velkora-Ravu-The-Game-Windows-0.2.0.zip"},
                 {"sha256", h.hex()}, {"bytes", SIZE}};
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        u.press_main();
        while (u.downloading) {
            // No Qt event loop runs in this program, so events are delivered by this call, for up
            // to 20 ms at a time. Each tick then advances the updater by a nominal 0.15 s,
            // whatever time really passed.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            u.tick(0.15);
        }
        seconds += t.nsecsElapsed() / 1e9;
        if (!u.package_ready) state.SkipWithError(u.offer.status.c_str());
        // Cleared so that the next round's check cannot pass on this round's package.
        u.package_ready = false;
    }
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    state.counters["MiB_per_s"] = benchmark::Counter(250.0 * state.iterations() / seconds);
    // ru_maxrss is a high-water mark in KiB on Linux, covering this process since its start and
    // not the server process. An archive held in memory would show up as roughly 250 more.
    state.counters["peak_rss_MiB"] = benchmark::Counter(r.ru_maxrss / 1024.0);
    std::filesystem::remove_all(site);
    std::filesystem::remove_all(host.data);
}
// Wall time is reported because much of a download is waiting, which CPU time would miss.
BENCHMARK(BM_UpdateDownload)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Qt's event processing needs the application object first, hence a hand-written main in place
    // of BENCHMARK_MAIN.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
