#pragma once
// The four short messages a coach may send the other side between points: code and text, in the
// order the picker shows them. The simulation accepts only these codes.
#include <array>
#include <string_view>

namespace velkora {

struct EmoteEntry {
    const char* code;
    const char* text;
};

class Emotes {
public:
    static constexpr std::array<EmoteEntry, 4> TABLE{{
        {"ready", "ON EST PRÊTS !"},
        {"gg", "BIEN JOUÉ !"},
        {"challenge", "À VOUS DE JOUER !"},
        {"wink", "ON VOUS ATTEND…"},
    }};

    // The entry of `code`, or null for an unknown code.
    static constexpr const EmoteEntry* find(std::string_view code) {
        for (const EmoteEntry& e : TABLE)
            if (code == e.code) return &e;
        return nullptr;
    }
    static constexpr bool known(std::string_view code) { return find(code) != nullptr; }
};

inline constexpr const auto& EMOTES = Emotes::TABLE;

} // namespace velkora
