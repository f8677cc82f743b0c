// The mixer on plain buffers: pitch, loop seam, pause, stop and finish notices, gain; and the
// master compressor's levels.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/compressor.h"
#include "platform/audio/mixer.h"
#include "platform/audio/null_output.h"
#include "platform/audio/sound_data.h"

namespace velkora {
namespace {

// At 1000 Hz one frame lasts one millisecond, so a position of 0.3 s is sample 300.
constexpr int RATE = 1000; // small rates keep the sample counts readable

// Sample i holds 0.001 * (i % 500), so a value tells which sample was played: 0.299 is sample 299.
// The values repeat after 500 samples, so samples 300 and 800 look alike and a check on the
// position must not compare such a pair.
std::shared_ptr<const SoundData> ramp(int n, int rate = RATE) {
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<std::size_t>(i)] = 0.001f * static_cast<float>(i % 500);
    return SoundData::from_samples(std::move(s), rate);
}

// `cycles` counts waves over the n samples, not hertz. With a whole number of them the sample
// after the last would equal the first, so the looped sound can be compared with an unbroken sine.
std::shared_ptr<const SoundData> sine(int n, double cycles, float amplitude, int rate = RATE) {
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<std::size_t>(i)] =
            amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * cycles * i / n));
    return SoundData::from_samples(std::move(s), rate);
}

// The compressor is off here so that the output is the plain sum of the voices and can be compared
// with the source samples.
struct Bus {
    explicit Bus(int slots = 4, int rate = RATE) : mixer(rate, slots) { mixer.compress = false; }
    // Pulls at most 256 frames a call: 1300 frames become five blocks of 256 and one of 20. The
    // gain test needs mix(256) to be exactly one block.
    std::vector<float> mix(int frames) {
        std::vector<float> out(static_cast<std::size_t>(frames));
        for (int at = 0; at < frames; at += 256)
            mixer.mix(out.data() + at, std::min(256, frames - at));
        return out;
    }
    // Reading the notices uses them up, so a second call counts just what ended since the first.
    int ends() {
        return mixer.poll_finished([](int) {});
    }
    Mixer mixer;
};

// Frames a sound sounds before its end notice, mixing one frame at a time.
int frames_until_end(Bus& bus, int slot) {
    // A slot that goes idle without a notice gives -n, and no end within 99999 frames gives -1.
    // Both are negative, so the callers' EXPECT_NEAR fails on them.
    float one = 0;
    for (int n = 1; n < 100000; ++n) {
        bus.mixer.mix(&one, 1);
        // The notice is read before playing(), since the slot may already be idle in the frame
        // that brings the notice.
        if (bus.mixer.poll_finished([](int) {}) > 0) return n;
        if (!bus.mixer.playing(slot)) return -n;
    }
    return -1;
}

TEST(Mixer, PitchResamplesAndAFinishSendsExactlyOneNotice) {
    struct Case {
        double pitch;
        int rate;
        int expected;
    };
    // 1000 samples at 1.04 last 1000 / 1.04 = 961.5 frames; a sound at half the bus rate twice as long.
    for (const Case c :
         {Case{1.04, RATE, 962}, Case{1.0, RATE, 1000}, Case{0.97, RATE, 1031}, Case{1.0, RATE / 2, 2000}}) {
        SCOPED_TRACE(c.pitch);
        Bus bus;
        const auto s = ramp(1000, c.rate);
        bus.mixer.play(1, s.get(), 0.0, c.pitch);
        EXPECT_TRUE(bus.mixer.playing(1));
        // One frame of slack covers an end that falls between frames, such as 1000 / 0.97 =
        // 1030.9.
        EXPECT_NEAR(frames_until_end(bus, 1), c.expected, 1);
        EXPECT_FALSE(bus.mixer.playing(1));
        // frames_until_end has already read the real notice; 500 more frames give a repeated one
        // the time to show.
        bus.mix(500);
        EXPECT_EQ(bus.ends(), 0); // one finish, one notice
    }
}

TEST(Mixer, LoopSeamIsSeamless) {
    Bus bus;
    // 4 whole cycles over 400 samples: a continuous sine when looped.
    const auto s = sine(400, 4, 0.5f);
    Mixer::Play p;
    p.loop = true;
    bus.mixer.play(0, s.get(), p);
    // 1300 frames cross the seam at 400, 800 and 1200 and stop 100 samples into the fourth pass,
    // hence the position of 0.1 s below.
    const std::vector<float> out = bus.mix(1300);
    double worst = 0;
    for (int i = 1; i < 1300; ++i) {
        const double ideal = 0.5 * std::sin(2 * std::numbers::pi * 4 * i / 400.0);
        worst = std::max(worst, std::fabs(out[static_cast<std::size_t>(i)] - ideal));
    }
    // Near the seam the sine moves by about 0.5 * 2 * pi * 4 / 400 = 0.031 a sample, so one sample
    // dropped or played twice there would far exceed this bound.
    EXPECT_LT(worst, 1e-4);
    EXPECT_TRUE(bus.mixer.playing(0));
    EXPECT_EQ(bus.ends(), 0);
    EXPECT_NEAR(bus.mixer.position(0), (1300 % 400) / double(RATE), 1e-9);
    // A loop over a part only: the range 100..300 plays again and again.
    Bus part;
    Mixer::Play q;
    q.loop = true;
    q.loop_start = 100;
    q.loop_end = 300;
    const auto r = ramp(400);
    part.mixer.play(0, r.get(), q);
    // The first pass starts at sample 0, not at loop_start. From frame 300 on, each pass takes 200
    // frames: frame 300 plays sample 100, frame 499 sample 299, frame 500 sample 100 again.
    // loop_end is exclusive, so sample 300 is not heard.
    const std::vector<float> o = part.mix(700);
    EXPECT_FLOAT_EQ(o[299], r->samples[299]);
    EXPECT_FLOAT_EQ(o[300], r->samples[100]);
    EXPECT_FLOAT_EQ(o[699], r->samples[299]);
}

