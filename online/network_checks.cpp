// Checks of what a coach's game receives from the room: layouts, events, club packets and state
// frames, key by key with bounds, before anything is used.
#include <cmath>
#include <optional>

#include "engine/emotes.h"
#include "engine/field_calls.h"
#include "engine/layout_store.h"
#include "engine/point_report.h"
#include "engine/simulation.h"
#include "engine/teamplay.h"
#include "online/net_codec.h"
#include "online/net_mirror.h"
#include "online/net_ravu.h"
#include "online/network.h"
#include "online/state_frame.h"

namespace velkora {

namespace {

// Gives a value only for JSON integers; a real such as 3.0 gives none. Unsigned values are tested
// first because is_number_integer is true for them too, and one above INT64_MAX would turn
// negative in the cast.
std::optional<std::int64_t> whole(const json& v) {
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(v.get<std::uint64_t>());
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    return std::nullopt;
}

// Both bounds are included. A missing key fails, so callers test contains first when a field is
// optional.
bool whole_in(const json& r, const char* key, std::int64_t lo, std::int64_t hi) {
    auto it = r.find(key);
    if (it == r.end()) return false;
    const auto v = whole(*it);
    return v && *v >= lo && *v <= hi;
}

bool text_in(const json& r, const char* key, std::initializer_list<const char*> allowed) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_string()) return false;
    for (const char* a : allowed)
        if (*it == a) return true;
    return false;
}

bool known_emote(const json& r) {
    auto it = r.find("code");
    return it != r.end() && it->is_string() && Emotes::known(it->get_ref<const std::string&>());
}

// Needs exactly three numbers. The finite test matters because NaN slips through range comparisons
// written as "too small or too large".
bool finite_vec3(const json& v) {
    if (!v.is_array() || v.size() != 3) return false;
    for (const auto& e : v)
        if (!e.is_number() || !std::isfinite(e.get<double>())) return false;
    return true;
}

bool finite_number(const json& v) {
    return v.is_number() && std::isfinite(v.get<double>());
}

// Looks at the elements only, and an empty array passes, so the caller has to check the shape
// first.
bool finite_vector(const json& v) {
    for (const auto& e : v)
        if (!finite_number(e)) return false;
    return true;
}

const char* const PHASES[] = {"prep", "countdown", "live", "point_end", "match_end"};

bool valid_phase(const json& v) {
    if (!v.is_string()) return false;
    for (const char* p : PHASES)
        if (v == p) return true;
    return false;
}

} // namespace

// The store's own validation must report nothing, and then the plans are checked here: exactly
// three, each with a text "nom", a text "description" and five valid positions.
bool Network::valid_layout(const json& layout) {
    if (!layout.is_object() || !LayoutStore::validate(layout).empty()) return false;
    auto plans = layout.find("plans");
    if (plans == layout.end() || !plans->is_array() || plans->size() != 3) return false;
    for (const auto& plan : *plans) {
        if (!plan.is_object()) return false;
        auto nom = plan.find("nom"), description = plan.find("description"),
             positions = plan.find("positions");
        if (nom == plan.end() || !nom->is_string() || description == plan.end() ||
            !description->is_string() || positions == plan.end() || !positions->is_array() ||
            positions->size() != 5)
            return false;
        for (const auto& p : *positions)
            if (!NetMirror::valid_position(p)) return false;
    }
    return true;
}

