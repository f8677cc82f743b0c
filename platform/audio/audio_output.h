#pragma once
// Where the mixer's bus goes: a device fed by its own thread, or nowhere (pulled on demand).
namespace velkora {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // A device output pulls by itself; the null output mixes `seconds` of sound when asked.
    virtual void pump(double /*seconds*/) {}
    virtual bool device() const = 0;
    // Stops pulling from the mixer (the device's thread ends); idempotent.
    virtual void shutdown() {}
};

} // namespace velkora
