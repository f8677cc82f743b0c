#pragma once
// The user's settings and match profile ("profil.json") and the menu-music switch
// ("menu-music.cfg"): reading with key-by-key normalisation, and the record that is written.
#include <cstddef>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;

// The main object's members that the preferences mirror.
struct PreferenceState {
    bool touch_mode = true;
    double volume = 0.55;
    bool muted = false;
    bool music_enabled = true;
    int level = 1;
    int selected_layout = 0;
    std::string preferred_layout_id;
    int match_format = 4;
    bool match_counted = false;
    json profile = {{"matches", 0}, {"wins", 0}, {"best_hits", 0}};
    json captain_avatars = json::object();
};

class Preferences {
public:
    // The validated record of one preferences file, or null when the file is rejected as a whole
    // (missing, not JSON, not an object, a non-numeric setting, a broken profile).
    static json read_preferences(const std::filesystem::path& path);
    static bool valid(const json& record);

    // "on" exactly gives true, any other content false; false when the file is absent.
    static bool read_menu_music(const std::filesystem::path& path, bool& enabled);

    // Applies a validated record key by key; `layout_count` is the catalogue size at that moment.
    static void apply(const json& record, PreferenceState& state, std::size_t layout_count);

    // The record written to "profil.json", in its fixed key order.
    static nlohmann::ordered_json record(const PreferenceState& state, const std::string& layout_id);
    // Tab-indented text of a record.
    static std::string text(const nlohmann::ordered_json& record);
};

} // namespace velkora
