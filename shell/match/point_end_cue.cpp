/*
 * Plays a voice, waits, sounds the buzzer and then may show the result. start() notes the
 * simulation and its point number, frame() counts the wait down, and the result appears only if
 * both still match. cancel() forgets it all and also serves as the reset at each start.
 */
#include "shell/match/point_end_cue.h"

#include <algorithm>
#include <cmath>

#include "platform/qt/frame_driver.h"
#include "shell/main.h"

namespace velkora {

namespace {
// Full volume 1 gives 0 dB and 0.5 about -6; zero has no logarithm, so it gets -80.
double linear_to_db(double v) {
    return v > 0 ? 20.0 * std::log10(v) : -80.0;
}
} // namespace

void PointEndCue::setup(Main& g) {
    game = &g;
    if (g.frames()) connect(g.frames(), &FrameDriver::frame, this, [this](double dt) { frame(dt); });
}

void PointEndCue::ensure_player() {
    // The player belongs to the audio that made it; a new audio gets a new player.
    if (!game || !game->audio) {
        player.reset();
        player_source_ = nullptr;
        return;
    }
    if (player && player_source_ == game->audio.get()) return;
    player = game->audio->player();
    player_source_ = game->audio.get();
}

bool PointEndCue::silent() const {
    return !game || game->muted || game->volume <= 0.001;
}

void PointEndCue::start(bool show_result) {
    cancel();
    if (!game) return;
    active = true;
    present_result = show_result;
    result_sim = game->sim.get();
    result_point = game->sim ? game->sim->point_number() : -1;
    ensure_player();
    const double length = game->audio ? std::max(0.0, game->audio->length(VOICE)) : 0.0;
    // A voice of 1.2 s makes a wait of 2.2 s. Without audio the wait is still AFTER_WORD, so the
    // result comes either way.
    remaining = length / VOICE_RATE + AFTER_WORD;
    if (player && player->load(VOICE, VOICE_RATE) && !silent()) player->play(linear_to_db(game->volume));
}

void PointEndCue::cancel() {
    active = false;
    remaining = 0;
    present_result = false;
    result_sim = nullptr;
    result_point = -1;
    ensure_player();
    if (player) player->stop();
}

void PointEndCue::frame(double dt) {
    if (!active || !game) return;
    ensure_player();
    if (player) {
        // Muted, the voice stops but the wait goes on.
        if (silent())
            player->stop();
        else
            player->set_volume_db(linear_to_db(game->volume));
    }
    if (std::isfinite(dt) && dt > 0) remaining = std::max(0.0, remaining - dt);
    if (remaining > 0) return;
    active = false;
    if (game->audio) game->audio->sound("buzzer");
    const bool wanted = present_result;
    const SimPort* remembered = result_sim;
    const int point = result_point;
    // Cleared before show_result, so a cue started from inside that call isn't wiped afterwards.
    present_result = false;
    result_sim = nullptr;
    result_point = -1;
    // The remembered pointer is only compared, never followed, so it may outlive its simulation.
    if (!wanted || !game->sim || game->sim.get() != remembered || game->sim->point_number() != point) return;
    const std::string phase = game->sim->phase();
    if (phase == "point_end" || phase == "match_end") game->show_result();
}

} // namespace velkora
