// The sound's costs: one 10 ms block of the mixer with every slot sounding, decoding the sound
// files, and the memory the decoded sounds take.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_data.h"
#include "shell/sound_table.h"

namespace {

std::string asset(const std::string& file) {
    return std::string(VELKORA_SOURCE_DIR) + "/" + file;
}

std::vector<std::shared_ptr<const velkora::SoundData>> load_table() {
    std::vector<std::shared_ptr<const velkora::SoundData>> out;
    for (const char* key : velkora::SOUND_KEYS)
        out.push_back(velkora::SoundData::load(asset(velkora::sound_file(key))));
    return out;
}

// 14 effects (shots and hits at their random pitches), a voice line and both music decks: 17
// slots, all looping so they never fall silent.
void BM_MixTenMillisecondsSeventeenVoices(benchmark::State& state) {
    const auto sounds = load_table();
    const auto home = velkora::SoundData::load(asset(velkora::TRACKS[0].file));
    const auto league = velkora::SoundData::load(asset(velkora::TRACKS[1].file));
    velkora::Mixer mixer(44100, 18);
    for (int slot = 0; slot < 14; ++slot) {
        velkora::Mixer::Play p;
        p.loop = true;
        p.pitch = 0.97 + 0.005 * slot;
        p.gain_db = -12;
        mixer.play(slot, sounds[static_cast<std::size_t>(36 + slot % 10)].get(), p);
    }
    velkora::Mixer::Play p;
    p.loop = true;
    mixer.play(14, sounds[0].get(), p);
    p.gain_db = -12;
    mixer.play(15, home.get(), p);
    mixer.play(16, league.get(), p);
    std::vector<float> block(441);
    for (auto _ : state) {
        mixer.mix(block.data(), 441);
        benchmark::DoNotOptimize(block.data());
    }
    // Real time needs 100 blocks a second; this is how many one core mixes.
    state.counters["blocks_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixTenMillisecondsSeventeenVoices)->Unit(benchmark::kMicrosecond);

void BM_DecodeSoundTable(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto sounds = load_table();
        bytes = 0;
        for (const auto& s : sounds)
            bytes += s ? s->samples.size() * sizeof(float) : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["decoded_KiB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_DecodeSoundTable)->Unit(benchmark::kMillisecond);

void BM_DecodeMusicTrack(benchmark::State& state) {
    const velkora::MusicTrack& track = velkora::TRACKS[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(track.context);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto s = velkora::SoundData::load(asset(track.file));
        bytes = s ? s->samples.size() * sizeof(float) : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["decoded_KiB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_DecodeMusicTrack)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
