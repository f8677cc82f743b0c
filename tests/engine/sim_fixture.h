#pragma once
// The game's own data files loaded once (no personal layouts), and small helpers to build
// matches and layouts for the simulation tests.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/data.h"
#include "engine/headless_match.h"
#include "engine/layout_store.h"
#include "engine/simulation.h"

namespace velkora::test {

inline const MatchData& official_data() {
    static const MatchData data = [] {
        const auto dir = std::filesystem::temp_directory_path() / "velkora-sim-tests-empty";
        std::filesystem::create_directories(dir);
        const char* before = std::getenv("VELKORA_TEST_DATA");
        const std::string saved = before ? before : "";
        setenv("VELKORA_TEST_DATA", dir.c_str(), 1);
        MatchData d;
        d.load_all();
        if (before)
            setenv("VELKORA_TEST_DATA", saved.c_str(), 1);
        else
            unsetenv("VELKORA_TEST_DATA");
        return d;
    }();
    return data;
}

inline int official_count() {
    return static_cast<int>(official_data().layouts.size());
}

// Match data with one layout made of the given modules (bases added by prepare).
inline MatchData data_with_modules(const nlohmann::json& modules) {
    MatchData d = official_data();
    nlohmann::json layout = LayoutStore::blank();
    layout["nom"] = "Test";
    // A single module in braces arrives as that object rather than a list of one.
    const nlohmann::json list = modules.is_object() ? nlohmann::json::array({modules}) : modules;
    for (const auto& m : list)
        layout["modules"].push_back(m);
    d.layouts = nlohmann::json::array({LayoutStore::prepare(layout)});
    return d;
}

inline nlohmann::json module(const std::string& type, double x, double y, double w, double d, double h,
                             double angle = 0) {
    return {{"type", type}, {"x", x}, {"y", y}, {"w", w}, {"d", d}, {"h", h}, {"angle", angle}};
}

inline void run(Simulation& sim, double seconds) {
    const int steps = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < steps; ++i)
        sim.step(1.0 / 60.0);
}

// A point of the official layout made live with seeded plans.
inline void live_point(Simulation& sim, int layout, std::int64_t seed, int level = 1) {
    ASSERT_TRUE(sim.setup(official_data(), layout, level, seed));
    install_headless_plans(sim);
    sim.begin_point();
}

} // namespace velkora::test
