#pragma once
// Stand-in sound: no device output; it keeps what was asked so tests can read it.
#include <string>
#include <vector>

#include "shell/audio_port.h"

namespace velkora {

class SilentAudio : public AudioPort {
public:
    void sound(const std::string& name, double gain = 1.0) override;
    void reset_callouts() override { ++resets; }
    void queue_callout(const std::string& kind, int count) override;
    void queue_tactical(const nlohmann::json& event) override;
    void countdown_voice(int number) override;
    bool voice_playing() const override { return false; }
    void music_tick(double dt, const std::string& context, bool paused, bool enabled, double volume) override;
    void release() override { released = true; }
    // Voice lines last 1.2 s, other sounds 0.4 s.
    double length(const std::string& name) const override;
    // Its plays go into `played` as "player:NAME", its stops as "player_stop".
    std::unique_ptr<SoundPlayer> player() override;

    void set_levels(double volume, bool muted, bool music) override {
        levels = {volume, muted, music};
    }
    std::vector<std::string> played; // effect names and voice keys, in order
    std::string music_context;
    bool music_paused = false;
    int music_ticks = 0;
    int resets = 0;
    bool released = false;
    nlohmann::json levels; // the last set_levels [volume, muted, music]
};

} // namespace velkora
