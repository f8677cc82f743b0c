// What the program plays, heard through OpenAL Soft's wave driver (the mixed output written to a
// file in real time), and its start without any sound device.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"

namespace velkora::test {
namespace {

// Measures the sound a program run leaves in out.wav. The fixture's play() writes an OpenAL Soft
// configuration, runs one test mode under a virtual X display and returns the exit code with the
// output. read_wave() then reduces the file to one averaged channel, which rms_db(), peak() and
// onsets() turn into numbers to compare. The file has to be read after play() returns and before
// TearDown() removes the folder. An unreadable file gives an empty Wave, so the tests of loudness
// and of silence assert a duration first.
struct Wave {
    int rate = 0;
    std::vector<float> mono; // channels averaged
    double seconds() const { return rate > 0 ? static_cast<double>(mono.size()) / rate : 0.0; }
};

// The wave driver's file: 16-bit integer or 32-bit float, plain or extensible.
Wave read_wave(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Wave w;
    // The length is tested first, so the two comparisons stay inside the buffer. A missing file
    // reads as zero bytes and leaves here with rate 0, for which seconds() gives 0.
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return w;
    // Little-endian: the bytes 34 12 (hex) give 0x1234. Going through unsigned char matters where
    // char is signed, since a byte of 0x80 or more would otherwise spread its sign over the upper
    // bits.
    auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1])
                                                                             << 8);
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    unsigned format = 0, channels = 0, bits = 0;
    // Walks the RIFF chunks, each a four-letter name, a 32-bit size and the body. Chunks with
    // other names are stepped over, and "data" is read only once "fmt " has given the channel
    // count.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const unsigned size = u32(at + 4);
        const std::size_t body = at + 8;
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            format = u16(body);
            channels = u16(body + 2);
            w.rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
            // In the extensible form the real format code is the first two bytes of the sub-format
            // at offset 24, so the tests for 1 and 3 below serve both forms.
            if (format == 0xFFFE && size >= 26) format = u16(body + 24);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0 && channels > 0) {
            // A declared size that runs past the end of the file is cut to the bytes present.
            const std::size_t end = std::min<std::size_t>(b.size(), body + size);
            // Bytes for one sample of every channel: two channels of 16 bits give 2 * 16 / 8 = 4.
            const std::size_t frame = channels * bits / 8;
            for (std::size_t f = body; f + frame <= end; f += frame) {
                float sum = 0;
                for (unsigned c = 0; c < channels; ++c) {
                    const std::size_t s = f + c * bits / 8;
                    if (format == 3 && bits == 32) {
                        const std::uint32_t v = u32(s);
                        float x;
                        std::memcpy(&x, &v, sizeof x);
                        sum += x;
                    } else if (format == 1 && bits == 16) {
                        // Scales to -1..1: -32768 becomes -1.0 and 16384 becomes 0.5.
                        sum += static_cast<float>(static_cast<std::int16_t>(u16(s))) / 32768.0f;
                    }
                }
                w.mono.push_back(sum / static_cast<float>(channels));
            }
        }
        // Chunk bodies are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at = body + size + (size & 1);
    }
    return w;
}

// Loudness from second `from` to the end, in decibels below full scale. The mean square is a
// power, so 10 * log10 needs no square root: a steady 0.01 has a mean square of 0.0001 and gives
// -40. The floor of 1e-20 keeps log10 away from zero and gives -200 for pure silence, the same as
// for no samples.
double rms_db(const Wave& w, double from) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = static_cast<std::size_t>(from * w.rate); i < w.mono.size(); ++i, ++n)
        sum += static_cast<double>(w.mono[i]) * w.mono[i];
    return n ? 10.0 * std::log10(std::max(sum / static_cast<double>(n), 1e-20)) : -200.0;
}

float peak(const Wave& w) {
    float m = 0;
    for (float x : w.mono)
        m = std::max(m, std::fabs(x));
    return m;
}

// Sharp attacks: 20 ms windows whose peak passes `level` and half again the previous window's.
int onsets(const Wave& w, float level) {
    // A fiftieth of a second: 960 samples at 48000 Hz. A shorter rest at the end of the file is
    // not looked at.
    const std::size_t win = static_cast<std::size_t>(w.rate / 50);
    int count = 0;
    float before = 0;
    for (std::size_t at = 0; at + win <= w.mono.size(); at += win) {
        float m = 0;
        for (std::size_t i = at; i < at + win; ++i)
            m = std::max(m, std::fabs(w.mono[i]));
        // With level 0.05, window peaks of 0.02, 0.06, 0.08 and 0.13 count two attacks: 0.06
        // passes 1.5 * 0.02, 0.08 stays under 0.09, and 0.13 passes 0.12. A held sound therefore
        // counts once.
        if (m >= level && m > 1.5f * before) ++count;
        before = m;
    }
    return count;
}

