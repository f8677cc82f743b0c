/*
 * Pairs a moving or reloading player with a team-mate who covers him, and issues the side's speech
 * events. cover_move() chooses the partner and stores the link in his support_id; supporting()
 * checks that link on later calls and clears it once it no longer holds. threat_for() supplies the
 * opponent to watch, both for the choice and afterwards through target(). The class keeps no state
 * of its own: everything lives in the players and the simulation.
 */
#include "engine/teamplay.h"

#include <cmath>

#include "engine/simulation.h"

namespace velkora {

namespace {
// Only a side coached by a person speaks: team 0, and team 1 in a network match.
bool may_speak(const Simulation& sim, int team) {
    return sim.coached(team);
}

void speak(Simulation& sim, const SimPlayer& p, const char* kind, double shown) {
    SimEvent& e = sim.push_event(EventType::Communication);
    e.id = p.id;
    e.kind = kind;
    e.expires = sim.point_time + shown;
}
} // namespace

const char* Teamplay::line(const std::string& kind) {
    static const std::pair<const char*, const char*> LINES[] = {
        {"position", "Position!"},         {"reload", "Je recharge !"}, {"advance", "J’avance !"},
        {"request", "Couvre-moi !"},       {"cover", "Je te couvre !"}, {"captain", "Avance, je te couvre !"},
        {"push", "Go, go, go! Let’s go!"}, {"solid", "Stay solid!"},    {"celebrate", "Yeah! We did it!"}};
    for (const auto& [k, text] : LINES)
        if (kind == k) return text;
    return "";
}

void Teamplay::initialize(SimPlayer& p) {
    p.support_id = -1;
    p.support_until = 0.0;
    p.support_announced = false;
    p.speech_text = "";
    p.speech_until = 0.0;
    p.speech_next = 0.0;
}

// Returns false without side effects when the line is refused, so a caller can try again later.
bool Teamplay::say(Simulation& sim, SimPlayer& p, const char* kind) {
    if (sim.phase != "live" || !may_speak(sim, p.team) || !p.alive || sim.point_time < p.speech_next)
        return false;
    // A motivation line holds the side's other lines for a while.
    for (const SimPlayer& q : sim.players)
        if (q.team == p.team && q.speech_until > sim.point_time + 0.9) return false;
    p.speech_text = "";
    p.speech_until = 0.0;
    // The player's own next line has to wait 8 seconds, while the event itself expires after 2.5.
    p.speech_next = sim.point_time + 8.0;
    speak(sim, p, kind, 2.5);
    return true;
}

// A helper must be standing still, free of manual orders and able to fire at once, with at least
// 20 rounds left.
bool Teamplay::available(const Simulation& sim, const SimPlayer& p) {
    return !sim.manual_only(p.team) && p.alive && p.path.empty() && !p.jumping() && !p.reloading() &&
           p.ammo >= 20 && !p.shooting_paused && !p.fire_order && p.mode == "auto" &&
           sim.point_time >= p.manual_until && p.power_active.empty() && p.suppressed < 0.5;
}

// This is a check with a side effect: a link that has expired or lost its purpose is cleared here,
// which frees the player for another mate.
bool Teamplay::supporting(Simulation& sim, SimPlayer& p) {
    if (p.support_id == -1) return false;
    const SimPlayer* mate = sim.player(p.support_id);
    if (!available(sim, p) || sim.point_time >= p.support_until || !mate || !mate->alive ||
        (mate->path.empty() && !mate->reloading()) || !mate->power_active.empty()) {
        p.support_id = -1;
        return false;
    }
    return true;
}

void Teamplay::tick(Simulation& sim, SimPlayer& p) {
    // The flag takes the result of say(), so a refused announcement is tried again on the next
    // tick while the support lasts.
    if (supporting(sim, p) && !p.support_announced)
        p.support_announced = say(sim, p, p.role == "captain" ? "captain" : "cover");
}

void Teamplay::cover_move(Simulation& sim, SimPlayer& mover) {
    if ((mover.path.empty() && !mover.reloading()) || sim.point_time < 5.0) return;
    if (sim.alive_count(1 - mover.team) == 0) return;
    // One helper per mover is enough; asking supporting() also drops a stale link before it can
    // block a new one.
    for (SimPlayer& q : sim.players)
        if (q.support_id == mover.id && supporting(sim, q)) return;
    SimPlayer* chosen = nullptr;
    int threat = -1;
    double best = 0;
    for (SimPlayer& q : sim.players) {
        if (q.team != mover.team || q.id == mover.id || !available(sim, q) || supporting(sim, q)) continue;
        const int t = threat_for(sim, q, mover);
        if (t < 0) continue;
        // Role outweighs distance at short range: a back 10 m away scores 12 - 1.5 = 10.5, a
        // captain 4 m away 8 - 0.6 = 7.4.
        const double value = (q.role == "back" ? 12.0 : (q.role == "captain" ? 8.0 : 0.0)) -
                             0.15 * q.pos.distance_to(mover.pos);
        // Scores can be negative, so the first candidate is accepted whatever his value.
        if (!chosen || value > best) {
            chosen = &q;
            threat = t;
            best = value;
        }
    }
    if (!chosen) {
        say(sim, mover, "advance");
        return;
    }
    SimPlayer& c = *chosen;
    c.support_id = mover.id;
    c.support_until = sim.point_time + 7.0;
    c.support_announced = false;
    c.think = 0;
    c.target = threat;
    // The ages restart with the new target, so nothing gathered on the previous one carries over.
    c.target_age = c.aim_age = 0;
    c.was_visible = false;
    c.snap = 0;
    say(sim, mover, "request");
}

// Finds the opponent p should watch while mover is exposed, or -1 when p can see none in range. A
// player behind cover is also tried from his peek position, since the direct line may be blocked
// by that cover.
int Teamplay::threat_for(Simulation& sim, SimPlayer& p, const SimPlayer& mover) {
    // A mover on a path is judged at the midpoint between his position and destination, a
    // stationary one where he stands.
    const Vec2 exposed = mover.path.empty() ? mover.pos : (mover.pos + mover.dest) * 0.5;
    const double eye = 0.88 * p.standing;
    const double mover_h = 0.65 * mover.standing;
    int best = -1;
    double best_value = 0;
    for (SimPlayer& q : sim.players) {
        if (!q.alive || q.team == p.team || q.pos.distance_to(p.pos) > sim.rules.portee_m) continue;
        const double aim = 0.65 * q.height + q.lift;
        bool seen = sim.line_clear(p.pos, eye, q.pos, aim);
        if (!seen && p.cover >= 0) seen = sim.line_clear(sim.find_peek(p, q.pos, aim), eye, q.pos, aim);
        if (!seen) continue;
        const double his_eye = 0.88 * q.standing;
        const bool threatens =
            sim.line_clear(q.pos, his_eye, exposed, mover_h) || sim.line_clear(q.pos, his_eye, mover.dest, mover_h);
        // The 24 points put danger before distance: a threatening opponent 20 m away scores 44,
        // while one who does not threaten can reach 40 at most.
        const double value = 40.0 - q.pos.distance_to(exposed) + (threatens ? 24.0 : 0.0);
        if (best < 0 || value > best_value) {
            best = q.id;
            best_value = value;
        }
    }
    return best;
}

int Teamplay::target(Simulation& sim, SimPlayer& p) {
    const SimPlayer* mate = sim.player(p.support_id);
    return mate ? threat_for(sim, p, *mate) : -1;
}

double Teamplay::position_bonus(const Simulation& sim, const SimPlayer& p, Vec2 candidate) {
    const double W = sim.rules.largeur_m;
    if (p.role == "snake") {
        double rail_x = 0, off = 0;
        bool found = false;
        for (const Obstacle& m : sim.modules) {
            if (m.type != "snake" || m.h > 0.85) continue;
            const double d = std::fabs(m.x - W / 2);
            // Low snake modules count only when more than a fifth of the width from the centre
            // line, and the outermost sets the rail.
            if (d > 0.2 * W && (!found || d > off)) {
                found = true;
                off = d;
                rail_x = m.x;
            }
        }
        return found ? -0.85 * std::fabs(candidate.x - rail_x) : 0.0;
    }
    // Team 0 advances towards smaller y and team 1 towards larger y, so 4 m of progress is worth 1
    // for either side.
    if (p.role == "front") return 0.25 * (p.team == 0 ? p.pos.y - candidate.y : candidate.y - p.pos.y);
    if (p.role == "captain") return -0.25 * std::fabs(candidate.x - W / 2);
    return 0.0;
}

void Teamplay::motivate(Simulation& sim, int team, const char* kind, int preferred) {
    if (!may_speak(sim, team)) return;
    SimPlayer* speaker = sim.player(preferred);
    // An unusable preferred speaker is replaced by the first living player of the team.
    if (!speaker || !speaker->alive || speaker->team != team) {
        speaker = nullptr;
        for (SimPlayer& q : sim.players)
            if (q.alive && q.team == team) {
                speaker = &q;
                break;
            }
    }
    if (!speaker) return;
    speaker->speech_text = line(kind);
    // say() lets lines through again in the last 0.9 seconds of this time, so the rest of the side
    // is silent for about 3.1 seconds.
    speaker->speech_until = sim.point_time + 4.0;
    speaker->speech_next = sim.point_time + 8.0;
    speak(sim, *speaker, kind, 12.0);
}

} // namespace velkora
