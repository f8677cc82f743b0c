#pragma once
// The program's sound: a pool of 14 effect players with cooldowns and a random pitch for shots
// and hits, the voice player with its three callout queues (eliminations, cheers, position
// calls), the countdown cue, the towel cue's player and the menu music, all mixed by one mixer
// and played on the sound device (or pulled on demand when there is none).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_output.h"
#include "platform/audio/mixer.h"
#include "shell/audio_port.h"
#include "shell/menu_score.h"
#include "shell/sound_table.h"

namespace velkora {

class Main;
class Simulation;
struct SimPlayer;

class GameAudio : public AudioPort {
public:
    static constexpr int POOL = 14;
    static constexpr int VOICE = POOL;     // the voice player's slot
    static constexpr int DECK0 = POOL + 1; // the menu music player
    static constexpr int DECK1 = POOL + 2; // the music mixer's second deck
    static constexpr int TOWEL = POOL + 3; // the point-end cue's player
    static constexpr int SLOTS = POOL + 4;
    static constexpr int RATE = 44100;
    static constexpr double TIR_GAP = 0.065;
    static constexpr double IMPACT_GAP = 0.07;
    static constexpr double NEVER = -99.0;
    static constexpr std::size_t CHEER_LIMIT = 8;

    enum class Device { Default, None };
    // Device::Default opens the sound device and falls back to no output with one line on
    // stderr; Device::None pulls the mixer on demand (tests).
    GameAudio(Main& game, Device device);
    ~GameAudio() override;
    // What start-up installs: the device output, set up.
    static std::unique_ptr<AudioPort> create(Main& game);

    void init_audio();

    // AudioPort
    void sound(const std::string& name, double gain = 1.0) override;
    void reset_callouts() override;
    void queue_callout(const std::string& kind, int count) override;
    void queue_tactical(const nlohmann::json& event) override;
    void countdown_voice(int number) override;
    bool voice_playing() const override { return mixer_.playing(VOICE); }
    void music_tick(double dt, const std::string& context, bool paused, bool enabled, double volume) override;
    void release() override;
    double length(const std::string& name) const override;
    double last_start(const std::string& name) const override;
    std::unique_ptr<SoundPlayer> player() override;
    void set_levels(double volume, bool muted, bool music) override;

    void play_next_callout();
    // Mixes `dt` when there is no device and hands the end notices over (start of a frame).
    void update(double dt);

    Mixer& mixer() { return mixer_; }
    AudioOutput* output() { return output_.get(); }
    MenuScore& menu_score() { return menu_score_; }
    bool has_device() const { return output_ && output_->device(); }
    int key_index(const std::string& key) const;
    const SoundData* sound_data(const std::string& key) const;
    // What the tests read.
    int starts(const std::string& key) const;
    double last_pitch() const { return last_pitch_; }
    std::string voice_line() const; // key on the voice player, "" when idle

    std::vector<int> voice_queue; // indices in SOUND_KEYS, oldest first
    std::vector<nlohmann::json> cheer_queue;
    std::vector<nlohmann::json> tactical_queue;
    bool tactical_speaking = false;

private:
    bool silent() const;
    double elapsed() const;
    Simulation* engine_sim() const;
    const SimPlayer* sim_player(int id) const;
    void speak(int key);
    bool cheer_usable(const nlohmann::json& e) const;
    int position_key(const nlohmann::json& e) const;
    double next_pitch();

    Main& game_;
    Mixer mixer_;
    std::unique_ptr<AudioOutput> output_;
    MenuScore menu_score_;
    std::shared_ptr<const SoundData> home_;
    std::array<std::shared_ptr<const SoundData>, SOUND_KEYS.size()> sounds_{};
    std::array<double, SOUND_KEYS.size()> cooldowns_{};
    std::array<int, SOUND_KEYS.size()> starts_{};
    std::unordered_map<std::string, int> index_;
    int tir_ = -1, impact_ = -1;
    int voice_key_ = -1;
    double last_pitch_ = 1.0;
    std::uint64_t rng_ = 0;
    bool released_ = false;
};

} // namespace velkora
