/*
 * Admits a command only if its number rises and a token is left; refill, driven by elapsed
 * seconds, restores tokens up to the cap.
 */
#include "online/command_admission.h"

#include <algorithm>

namespace velkora {

bool CommandAdmission::admit(const nlohmann::json& seq) {
    std::int64_t s;
    if (seq.is_number_unsigned()) {
        // Checked before the cast, which would turn larger values negative.
        if (seq.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return false;
        s = static_cast<std::int64_t>(seq.get<std::uint64_t>());
    } else if (seq.is_number_integer()) {
        s = seq.get<std::int64_t>();
    } else {
        return false;
    }
    // A refusal changes nothing, so the same number can pass after a refill.
    if (s <= floor || tokens < 1.0) return false;
    floor = s;
    tokens -= 1.0;
    return true;
}

void CommandAdmission::refill(double dt) {
    if (dt > 0.0) tokens = std::min(TOKENS, tokens + dt * REFILL_PER_S);
}

} // namespace velkora
