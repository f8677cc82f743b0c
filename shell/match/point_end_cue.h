#pragma once
// The towel cue: when a side gives up a point, the towel voice plays, then the buzzer after a
// short wait, and only then the result is shown, if the match still stands at that point's end.
#include <QObject>
#include <memory>

#include "shell/audio_port.h"

namespace velkora {

class Main;
class SimPort;

class PointEndCue : public QObject {
public:
    static constexpr double VOICE_RATE = 1.0;
    static constexpr double AFTER_WORD = 1.0; // seconds of wait after the voice
    static constexpr const char* VOICE = "voice_towel";

    // Keeps the main object and follows its frames.
    void setup(Main& game);
    void start(bool show_result = false);
    void cancel();
    // One frame of `dt` seconds (called by the main object's frame driver).
    void frame(double dt);

    Main* game = nullptr;
    std::unique_ptr<SoundPlayer> player;
    double remaining = 0.0;
    bool active = false;
    bool present_result = false;
    const SimPort* result_sim = nullptr;
    int result_point = -1;

private:
    bool silent() const;
    void ensure_player();
    const AudioPort* player_source_ = nullptr;
};

} // namespace velkora
