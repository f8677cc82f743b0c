#pragma once
// The club packet of a network match (NetRavu): a team's five starter ids, name and outfit,
// with or without their player records. Packets come from peers and room files, so each one
// is checked key by key against the receiver's catalogue before it is turned into players.
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;

class Simulation;

class NetRavu {
public:
    static constexpr std::size_t MAX_NAME = 24;
    static constexpr std::size_t MAX_PLAYER_TEXT = 60;

    // `catalogue`: player id -> player record (the receiver's).
    static bool valid(const json& club, const json& catalogue);
    // The five player records of a validated club. `trusted`: the packet's attributes win.
    static json resolve(const json& club, const json& catalogue, bool trusted);
    // A team of the simulation as a packet with its five full player records.
    static json of_team(const Simulation& sim, int team);

    static bool valid_outfit(const json& outfit);
};

} // namespace velkora
