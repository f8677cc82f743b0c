/*
 * Checks and completes the team a coach sends: five ids, a name, an outfit and, optionally, five
 * player records. valid decides on the raw message; resolve then builds the five players from the
 * catalogue and the packet. resolve indexes fields without testing them, so it must follow a
 * successful valid with the same catalogue. of_team produces a message of the same shape from a
 * simulation.
 */
#include "online/net_ravu.h"

#include <cctype>
#include <cmath>

#include "engine/powers.h"
#include "engine/simulation.h"
#include "engine/gear_models.h"
#include "ravu/cosmetic_store.h"
#include "ravu/player_style.h"

namespace velkora {

namespace {

// Counts code points by skipping continuation bytes, so "é" is 1, not 2. It does not check that
// the text is valid UTF-8.
std::size_t utf8_length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool text_of_at_most(const json& v, std::size_t max_chars) {
    return v.is_string() && utf8_length(v.get_ref<const std::string&>()) <= max_chars;
}

bool starts_with(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

bool in_catalogue(const json& catalogue, const json& id) {
    return id.is_string() && catalogue.is_object() && catalogue.contains(id.get_ref<const std::string&>());
}

// Both bounds are allowed; NaN and infinities are refused.
bool finite_in(const json& v, double lo, double hi) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    return std::isfinite(d) && d >= lo && d <= hi;
}

bool one_of(const json& v, std::initializer_list<const char*> allowed) {
    if (!v.is_string()) return false;
    for (const char* a : allowed)
        if (v.get_ref<const std::string&>() == a) return true;
    return false;
}

struct Attribute {
    const char* key;
    double lo, hi;
};
// One table serves two uses: the ranges valid_player enforces and the keys resolve may copy from
// the packet. A new row changes both.
constexpr Attribute ATTRIBUTES[] = {
    {"vitesse", 0, 100},          {"communication", 0, 100}, {"precision", 0, 100}, {"coordination", 0, 100},
    {"vision", 0, 100},           {"sang_froid", 0, 100},    {"poteyage", 0, 100},  {"esquive", 0, 100},
    {"condition_physique", 0, 5}, {"league_required", 0, 4}};

const Attribute* attribute(const std::string& key) {
    for (const Attribute& a : ATTRIBUTES)
        if (key == a.key) return &a;
    return nullptr;
}

// Macros, so that the lists can be pasted into the braces of one_of; jerseys take both lists,
// pants the first alone.
#define VELKORA_JERSEY_PATTERNS "plain", "stripe", "chevron", "camo", "grid", "lightning", "dots"
#define VELKORA_MORE_PATTERNS "diagonal", "split", "hex", "tiger", "racing"

bool valid_player(const json& p, const json& id) {
    if (!p.is_object()) return false;
    auto pid = p.find("id");
    // Ties the record to its place, so that players[i] describes ids[i].
    if (pid == p.end() || *pid != id) return false;
    for (auto it = p.begin(); it != p.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        if (k == "id") continue;
        if (k == "nom" || k == "poste") {
            if (!text_of_at_most(v, NetRavu::MAX_PLAYER_TEXT)) return false;
        } else if (const Attribute* a = attribute(k)) {
            if (!finite_in(v, a->lo, a->hi)) return false;
        } else if (k == "team_base" || k == "categorie") {
            if (!text_of_at_most(v, 64)) return false;
        } else if (k == "special") {
            // The shape is enough, as resolve reads nothing of it but "type".
            if (!v.is_object()) return false;
        }
        // Other keys of a full player record are carried but never read.
    }
    // resolve copies both without looking, so they are required here.
    return p.contains("nom") && p.contains("poste");
}

} // namespace

bool NetRavu::valid_outfit(const json& o) {
    if (!o.is_object()) return false;
    for (const char* k : {"kit", "mask", "marker"})
        if (!o.contains(k)) return false;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        if (k == "kit" || k == "mask" || k == "marker" || k == "headwear" || k == "headband" ||
            k == "mask_frame" || k == "pants" || k == "loader" || k == "barrel" || k == "backpack") {
            if (!CosmeticStore::six_hex(v)) return false;
        } else if (k == "jersey_pattern") {
            if (!one_of(v, {VELKORA_JERSEY_PATTERNS, VELKORA_MORE_PATTERNS})) return false;
        } else if (k == "pants_pattern") {
            if (!one_of(v, {VELKORA_JERSEY_PATTERNS})) return false;
        } else if (k == "mask_model" || k == "loader_model" || k == "marker_model") {
            if (!v.is_string() || !MODELS::valid(k, v.get<std::string>())) return false;
        } else if (k == "players") {
            if (!v.is_object() || v.size() > 5) return false;
            for (auto p = v.begin(); p != v.end(); ++p) {
                // Keys are the places "0" to "4" in the team, one digit each: "05" is refused.
                const std::string& slot = p.key();
                if (slot.size() != 1 || slot[0] < '0' || slot[0] > '4' || !PlayerStyle::valid_render(p.value()))
                    return false;
            }
        } else {
            // An unknown key refuses the whole outfit, so a new cosmetic key has to be added above
            // before it can be sent.
            return false;
        }
    }
    return true;
}

