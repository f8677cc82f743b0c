#pragma once
// The state frame of a network match in one coach's perspective (team 0 or 1), built from the
// room's simulation as a record. The room streams the same content through FrameWriter, which
// writes the encoded bytes directly; this record form serves the init and the checks.
#include <array>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;

class Simulation;
struct SimEvent;

class StateFrame {
public:
    static constexpr std::size_t MAX_BALLS = 4096;
    static constexpr std::size_t MAX_PATH = 2048;
    static constexpr std::size_t MAX_VAULTS = 128;
    static constexpr std::size_t MAX_BENCH = 8;

    // The fifteen simulation fields every frame copies.
    static const std::array<const char*, 15> FRAME_FIELDS;

    // The frame for team 0 or 1; `ready` and `next_ready` as the room holds them (team 0 first).
    static json build(const Simulation& sim, std::int64_t seq, int team, const std::array<bool, 2>& ready,
                      const std::array<bool, 2>& next_ready);

    // An event as team 1 or team 0 receives it, or null when that team does not get it (the
    // other team's communication events).
    static json route_event(const SimEvent& event, int team);
    static bool routed_to(const SimEvent& event, int team);
    // Delivery of a frame: reliable when an event other than shot or impact rides with it.
    static bool needs_reliable(const SimEvent& event);
};

} // namespace velkora
