/*
 * Records sound requests as text entries instead of playing them. Effects, callouts and
 * SilentPlayer objects append to the same played list, so its order is the order of the requests
 * across them.
 */
#include "shell/silent_audio.h"

namespace velkora {

namespace {
class SilentPlayer : public SoundPlayer {
public:
    // The player keeps a reference to the audio object, which must outlive it.
    explicit SilentPlayer(SilentAudio& audio) : audio_(audio) {}
    bool load(const std::string& name, double) override {
        name_ = name;
        return true;
    }
    void play(double) override {
        playing_ = true;
        audio_.played.push_back("player:" + name_);
    }
    void stop() override {
        // Only a stop that ends a play is recorded; playing_ stays true until then, as no time
        // runs here.
        if (playing_) audio_.played.push_back("player_stop");
        playing_ = false;
    }
    bool playing() const override { return playing_; }

private:
    SilentAudio& audio_;
    std::string name_;
    bool playing_ = false;
};
} // namespace

double SilentAudio::length(const std::string& name) const {
    return name.rfind("voice_", 0) == 0 ? 1.2 : 0.4;
}

std::unique_ptr<SoundPlayer> SilentAudio::player() {
    return std::make_unique<SilentPlayer>(*this);
}

void SilentAudio::sound(const std::string& name, double) {
    played.push_back(name);
}

void SilentAudio::queue_callout(const std::string& kind, int count) {
    // Counts outside 1 to 5 leave no entry; kill with 3 gives voice_kill_3.
    if (count < 1 || count > 5) return;
    played.push_back("voice_" + kind + "_" + std::to_string(count));
}

void SilentAudio::queue_tactical(const nlohmann::json& event) {
    played.push_back("tactical_" + event.value("kind", std::string()));
}

void SilentAudio::countdown_voice(int number) {
    // The reset comes for any number, even one that adds no entry.
    reset_callouts();
    if (number == 3)
        played.push_back("three_seconds");
    else if (number == 1 || number == 2)
        played.push_back("countdown_beep");
}

void SilentAudio::music_tick(double, const std::string& context, bool paused, bool, double) {
    ++music_ticks;
    music_paused = paused;
    // While paused, the last unpaused context is kept.
    if (!paused) music_context = context;
}

} // namespace velkora
