#include "shell/game_audio.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <random>

#include "engine/data.h"
#include "engine/simulation.h"
#include "platform/audio/null_output.h"
#include "platform/audio/openal_output.h"
#include "shell/main.h"

namespace velkora {

namespace {
// The towel cue's player: one mixer slot.
class SlotPlayer : public SoundPlayer {
public:
    SlotPlayer(GameAudio& audio, int slot) : audio_(audio), slot_(slot) {}
    bool load(const std::string& name, double rate) override {
        sound_ = audio_.sound_data(name);
        rate_ = std::isfinite(rate) && rate > 0 ? rate : 1.0;
        return sound_ != nullptr;
    }
    void play(double volume_db) override {
        if (sound_) audio_.mixer().play(slot_, sound_, volume_db, rate_);
    }
    void set_volume_db(double volume_db) override { audio_.mixer().set_gain_db(slot_, volume_db); }
    void stop() override { audio_.mixer().stop(slot_); }
    bool playing() const override { return audio_.mixer().playing(slot_); }

private:
    GameAudio& audio_;
    int slot_;
    const SoundData* sound_ = nullptr;
    double rate_ = 1.0;
};

std::shared_ptr<const SoundData> load_asset(const std::string& file) {
    std::string error;
    auto data = SoundData::load(MatchData::resolve(file).string(), &error);
    if (!data) std::cerr << error << std::endl;
    return data;
}
} // namespace

GameAudio::GameAudio(Main& game, Device device) : game_(game), mixer_(RATE, SLOTS) {
    if (device == Device::Default) {
        std::string error;
        output_ = OpenAlOutput::open(mixer_, &error);
        if (!output_) std::cerr << error << std::endl;
    }
    if (!output_) output_ = std::make_unique<NullOutput>(mixer_);
    cooldowns_.fill(NEVER);
    for (std::size_t i = 0; i < SOUND_KEYS.size(); ++i)
        index_.emplace(SOUND_KEYS[i], static_cast<int>(i));
    tir_ = key_index("tir");
    impact_ = key_index("impact");
    // The pitch draws have their own generator: the simulation's seeded one must stay in step
    // with replays and the other coach.
    rng_ = (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}() ^
           0x9e3779b97f4a7c15ull;
    voice_queue.reserve(16);
    cheer_queue.reserve(CHEER_LIMIT + 1);
    tactical_queue.reserve(2);
}

GameAudio::~GameAudio() {
    release();
}

std::unique_ptr<AudioPort> GameAudio::create(Main& game) {
    auto audio = std::make_unique<GameAudio>(game, Device::Default);
    audio->init_audio();
    return audio;
}

void GameAudio::init_audio() {
    // 1. The master bus compressor (-10 dB, 2.5:1, 3 ms, 85 ms) and the 0 dBFS ceiling.
    mixer_.compress = true;
    // 2. The menu music player, looping over the whole file. It starts at the silent floor: the
    // first music tick sets it from the master gain, which starts at 0.
    home_ = load_asset(TRACKS[0].file);
    play_looped(mixer_, DECK0, home_.get(), Mixer::SILENT_DB);
    // 3.
    menu_score_.setup(mixer_, DECK0, DECK1, home_, &load_asset);
    // 4. The voice player is the slot VOICE; its end notices chain to play_next_callout (update).
    // 5. The point-end cue and the warm-up cover belong to the main object; the cue takes its
    // player from player().
    // 6. Every entry of the sound table; a missing or broken file leaves its key silent.
    for (std::size_t i = 0; i < SOUND_KEYS.size(); ++i)
        sounds_[i] = load_asset(sound_file(SOUND_KEYS[i]));
    // 7. The pool's 14 players are the mixer's first slots.
}

int GameAudio::key_index(const std::string& key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? -1 : it->second;
}

const SoundData* GameAudio::sound_data(const std::string& key) const {
    const int i = key_index(key);
    return i < 0 ? nullptr : sounds_[static_cast<std::size_t>(i)].get();
}

int GameAudio::starts(const std::string& key) const {
    const int i = key_index(key);
    return i < 0 ? 0 : starts_[static_cast<std::size_t>(i)];
}

std::string GameAudio::voice_line() const {
    return voice_playing() && voice_key_ >= 0 ? SOUND_KEYS[static_cast<std::size_t>(voice_key_)] : "";
}

bool GameAudio::silent() const {
    return game_.muted || !(game_.volume >= 0.001);
}

double GameAudio::elapsed() const {
    return game_.elapsed;
}

Simulation* GameAudio::engine_sim() const {
    return game_.sim ? game_.sim->simulation() : nullptr;
}

const SimPlayer* GameAudio::sim_player(int id) const {
    const Simulation* s = engine_sim();
    return s ? s->player(id) : nullptr;
}

double GameAudio::next_pitch() {
    // splitmix64
    std::uint64_t z = (rng_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    const double u = static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
    return 0.97 + u * (1.04 - 0.97);
}

void GameAudio::sound(const std::string& name, double gain) {
    if (silent()) return;
    const int i = key_index(name);
    if (i < 0) return;
    const auto k = static_cast<std::size_t>(i);
    const double now = elapsed();
    if (i == tir_ && now - cooldowns_[k] < TIR_GAP) return;
    if (i == impact_ && now - cooldowns_[k] < IMPACT_GAP) return;
    int slot = 0;
    while (slot < POOL && mixer_.playing(slot))
        ++slot;
    if (slot == POOL || !sounds_[k]) return; // a full pool drops the new sound, never a playing one
    const double pitch = (i == tir_ || i == impact_) ? next_pitch() : 1.0;
    mixer_.play(slot, sounds_[k].get(), gain_to_db(game_.volume * gain), pitch);
    cooldowns_[k] = now;
    ++starts_[k];
    last_pitch_ = pitch;
}

double GameAudio::last_start(const std::string& name) const {
    const int i = key_index(name);
    return i < 0 ? NEVER : cooldowns_[static_cast<std::size_t>(i)];
}

double GameAudio::length(const std::string& name) const {
    const SoundData* d = sound_data(name);
    return d ? d->length() : 0.0;
}

std::unique_ptr<SoundPlayer> GameAudio::player() {
    return std::make_unique<SlotPlayer>(*this, TOWEL);
}

void GameAudio::reset_callouts() {
    voice_queue.clear();
    cheer_queue.clear();
    tactical_queue.clear();
    tactical_speaking = false;
    mixer_.stop(VOICE);
    voice_key_ = -1;
}

void GameAudio::speak(int key) {
    voice_key_ = key;
    ++starts_[static_cast<std::size_t>(key)];
    mixer_.play(VOICE, sounds_[static_cast<std::size_t>(key)].get(), gain_to_db(game_.volume));
}

void GameAudio::queue_callout(const std::string& kind, int count) {
    if (silent() || count < 1 || count > 5) return;
    const int key = key_index("voice_" + kind + "_" + std::to_string(count));
    if (key < 0) return;
    voice_queue.push_back(key);
    if (tactical_speaking) {
        mixer_.stop(VOICE); // a cut-off is no finish: it does not chain by itself
        tactical_speaking = false;
    }
    if (!voice_playing()) play_next_callout();
}

void GameAudio::queue_tactical(const nlohmann::json& event) {
    if (silent() || !game_.sim || !event.is_object()) return;
    const std::string kind = event.value("kind", std::string());
    if (kind == "position") {
        if (tactical_queue.size() < 2) tactical_queue.push_back(event);
    } else if (kind == "push" || kind == "solid" || kind == "celebrate") {
        // Expired cheers go on append, and the queue keeps the newest eight.
        const double now = game_.sim->point_time();
        std::erase_if(cheer_queue, [now](const nlohmann::json& e) { return e.value("expires", 0.0) <= now; });
        cheer_queue.push_back(event);
        if (cheer_queue.size() > CHEER_LIMIT) cheer_queue.erase(cheer_queue.begin());
    } else {
        return;
    }
    if (!voice_playing()) play_next_callout();
}

bool GameAudio::cheer_usable(const nlohmann::json& e) const {
    if (!game_.sim) return false;
    if (e.value("expires", 0.0) <= game_.sim->point_time()) return false;
    const std::string kind = e.value("kind", std::string());
    if (kind == "push" || kind == "solid") {
        if (game_.sim->phase() != "live") return false;
        const SimPlayer* p = sim_player(e.value("id", -1));
        if (engine_sim() && (!p || !p->alive)) return false;
    }
    return true;
}

int GameAudio::position_key(const nlohmann::json& e) const {
    if (!game_.sim || game_.sim->phase() != "live") return -1;
    if (e.value("expires", 0.0) <= game_.sim->point_time()) return -1;
    const Simulation* s = engine_sim();
    const SimPlayer* speaker = sim_player(e.value("id", -1));
    if (s && (!speaker || !speaker->alive)) return -1;
    std::string zone;
    const int enemy_id = e.contains("enemy") && e["enemy"].is_number_integer() ? e["enemy"].get<int>() : -1;
    if (enemy_id >= 0) {
        const SimPlayer* enemy = sim_player(enemy_id);
        if (!s || !speaker || !enemy || !enemy->alive || !FieldCalls::visible(*s, *speaker, *enemy))
            return -1;
        zone = s->field_calls.announcement_at(*s, *enemy);
    } else {
        zone = e.value("zone", std::string());
    }
    if (zone.empty()) return -1;
    return key_index("voice_position_" + zone);
}

void GameAudio::play_next_callout() {
    if (silent()) {
        reset_callouts();
        return;
    }
    // A line whose file is missing is skipped, and the next one tried.
    for (;;) {
        tactical_speaking = false;
        int key = -1;
        if (!voice_queue.empty()) {
            key = voice_queue.front();
            voice_queue.erase(voice_queue.begin());
        }
        while (key < 0 && !cheer_queue.empty()) {
            const nlohmann::json e = std::move(cheer_queue.front());
            cheer_queue.erase(cheer_queue.begin());
            if (!cheer_usable(e)) continue;
            const std::string kind = e.value("kind", std::string());
            key = key_index("voice_" + kind);
            tactical_speaking = kind != "celebrate";
        }
        while (key < 0 && !tactical_queue.empty()) {
            const nlohmann::json e = std::move(tactical_queue.front());
            tactical_queue.erase(tactical_queue.begin());
            key = position_key(e);
            tactical_speaking = key >= 0;
        }
        if (key < 0) {
            tactical_speaking = false;
            return;
        }
        if (sounds_[static_cast<std::size_t>(key)]) {
            speak(key);
            return;
        }
    }
}

void GameAudio::countdown_voice(int number) {
    reset_callouts();
    if (silent() || number < 1 || number > 3) return;
    if (number == 3) {
        const int key = key_index("three_seconds");
        if (sounds_[static_cast<std::size_t>(key)]) speak(key);
    } else {
        sound("countdown_beep");
    }
}

void GameAudio::update(double dt) {
    if (released_) return;
    output_->pump(dt);
    mixer_.poll_finished([this](int slot) {
        if (slot != VOICE) return;
        voice_key_ = -1;
        play_next_callout();
    });
}

void GameAudio::music_tick(double dt, const std::string& context, bool paused, bool enabled, double volume) {
    update(dt);
    if (!released_) menu_score_.tick(dt, context, paused, enabled, volume);
}

void GameAudio::set_levels(double /*volume*/, bool muted, bool /*music*/) {
    // Effects read the volume when they start; a mute also silences what is playing. The music
    // follows the switch and the volume at its next frame.
    if (!muted || released_) return;
    for (int slot = 0; slot < POOL; ++slot)
        mixer_.stop(slot);
    reset_callouts();
}

void GameAudio::release() {
    if (released_) return;
    released_ = true;
    // The device thread stops first, so nothing mixes a stream while it is dropped.
    output_->shutdown();
    for (int slot = 0; slot < SLOTS; ++slot) {
        mixer_.set_paused(slot, false);
        mixer_.stop(slot);
    }
    menu_score_.release();
    float drain[8];
    mixer_.mix(drain, 8); // the stops are applied here, on this thread
    sounds_ = {};
    home_.reset();
}

} // namespace velkora
