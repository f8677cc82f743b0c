#pragma once
// The acceptance of the game's terms on this device: "game-terms.cfg" in the per-user folder,
// section "terms", key "version".
#include <filesystem>
#include <string>

namespace velkora {

class GameTerms {
public:
    static constexpr const char* VERSION = "game-2026-10-09";
    static constexpr const char* FILE = "game-terms.cfg";
    // True when the file holds the current version.
    static bool accepted();
    static bool accepted(const std::filesystem::path& file);
};

} // namespace velkora
