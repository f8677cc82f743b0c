// The per-frame callback: menu music, the local match in fixed steps, event dispatch, the
// arena and the interface refresh, and the capture count of the test modes.
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <cmath>

#include "platform/qt/canvas.h"
#include "shell/main.h"
#include "shell/match/point_end_cue.h"
#include "shell/match/match_emotes.h"
#include "shell/match/match_report.h"
#include "shell/updater_ui.h"

namespace velkora {

namespace {
// True for the end of a single point as well as of the whole match.
bool match_over(const std::string& phase) {
    return phase == "point_end" || phase == "match_end";
}

// A steady clock, so a change of the system time cannot shift an interval measured from it.
long long monotonic_usec() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

void Main::process(double dt) {
    // 1. Menu music, paused while a match exists; a modal's "music_context" wins.
    if (audio) {
        std::string context = menu_music_context;
        if (modal) {
            const QVariant v = modal->property("music_context");
            if (v.isValid() && !v.toString().isEmpty()) context = v.toString().toStdString();
        }
        // This call also pumps the sound output and starts the next queued voice line, so it comes
        // before the warm-up return and runs even with the music off.
        audio->music_tick(dt, context, static_cast<bool>(sim), music_enabled && !muted, volume);
    }
    // 2.
    if (warmup_active()) return;
    // 3.
    if (muted && audio && audio->voice_playing()) audio->reset_callouts();
    // 4.
    elapsed += dt;
    if (notice_label && elapsed > notice_until) notice_label->hide();
    if (updater) updater->tick(dt);
    click_life = std::max(0.0, click_life - dt);
    // 5. A match on screen.
    if (sim && arena) {
        // Runs again on later prep frames for as long as strategy_point differs from the current
        // point number.
        if (sim->phase() == "prep" && strategy_point != sim->point_number() && touch_ui) {
            touch_ui->load_strategy(strategy_index);
        }
        const bool frozen = modal && !net; // a local match stands still under a modal
        if (!frozen) {
            if (touch_ui && touch_ui->has_tutorial()) touch_ui->tutorial_before_frame();
            if (!net) advance_local_simulation(dt);
            check_reload_cues();
            if (sim) {
                // The events are copied and the queue cleared before dispatch, because a handler
                // may end the match and destroy the object that holds them.
                const json events = sim->events();
                sim->clear_events();
                for (const json& e : events) {
                    dispatch_event(e);
                    if (!sim) break; // a page change ended the match
                }
            }
        }
        // Dispatch may have dropped the match or the arena, so both are tested again before use.
        if (!sim || !arena) return;
        const std::string phase = sim->phase();
        // The sidebar is rebuilt once on entering each of these three phases. The end phases leave
        // both it and sidebar_phase alone, so the prep that follows "live" still counts as a
        // change.
        if (sidebar_phase != phase && (phase == "prep" || phase == "countdown" || phase == "live")) {
            // An online match runs on under a modal, so the next prep can arrive with one open; it
            // is closed here and the last point's effects are cleared.
            if (net && phase == "prep") {
                if (modal) canvas_->free_layer(modal);
                modal = nullptr;
                menu_open = false;
                arena->reset_effects();
            }
            build_sidebar();
            sidebar_phase = phase;
            refresh_ui();
        }
        // A zero step still syncs the arena but holds its animation while a modal freezes a local
        // match; the cap keeps one slow frame from making a large jump.
        arena->sync(selected, (modal && !net) ? 0.0 : std::min(dt, ARENA_DT_CAP));
        if (touch_ui) {
            touch_ui->reorder_cards();
            touch_ui->overlay_redraw();
        }
        refresh_time += dt;
        if (refresh_time > REFRESH_PERIOD) {
            refresh_ui();
            refresh_time = 0;
        }
    }
    // 6.
    count_capture_frame();
}

// Turns uneven frame times into whole steps of STEP and carries the remainder to the next frame. A
// NaN or infinite dt is refused, since it would spoil the accumulator.
void Main::advance_local_simulation(double dt) {
    if (!sim || !std::isfinite(dt) || dt <= 0) return;
    // Time above the cap is dropped, so after a long stall the match falls behind instead of
    // running a burst of steps.
    simulation_accumulator = std::min(simulation_accumulator + dt, ACCUMULATOR_CAP);
    // The margin lets a step run when rounding leaves the sum a hair under STEP; the subtraction
    // can then fall just below zero, hence the max with 0.
    while (simulation_accumulator + STEP_MARGIN >= STEP) {
        sim->step(STEP);
        simulation_accumulator = std::max(0.0, simulation_accumulator - STEP);
        // Stops at the step that ends the point and drops the leftover time, so none of it leaks
        // into the next one.
        if (match_over(sim->phase())) {
            simulation_accumulator = 0;
            break;
        }
    }
}

// Turns one simulation event into sound, effects and text. Missing fields fall back to defaults
// and an unknown type does nothing. A handler may end the match, so callers must test sim again
// afterwards.
void Main::dispatch_event(const json& e) {
    if (!e.is_object()) return;
    const std::string type = e.value("type", std::string());
    auto sound = [this](const char* name, double gain) {
        if (audio) audio->sound(name, gain);
    };
    if (type == "emote") {
        MatchEmotes::receive(*this, e);
    } else if (type == "voice_reset") {
        if (audio) audio->reset_callouts();
        start_buzzer_point = -1;
    } else if (type == "communication") {
        if (audio) audio->queue_tactical(e);
    } else if (type == "power") {
        toast(e.value("text", std::string()));
        sound("depart", 0.4);
    } else if (type == "power_hit") {
        if (arena) arena->power_trace(e.value("from", json()), e.value("to", json()));
        sound("tir", 0.8);
    } else if (type == "shot") {
        sound("tir", 0.5);
    } else if (type == "impact") {
        const json incoming = e.contains("incoming") ? e["incoming"] : json::array({0.0, 0.0, -1.0});
        // A missing or non-numeric bunker becomes -1.
        const int bunker = e.contains("bunker") && e["bunker"].is_number() ? e["bunker"].get<int>() : -1;
        if (arena) arena->impact(e.value("pos", json()), e.value("team", 0), bunker, incoming);
        sound("impact", 0.35);
    } else if (type == "elimination") {
        // A false start clears the waiting voice lines and plays its own sound; it queues no
        // callout and draws no player impact.
        if (e.value("false_start", false)) {
            if (audio) audio->reset_callouts();
            sound("voice_out", 1.0);
        } else {
            if (e.contains("callout") && audio) {
                audio->queue_callout(e.value("callout", std::string()), e.value("count", 0));
            }
            if (touch_ui) touch_ui->overlay_player_impact(e.value("pos", json()));
        }
    } else if (type == "ammo_alert") {
        const int id = e.value("id", -1);
        // Only ids 0 to 4 raise the alert; a missing id reads as -1 and is ignored.
        if (id >= 0 && id < 5) {
            sound("bip", 1.0);
            const json stats = sim ? sim->player_stats(id) : json::object();
            const std::string name = stats.is_object() ? stats.value("nom", std::string()) : std::string();
            toast(name + (e.value("level", std::string()) == "low" ? " · 30 billes : tirs par deux"
                                                                   : " · dernier pot : 5 billes/s"));
        }
    } else if (type == "start") {
        if (point_end_cue) point_end_cue->cancel();
        // Point number and start time are stored together; "voice_reset" sets the number back to
        // -1.
        start_buzzer_point = sim ? sim->point_number() : -1;
        start_buzzer_usec = monotonic_usec();
        if (audio) audio->reset_callouts();
        sound("start_beep", 1.0);
        toast("GO !");
    } else if (type == "countdown") {
        // Without a numeric "remaining" the phase clock is rounded up, so 2.3 seconds left counts
        // as 3.
        int remaining = 0;
        if (e.contains("remaining") && e["remaining"].is_number())
            remaining = e["remaining"].get<int>();
        else if (sim)
            remaining = static_cast<int>(std::ceil(sim->phase_time()));
        if (audio) audio->countdown_voice(remaining);
    } else if (type == "prep_warning") {
        sound("bip", 1.0);
        QPointer<Main> self(this);
        // The second beep comes 240 ms after the first. The audio is looked up again when the
        // timer fires, as it may be gone by then.
        QTimer::singleShot(240, this, [self] {
            if (self && self->audio) self->audio->sound("bip", 1.0);
        });
        toast("Terminez vos plans : départ automatique dans deux minutes.");
    } else if (type == "point_end" || type == "match_end") {
        // The challenges are settled here, so a point whose result never shows keeps them; the
        // result panel reads the same cache.
        MatchReport::settle(*this);
        if (e.value("towel", false)) {
            if (audio) audio->reset_callouts();
            if (point_end_cue) point_end_cue->start(true); // it shows the result when it ends
        } else {
            // Only winner 0 gets "victoire"; any other value, or none, gets "buzzer". The result
            // shows only if the match is still in an end phase.
            sound(e.value("winner", -1) == 0 ? "victoire" : "buzzer", 1.0);
            if (sim && match_over(sim->phase())) show_result();
        }
    }
}

} // namespace velkora