// Tests the fields shared by several types first, then the ones each type requires. A type that
// matches no branch and is not in the final list is refused, so a new kind of event has to be
// added here as well.
bool Network::valid_event(const json& e) {
    if (!e.is_object()) return false;
    auto type_it = e.find("type");
    if (type_it == e.end() || !type_it->is_string()) return false;
    const std::string& type = type_it->get_ref<const std::string&>();
    // These keys are optional and may be -1 here; a branch below can be stricter. An "ammo_alert"
    // with id -1 passes this loop and is then refused, as it needs 0 to 9.
    for (const char* k : {"id", "shooter", "enemy"})
        if (e.contains(k) && !whole_in(e, k, -1, 9)) return false;
    for (const char* k : {"pos", "from", "to", "incoming"}) {
        // Only arrays of three are tested at this point. Types that depend on a vector, such as
        // "impact" with "pos", require its presence and shape in their own branch.
        auto it = e.find(k);
        if (it != e.end() && it->is_array() && it->size() == 3 && !finite_vec3(*it)) return false;
    }

    if (type == "ammo_alert") return whole_in(e, "id", 0, 9) && text_in(e, "level", {"last", "low"});
    if (type == "emote")
        return whole_in(e, "team", 0, 1) && known_emote(e);
    if (type == "start_timing")
        return whole_in(e, "team", 0, 1) && text_in(e, "result", {"perfect", "miss", "out"});
    if (type == "countdown") return whole_in(e, "remaining", 1, 10);
    // The speaker is one of ids 0 to 4 and the kind must have a line in Teamplay. "expires" has to
    // be a real, so a whole number such as 5 is refused.
    if (type == "communication") {
        if (!whole_in(e, "id", 0, 4)) return false;
        auto kind = e.find("kind");
        if (kind == e.end() || !kind->is_string() || !*Teamplay::line(kind->get<std::string>())) return false;
        if (!e.contains("expires") || !e["expires"].is_number_float()) return false;
        // Only this kind carries a zone, which must be a known field code; an enemy, if given,
        // must be one of ids 5 to 9.
        if (*kind == "position") {
            if (e.contains("enemy") && !whole_in(e, "enemy", 5, 9)) return false;
            auto zone = e.find("zone");
            if (zone == e.end() || !zone->is_string() || !FieldCalls::valid_code(zone->get<std::string>()))
                return false;
        }
        return true;
    }
    if (type == "power") {
        auto t = e.find("text");
        // The text equals its own first 250 characters only when it is no longer than that.
        return t != e.end() && t->is_string() &&
               cut_text(t->get<std::string>(), 250) == t->get<std::string>();
    }
    if (type == "power_hit")
        return e.contains("from") && finite_vec3(e["from"]) && e.contains("to") && finite_vec3(e["to"]);
    if (type == "impact") {
        // "pos" and "team" are required here, while "incoming" and "bunker" are checked only if
        // present.
        if (!e.contains("pos") || !finite_vec3(e["pos"]) || !whole_in(e, "team", 0, 1)) return false;
        if (e.contains("incoming") && !finite_vec3(e["incoming"])) return false;
        if (e.contains("bunker") && !whole(e["bunker"])) return false;
        return true;
    }
    if (type == "elimination") {
        if (e.contains("false_start") && !e["false_start"].is_boolean()) return false;
        return whole_in(e, "id", 0, 9) && text_in(e, "callout", {"kill", "lost"}) &&
               whole_in(e, "count", 1, 5);
    }
    if (type == "point_end" || type == "match_end") {
        if (e.contains("towel") && !e["towel"].is_boolean()) return false;
        return whole_in(e, "winner", -1, 1);
    }
    // These types need no fields of their own; the shared checks above have already covered any
    // ids and vectors they carry.
    return type == "voice_reset" || type == "shot" || type == "start" || type == "prep_warning" ||
           type == "order";
}

namespace {

// Whole and real numbers count as one kind, so 3 matches 3.0, but a number does not match a text
// or null.
bool same_kind(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) return true;
    return a.type() == b.type();
}

// Every real and 2D vector finite and every text at most 250 characters, at any depth.
bool sound_values(const json& v, int depth = 0) {
    // The record itself is depth 0; anything nested more than 8 levels below it is refused, which
    // also bounds the recursion.
    if (depth > 8) return false;
    if (v.is_number_float()) return std::isfinite(v.get<double>());
    if (v.is_string())
        return cut_text(v.get_ref<const std::string&>(), 250) == v.get_ref<const std::string&>();
    if (v.is_array() || v.is_object()) {
        for (const auto& e : v)
            if (!sound_values(e, depth + 1)) return false;
    }
    return true;
}

// Unlike whole_in this accepts reals too. Bounds are included, and a missing key or a non-finite
// number fails.
bool number_in(const json& r, const char* key, double lo, double hi) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_number()) return false;
    const double d = it->get<double>();
    return std::isfinite(d) && d >= lo && d <= hi;
}

// A paintball's shooting spot: a field point, or the "none" point the engine writes.
bool firing_spot(const json& v) {
    return NetMirror::valid_position(v) || v == json::array({-1.0, -1.0}) || v == json::array({-1, -1});
}

// Keys that must be in every frame. "clubs" and "bench_stats" are not among them because
// valid_frame asks for them only when there is a catalogue.
const char* const FRAME_KEYS[] = {
    "seq",        "phase",         "score",       "clock",         "point_time",   "total_time",
    "phase_time", "prep_elapsed",  "winner",      "reason",        "point_number", "match_stats",
    "match_id",   "start_results", "start_until", "point_history", "players",      "bullets",
    "plans",      "fire_plans",    "start_order", "custom_start",  "tactic",       "powers_used",
    "move_fire",  "plan_set",      "ready",       "next_ready"};

} // namespace

