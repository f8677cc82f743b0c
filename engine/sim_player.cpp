/*
 * Converts players, balls and match counters between their structs and JSON. For a player, one
 * macro list of field names drives both directions, and the overloads of put and get are picked by
 * each field's type, so a type used in the list needs one of each. The readers fill a local record
 * and assign it to the caller's only when all checks have passed, so a refusal never leaves a
 * half-read one. The player's attributes are derived from the stats object and are worked out
 * again whenever a record brings one.
 */
#include "engine/sim_player.h"

#include <cmath>

namespace velkora {

using nlohmann::json;

namespace {

// Writers by field type.
void put(json& j, const char* k, int v) {
    j[k] = v;
}
void put(json& j, const char* k, double v) {
    j[k] = v;
}
// Without this overload a bool would be promoted to int and written as 0 or 1, which the boolean
// reader refuses.
void put(json& j, const char* k, bool v) {
    j[k] = v;
}
template <std::size_t N> void put(json& j, const char* k, const FixedStr<N>& v) {
    j[k] = v.str();
}
void put(json& j, const char* k, Vec2 v) {
    j[k] = to_json_value(v);
}
void put(json& j, const char* k, const PathList& v) {
    // Starting from an explicit array makes an empty path come out as [] and not null; the reader
    // accepts nothing but an array.
    json a = json::array();
    for (const Vec2& p : v)
        a.push_back(to_json_value(p));
    j[k] = std::move(a);
}
void put(json& j, const char* k, const VaultList& v) {
    json a = json::array();
    for (const VaultJump& q : v)
        a.push_back({{"from", to_json_value(q.from)}, {"to", to_json_value(q.to)}, {"height", q.height}});
    j[k] = std::move(a);
}

// Readers: false when the value has another type.
bool get(const json& v, int& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!std::isfinite(d)) return false;
    // Rounds to the nearest integer, halves away from zero: 2.6 gives 3 and -0.5 gives -1. A whole
    // number sent as a real therefore reads back unchanged.
    out = static_cast<int>(std::llround(d));
    return true;
}
// As with the events' number reader, out can be non-finite after a false return; the callers here
// read into temporaries.
bool get(const json& v, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return std::isfinite(out);
}
bool get(const json& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}
template <std::size_t N> bool get(const json& v, FixedStr<N>& out) {
    if (!v.is_string()) return false;
    out = v.get_ref<const std::string&>();
    return true;
}
bool get(const json& v, Vec2& out) {
    return read_point(v, out);
}
bool get(const json& v, PathList& out) {
    // The length is tested before any point is read, so a list that is too long is refused whole
    // and not cut short.
    if (!v.is_array() || v.size() > MAX_PATH) return false;
    PathList tmp;
    for (const auto& e : v) {
        Vec2 p;
        if (!read_point(e, p)) return false;
        tmp.push_back(p);
    }
    out = tmp;
    return true;
}
bool get(const json& v, VaultList& out) {
    if (!v.is_array() || v.size() > MAX_VAULTS) return false;
    VaultList tmp;
    for (const auto& e : v) {
        VaultJump q;
        // e is const, and operator[] on a const object requires the key to exist, so presence is
        // checked before the three reads below.
        if (!e.is_object() || !e.contains("from") || !e.contains("to") || !e.contains("height")) return false;
        if (!read_point(e["from"], q.from) || !read_point(e["to"], q.to) || !get(e["height"], q.height))
            return false;
        tmp.push_back(q);
    }
    out = tmp;
    return true;
}

} // namespace

