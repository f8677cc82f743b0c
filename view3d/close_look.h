#pragma once
// The close-up camera of the live test mode: on the team 0 figure nearest a bunker during play (low
// and near team 0's start base while waiting).
namespace velkora {

class Arena;
class Simulation;

// Turns the arena's camera into a close perspective view; false when there is nothing to look at.
bool close_look(Arena& arena, const Simulation& sim);

} // namespace velkora
