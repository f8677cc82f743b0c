// The live-ops controller as start-up makes it: off with a test-data folder, its queue beside the
// club's save, and what it reads of the shell (a match, a modal, the running simulation).
#include <fstream>

#include "shell_fixture.h"

namespace velkora::test {
namespace {

class LiveopsWiring : public ShellTest {};

TEST_F(LiveopsWiring, StartUpMakesItOffUnderTestDataAndBindsTheShell) {
    Main& g = make();
    LiveopsController* l = g.online->liveops;
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(l->enabled);
    EXPECT_EQ(l->queue_path(), folder / "daily-pending.json");
    EXPECT_TRUE(g.online->daily_state().is_null()); // signed out
    const LiveopsController::Host& h = l->host;
    ASSERT_TRUE(h.match_exists && h.screen_open && h.current && h.counted && h.network_match);
    EXPECT_FALSE(h.match_exists());
    EXPECT_FALSE(h.screen_open());
    g.mobile_modal(QStringLiteral("TEST"));
    EXPECT_TRUE(h.screen_open());
    g.close_modal();
    ASSERT_TRUE(g.start_match(false));
    EXPECT_TRUE(h.match_exists());
    ASSERT_NE(g.engine_sim(), nullptr);
    EXPECT_TRUE(h.current(g.engine_sim()));
    Simulation other;
    EXPECT_FALSE(h.current(&other));
    // Off: a rewarded match queues nothing.
    g.online->collect(*g.engine_sim(), nlohmann::json::object());
    pump();
    EXPECT_TRUE(l->pending.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "daily-pending.json"));
}

} // namespace
} // namespace velkora::test