// Each name is both the struct member and, through #k, the JSON key, so renaming a member changes
// the record format. Adding a name makes its key mandatory: records written without it are then
// refused. The order decides which bad key is reported first, not the layout of the output, since
// nlohmann::json sorts object keys by default.
#define VELKORA_SIMPLAYER_KEYS(X)                                                                            \
    X(id)                                                                                                    \
    X(team) X(slot) X(human_controlled) X(role) X(mode) X(manual_until) X(manual_control) X(advance_seen) X( \
        status) X(pos) X(anchor) X(dest) X(path) X(vaults) X(face) X(speed) X(distance) X(trip_distance)     \
        X(manual_route) X(travel_mode) X(pending_move) X(pending_move_pos) X(cover) X(last_cover) X(         \
            crawl_cover) X(breakout_distance) X(breakout_running) X(opening_lane) X(opening_until)           \
            X(report_arrival) X(report_arrival_used) X(alive) X(standing) X(height) X(stance) X(lift) X(     \
                jump_time) X(jump_duration) X(jump_from) X(jump_to) X(jump_height) X(dive) X(slide)          \
                X(slide_side) X(slide_used) X(endurance) X(recover) X(ammo) X(pods) X(reload) X(             \
                    reload_total) X(reload_serial) X(reload_attempted) X(reload_result) X(reload_rate)       \
                    X(cooldown) X(flash) X(target) X(target_age) X(fire_order) X(fire_point) X(fire_target)  \
                        X(shooting_paused) X(move_fire) X(suppressed) X(pressure) X(aim_age) X(acquire) X(   \
                            was_visible) X(peek) X(peek_age) X(peek_target) X(snap) X(cover_pause)           \
                            X(arrival_shots) X(reaction) X(think) X(advance) X(lane_point) X(lane_center) X( \
                                lane_origin) X(lane_age) X(lane_height) X(tracked_target) X(tracked_until)   \
                                X(tracked_point) X(tracked_height) X(shot_group_until) X(shot_group_bias)    \
                                    X(shot_group_dir) X(ammo_mode) X(ammo_burst) X(ammo_next_burst)          \
                                        X(ammo_last_alert) X(ammo_low_alert) X(support_id) X(support_until)  \
                                            X(support_announced)                                             \
                                                X(speech_text) X(speech_until) X(speech_next) X(power_burst) \
                                                    X(power_time) X(power_elapsed) X(power_next)             \
                                                        X(power_active) X(power_hits) X(power_goal)          \
                                                            X(shield) X(power_armed) X(power_target)         \
                                                                X(power_repath) X(dump_active)               \
                                                                    X(dump_returning) X(dump_manual_aim)     \
                                                                        X(dump_fire_paused) X(dump_target)   \
                                                                            X(dump_cover) X(dump_aim_target) \
                                                                                X(dump_time) X(dump_repath)  \
                                                                                    X(dump_goal)             \
                                                                                        X(dump_aim_point)    \
                                                                                        X(daily_dump_counted)

json to_json(const SimPlayer& p, bool with_stats) {
    json j = json::object();
// X(pos), for example, expands to put(j, "pos", p.pos).
#define VELKORA_PUT(k) put(j, #k, p.k);
    VELKORA_SIMPLAYER_KEYS(VELKORA_PUT)
#undef VELKORA_PUT
    if (with_stats) j["stats"] = p.stats;
    return j;
}