class ProgramAudio : public ::testing::Test {
protected:
    void SetUp() override {
        if (run("command -v xvfb-run >/dev/null").exit_code != 0) GTEST_SKIP() << "xvfb-run is not installed";
        dir = fresh_dir("audio");
        user = dir / "user";
        std::filesystem::create_directories(user);
    }
    void TearDown() override {
        std::error_code ec;
        // TearDown() also runs after a skip in SetUp(), when `dir` is still empty. The error code
        // keeps a failed removal from throwing.
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    // Runs a test mode with the mixed output written to `dir`/out.wav; `audio_env` replaces the
    // wave driver's settings when given.
    RunResult play(const std::string& mode, const std::string& audio_env = "",
                   const std::string& exe = VELKORA_EXE) {
        // The stream is a temporary, closed at the end of this statement, so the configuration is
        // complete on disk before the program starts.
        std::ofstream(dir / "alsoft.conf")
            << "[general]\ndrivers=wave\n[wave]\nfile=" << (dir / "out.wav").string() << "\n";
        const std::string env =
            audio_env.empty() ? "ALSOFT_CONF='" + (dir / "alsoft.conf").string() + "'" : audio_env;
        return run("VELKORA_TEST_DATA='" + user.string() + "' QT_QPA_PLATFORM=xcb " + env +
                   " xvfb-run -a -s '-screen 0 1280x1024x24' '" + exe + "' --qa=" + mode + " --capture='" +
                   (dir / "capture.png").string() + "'");
    }
    std::filesystem::path dir, user;
};

TEST_F(ProgramAudio, TheHomePagePlaysItsMusic) {
    const RunResult r = play("menu");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const Wave w = read_wave(dir / "out.wav");
    // More than 1.2 s guarantees that the measurement from 0.9 s on has samples.
    ASSERT_GT(w.seconds(), 1.2) << r.out;
    // The music fades in from silence (the master gain slews up): heard once it is up.
    EXPECT_GT(rms_db(w, 0.9), -40.0);
    EXPECT_LT(peak(w), 0.999f);
}

TEST_F(ProgramAudio, ALivePointIsFullOfShots) {
    const RunResult r = play("live");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const Wave w = read_wave(dir / "out.wav");
    ASSERT_GT(w.seconds(), 5.0) << r.out;
    EXPECT_GE(onsets(w, 0.05f), 10); // the start beep and the shots of seven seconds of play
    EXPECT_LT(peak(w), 0.999f);
}

TEST_F(ProgramAudio, MutedInTheProfileIsSilence) {
    std::ofstream(user / "profil.json") << "{\"muted\": true}";
    const RunResult r = play("menu");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const Wave w = read_wave(dir / "out.wav");
    ASSERT_GT(w.seconds(), 1.2) << r.out;
    // A 16-bit step is about 0.00003, so at most three steps of residue pass as silence.
    EXPECT_LT(peak(w), 1e-4f);
}

TEST_F(ProgramAudio, WithoutASoundDeviceItRunsSilentAndSaysSo) {
    const RunResult r = play("menu", "ALSOFT_DRIVERS=no-such-driver");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("Son désactivé : aucune sortie audio disponible.\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("QA_PHASE menu\n"), std::string::npos) << r.out;
}

TEST_F(ProgramAudio, ABrokenSoundFileLeavesOnlyThatSoundSilent) {
    // Files beside the program take precedence over the installed ones.
    const auto exe = install_copy(dir);
    std::filesystem::create_directories(dir / "assets");
    // The text has the right first four letters but "is p" where "WAVE" belongs, so it gets past a
    // check of the first tag alone.
    std::ofstream(dir / "assets" / "tir.wav") << "RIFF, mais pas vraiment";
    const RunResult r = play("live", "", exe.string());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string line =
        "Son illisible : " + (dir / "assets" / "tir.wav").string() + " (format non reconnu)\n";
    const auto at = r.out.find(line);
    EXPECT_NE(at, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(line, at + 1), std::string::npos) << "said once";
    // The rest still plays: the start beep and the hits.
    EXPECT_GE(onsets(read_wave(dir / "out.wav"), 0.05f), 3);
}

} // namespace
} // namespace velkora::test