bool Network::valid_ravu(const json& club) const {
    return NetRavu::valid(club, source_data.catalog);
}

json Network::resolve_ravu(const json& club) const {
    // The packet's own attributes win when clubs are marked trusted or the match was joined with a
    // ticket; otherwise resolve is told not to trust them.
    return NetRavu::resolve(club, source_data.catalog, trusted_clubs || dedicated_client);
}

// The index fixes the identity: record 7 must have id 7, slot 2 (7 % 5) and team 1 (7 / 5). So the
// order of the list can be relied on, and two records cannot claim the same player.
bool Network::valid_player_record(const json& p, std::size_t i) const {
    const auto id = static_cast<std::int64_t>(i);
    if (!p.is_object() || !whole_in(p, "id", id, id) || !whole_in(p, "slot", id % 5, id % 5) ||
        !whole_in(p, "team", id / 5, id / 5))
        return false;
    if (sim && i < sim->players.size()) {
        // The local player written out as JSON serves as the model: each key it has, apart from
        // the one skipped, must be in the record with the same kind of value. A field added to the
        // player's JSON form is therefore required here at once. Extra keys do not fail this loop,
        // but sound_values still looks at their values.
        const json own = to_json(sim->players[i], false);
        for (auto it = own.begin(); it != own.end(); ++it) {
            if (it.key() == "daily_dump_counted") continue;
            auto got = p.find(it.key());
            if (got == p.end() || !same_kind(*got, it.value())) return false;
        }
    }
    if (!p.contains("pos") || !NetMirror::valid_position(p["pos"])) return false;
    auto path = p.find("path");
    // The length is limited before the positions are walked, so an oversized path is refused
    // without checking its points.
    if (path == p.end() || !path->is_array() || path->size() > StateFrame::MAX_PATH) return false;
    for (const auto& q : *path)
        if (!NetMirror::valid_position(q)) return false;
    auto vaults = p.find("vaults");
    if (vaults == p.end() || !vaults->is_array() || vaults->size() > StateFrame::MAX_VAULTS) return false;
    if (!sound_values(p)) return false;
    for (const char* k : {"target", "fire_target", "support_id", "dump_target", "dump_aim_target"})
        if (!number_in(p, k, -1, 9)) return false;
    // The highest obstacle index: with 12 modules it is 11. The size is turned into a double
    // before the subtraction, so an empty list gives -1 and not a huge unsigned number. Without a
    // simulation the limit is also -1, and only -1 passes.
    const double last_obstacle = sim ? static_cast<double>(sim->modules.size()) - 1.0 : -1.0;
    for (const char* k : {"cover", "dump_cover"})
        if (!number_in(p, k, -1, last_obstacle)) return false;
    return true;
}

