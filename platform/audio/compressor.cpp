/*
 * Follows the signal's peak in an envelope carried across calls, turns samples down while it
 * exceeds the threshold, then clamps them to full scale.
 */
#include "platform/audio/compressor.h"

#include <algorithm>
#include <cmath>

namespace velkora {

Compressor::Compressor(double rate, double threshold_db, double ratio, double attack_s, double release_s)
    : threshold_db_(threshold_db), threshold_(std::pow(10.0, threshold_db / 20.0)),
      ratio_(std::max(1.0, ratio)), attack_(std::exp(-1.0 / (attack_s * rate))),
      release_(std::exp(-1.0 / (release_s * rate))) {}

void Compressor::process(float* samples, int count) {
    const double slope = 1.0 - 1.0 / ratio_;
    for (int i = 0; i < count; ++i) {
        const double level = std::fabs(samples[i]);
        const double k = level > envelope_ ? attack_ : release_;
        envelope_ = k * envelope_ + (1.0 - k) * level;
        double out = samples[i];
        if (envelope_ > threshold_) {
            // At ratio 2.5 the slope is 0.6, so an envelope 10 dB over the threshold costs 6 dB
            // and leaves 4 dB over.
            const double over_db = 20.0 * std::log10(envelope_) - threshold_db_;
            out *= std::pow(10.0, -over_db * slope / 20.0);
        }
        samples[i] = static_cast<float>(std::clamp(out, -1.0, 1.0));
    }
}

} // namespace velkora
