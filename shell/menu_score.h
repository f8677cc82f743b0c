#pragma once
// The menu music: two decks cross-faded by context (the page's or the open modal's), a master
// gain that slews toward the volume, each context resumed where it was left, and the music
// paused in place while a match exists.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/audio/mixer.h"
#include "shell/sound_table.h"

namespace velkora {

class MenuScore {
public:
    static constexpr double FADE_OUT = 0.45;
    static constexpr double FADE_IN = 0.65;
    static constexpr double MASTER_SLEW = 0.8; // gain per second
    using Loader = std::function<std::shared_ptr<const SoundData>(const std::string& file)>;

    // Takes the two mixer slots; deck 0 already plays "home" (`home`), which is kept as that
    // context's stream so that it loops again when "home" comes back.
    void setup(Mixer& mixer, int deck0, int deck1, std::shared_ptr<const SoundData> home, Loader loader);
    static bool is_track(const std::string& name);
    static const char* track_file(const std::string& name); // null for an unknown context
    void switch_to(const std::string& next);
    void tick(double dt, const std::string& chosen, bool paused, bool enabled, double volume);
    // Unpauses and stops both decks and drops every stream.
    void release();
    int deck_slot(int deck) const { return decks_[deck]; }

    int current = 0;
    std::string context = "home";
    std::string pending = "home";
    std::string stage = "idle";
    double fade = 1.0;
    double envelope = 1.0;
    double master = 0.0;
    std::map<std::string, std::shared_ptr<const SoundData>> streams;
    std::map<std::string, double> cursors;

private:
    void start_pending();
    void start_deck(int deck, const std::string& name);

    Mixer* mixer_ = nullptr;
    int decks_[2] = {-1, -1};
    Loader loader_;
};

// Plays `sound` on `slot` looping over the whole of it.
void play_looped(Mixer& mixer, int slot, const SoundData* sound, double gain_db, double from = 0.0);

} // namespace velkora