// Checks that the keys exist first, then sizes, then values, so later steps can index without
// testing again. Nothing is changed: one bad field refuses the whole frame.
bool Network::valid_frame(const json& s) const {
    if (!s.is_object() || !s.contains("seq") || !whole(s["seq"])) return false;
    if (!s.contains("point_history") || !PointReport::valid(s["point_history"])) return false;
    // Has to come before the s[k] reads below: on a const json object, operator[] requires the key
    // to exist.
    for (const char* k : FRAME_KEYS)
        if (!s.contains(k)) return false;
    auto match_id = s.find("match_id");
    if (!match_id->is_string() || cut_text(match_id->get<std::string>(), 64) != *match_id) return false;

    const json& catalogue = source_data.catalog;
    // Clubs and bench figures can be checked only against a catalogue, so an absent or empty one
    // skips this block.
    if (catalogue.is_object() && !catalogue.empty()) {
        auto clubs = s.find("clubs"), bench = s.find("bench_stats");
        if (clubs == s.end() || bench == s.end() || !clubs->is_array() || clubs->size() != 2 ||
            !bench->is_array() || bench->size() != 2)
            return false;
        // Both clubs are accepted before the bench loop reads their "ids".
        if (!valid_ravu((*clubs)[0]) || !valid_ravu((*clubs)[1])) return false;
        for (const auto& side : *bench) {
            if (!side.is_object() || side.size() > StateFrame::MAX_BENCH) return false;
            for (auto it = side.begin(); it != side.end(); ++it) {
                // A bench entry must belong to a player of the catalogue or to an id listed by
                // either club, so an id that only a club packet brings is still recognised.
                bool known = catalogue.contains(it.key());
                for (const auto& club : *clubs)
                    for (const auto& id : club["ids"])
                        known = known || id == it.key();
                if (!known || !it.value().is_object()) return false;
                for (const char* k : {"hits", "shots", "moves", "buzzers"})
                    if (!whole_in(it.value(), k, 0, INT64_MAX)) return false;
            }
        }
    }

    if (!valid_phase(s["phase"])) return false;
    for (const char* k : {"clock", "point_time", "total_time", "phase_time", "prep_elapsed"})
        if (!finite_number(s[k])) return false;
    const json &players = s["players"], &bullets = s["bullets"];
    if (!players.is_array() || players.size() != 10) return false;
    if (!bullets.is_array() || bullets.size() > StateFrame::MAX_BALLS) return false;
    // The sizes are fixed here, one entry per slot in these lists and one per side in the next
    // ones; the loops further down check only the values.
    for (const char* k : {"fire_plans", "plans", "start_order", "powers_used", "move_fire", "plan_set"})
        if (!s[k].is_array() || s[k].size() != 5) return false;
    for (const char* k : {"ready", "next_ready", "score", "start_results", "start_until"})
        if (!s[k].is_array() || s[k].size() != 2) return false;

    for (const auto& v : s["start_results"])
        if (!v.is_string() || (v != "" && v != "perfect" && v != "miss" && v != "out")) return false;
    // The finite test runs first, then the range 0 to 4 with both ends allowed.
    for (const auto& v : s["start_until"])
        if (!finite_number(v) || v.get<double>() < 0.0 || v.get<double>() > 4.0) return false;
    if (!s["match_stats"].is_array() || s["match_stats"].size() != 10) return false;
    if (!whole_in(s, "point_number", 1, 10000) || !whole_in(s, "winner", -1, 1) ||
        !whole_in(s, "tactic", 0, 2) || !s["custom_start"].is_boolean())
        return false;
    const json& reason = s["reason"];
    if (!reason.is_string() || cut_text(reason.get<std::string>(), 250) != reason) return false;

    for (const char* k : {"ready", "next_ready", "powers_used", "move_fire", "plan_set"})
        for (const auto& v : s[k])
            if (!v.is_boolean()) return false;
    for (const auto& v : s["score"])
        if (!whole(v) || *whole(v) < 0 || *whole(v) > 10000) return false;
    // Five entries, each from 0 to 4 and none repeated, make a full ordering of the slots:
    // [2,0,1,4,3] passes, while [0,0,1,2,3] stops at the second 0. The range is tested before the
    // value is used as an index into seen.
    std::array<bool, 5> seen{};
    for (const auto& v : s["start_order"]) {
        const auto o = whole(v);
        if (!o || *o < 0 || *o > 4 || seen[static_cast<std::size_t>(*o)]) return false;
        seen[static_cast<std::size_t>(*o)] = true;
    }

    for (const auto& row : s["match_stats"]) {
        if (!row.is_object()) return false;
        for (const char* k : {"hits", "shots", "moves", "buzzers"})
            if (!whole_in(row, k, 0, 1000000)) return false;
    }
    // Runs after the size check on players, which guarantees the ten records read here.
    for (std::size_t i = 0; i < 10; ++i)
        if (!valid_player_record(players[i], i)) return false;
    for (const auto& p : s["fire_plans"])
        if (!NetMirror::valid_position(p) && p != json::array({-1.0, -1.0}) && p != json::array({-1, -1}))
            return false;
    for (const auto& p : s["plans"])
        if (!NetMirror::valid_position(p)) return false;

    for (const auto& b : bullets) {
        if (!b.is_object()) return false;
        auto pos = b.find("pos"), dir = b.find("dir"), h = b.find("h");
        // The shape is tested before the elements, since finite_vector does not look at the
        // length. "h" must be a real, so a whole number is refused.
        if (pos == b.end() || !NetCodec::is_vector2(*pos) || !finite_vector(*pos) || dir == b.end() ||
            !NetCodec::is_vector2(*dir) || !finite_vector(*dir) || h == b.end() || !h->is_number_float() ||
            !std::isfinite(h->get<double>()))
            return false;
        // The firing spot and the two pressure fields are optional: absent is accepted, but a
        // value that is present must be in range.
        if (auto f = b.find("firing_pos"); f != b.end() && !firing_spot(*f)) return false;
        if (b.contains("pressure_mask") && !whole_in(b, "pressure_mask", 0, 1023)) return false;
        if (b.contains("pressure_strength") && !number_in(b, "pressure_strength", 1.0, 2.2)) return false;
        // A trial conversion whose result is thrown away: a ball that cannot be read is found now,
        // while the frame can still be refused as a whole.
        Ball probe;
        if (!from_json(b, probe)) return false;
    }
    return true;
}
} // namespace velkora
