#include "shell/silent_audio.h"

namespace velkora {

void SilentAudio::sound(const std::string& name, double) {
    played.push_back(name);
}

void SilentAudio::queue_callout(const std::string& kind, int count) {
    if (count < 1 || count > 5) return;
    played.push_back("voice_" + kind + "_" + std::to_string(count));
}

void SilentAudio::queue_tactical(const nlohmann::json& event) {
    played.push_back("tactical_" + event.value("kind", std::string()));
}

void SilentAudio::countdown_voice(int number) {
    reset_callouts();
    if (number == 3)
        played.push_back("three_seconds");
    else if (number == 1 || number == 2)
        played.push_back("countdown_beep");
}

void SilentAudio::music_tick(double, const std::string& context, bool paused, bool, double) {
    ++music_ticks;
    music_paused = paused;
    if (!paused) music_context = context;
}

} // namespace velkora
