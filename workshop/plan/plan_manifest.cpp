/*
 * Loads the list of test plans and measures how well a detection agrees with it. Each manifest
 * entry supplies the image to load, the obstacles that `score_detection` pairs with the detected
 * ones, and the corners that `same_corners` compares with the framing. The functions share no
 * state; the entry carries everything between them.
 */
#include "workshop/plan/plan_manifest.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "workshop/plan/plan_files.h"

namespace velkora {

using json = nlohmann::json;

std::vector<PlanManifestEntry> read_plan_manifest(const std::filesystem::path& dir) {
    std::ifstream in(dir / "manifest.json");
    // With exceptions off, a missing or malformed file yields a discarded value, which fails the
    // object test below and gives an empty list.
    const json m = json::parse(in, nullptr, false);
    std::vector<PlanManifestEntry> out;
    if (!m.is_object() || !m.contains("plans") || !m["plans"].is_array()) return out;
    for (const json& p : m["plans"]) {
        PlanManifestEntry e;
        e.file = p.value("file", "");
        e.layout = p.value("layout", "");
        e.nom = p.value("nom", "");
        e.kind = p.value("kind", "");
        e.page = p.value("page", 0);
        e.render_longest_side = p.value("render_longest_side", 1800);
        for (const json& c : p.value("corners", json::array()))
            e.corners.push_back({c[0].get<double>(), c[1].get<double>()});
        e.expected = p.value("expected", json::array());
        out.push_back(std::move(e));
    }
    return out;
}

RgbImage load_manifest_source(const std::filesystem::path& dir, const PlanManifestEntry& e) {
    return load_plan_source(QString::fromStdString((dir / e.file).string()), e.page, e.render_longest_side);
}

PlanScore score_detection(const json& modules, const json& expected, double radius) {
    PlanScore s;
    s.expected = static_cast<int>(expected.size());
    struct Pair {
        double d;
        std::size_t a, b;
    };
    std::vector<Pair> pairs;
    for (std::size_t a = 0; a < modules.size(); ++a)
        for (std::size_t b = 0; b < expected.size(); ++b) {
            const double d = std::hypot(modules[a].value("x", 0.0) - expected[b].value("x", 0.0),
                                        modules[a].value("y", 0.0) - expected[b].value("y", 0.0));
            // The radius is exclusive: a pair exactly `radius` apart does not count.
            if (d < radius) pairs.push_back({d, a, b});
        }
    // Taking pairs by rising distance makes the matching greedy, and each obstacle is used at most
    // once. With A-X 0.2, B-X 0.3 and B-Y 0.9, A takes X, B-X is skipped and B takes Y: found 2,
    // mean 0.55, worst 0.9.
    std::sort(pairs.begin(), pairs.end(), [](const Pair& p, const Pair& q) { return p.d < q.d; });
    std::vector<bool> used_a(modules.size()), used_b(expected.size());
    double sum = 0;
    for (const Pair& p : pairs) {
        if (used_a[p.a] || used_b[p.b]) continue;
        used_a[p.a] = used_b[p.b] = true;
        ++s.found;
        sum += p.d;
        s.worst_error = std::max(s.worst_error, p.d);
        // Type plays no part in the pairing; a match of the wrong type still counts as found.
        s.same_type += modules[p.a].value("type", "") == expected[p.b].value("type", "");
    }
    s.missed = s.expected - s.found;
    s.extra = static_cast<int>(modules.size()) - s.found;
    // Zero here can also mean that nothing was found, so read it together with `found`.
    s.mean_error = s.found ? sum / s.found : 0;
    return s;
}

bool same_corners(const std::vector<PlanPoint>& corners, const PlanManifestEntry& e, bool turned, int height,
                  double tolerance) {
    if (corners.size() != 4 || e.corners.size() != 4) return false;
    for (int i = 0; i < 4; ++i) {
        // A clockwise turn sends (x, y) to (height - 1 - y, x).
        const PlanPoint c = turned ? PlanPoint{corners[i].y, height - 1 - corners[i].x} : corners[i];
        if (std::hypot(c.x - e.corners[i].x, c.y - e.corners[i].y) > tolerance) return false;
    }
    return true;
}

} // namespace velkora
