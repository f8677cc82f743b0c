#pragma once
// A decoded sound: mono float samples at the file's own rate (WAV or Ogg Vorbis).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace velkora {

struct SoundData {
    std::vector<float> samples; // mono, -1 to 1
    int rate = 0;

    std::size_t frames() const { return samples.size(); }
    double length() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0.0; }

    // Decodes a file; several channels are averaged to one. Null with a French message when
    // the file is missing, unreadable or empty.
    static std::shared_ptr<const SoundData> load(const std::string& path, std::string* error = nullptr);
    // A sound made in code (tests, benchmarks).
    static std::shared_ptr<const SoundData> from_samples(std::vector<float> samples, int rate);
};

} // namespace velkora
