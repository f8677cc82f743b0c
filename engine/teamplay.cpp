#include "engine/teamplay.h"

#include "engine/simulation.h"

namespace velkora {

// Covering fire, role bonuses and the speech lines are filled in with the team-play component;
// until then nobody covers a mate and the sides stay silent.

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

bool Teamplay::say(Simulation&, SimPlayer&, const char*) {
    return false;
}

bool Teamplay::available(const Simulation&, const SimPlayer&) {
    return false;
}

bool Teamplay::supporting(Simulation&, SimPlayer& p) {
    p.support_id = -1;
    return false;
}

void Teamplay::tick(Simulation&, SimPlayer&) {}

void Teamplay::cover_move(Simulation&, SimPlayer&) {}

int Teamplay::threat_for(Simulation&, SimPlayer&, const SimPlayer&) {
    return -1;
}

int Teamplay::target(Simulation&, SimPlayer&) {
    return -1;
}

double Teamplay::position_bonus(const Simulation&, const SimPlayer&, Vec2) {
    return 0.0;
}

void Teamplay::motivate(Simulation&, int, const char*, int) {}

} // namespace velkora
