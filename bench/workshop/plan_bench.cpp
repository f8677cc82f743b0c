// plan_bench: every drawn test plan of tests/workshop/plans/manifest.json read as the workshop's import
// reads it. Prints, per file, the obstacles found, missed and extra against the manifest, the mean and
// worst centre error, whether framing and orientation came out right, whether the plan was recognised,
// and the time of one `automatic`; photos also framed by hand with the manifest's corners.
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

#include "workshop/plan/layout_import.h"
#include "workshop/plan/plan_manifest.h"

using namespace velkora;

namespace {

// Loads every plan of the manifest, times the automatic import of each as a benchmark of its own,
// then prints a scored table. main() fills sources() and known() before the benchmarks run, and
// both the timed function and summary() read them. The table repeats the detection outside the
// timings, so its results do not come from the timed passes.
struct Source {
    PlanManifestEntry entry;
    RgbImage image;
};

// Registered benchmarks keep pointers to these elements, so the list must not grow or shrink once
// registration has begun.
std::vector<Source>& sources() {
    static std::vector<Source> list;
    return list;
}

KnownPlans& known() {
    static KnownPlans plans;
    return plans;
}

// Pages of one PDF share a file name, so the page is added to tell them apart: page 2 of
// deux-terrains.pdf becomes "deux-terrains.pdf:2".
std::string label(const PlanManifestEntry& e) {
    return e.kind == "pdf" ? e.file + ":" + std::to_string(e.page) : e.file;
}

// True only if there is at least one snake and each has x above 18. A snake at exactly 18, or one
// without an x, which reads as 0, makes it false, and so does a plan with no snake.
bool snakes_right(const json& modules) {
    int snakes = 0;
    for (const json& o : modules) {
        if (o.value("type", "") != "snake") continue;
        ++snakes;
        if (o.value("x", 0.0) <= 18) return false;
    }
    return snakes > 0;
}

void automatic(benchmark::State& state, const Source* s) {
    for (auto _ : state) {
        PlanDetection d = LayoutImport::automatic(s->image, known(), {}, nullptr);
        benchmark::DoNotOptimize(d.modules);
    }
}

void summary() {
    std::printf("\n%-36s %5s %5s %5s %5s %7s %7s %5s %6s %6s %6s | %s\n", "file", "exp", "found", "miss",
                "extra", "mean_m", "worst_m", "type", "framed", "snakeR", "known",
                "by hand: found miss extra mean");
    int total_exp = 0, total_found = 0, total_extra = 0, framed = 0, right = 0, recognised = 0,
        clean_like = 0;
    for (const Source& s : sources()) {
        ImportTrace trace;
        // An empty set of known plans leaves nothing to match, so the score measures the detection
        // alone. The trace brings back the corners and the turn that the framing check needs.
        const PlanDetection det = LayoutImport::automatic(s.image, KnownPlans{}, {}, &trace);
        const PlanScore sc = score_detection(det.modules, s.entry.expected);
        const bool turned = trace.turned;
        const int height = s.image.height;
        // Corners may be off by 2.5 % of the longer side: 45 pixels for an image 1800 pixels wide
        // and 1350 high.
        const double tol = 0.025 * std::max(s.image.width, s.image.height);
        const bool ok_frame = same_corners(trace.corners, s.entry, turned, height, tol);
        const bool ok_right = snakes_right(det.modules);
        // A second pass, now with the known plans, serves only to check that the name found is the
        // manifest's.
        const PlanDetection matched = LayoutImport::automatic(s.image, known(), {}, nullptr);
        const bool ok_known = matched.known_name == s.entry.nom;
        total_exp += sc.expected, total_found += sc.found, total_extra += sc.extra;
        // The booleans add up as 0 or 1; clean_like goes up for every source and is the number of
        // files in the last line.
        framed += ok_frame, right += ok_right, recognised += ok_known, ++clean_like;
        std::string hand = "-";
        if (s.entry.kind == "photo") {
            // Uses the manifest's corners in place of detected ones, so comparing this score with
            // the automatic one separates framing errors from detection errors.
            const std::optional<RgbImage> plan = LayoutImport::rectify(s.image, s.entry.corners);
            json modules = json::array();
            // If the photo cannot be rectified, the list stays empty and is still scored.
            if (plan)
                for (const DetectedObstacle& o : LayoutPlanDetector::detect(*plan).modules)
                    modules.push_back(o.to_json());
            const PlanScore h = score_detection(modules, s.entry.expected);
            char buf[96];
            std::snprintf(buf, sizeof buf, "%d %d %d %.3f", h.found, h.missed, h.extra, h.mean_error);
            hand = buf;
        }
        std::printf("%-36s %5d %5d %5d %5d %7.3f %7.3f %5d %6s %6s %6s | %s\n", label(s.entry).c_str(),
                    sc.expected, sc.found, sc.missed, sc.extra, sc.mean_error, sc.worst_error, sc.same_type,
                    ok_frame ? "yes" : "no", ok_right ? "yes" : "no", ok_known ? "yes" : "no", hand.c_str());
    }
    std::printf("all: %d of %d found, %d extra; framed %d, snake right %d, recognised %d, of %d files\n",
                total_found, total_exp, total_extra, framed, right, recognised, clean_like);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::filesystem::path dir = VELKORA_PLANS_DIR;
    known() = LayoutImport::read_known();
    for (const PlanManifestEntry& e : read_plan_manifest(dir)) {
        Source s{e, load_manifest_source(dir, e)};
        // One unreadable plan ends the run with exit code 1 before any benchmark is registered, so
        // the totals never cover a partial set.
        if (s.image.empty()) {
            std::fprintf(stderr, "cannot read %s\n", e.file.c_str());
            return 1;
        }
        sources().push_back(std::move(s));
    }
    // Kept apart from the loading loop because push_back can move the elements, which would leave
    // the addresses passed here dangling.
    for (const Source& s : sources())
        benchmark::RegisterBenchmark(("automatic/" + label(s.entry)).c_str(), automatic, &s)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    return 0;
}