TEST(Mixer, PauseKeepsThePositionAndSeekMovesIt) {
    Bus bus;
    const auto s = ramp(2000);
    bus.mixer.play(2, s.get());
    bus.mix(300);
    bus.mixer.set_paused(2, true);
    EXPECT_TRUE(bus.mixer.paused(2));
    const std::vector<float> quiet = bus.mix(500);
    for (float v : quiet)
        ASSERT_EQ(v, 0.0f);
    EXPECT_NEAR(bus.mixer.position(2), 0.3, 1e-9);
    bus.mixer.set_paused(2, false);
    const std::vector<float> again = bus.mix(10);
    EXPECT_FLOAT_EQ(again[0], s->samples[300]);
    // Playback stands at sample 310 here, worth 0.31, while sample 1200 is worth 0.2, so the
    // comparison below fails if the seek has no effect.
    bus.mixer.seek(2, 1.2);
    EXPECT_NEAR(bus.mixer.position(2), 1.2, 1e-9); // as asked, before the output takes it
    const std::vector<float> later = bus.mix(10);
    EXPECT_FLOAT_EQ(later[0], s->samples[1200]);
    // The seek to 1200 and the 10 frames mixed since leave 790 samples.
    EXPECT_NEAR(frames_until_end(bus, 2), 2000 - 1210, 1);
}

TEST(Mixer, StopAndReplaceSendNoEndNotice) {
    Bus bus;
    const auto s = ramp(100);
    // Stopped halfway.
    bus.mixer.play(0, s.get());
    bus.mix(50);
    bus.mixer.stop(0);
    EXPECT_FALSE(bus.mixer.playing(0));
    bus.mix(200);
    EXPECT_EQ(bus.ends(), 0);
    // Ended on the output side, stopped on the game side before the notice was read.
    bus.mixer.play(0, s.get());
    // The 100 samples run out within these 200 frames, so the notice is already waiting when
    // stop() is called, and stop() has to drop it.
    bus.mix(200);
    bus.mixer.stop(0);
    EXPECT_EQ(bus.ends(), 0);
    // Replaced by another sound: only the second one's end is told.
    bus.mixer.play(0, s.get());
    bus.mix(20);
    bus.mixer.play(0, s.get());
    // Long enough for the second sound to end; a notice for the replaced one would raise the count
    // to 2.
    bus.mix(400);
    EXPECT_EQ(bus.ends(), 1);
    // Several slots at once each end once.
    for (int slot = 0; slot < 4; ++slot)
        bus.mixer.play(slot, s.get());
    bus.mix(300);
    std::vector<int> ended;
    // Comparing the whole list also catches a slot told twice and fixes the order of the notices
    // by slot.
    bus.mixer.poll_finished([&](int slot) { ended.push_back(slot); });
    EXPECT_EQ(ended, (std::vector<int>{0, 1, 2, 3}));
}

TEST(Mixer, GainInDecibelsAndTheSilentFloor) {
    // Zero and negative gains have no usable logarithm, and 1e-9 would be -180 dB; all three land
    // on the floor.
    EXPECT_DOUBLE_EQ(gain_to_db(0.0), -80.0);
    EXPECT_DOUBLE_EQ(gain_to_db(-1.0), -80.0);
    EXPECT_DOUBLE_EQ(gain_to_db(1e-9), -80.0);
    EXPECT_NEAR(gain_to_db(0.5), -6.0206, 1e-4);
    // The floor maps back to exactly 0 instead of 10^(-80 / 20) = 0.0001, so a voice at -80 dB is
    // truly silent.
    EXPECT_EQ(db_to_gain(-80.0), 0.0);
    Bus bus;
    const auto s = SoundData::from_samples(std::vector<float>(1000, 0.8f), RATE);
    bus.mixer.play(0, s.get(), gain_to_db(0.5));
    // 0.8 * 0.5 = 0.4 already at frame 5: the gain given to play() applies at once, without a
    // glide.
    EXPECT_NEAR(bus.mix(10)[5], 0.4, 1e-5);
    // A gain change glides over one block, then holds.
    bus.mixer.set_gain_db(0, -80.0);
    const std::vector<float> glide = bus.mix(256);
    EXPECT_GT(glide[0], 0.35f);
    EXPECT_LT(glide[255], 0.01f);
    // Just 276 of the 1000 samples are used up by the end of this call, so the silence comes from
    // the gain and not from the end of the sound.
    EXPECT_EQ(bus.mix(10)[5], 0.0f);
}

