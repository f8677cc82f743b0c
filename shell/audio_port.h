#pragma once
// The program's sound: effects, match voice callouts and the menu music mixer.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

// A player of one sound at a time, for a component that plays a sound itself (the towel cue).
// The base class plays nothing.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Loads a sound by name, played at `rate`; false when there is no such sound.
    virtual bool load(const std::string& /*name*/, double /*rate*/) { return true; }
    virtual void play(double /*volume_db*/) {}
    virtual void set_volume_db(double /*volume_db*/) {}
    virtual void stop() {}
    virtual bool playing() const { return false; }
};

class AudioPort {
public:
    virtual ~AudioPort() = default;
    virtual void sound(const std::string& name, double gain = 1.0) = 0;
    virtual void reset_callouts() = 0;
    virtual void queue_callout(const std::string& kind, int count) = 0;
    virtual void queue_tactical(const nlohmann::json& event) = 0;
    virtual void countdown_voice(int number) = 0;
    virtual bool voice_playing() const = 0;
    // The menu music mixer's frame: context wanted, paused during a match, enabled, volume.
    virtual void music_tick(double dt, const std::string& context, bool paused, bool enabled,
                            double volume) = 0;
    // Unpause, stop and drop every stream (exit).
    virtual void release() = 0;
    // Length in seconds of a named sound at rate 1 (0 when unknown).
    virtual double length(const std::string& /*name*/) const { return 0.0; }
    // `elapsed` of the frame loop when the named sound last started (-99 when never).
    virtual double last_start(const std::string& /*name*/) const { return -99.0; }
    // The settings' effect volume (0..1), mute and menu music switch, applied at once.
    virtual void set_levels(double /*volume*/, bool /*muted*/, bool /*music*/) {}
    // A player of its own.
    virtual std::unique_ptr<SoundPlayer> player() { return std::make_unique<SoundPlayer>(); }
};

} // namespace velkora
