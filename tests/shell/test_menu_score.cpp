// The menu music mixer on a real mixer pulled by hand: fades, cursors, the pause during a match,
// the master slew, and the context chosen by the page or the open modal.
#include <cmath>
#include <map>

#include "audio_fixture.h"
#include "platform/audio/null_output.h"
#include "shell/menu_score.h"

namespace velkora::test {
namespace {

constexpr int RATE = 8000;

// A quiet ramp, so any position can be heard back from the samples.
std::shared_ptr<const SoundData> ramp(double seconds) {
    std::vector<float> s(static_cast<std::size_t>(seconds * RATE));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
    return SoundData::from_samples(std::move(s), RATE);
}

class MenuScoreTest : public ::testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 60;
    Mixer mixer{RATE, 2};
    NullOutput out{mixer};
    MenuScore score;
    std::map<std::string, int> loads;
    std::shared_ptr<const SoundData> home = ramp(4.0);

    void SetUp() override {
        play_looped(mixer, 0, home.get(), Mixer::SILENT_DB);
        score.setup(mixer, 0, 1, home, [this](const std::string& file) {
            ++loads[file];
            return ramp(3.0);
        });
    }
    void frames(double seconds, const std::string& context, bool paused = false, bool enabled = true) {
        for (double t = 0; t < seconds - 1e-9; t += FRAME) {
            out.pump(FRAME);
            mixer.poll_finished([](int) {});
            score.tick(FRAME, context, paused, enabled, 0.5);
        }
    }
    int slot() const { return score.deck_slot(score.current); }
    double position() const { return mixer.position(slot()); }
    double loudest() const {
        float m = 0;
        for (int i = 0; i < out.last_frames(); ++i)
            m = std::max(m, std::fabs(out.last_block()[static_cast<std::size_t>(i)]));
        return m;
    }
};

TEST_F(MenuScoreTest, HomeToShopAndBackWithinAFadeOutFadesHomeBackFromWhereItWas) {
    frames(1.0, "home");
    EXPECT_EQ(score.stage, "idle");
    frames(0.1, "shop");
    EXPECT_EQ(score.stage, "out");
    frames(0.15, "home"); // back within 0.3 s: the fade-out runs on, only `pending` changes
    EXPECT_EQ(score.stage, "out");
    EXPECT_EQ(score.pending, "home");
    EXPECT_LT(score.envelope, 0.5);
    frames(0.25, "home"); // the fade-out has ended: the same deck comes back in
    EXPECT_EQ(score.stage, "in");
    EXPECT_EQ(score.context, "home");
    EXPECT_EQ(score.current, 0);
    EXPECT_TRUE(loads.empty()); // the shop track was never needed
    EXPECT_NEAR(score.cursors["home"], 1.45, 0.03);
    EXPECT_NEAR(position(), 1.45 + 0.05, 0.04); // from its cursor, not from 0
    frames(0.7, "home");
    EXPECT_EQ(score.stage, "idle");
    EXPECT_DOUBLE_EQ(score.envelope, 1.0);
}

TEST_F(MenuScoreTest, EachContextResumesFromItsCursorAndHomeKeepsLooping) {
    frames(1.0, "home");
    frames(2.0, "shop");
    ASSERT_EQ(score.context, "shop");
    EXPECT_EQ(score.current, 1);
    EXPECT_EQ(loads["assets/music-shop.ogg"], 1);
    frames(2.0, "home");
    ASSERT_EQ(score.context, "home");
    const double shop_left = score.cursors["shop"];
    EXPECT_NEAR(shop_left, 2.0, 0.05); // 1.55 s played, then its own 0.45 s fade-out
    EXPECT_NEAR(score.cursors["home"], 1.45, 0.05);
    frames(0.6, "shop");
    ASSERT_EQ(score.context, "shop");
    EXPECT_NEAR(position(), shop_left + 0.15, 0.05);
    EXPECT_EQ(loads["assets/music-shop.ogg"], 1); // loaded once and kept
    // After two swaps "home" is still the looped stream set up at start: past its 4 s it plays on.
    frames(1.0, "home");
    ASSERT_EQ(score.context, "home");
    EXPECT_EQ(score.streams["home"], home);
    frames(5.0, "home");
    EXPECT_TRUE(mixer.playing(slot()));
    EXPECT_GT(loudest(), 0.1);
    EXPECT_EQ(loads.count("assets/menu_music.wav"), 0u);
}

TEST_F(MenuScoreTest, AMatchPausesTheMusicAndItResumesInPlace) {
    frames(1.0, "home");
    frames(FRAME, "friendly", true); // the pause takes hold from this frame's end
    const double at = position();
    frames(2.0, "friendly", true); // no context switch while paused
    EXPECT_TRUE(mixer.paused(slot()));
    EXPECT_EQ(score.stage, "idle");
    EXPECT_EQ(score.pending, "home");
    EXPECT_NEAR(position(), at, 1e-9);
    EXPECT_LT(loudest(), 1e-6);
    frames(0.5, "home");
    EXPECT_FALSE(mixer.paused(slot()));
    EXPECT_NEAR(position(), at + 0.5, 0.03);
}

TEST_F(MenuScoreTest, AnUnknownContextIsIgnored) {
    frames(1.0, "home");
    for (const char* name : {"", "Home", "match", "assets/menu_music.wav"}) {
        frames(0.2, name);
        EXPECT_EQ(score.stage, "idle") << name;
        EXPECT_EQ(score.pending, "home") << name;
    }
    EXPECT_TRUE(loads.empty());
}

TEST_F(MenuScoreTest, MasterSlewsTowardTheVolumeAndToSilenceWhenDisabled) {
    frames(0.5, "home");
    EXPECT_NEAR(score.master, 0.4, 0.02); // 0.8 per second
    frames(0.5, "home");
    EXPECT_DOUBLE_EQ(score.master, 0.5);
    EXPECT_GT(loudest(), 0.1);
    frames(0.25, "home", false, false);
    EXPECT_NEAR(score.master, 0.3, 0.02);
    frames(0.5, "home", false, false);
    EXPECT_DOUBLE_EQ(score.master, 0.0);
    EXPECT_LT(loudest(), 0.001); // the -80 dB floor
}

// ---- on the main object: the page's context, and the modal's tag that wins while it is open

class MenuMusicTest : public AudioTest {};

TEST_F(MenuMusicTest, TheOpenModalsContextWinsOverThePage) {
    make();
    install();
    game->menu_music_context = "league";
    game->mobile_modal(QStringLiteral("BOUTIQUE"));
    game->modal->setProperty("music_context", QStringLiteral("shop"));
    for (int i = 0; i < 90; ++i)
        frame(1.0 / 60);
    EXPECT_EQ(ga().menu_score().context, "shop");
    game->close_modal();
    for (int i = 0; i < 90; ++i)
        frame(1.0 / 60);
    EXPECT_EQ(ga().menu_score().context, "league");
}

TEST_F(MenuMusicTest, TheMusicFollowsTheSavedVolumeMuteAndMusicSwitch) {
    struct Case {
        bool music_enabled;
        bool muted;
        double volume;
        double master;
    };
    for (const Case c : {Case{true, false, 0.55, 0.55}, Case{false, false, 0.55, 0.0}, Case{true, true, 0.55, 0.0},
                         Case{true, false, 0.2, 0.2}}) {
        SCOPED_TRACE(testing::Message() << c.music_enabled << c.muted << c.volume);
        make();
        install();
        game->music_enabled = c.music_enabled;
        game->muted = c.muted;
        game->volume = c.volume;
        for (int i = 0; i < 90; ++i)
            frame(1.0 / 60);
        EXPECT_NEAR(ga().menu_score().master, c.master, 1e-9);
    }
}

} // namespace
} // namespace velkora::test
