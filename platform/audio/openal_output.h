#pragma once
// The mixed bus on the sound device: one OpenAL Soft streaming source, fed by an output thread
// that pulls blocks from the mixer. The game thread never calls OpenAL.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/audio/audio_output.h"
#include "platform/audio/mixer.h"

namespace velkora {

class OpenAlOutput : public AudioOutput {
public:
    static constexpr int BLOCK = 512; // frames per buffer (11.6 ms at 44.1 kHz)
    static constexpr int BUFFERS = 4;

    // Opens the default device and starts the thread; null when there is no device.
    static std::unique_ptr<OpenAlOutput> open(Mixer& mixer, std::string* error = nullptr);
    ~OpenAlOutput() override;
    bool device() const override { return true; }
    void shutdown() override;

private:
    struct Al;
    OpenAlOutput(Mixer& mixer, std::unique_ptr<Al> al);
    void run();

    Mixer& mixer_;
    std::unique_ptr<Al> al_;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

} // namespace velkora
