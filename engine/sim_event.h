#pragma once
// SimEvent: one entry of the simulation's event list, a fixed record (no heap use) whose
// to_json writes the keys of its type.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/fixed.h"
#include "engine/vec.h"

namespace velkora {

enum class EventType {
    VoiceReset,
    Emote,
    Countdown,
    StartTiming,
    Start,
    Order,
    PrepWarning,
    Shot,
    Impact,
    Elimination,
    PointEnd,
    MatchEnd,
    AmmoAlert,
    Communication,
    Power,
    PowerHit,
};

const char* event_type_name(EventType t);
bool event_type_from_name(std::string_view name, EventType& out);

struct SimEvent {
    EventType type = EventType::VoiceReset;
    int id = -1;       // order, shot, elimination, ammo_alert, communication, power, power_hit
    int team = -1;     // emote, start_timing, impact
    int remaining = 0; // countdown
    int bunker = -1;   // impact
    int shooter = -1;  // elimination
    int count = 0;     // elimination
    int winner = -1;   // point_end, match_end
    int enemy = -1;    // communication "position"
    bool false_start = false;
    bool towel = false;     // written only when true
    bool has_reason = true; // match_end at the clock's end carries only `winner`
    Vec2 pos;               // order, shot
    Vec3 pos3;              // impact, elimination: written as `pos`
    Vec3 incoming;          // impact
    Vec3 from, to;          // power_hit
    double expires = 0;     // communication
    FixedStr<24> code;      // emote
    FixedStr<24> result;    // start_timing
    FixedStr<24> kind;      // order, communication
    FixedStr<24> callout;   // elimination
    FixedStr<24> level;     // ammo_alert
    FixedStr<24> zone;      // communication "position"
    FixedStr<192> reason;   // point_end, match_end
    FixedStr<192> text;     // power

    static SimEvent of(EventType t) {
        SimEvent e;
        e.type = t;
        return e;
    }
    const char* type_name() const { return event_type_name(type); }
};

nlohmann::json to_json(const SimEvent& e);
// Checks `type` and every key of that type; false with a French message otherwise.
bool from_json(const nlohmann::json& j, SimEvent& e, std::string* error = nullptr);

} // namespace velkora
