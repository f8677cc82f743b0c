/*
 * Decodes a sound file through libsndfile into mono float samples held in memory, or wraps samples
 * the caller already has. load() answers null on failure, with a message in French when the caller
 * gives a place for it.
 */
#include "platform/audio/sound_data.h"

#include <sndfile.h>

#include <filesystem>

namespace velkora {

std::shared_ptr<const SoundData> SoundData::load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const SoundData> {
        if (error) *error = "Son illisible : " + path + " (" + why + ")";
        return nullptr;
    };
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        // The error_code overload reports a failed lookup without throwing.
        std::error_code ec;
        return fail(std::filesystem::exists(path, ec) ? "format non reconnu" : "fichier absent");
    }
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 1) {
        sf_close(f);
        return fail("aucun échantillon");
    }
    auto data = std::make_shared<SoundData>();
    data->rate = info.samplerate;
    const auto channels = static_cast<std::size_t>(info.channels);
    // Frames arrive interleaved, so a stereo block holds 8192 floats.
    std::vector<float> block(4096 * channels);
    data->samples.reserve(static_cast<std::size_t>(info.frames));
    for (;;) {
        const sf_count_t got = sf_readf_float(f, block.data(), 4096);
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got; ++i) {
            // Channels are averaged, not summed, which keeps the input's range: 0.5 and -0.1 give
            // 0.2.
            float sum = 0;
            for (std::size_t c = 0; c < channels; ++c)
                sum += block[static_cast<std::size_t>(i) * channels + c];
            data->samples.push_back(sum / static_cast<float>(channels));
        }
    }
    // Read before sf_close() ends the handle; it tells a decoding error from a normal end, as both
    // stop the loop above.
    const int status = sf_error(f);
    sf_close(f);
    if (status != SF_ERR_NO_ERROR) return fail("lecture interrompue");
    if (data->samples.empty()) return fail("aucun échantillon");
    return data;
}

// Takes the samples and rate as given; Mixer::play() turns away an empty sound or a rate below 1.
std::shared_ptr<const SoundData> SoundData::from_samples(std::vector<float> samples, int rate) {
    auto data = std::make_shared<SoundData>();
    data->samples = std::move(samples);
    data->rate = rate;
    return data;
}

} // namespace velkora
