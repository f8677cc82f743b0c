/*
 * Mixes on the caller's thread, turning elapsed seconds into whole frames.
 */
#include "platform/audio/null_output.h"

#include <algorithm>
#include <cmath>

namespace velkora {

NullOutput::NullOutput(Mixer& mixer) : mixer_(mixer), block_(Mixer::MAX_BLOCK, 0.0f) {}

void NullOutput::pump(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return;
    // At 44100 Hz, 0.0001 s owes 4.41 frames: 4 are mixed and 0.41 is carried over. Time beyond
    // one second per call is dropped.
    owed_ += std::min(seconds, 1.0) * mixer_.rate();
    auto frames = static_cast<long>(owed_);
    owed_ -= static_cast<double>(frames);
    while (frames > 0) {
        const int n = static_cast<int>(std::min<long>(frames, Mixer::MAX_BLOCK));
        mixer_.mix(block_.data(), n);
        last_frames_ = n;
        // A block that does not fit is skipped whole, so the vector never reallocates.
        if (record && record->size() + static_cast<std::size_t>(n) <= record->capacity())
            record->insert(record->end(), block_.begin(), block_.begin() + n);
        frames -= n;
    }
}

} // namespace velkora