bool NetRavu::valid(const json& c, const json& catalogue) {
    if (!c.is_object()) return false;
    auto ids = c.find("ids");
    if (ids == c.end() || !ids->is_array() || ids->size() != 5) return false;
    for (std::size_t i = 0; i < 5; ++i) {
        if (!(*ids)[i].is_string()) return false;
        // Comparing with earlier ids only still meets each pair once; a duplicate refuses the
        // team.
        for (std::size_t k = 0; k < i; ++k)
            if ((*ids)[k] == (*ids)[i]) return false;
    }
    auto players = c.find("players");
    const bool has_players = players != c.end();
    if (has_players && (!players->is_array() || players->size() != 5)) return false;
    for (std::size_t i = 0; i < 5; ++i) {
        const json& id = (*ids)[i];
        if (in_catalogue(catalogue, id)) continue;
        // An id outside the catalogue needs one of these prefixes and a record whose team_base is
        // in it, since resolve starts from that entry.
        const std::string& s = id.get_ref<const std::string&>();
        if (!starts_with(s, "team-") && !starts_with(s, "market-")) return false;
        if (!has_players || !(*players)[i].is_object()) return false;
        auto base = (*players)[i].find("team_base");
        if (base == (*players)[i].end() || !in_catalogue(catalogue, *base)) return false;
    }
    auto name = c.find("name");
    if (name == c.end() || !name->is_string()) return false;
    const std::size_t length = utf8_length(name->get_ref<const std::string&>());
    if (length < 1 || length > MAX_NAME) return false;
    auto outfit = c.find("outfit");
    if (outfit == c.end() || !valid_outfit(*outfit)) return false;
    if (has_players)
        for (std::size_t i = 0; i < 5; ++i)
            if (!valid_player((*players)[i], (*ids)[i])) return false;
    return true;
}

json NetRavu::resolve(const json& c, const json& catalogue, bool trusted) {
    json out = json::array();
    const json& ids = c["ids"];
    const bool has_players = c.contains("players");
    for (std::size_t i = 0; i < 5; ++i) {
        const std::string& id = ids[i].get_ref<const std::string&>();
        const json none = json::object();
        const json& packet = has_players ? c["players"][i] : none;
        // With id "team-7" and team_base "x", the copy starts from catalogue["x"] and then takes
        // the id "team-7". Without players, valid has ensured that each id is in the catalogue, so
        // the empty `packet` is not read here.
        const std::string base = catalogue.contains(id) ? id : packet["team_base"].get<std::string>();
        json p = catalogue.contains(base) && catalogue[base].is_object() ? catalogue[base] : json::object();
        p["id"] = id;
        if (starts_with(id, "team-") || starts_with(id, "market-"))
            p["team_base"] = packet.contains("team_base") ? packet["team_base"] : json(base);
        if (has_players) {
            p["nom"] = packet["nom"];
            p["poste"] = packet["poste"];
            if (trusted) {
                // Without `trusted`, attribute values stay those of the catalogue entry; with it,
                // the packet's replace them, within the ranges valid has checked.
                for (const Attribute& a : ATTRIBUTES)
                    if (packet.contains(a.key)) p[a.key] = packet[a.key];
                if (packet.contains("categorie")) p["categorie"] = packet["categorie"];
            }
            // Of the packet's power only the type "double" counts; its definition comes from
            // Powers, not from the packet.
            auto special = packet.find("special");
            if (special != packet.end() && special->is_object() && special->value("type", json()) == "double")
                p["special"] = Powers::double_definition();
        }
        // Comes last, because the description is computed from `p`, whose attributes and power
        // must be final by then.
        if (auto s = p.find("special"); s != p.end() && s->is_object() && !s->empty()) {
            json power = *s;
            power["description"] = Powers::description(p);
            p["special"] = std::move(power);
        }
        out.push_back(std::move(p));
    }
    return out;
}

json NetRavu::of_team(const Simulation& sim, int team) {
    const json& squad = sim.squads[static_cast<std::size_t>(team)];
    json ids = json::array(), players = json::array();
    // A squad with fewer than five players gives shorter lists, which valid refuses.
    for (std::size_t i = 0; i < 5 && squad.is_array() && i < squad.size(); ++i) {
        ids.push_back(squad[i].is_object() ? squad[i].value("id", json("")) : json(""));
        // The whole record goes out; valid_player lets its extra keys pass and resolve ignores
        // them.
        players.push_back(squad[i]);
    }
    return {{"ids", std::move(ids)},
            {"name", sim.team_names[static_cast<std::size_t>(team)]},
            {"outfit", sim.outfits[static_cast<std::size_t>(team)]},
            {"players", std::move(players)}};
}

} // namespace velkora
