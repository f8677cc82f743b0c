#pragma once
// A main object on the offscreen platform with its own user data folder, frames driven by hand
// with a fake clock, and fakes for the simulation, the arena and the match screen.
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/simulation.h"
#include "screens/home_menu.h"
#include "shell/main.h"
#include "shell/silent_audio.h"

namespace velkora::test {

inline std::filesystem::path temp_folder(const std::string& tag) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("velkora-shell-" + tag + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

// A stepper that counts steps and ends the point after a given number of them.
class FakeSim : public SimPort {
public:
    void step(double dt) override {
        ++steps;
        last_dt = dt;
        point_clock += dt;
        if (end_after > 0 && steps >= end_after) phase_ = "point_end";
    }
    std::string phase() const override { return phase_; }
    int point_number() const override { return 1; }
    double point_time() const override { return point_clock; }
    nlohmann::json events() const override { return events_; }
    void clear_events() override { events_ = nlohmann::json::array(); }
    nlohmann::json player_stats(int id) const override { return {{"nom", "Joueur " + std::to_string(id)}}; }

    int steps = 0;
    int end_after = 0;
    double last_dt = 0;
    double point_clock = 0;
    std::string phase_ = "live";
    nlohmann::json events_ = nlohmann::json::array();
};

class FakeArena : public ArenaPort {
public:
    void sync(int, double dt) override { syncs.push_back(dt); }
    void impact(const nlohmann::json&, int team, int bunker, const nlohmann::json& incoming) override {
        impacts.push_back({{"team", team}, {"bunker", bunker}, {"incoming", incoming}});
    }
    void power_trace(const nlohmann::json&, const nlohmann::json&) override { ++traces; }
    void reset_effects() override { ++resets; }
    std::vector<double> syncs;
    nlohmann::json impacts = nlohmann::json::array();
    int traces = 0;
    int resets = 0;
};

class FakeScreen : public MatchScreenPort {
public:
    void build_controls(const std::string& phase) override { built.push_back(phase); }
    void refresh() override { ++refreshes; }
    void show_result() override { ++results; }
    std::vector<std::string> built;
    int refreshes = 0;
    int results = 0;
};

class FakeNet : public NetPort {
public:
    void tick(double) override { ++ticks; }
    void close() override { closed = true; }
    int ticks = 0;
    bool closed = false;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = temp_folder("data");
        ::setenv("VELKORA_TEST_DATA", folder.c_str(), 1);
    }
    void TearDown() override {
        game.reset();
        ::unsetenv("VELKORA_TEST_DATA");
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    Main& make(std::vector<std::string> args = {}, bool start = true) {
        Main::Options o;
        o.args = std::move(args);
        o.clock = [this] { return clock_now; };
        o.run_timer = false;
        o.show_window = false;
        game = std::make_unique<Main>(o);
        game->home_page_factory = &HomeMenu::create;
        if (start) game->start();
        return *game;
    }
    // One frame of `dt` seconds through the frame driver.
    void frame(double dt) {
        clock_now += dt;
        game->frames()->tick();
    }
    SilentAudio& audio() { return static_cast<SilentAudio&>(*game->audio); }
    void pump() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::filesystem::path folder;
    double clock_now = 100.0;
    std::unique_ptr<Main> game;
};

// A match in preparation whose plan edits are stored (outside the test modes), and its way to live play.
class MatchCommandTest : public ShellTest {
protected:
    Simulation& start() {
        make({"--qa=match"});
        game->start_match(false);
        game->qa_mode.clear(); // plans are stored outside test modes
        return *game->sim->simulation();
    }
    void live(Simulation& s) {
        ASSERT_TRUE(game->issue("ready"));
        for (int i = 0; i < 400 && s.phase != "live"; ++i)
            s.step(Main::STEP);
        ASSERT_EQ(s.phase, "live");
    }
};

} // namespace velkora::test