bool from_json(const json& j, SimPlayer& p, std::string* error) {
    // Names the offending key and tells a missing key from a mistyped one. It returns false so
    // that a caller can report and leave in one statement.
    auto fail = [&](const char* key, bool missing) {
        if (error)
            *error =
                std::string(missing ? "Clé de joueur absente : " : "Type de clé de joueur invalide : ") + key;
        return false;
    };
    if (!j.is_object()) {
        if (error) *error = "Joueur invalide.";
        return false;
    }
    // Starts from the current player, not a blank one: power_stall is not in the key list and
    // keeps its value, as do stats and attr when the record has no stats.
    SimPlayer q = p;
// The return leaves from_json itself, so reading stops at the first bad key. The braces give each
// expansion its own `it`.
#define VELKORA_GET(k)                                                                                       \
    {                                                                                                        \
        auto it = j.find(#k);                                                                                \
        if (it == j.end()) return fail(#k, true);                                                            \
        if (!get(*it, q.k)) return fail(#k, false);                                                          \
    }
    VELKORA_SIMPLAYER_KEYS(VELKORA_GET)
#undef VELKORA_GET
    if (auto it = j.find("stats"); it != j.end()) {
        if (!it->is_object()) return fail("stats", false);
        q.stats = *it;
        // attr is not a key of the record, so it has to follow stats here; otherwise new stats
        // would sit beside the old attributes.
        q.attr.read(q.stats);
    }
    p = std::move(q);
    return true;
}

// Resets everything first, so a key absent from the new stats gives the default (50 for vitesse)
// and not the value of whoever held the seat before. Stats that are not an object leave all the
// defaults.
void PlayerAttributes::read(const json& stats) {
    *this = PlayerAttributes{};
    if (!stats.is_object()) return;
    // Lenient, unlike the record readers: a missing, non-numeric or non-finite value is passed
    // over and the default stays.
    auto num = [&](const char* k, double& out) {
        auto it = stats.find(k);
        if (it != stats.end() && it->is_number() && std::isfinite(it->get<double>())) out = it->get<double>();
    };
    num("vitesse", vitesse);
    num("esquive", esquive);
    num("billes", billes);
    num("precision", precision);
    num("vision", vision);
    num("sang_froid", sang_froid);
    num("poteyage", poteyage);
    num("coordination", coordination);
    num("communication", communication);
    num("condition_physique", condition_physique);
    num("taille_cm", taille_cm);
    if (auto it = stats.find("nom"); it != stats.end() && it->is_string())
        nom = it->get_ref<const std::string&>();
    if (auto it = stats.find("prenom"); it != stats.end() && it->is_string())
        prenom = it->get_ref<const std::string&>();
    // An empty `special` object counts as no power, the same as an absent one.
    if (auto it = stats.find("special"); it != stats.end() && it->is_object() && !it->empty()) {
        const json& s = *it;
        if (auto t = s.find("type"); t != s.end() && t->is_string())
            power_type = t->get_ref<const std::string&>();
        if (auto t = s.find("nom"); t != s.end() && t->is_string())
            power_nom = t->get_ref<const std::string&>();
        // Without a number here the duration stays at 6, and likewise the targets below stay at 2.
        if (auto t = s.find("duration"); t != s.end() && t->is_number()) power_duration = t->get<double>();
        // The cast drops the fraction, so 2.9 gives 2, where the integer reader of the record
        // would give 3.
        if (auto t = s.find("targets"); t != s.end() && t->is_number())
            power_targets = static_cast<int>(t->get<double>());
        // The type alone makes a power: a `special` with only a `nom` stores that name but leaves
        // has_power false.
        has_power = !power_type.empty();
    }
}

// The list of pairs, each starting with a string, becomes a JSON object. The reader demands every
// key written here, so the two must change together.
json to_json(const Ball& b) {
    return {{"pos", to_json_value(b.pos)},
            {"prev", to_json_value(b.prev)},
            {"h", b.h},
            {"prev_h", b.prev_h},
            {"firing_pos", to_json_value(b.firing_pos)},
            {"dir", to_json_value(b.dir)},
            {"speed", b.speed},
            {"vz", b.vz},
            {"dist", b.dist},
            {"team", b.team},
            {"shooter", b.shooter},
            {"pressure_mask", b.pressure_mask},
            {"pressure_strength", b.pressure_strength}};
}

bool from_json(const json& j, Ball& b, std::string* error) {
    if (!j.is_object()) {
        if (error) *error = "Bille invalide.";
        return false;
    }
    Ball q;
    // All keys are checked for presence first, because j is const and its operator[] must not be
    // asked for a missing key.
    bool ok = j.contains("pos") && j.contains("prev") && j.contains("h") && j.contains("prev_h") &&
              j.contains("firing_pos") && j.contains("dir") && j.contains("speed") && j.contains("vz") &&
              j.contains("dist") && j.contains("team") && j.contains("shooter") &&
              j.contains("pressure_mask") && j.contains("pressure_strength");
    // The leading `ok &&` stops the evaluation before any lookup when a key was absent. The
    // numbers go through the same get overloads as the player's, so team, shooter and
    // pressure_mask are rounded when sent as reals.
    ok = ok && get(j["pos"], q.pos) && get(j["prev"], q.prev) && get(j["h"], q.h) &&
         get(j["prev_h"], q.prev_h) && get(j["firing_pos"], q.firing_pos) && get(j["dir"], q.dir) &&
         get(j["speed"], q.speed) && get(j["vz"], q.vz) && get(j["dist"], q.dist) && get(j["team"], q.team) &&
         get(j["shooter"], q.shooter) && get(j["pressure_mask"], q.pressure_mask) &&
         get(j["pressure_strength"], q.pressure_strength);
    if (!ok) {
        if (error) *error = "Bille invalide.";
        return false;
    }
    // The caller's ball changes only here, after every value has been read.
    b = q;
    return true;
}

json to_json(const MatchStatsRow& r) {
    return {{"hits", r.hits}, {"shots", r.shots}, {"moves", r.moves}, {"buzzers", r.buzzers}};
}

bool from_json(const json& j, MatchStatsRow& r) {
    if (!j.is_object()) return false;
    MatchStatsRow q;
    // Pairs each key with the address of its counter in the local row, so one loop body reads all
    // four. These keys must match those the writer uses.
    for (auto [k, out] :
         {std::pair{"hits", &q.hits}, {"shots", &q.shots}, {"moves", &q.moves}, {"buzzers", &q.buzzers}}) {
        auto it = j.find(k);
        if (it == j.end() || !get(*it, *out)) return false;
    }
    r = q;
    return true;
}

// Never fails: a record that is not an object, an absent key and a value that is not text all give
// "", so a number 7 is not turned into "7". The text is returned as a copy and stays valid after
// the record is gone.
std::string record_text(const nlohmann::json& record, const char* key) {
    if (!record.is_object()) return {};
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace velkora
