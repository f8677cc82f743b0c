// The loader sound when a player of the local side starts a reload.
#include <QWidget>

#include "engine/simulation.h"
#include "shell/main.h"

namespace velkora {

void Main::check_reload_cues() {
    if (!sim || modal || sim->phase() != "live") return;
    const Simulation* s = sim->simulation();
    if (!s) return;
    const std::string point = sim->match_id() + ":" + std::to_string(sim->point_number());
    if (point != reload_notice_point) {
        reload_notice_point = point;
        reload_notice_seen.clear();
    }
    for (const SimPlayer& p : s->players) {
        if (p.team != 0 || !p.alive || !p.reloading()) continue;
        // A reload that starts within 0.4 s of another cue is marked seen and stays silent.
        if (!reload_notice_seen.insert(std::to_string(p.id) + ":" + std::to_string(p.reload_serial)).second)
            continue;
        if (audio && elapsed - audio->last_start("loader_empty") > 0.4) audio->sound("loader_empty", 0.7);
    }
}

} // namespace velkora
