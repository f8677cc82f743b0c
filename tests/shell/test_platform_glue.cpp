// The render scale, the diagnostic markers, the home-shortcut request and the network tick order.
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/android/android_bridge.h"
#include "shell/android_home.h"
#include "shell/diagnostics.h"
#include "shell/windows_render.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

// Checks small pieces of shell glue, mostly with fakes in place of the platform and the match. The
// scale and marker tests call static functions and compare numbers or captured output. For the
// home shortcut, a scripted bridge answers the request while a record file in a temporary folder
// carries state from one call to the next. The last test gives the game a connection that writes
// into the simulation's event list, then runs a single frame to show which of the two steps comes
// first.
TEST(RenderScale, WindowsTableAndLimitsEverywhere) {
    // Both columns follow from a pixel budget under a cap. 1920 × 830 is 1,593,600 pixels; times
    // 1.0628² that is about 1.8 million, and times 0.7515² about 900,000. 450 × 618 stays under
    // both budgets, so the caps of 2 and 1 decide.
    const struct {
        double w, h, normal, safe;
    } rows[] = {{450, 618, 2.0, 1.0},
                {1920, 830, 1.0628, 0.7515},
                {1600, 900, 1.118, 0.7906},
                {2560, 1440, 0.6988, 0.4941}};
    for (const auto& r : rows) {
        EXPECT_NEAR(WindowsRender::scale_for({r.w, r.h}, true, false), r.normal, 5e-4) << r.w;
        EXPECT_NEAR(WindowsRender::scale_for({r.w, r.h}, true, true), r.safe, 5e-4) << r.w;
    }
    // Off Windows a phone view renders at 2 and safe graphics change nothing.
    EXPECT_DOUBLE_EQ(WindowsRender::scale_for({450, 618}, false, false), 2.0);
    EXPECT_DOUBLE_EQ(WindowsRender::scale_for({450, 618}, false, true), 2.0);
    for (bool windows : {true, false})
        for (bool safe : {false, true})
            for (const QSizeF size : {QSizeF(0, 0), QSizeF(1, 1), QSizeF(3000, 200), QSizeF(5000, 5000),
                                      QSizeF(1080, 2400), QSizeF(4096, 10)}) {
                // The empty size matters here: a factor that came out infinite or NaN from
                // dividing by zero would fail the comparisons below.
                const double f = WindowsRender::scale_for(size, windows, safe);
                EXPECT_LE(f, safe && windows ? 1.0 : 2.0);
                // Thin sizes such as 4096 × 10 hold few pixels, so the edge limit has to be
                // checked apart from the area. The small margins absorb floating-point rounding.
                EXPECT_LE(std::max(size.width(), size.height()) * f, WindowsRender::MAX_EDGE + 1e-6);
                EXPECT_LE(size.width() * size.height() * f * f, WindowsRender::MAX_PIXELS + 1e-3);
            }
    // Safe graphics needs both the flag, wherever it stands in the list, and Windows.
    EXPECT_TRUE(WindowsRender::safe_mode({"--qa=menu", "--safe-graphics"}, true));
    EXPECT_FALSE(WindowsRender::safe_mode({"--safe-graphics"}, false));
    EXPECT_FALSE(WindowsRender::safe_mode({"--qa=menu"}, true));
}

TEST(RenderScale, NoMarkerOffWindowsOrWithTestData) {
    ::setenv("VELKORA_TEST_DATA", "/tmp", 1);
    testing::internal::CaptureStdout();
    WindowsRender::marker("startup", "version=0 renderer=x");
    Diagnostics::marker("match_begin");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ::unsetenv("VELKORA_TEST_DATA");
    // Read after the variable is removed, so the false cannot come from the test-data setting.
    EXPECT_FALSE(Diagnostics::enabled()); // this platform is not Windows
}

class FakeBridge : public AndroidBridge {
public:
    bool reach(const std::string& name) override {
        reached = name;
        return reachable;
    }
    // Counts and records the method but drops the class name, which only reach() keeps.
    std::string call_with_activity(const std::string&, const std::string& method) override {
        ++calls;
        called = method;
        return answer;
    }
    bool reachable = true;
    std::string answer = "requested", reached, called;
    int calls = 0;
};

