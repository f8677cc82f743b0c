#pragma once
// A coach's command message: {type "command", seq, kind, slot, value, point, phase}.
// Commands travel in the sender's perspective; the room turns team 1's points and ids back.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

struct NetCommand {
    std::int64_t seq = 0; // 1 for the first command of a connection, then +1
    std::string kind;     // "ready", "plan", "order"...
    int slot = 0;         // 0 to 4, the player's place in the coach's team
    nlohmann::json value; // per kind; null when the kind takes none
    int point = 1;        // the coach's point number
    std::string phase;    // the coach's phase

    nlohmann::json to_message() const {
        return {{"type", "command"}, {"seq", seq},     {"kind", kind},  {"slot", slot},
                {"value", value},    {"point", point}, {"phase", phase}};
    }
};

} // namespace velkora
