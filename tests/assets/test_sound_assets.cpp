// Every sound and music file the code names: present, decodable, audible, within its length,
// never clipping, in the agreed format, and listed by the tools' manifest exactly as in the code.
#ifdef VELKORA_HAVE_AUDIO
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/audio/sound_data.h"
#include "shell/sound_table.h"

namespace velkora {
namespace {

// Paths from the sound and music tables are joined to this root, so the tests do not look for them
// in the working directory.
const std::filesystem::path ROOT = VELKORA_SOURCE_DIR;

// Both values are linear amplitudes, not decibels; check_file converts rms itself.
struct Level {
    double peak = 0, rms = 0;
};

// Dividing by frames gives a true mean only for one channel, the layout check_file expects. With
// no frames the rms becomes 0/0, a NaN, which then fails the loudness check instead of passing
// unnoticed.
Level level(const SoundData& d) {
    Level l;
    double sum = 0;
    for (float v : d.samples) {
        l.peak = std::max(l.peak, static_cast<double>(std::fabs(v)));
        sum += static_cast<double>(v) * v;
    }
    l.rms = std::sqrt(sum / static_cast<double>(d.frames()));
    return l;
}

// An ASSERT here leaves only this function, so a calling loop still goes on to its next file. The
// length range includes min_s and excludes max_s.
void check_file(const std::string& file, double min_s, double max_s, bool wav) {
    SCOPED_TRACE(file);
    const auto path = ROOT / file;
    ASSERT_TRUE(std::filesystem::exists(path));
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    // The header data is already in info, so the handle can go before any expectation is tested.
    sf_close(f);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.samplerate, 22050);
    // Equality covers container and encoding together: a 24-bit WAV fails just as an Ogg file
    // would.
    if (wav)
        EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    else
        EXPECT_EQ(info.format, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    std::string error;
    const auto d = SoundData::load(path.string(), &error);
    ASSERT_NE(d, nullptr) << error;
    EXPECT_GE(d->length(), min_s);
    EXPECT_LT(d->length(), max_s);
    const Level l = level(*d);
    EXPECT_LT(l.peak, 0.99) << "clips";
    // An rms of 0.01 is exactly -40 dB, so a file must be louder than that; pure silence gives
    // minus infinity and fails.
    EXPECT_GT(20 * std::log10(l.rms), -40.0) << "silent";
}

TEST(SoundAssets, EveryKeyOfTheTableIsAShortAudibleMonoWav) {
    std::set<std::string> files;
    for (const char* key : SOUND_KEYS) {
        const std::string file = sound_file(key);
        files.insert(file);
        check_file(file, 0.02, is_voice_key(key) ? 2.5 : 1.5, true);
    }
    // The set drops repeats, so equal sizes prove that no two keys share a file.
    EXPECT_EQ(files.size(), SOUND_KEYS.size());
}

// Ten times the log of the mean square equals twenty times the log of the rms. The floor turns
// digital silence into -200 dB. The range excludes `to`, which must be greater than `from`.
double rms_db(const SoundData& d, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(d.samples[i]) * d.samples[i];
    return 10 * std::log10(std::max(sum / static_cast<double>(to - from), 1e-20));
}

TEST(SoundAssets, EveryMusicTrackLoopsTwentyToSixtySecondsWithoutASeam) {
    for (const MusicTrack& t : TRACKS) {
        check_file(t.file, 20.0, 60.0, std::string(t.file).ends_with(".wav"));
        SCOPED_TRACE(t.file);
        const auto d = SoundData::load((ROOT / t.file).string());
        ASSERT_NE(d, nullptr);
        // Played in a loop the last sample runs into the first: no click and no hole there.
        EXPECT_LT(std::fabs(d->samples.back() - d->samples.front()), 0.1f);
        // A quarter second at 22050 Hz is 5512 samples.
        const auto quarter = static_cast<std::size_t>(d->rate / 4);
        EXPECT_GT(rms_db(*d, d->frames() - quarter, d->frames()), -45.0);
        EXPECT_GT(rms_db(*d, 0, quarter), -45.0);
    }
}

TEST(SoundAssets, TheManifestEqualsTheCodeAndTheFilesStaySmall) {
    std::ifstream in(ROOT / "tools" / "audio_manifest.json");
    // A missing or malformed manifest throws here and fails the test.
    const nlohmann::json m = nlohmann::json::parse(in);
    std::set<std::pair<std::string, std::string>> listed, coded;
    for (const auto& s : m.at("sounds")) {
        listed.emplace(s.at("key"), s.at("file"));
        if (is_voice_key(s.at("key").get<std::string>())) {
            EXPECT_FALSE(s.at("line").get<std::string>().empty()) << s.at("key");
        }
    }
    for (const char* key : SOUND_KEYS)
        coded.emplace(key, sound_file(key));
    EXPECT_EQ(listed, coded);
    EXPECT_EQ(m.at("sounds").size(), SOUND_KEYS.size()); // no key twice
    std::set<std::pair<std::string, std::string>> tracks, music;
    for (const MusicTrack& t : TRACKS)
        tracks.emplace(t.context, t.file);
    for (const auto& t : m.at("music"))
        music.emplace(t.at("context"), t.at("file"));
    EXPECT_EQ(music, tracks);
    std::uintmax_t bytes = 0;
    for (const auto& [key, file] : coded)
        bytes += std::filesystem::file_size(ROOT / file);
    for (const auto& [context, file] : tracks)
        bytes += std::filesystem::file_size(ROOT / file);
    // The limit is 6291456 bytes for sounds and music together.
    EXPECT_LT(bytes, 6u * 1024 * 1024);
}

} // namespace
} // namespace velkora
#endif
