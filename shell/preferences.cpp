/*
 * Turns the preferences file into a PreferenceState and back. A record that was read first passes
 * valid, which rejects the file as a whole, and then apply, which fits each setting into its
 * range. apply relies on that earlier check, because it converts the numeric settings without
 * testing their type. In the other direction, record builds the ordered object and text serialises
 * it.
 */
#include "shell/preferences.h"

#include <algorithm>
#include <cmath>

#include "platform/files/json_text.h"
#include "platform/files/save_file.h"
#include "shell/captain_avatar.h"

namespace velkora {

namespace {
bool finite_number(const json& v) {
    return v.is_number() && std::isfinite(v.get<double>());
}

// int() of a finite number without overflow: out-of-range values saturate first.
long long to_int(const json& v) {
    const double d = std::clamp(v.get<double>(), -1e15, 1e15);
    return static_cast<long long>(std::trunc(d));
}
} // namespace

bool Preferences::valid(const json& record) {
    // A wrong type in muted or layout_id does not reject the file; apply then keeps the state's
    // value.
    if (!record.is_object()) return false;
    for (const char* key : {"volume", "level", "layout", "match_format"}) {
        // operator[] on a const json needs the key to exist, so contains comes first.
        if (record.contains(key) && !finite_number(record[key])) return false;
    }
    if (record.contains("profile")) {
        const json& p = record["profile"];
        if (!p.is_object()) return false;
        // Unknown profile entries count too: one text value among them rejects the whole record.
        for (const auto& [k, v] : p.items()) {
            if (!finite_number(v)) return false;
        }
    }
    return true;
}

json Preferences::read_preferences(const std::filesystem::path& path) {
    std::string text;
    if (!files::read_text(path, text, 4u << 20)) return nullptr;
    json record = files::parse_json(text);
    if (record.is_discarded() || !valid(record)) return nullptr;
    return record;
}

bool Preferences::read_menu_music(const std::filesystem::path& path, bool& enabled) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;
    std::string text;
    // A file that exists but cannot be read counts as off, and the call still returns true.
    if (!files::read_text(path, text, 64)) text.clear();
    enabled = text == "on";
    return true;
}

void Preferences::apply(const json& r, PreferenceState& s, std::size_t layout_count) {
    if (r.contains("volume")) s.volume = std::clamp(r["volume"].get<double>(), 0.0, 1.0);
    if (r.contains("muted") && r["muted"].is_boolean()) s.muted = r["muted"].get<bool>();
    if (r.contains("level")) s.level = static_cast<int>(std::clamp<long long>(to_int(r["level"]), 0, 2));
    if (r.contains("layout")) {
        // With 5 layouts a stored 9 becomes 4; with none the index is 0, which keeps the clamp's
        // upper bound from falling below its lower one.
        const long long last = layout_count > 0 ? static_cast<long long>(layout_count) - 1 : 0;
        s.selected_layout = static_cast<int>(std::clamp<long long>(to_int(r["layout"]), 0, last));
    }
    if (r.contains("layout_id") && r["layout_id"].is_string()) s.preferred_layout_id = r["layout_id"];
    // Unlike the settings above, a missing match_format or match_counted does not keep the state's
    // value: it becomes 4 or false.
    s.match_format = (r.contains("match_format") && r["match_format"].get<double>() == 2.0) ? 2 : 4;
    s.match_counted =
        r.contains("match_counted") && r["match_counted"].is_boolean() && r["match_counted"].get<bool>();
    if (r.contains("profile")) {
        for (const char* key : {"matches", "wins", "best_hits"}) {
            if (r["profile"].contains(key))
                s.profile[key] = std::max<long long>(0, to_int(r["profile"][key]));
        }
    }
    s.captain_avatars = CaptainAvatar::clean(r.contains("captain_avatars") ? r["captain_avatars"] : json());
}

nlohmann::ordered_json Preferences::record(const PreferenceState& s, const std::string& layout_id) {
    nlohmann::ordered_json r;
    r["touch_mode"] = true;
    r["volume"] = s.volume;
    r["muted"] = s.muted;
    r["level"] = s.level;
    r["layout"] = s.selected_layout;
    r["layout_id"] = layout_id;
    r["match_format"] = s.match_format;
    r["match_counted"] = s.match_counted;
    nlohmann::ordered_json profile;
    for (const char* key : {"matches", "wins", "best_hits"})
        profile[key] = s.profile.value(key, 0);
    r["profile"] = profile;
    // The state holds a plain json, so the avatars go through text to become an ordered_json.
    r["captain_avatars"] = nlohmann::ordered_json::parse(s.captain_avatars.dump());
    return r;
}

std::string Preferences::text(const nlohmann::ordered_json& record) {
    return record.dump(1, '\t');
}

} // namespace velkora
