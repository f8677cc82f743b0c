/*
 * Moves the menu music between contexts with a small state machine: "idle", "out", "in" and back
 * to "idle". Each tick takes the wanted context, slews the master gain, advances the fade and
 * writes the resulting gain to the current deck. The decks change over in start_pending() once the
 * fade-out has ended, so the old track is stopped before the next one starts. Streams and resume
 * positions are kept by context name. Until setup() has supplied a mixer, tick() does nothing.
 */
#include "shell/menu_score.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velkora {

void play_looped(Mixer& mixer, int slot, const SoundData* sound, double gain_db, double from) {
    Mixer::Play p;
    p.gain_db = gain_db;
    p.loop = true;
    p.loop_start = 0;
    // A null sound, as left by a failed load, gives an empty loop range instead of being
    // dereferenced.
    p.loop_end = sound ? static_cast<std::int64_t>(sound->frames()) : 0;
    p.from = from;
    mixer.play(slot, sound, p);
}

void MenuScore::setup(Mixer& mixer, int deck0, int deck1, std::shared_ptr<const SoundData> home,
                      Loader loader) {
    mixer_ = &mixer;
    decks_[0] = deck0;
    decks_[1] = deck1;
    loader_ = std::move(loader);
    streams["home"] = std::move(home);
}

const char* MenuScore::track_file(const std::string& name) {
    for (const MusicTrack& t : TRACKS)
        if (name == t.context) return t.file;
    return nullptr;
}

bool MenuScore::is_track(const std::string& name) {
    return track_file(name) != nullptr;
}

void MenuScore::switch_to(const std::string& next) {
    if (!is_track(next)) return;
    // The request is noted in every stage, but a running fade-out is not restarted.
    // start_pending() reads `pending` when that fade ends, so the last request wins.
    if (pending != next) pending = next;
    if ((stage == "idle" || stage == "in") && next != context) {
        stage = "out";
        // The envelope is left alone, so a fade-in cut short falls from its present level without
        // a jump: from 0.6 it reaches zero after 0.27 s, though the stage still lasts 0.45 s.
        fade = 0.0;
    }
}

void MenuScore::start_deck(int deck, const std::string& name) {
    auto it = streams.find(name);
    if (it == streams.end()) {
        // Loaded on first use and kept, a failed load too (it stays silent).
        const char* file = track_file(name);
        it = streams.emplace(name, loader_ && file ? loader_(file) : nullptr).first;
    }
    const auto cursor = cursors.find(name);
    // Starts silent; tick() raises the gain as the envelope grows.
    play_looped(*mixer_, decks_[deck], it->second.get(), Mixer::SILENT_DB,
                cursor == cursors.end() ? 0.0 : cursor->second);
}

void MenuScore::start_pending() {
    if (!mixer_) return;
    const int playing = decks_[current];
    // The position is read before the deck stops, so this context can resume there. If the request
    // has gone back to the same context, the same deck restarts from this point.
    cursors[context] = mixer_->position(playing);
    mixer_->stop(playing);
    if (pending != context) {
        current = 1 - current;
        mixer_->stop(decks_[current]);
        context = pending;
    }
    start_deck(current, context);
    stage = "in";
    fade = 0.0;
    envelope = 0.0;
}

void MenuScore::tick(double dt, const std::string& chosen, bool paused, bool enabled, double volume) {
    if (!mixer_) return;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (!paused) switch_to(chosen);
    const double target = enabled && std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 0.0;
    const double slew = MASTER_SLEW * dt;
    // The clamp stops the gain from overshooting its target. A full sweep from 0 to 1 takes 1.25
    // s, and it goes on while the music is paused.
    master = master < target ? std::min(target, master + slew) : std::max(target, master - slew);
    if (!paused) {
        double remaining = dt;
        // Time left over at the end of a stage passes into the next. With dt = 0.5 at the start of
        // "out", 0.45 s finishes it and 0.05 s goes to "in", giving a fade of about 0.08. Three
        // rounds are enough for "out", "in" and "idle".
        for (int segment = 0; segment < 3 && remaining >= 0.000001; ++segment) {
            if (stage == "idle") {
                envelope = 1.0;
                fade = 1.0;
                break;
            }
            const bool out = stage == "out";
            const double d = out ? FADE_OUT : FADE_IN;
            const double used = std::min(remaining, (1.0 - fade) * d);
            fade = std::min(1.0, fade + used / d);
            remaining -= used;
            if (out) {
                envelope = std::max(0.0, envelope - used / FADE_OUT);
                if (fade >= 0.99999) start_pending();
            } else {
                envelope = std::sin(fade * std::numbers::pi / 2.0);
                if (fade >= 0.99999) {
                    stage = "idle";
                    envelope = 1.0;
                    fade = 1.0;
                }
            }
        }
    }
    const int now = decks_[current], other = decks_[1 - current];
    mixer_->set_paused(now, paused);
    mixer_->set_paused(other, paused);
    // The floor keeps the gain above zero, whose decibel value would be minus infinity.
    mixer_->set_gain_db(now, gain_to_db(std::max(0.0001, master * envelope)));
    mixer_->set_gain_db(other, Mixer::SILENT_DB);
    if (mixer_->playing(other)) mixer_->stop(other);
}

void MenuScore::release() {
    if (mixer_) {
        for (int slot : decks_) {
            mixer_->set_paused(slot, false);
            mixer_->stop(slot);
        }
    }
    // The mixer was handed raw pointers to these sounds, so both decks are stopped before the
    // streams are dropped.
    streams.clear();
}

} // namespace velkora