TEST(HomeShortcut, RequestAnswersAndTheFirstLaunchRecord) {
    const auto dir = temp_folder("home");
    const auto record = dir / "home-shortcut.cfg";
    const std::string elsewhere = "Ajoute le jeu à l’accueil depuis la liste des applications.";
    // Without the bridge nothing is asked.
    EXPECT_EQ(AndroidHome::request(true, nullptr, record), "");
    EXPECT_EQ(AndroidHome::request(false), "");
    FakeBridge bridge;
    // The row order matters: a stored offer silences later first-launch requests, so the only row
    // that stores one comes last. The unreachable row keeps the answer "requested" to show that an
    // unreachable class wins over it.
    const struct {
        bool reachable;
        const char* answer;
        std::string text;
        bool stored;
    } rows[] = {{true, "pinned", "Le raccourci du jeu est déjà sur l’écran d’accueil.", false},
                {true, "unsupported", elsewhere, false},
                {false, "requested", elsewhere, false},
                {true, "requested",
                 "Confirme « Ajouter » dans la fenêtre Android pour placer le jeu sur l’accueil.", true}};
    for (const auto& r : rows) {
        bridge.reachable = r.reachable;
        bridge.answer = r.answer;
        EXPECT_EQ(AndroidHome::request(true, &bridge, record), r.text) << r.answer;
        EXPECT_EQ(AndroidHome::offered(record), r.stored) << r.answer;
    }
    EXPECT_EQ(bridge.reached, AndroidHome::CLASS_NAME);
    EXPECT_EQ(bridge.called, "request");
    // Once offered: the first-launch offer stays silent, the settings button still asks.
    const int calls = bridge.calls;
    // "pinned" would produce a text, so the empty reply below comes from the record and not from
    // the bridge.
    bridge.answer = "pinned";
    EXPECT_EQ(AndroidHome::request(true, &bridge, record), "");
    EXPECT_EQ(bridge.calls, calls);
    EXPECT_EQ(AndroidHome::request(false, &bridge, record),
              "Le raccourci du jeu est déjà sur l’écran d’accueil.");
    EXPECT_EQ(bridge.calls, calls + 1);
    std::ifstream in(record);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[home]"), std::string::npos);
    EXPECT_NE(text.find("offered=true"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// A connection that fills the simulation's event list when it ticks, as a guest receiving a frame.
class FillingNet : public NetPort {
public:
    // The pointer is borrowed; the game owns the simulation, which must outlive every tick.
    explicit FillingNet(FakeSim* sim) : sim_(sim) {}
    void tick(double) override {
        ++ticks;
        sim_->events_.push_back({{"type", "shot"}, {"id", 1}});
    }
    void close() override {}
    int ticks = 0;

private:
    FakeSim* sim_;
};

class NetworkTick : public ShellTest {};

TEST_F(NetworkTick, TheConnectionTicksBeforeTheDispatchOfTheSameFrame) {
    make();
    auto s = std::make_unique<FakeSim>();
    // Raw pointers are kept because ownership moves into the game; they stay valid while the game
    // holds these objects.
    FakeSim* sim = s.get();
    game->sim = std::move(s);
    game->arena = std::make_unique<FakeArena>();
    auto n = std::make_unique<FillingNet>(sim);
    FillingNet* net = n.get();
    game->net = std::move(n);
    // With the opposite order the shot would still be waiting in the list after this frame and no
    // sound would have played.
    frame(0.02);
    EXPECT_EQ(net->ticks, 1);
    // The shot the tick received was dispatched in this very frame.
    EXPECT_TRUE(sim->events_.empty());
    // Fatal on purpose, since back() on an empty list is undefined.
    ASSERT_FALSE(audio().played.empty());
    EXPECT_EQ(audio().played.back(), "tir");
    EXPECT_EQ(sim->steps, 0);
}

} // namespace
} // namespace velkora::test
