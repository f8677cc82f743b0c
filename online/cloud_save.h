#pragma once
// The save set that the cloud synchronisation moves as one: the four save files of the user data
// folder, their hash, the checks a set must pass before it is installed, and the install itself.
#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

class CloudSave {
public:
    using json = nlohmann::json;

    static constexpr std::array<const char*, 4> NAMES = {"ravu.json", "profil.json", "strategies.json",
                                                         "layouts-personnels.json"};
    static constexpr const char* BACKUPS = "cloud-backups";
    static constexpr int KEPT_BACKUPS = 5;

    // The files of `folder` that exist and parse to an object or a list; "ravu.json" is then the
    // live club state (when `club_state` is an object).
    static json local_save(const std::filesystem::path& folder, const json& club_state);
    // Lower-case hex SHA-256 of the compact JSON text, keys sorted at every level.
    static std::string hash(const json& set);

    // Each file of a set against its own loader's check; `preferences_valid` checks "profil.json".
    static bool valid_set(const json& set, const std::function<bool(const json&)>& preferences_valid);

    // True when one of the four files exists in `folder`.
    static bool any_file(const std::filesystem::path& folder);
    // Copies the four files of `folder` that exist to "cloud-backups/<stamp>/", keeping the newest
    // KEPT_BACKUPS folders. False when nothing could be kept although a file existed.
    static bool keep_local_copy(const std::filesystem::path& folder);

    // Writes each file of the set through its ".before-cloud" copy and ".cloud-tmp", then moves
    // them over the files. A failed move puts back the files already moved, so either the whole
    // set is installed or the old files stay.
    static bool install(const std::filesystem::path& folder, const json& set);

    // Test hook: the move of the n-th file (0-based) fails; −1 for none.
    static int fail_move_at;
};

} // namespace velkora
