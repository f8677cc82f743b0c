#pragma once
// Team play: covering a moving team-mate, team roles and the side's speech lines.
#include <string>

namespace velkora {

class Simulation;
struct SimPlayer;
struct Vec2;

class Teamplay {
public:
    static const char* line(const std::string& kind); // the text of a speech kind, "" when unknown
    static void initialize(SimPlayer& p);
    static bool say(Simulation& sim, SimPlayer& p, const char* kind);
    static bool available(const Simulation& sim, const SimPlayer& p);
    static bool supporting(Simulation& sim, SimPlayer& p);
    static void tick(Simulation& sim, SimPlayer& p);
    static void cover_move(Simulation& sim, SimPlayer& mover);
    static int threat_for(Simulation& sim, SimPlayer& p, const SimPlayer& mover);
    static int target(Simulation& sim, SimPlayer& p);
    static double position_bonus(const Simulation& sim, const SimPlayer& p, Vec2 candidate);
    static void motivate(Simulation& sim, int team, const char* kind, int preferred = -1);
};

} // namespace velkora
