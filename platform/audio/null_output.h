#pragma once
// No device: the mixer is pulled on demand, so sounds still start, run and end in time.
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/audio/mixer.h"

namespace velkora {

class NullOutput : public AudioOutput {
public:
    explicit NullOutput(Mixer& mixer);
    void pump(double seconds) override;
    bool device() const override { return false; }
    // The last mixed block (tests look at it).
    const std::vector<float>& last_block() const { return block_; }
    int last_frames() const { return last_frames_; }
    // When set, every mixed sample is also added here (capacity reserved by the caller).
    std::vector<float>* record = nullptr;

private:
    Mixer& mixer_;
    std::vector<float> block_;
    double owed_ = 0.0; // fractions of a frame carried to the next pump
    int last_frames_ = 0;
};

} // namespace velkora
