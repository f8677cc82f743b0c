#pragma once
// The program's sound: effects, match voice callouts and the menu music mixer.
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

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
};

} // namespace velkora
