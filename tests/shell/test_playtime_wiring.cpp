// The play-time counter as start-up makes it: off with a test-data folder, and, when measuring,
// following the application's state and ticking with the frames.
#include <QGuiApplication>
#include <fstream>
#include <sstream>

#include "shell_fixture.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PlaytimeWiring : public ShellTest {};

TEST_F(PlaytimeWiring, TheTestDataFolderTurnsMeasuringOff) {
    Main& g = make();
    ASSERT_TRUE(g.online->playtime);
    EXPECT_FALSE(g.online->playtime->enabled);
    EXPECT_EQ(g.online->playtime->description(), "Compteur indisponible dans cette session.");
    for (int i = 0; i < 20; ++i)
        frame(1.0);
    game.reset();
    EXPECT_FALSE(std::filesystem::exists(folder / "playtime.json"));
}

TEST_F(PlaytimeWiring, TheCounterFollowsTheApplicationStateAndSavesAtShutdown) {
    const auto data = temp_folder("playtime");
    {
        QObject owner;
        ServiceSet services;
        services.owner = &owner;
        services.setup_playtime(data, true);
        Playtime* counter = services.playtime;
        ASSERT_NE(counter, nullptr);
        ASSERT_TRUE(counter->enabled);
        counter->active = true;
        counter->tick(3.0);
        EXPECT_EQ(counter->total("guest"), 3);
        // Sent to the background: no time counts and the total is saved.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationSuspended);
        EXPECT_FALSE(counter->active);
        EXPECT_EQ(json::parse(read_file(data / "playtime.json"))["totals"]["guest"], 3);
        counter->tick(4.0);
        // Back in front: the first frame counts nothing.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        EXPECT_TRUE(counter->active);
        counter->tick(4.0);
        counter->tick(2.0);
        EXPECT_EQ(counter->total("guest"), 5);
    }
    // The counter went with its owner and saved.
    EXPECT_EQ(json::parse(read_file(data / "playtime.json"))["totals"]["guest"], 5);
    std::filesystem::remove_all(data);
}

} // namespace
} // namespace velkora::test