TEST(Mixer, NullOutputPullsInTime) {
    Mixer mixer(RATE, 2);
    NullOutput out(mixer);
    const auto s = ramp(500);
    mixer.play(0, s.get());
    for (int i = 0; i < 29; ++i)
        out.pump(1.0 / 60); // 0.483 s
    EXPECT_EQ(mixer.poll_finished([](int) {}), 0);
    // The total is now 31 / 60 = 0.517 s, past the sound's 0.5 s.
    out.pump(2.0 / 60);
    EXPECT_EQ(mixer.poll_finished([](int) {}), 1);
}

// Peak level from index `from` on, so that the attack can be left out. An amplitude of 1.0 is 0
// dB; a silent range gives minus infinity.
double peak_db(const std::vector<float>& x, std::size_t from) {
    double peak = 0;
    for (std::size_t i = from; i < x.size(); ++i)
        peak = std::max(peak, std::fabs(static_cast<double>(x[i])));
    return 20 * std::log10(peak);
}

// A full-scale sine is 10 dB above the -10 dBFS threshold, and the ratio of 2.5 leaves -10 + 10 /
// 2.5 = -6 dBFS.
TEST(Compressor, LoudSineSettlesAtMinusSixAndAQuietOneIsUntouched) {
    const int rate = 44100;
    for (const double freq : {220.0, 1000.0}) {
        SCOPED_TRACE(freq);
        // A new compressor for each frequency, so that no gain reduction carries over from the
        // last one.
        Compressor c(rate);
        std::vector<float> loud(rate);
        for (int i = 0; i < rate; ++i)
            loud[static_cast<std::size_t>(i)] =
                static_cast<float>(std::sin(2 * std::numbers::pi * freq * i / rate));
        c.process(loud.data(), rate);
        EXPECT_NEAR(peak_db(loud, rate / 2), -6.0, 0.5);
    }
    Compressor c(rate);
    std::vector<float> quiet(rate), copy;
    for (int i = 0; i < rate; ++i)
        quiet[static_cast<std::size_t>(i)] =
            static_cast<float>(0.1 * std::sin(2 * std::numbers::pi * 440.0 * i / rate));
    copy = quiet;
    c.process(quiet.data(), rate);
    // An amplitude of 0.1 is -20 dBFS, below the threshold, where the samples must come out
    // exactly as they went in.
    EXPECT_EQ(quiet, copy);
}

TEST(Compressor, TheCeilingHoldsEvenBeforeTheAttack) {
    Compressor c(44100);
    // 3.0 is about +9.5 dBFS and 64 samples last 1.5 ms. The one negative sample checks that the
    // ceiling holds for both signs.
    std::vector<float> burst(64, 3.0f);
    burst[1] = -3.0f;
    c.process(burst.data(), 64);
    for (float v : burst)
        ASSERT_LE(std::fabs(v), 1.0f);
    // Through the mixer: 17 voices at -20 dBFS sum to +4.6 dBFS, brought down by the ratio
    // to -10 + 14.6 / 2.5 = -4.2 dBFS.
    Mixer mixer(44100, 17);
    const auto s = SoundData::from_samples(std::vector<float>(44100, 0.1f), 44100);
    for (int slot = 0; slot < 17; ++slot)
        mixer.play(slot, s.get());
    std::vector<float> out(4096);
    mixer.mix(out.data(), 4096);
    for (float v : out)
        ASSERT_LE(std::fabs(v), 1.0f);
    // 17 * 0.1 = 1.7 is the +4.6 dBFS above. The last frame, 93 ms in, is read so that the gain
    // has settled.
    EXPECT_NEAR(20 * std::log10(out[4095]), -4.2, 0.2);
}

TEST(SoundData, MissingOrBrokenFilesGiveAFrenchError) {
    const auto dir = std::filesystem::temp_directory_path() / "velkora-sound-data";
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // load() reads it. absent.wav is not created at all.
    std::ofstream(dir / "broken.wav") << "RIFF, mais pas vraiment";
    std::ofstream(dir / "empty.ogg");
    struct Case {
        const char* name;
        const char* why;
    };
    for (const Case c : {Case{"absent.wav", "fichier absent"}, Case{"broken.wav", "format non reconnu"},
                         Case{"empty.ogg", "format non reconnu"}}) {
        std::string error;
        EXPECT_EQ(SoundData::load((dir / c.name).string(), &error), nullptr) << c.name;
        EXPECT_EQ(error, "Son illisible : " + (dir / c.name).string() + " (" + c.why + ")");
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace velkora
