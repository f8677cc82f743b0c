/*
 * Decides whether a catalogue received as JSON can be used, and completes one from a local seed.
 * The check is all or nothing: the first broken rule rejects the whole document. It expects the
 * outer object with the catalogue inside it, whereas the completion step takes the inner catalogue
 * itself and returns an altered copy. Neither step keeps state or changes its arguments, and
 * neither calls the other, so the order is up to the caller.
 */
#include "ravu/remote_catalogue.h"

#include <cctype>
#include <set>
#include <string>

#include "ravu/cosmetic_store.h"
#include "ravu/json_rules.h"

namespace velkora {
namespace {

// Accepts whole numbers from 0 to hi inclusive. The type test comes first because converting a
// value that is not a number throws.
bool whole_in(const json& v, std::int64_t hi) {
    return jr::integral(v) && v.get<double>() >= 0 && v.get<double>() <= static_cast<double>(hi);
}

// Wants exactly six hex digits in either case, so 21B9ab passes and the same colour with a leading
// hash fails on length.
bool hex6(const json& v) {
    if (!v.is_string()) return false;
    const auto& s = v.get_ref<const std::string&>();
    if (s.size() != 6) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool ends_with(const std::string& s, const std::string& tail) {
    // The length is compared first, as the subtraction would wrap around for a string shorter than
    // the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

bool RemoteCatalogue::valid(const json& value) {
    if (!value.is_object()) return false;
    const auto& cat = jr::at(value, "catalogue");
    if (!cat.is_object()) return false;
    const auto& players = jr::at(cat, "players");
    const auto& starter = jr::at(cat, "starter");
    const auto& cosmetics = jr::at(cat, "cosmetics");
    if (!players.is_array() || !starter.is_array() || !cosmetics.is_object()) return false;
    std::set<std::string> ids;
    for (const auto& p : players) {
        if (!p.is_object() || !jr::at(p, "id").is_string() || !jr::at(p, "nom").is_string() ||
            !jr::at(p, "special").is_object())
            return false;
        // The set both rejects repeated ids and serves the starter check below, so the players
        // must be read first.
        if (!ids.insert(p["id"].get<std::string>()).second) return false;
        if (!whole_in(jr::at(p, "prix"), 1000) || !whole_in(jr::at(p, "league_required"), 4)) return false;
        for (const char* k : {"vitesse", "precision", "coordination", "vision", "sang_froid", "poteyage"})
            if (!whole_in(jr::at(p, k), 100)) return false;
    }
    if (starter.size() < 7) return false;
    // Each starter has to name a player of this same catalogue.
    for (const auto& id : starter)
        if (!id.is_string() || !ids.count(id.get<std::string>())) return false;
    for (const auto& [category, group] : CosmeticStore::GROUPS) {
        (void)category;
        const auto& items = jr::at(cosmetics, group);
        if (!jr::has(cosmetics, group)) {
            // These groups may be absent, and catalogue_defaults can fill them from the seed. A
            // missing group of any other name rejects the catalogue.
            if (group == "backpacks" || group == "headwear" || group == "headbands" ||
                group == "mask_frames" || ends_with(group, "_models"))
                continue;
            return false;
        }
        if (!items.is_array() || items.size() > 200) return false;
        // Created anew for each group, so two groups may use the same item id.
        std::set<std::string> item_ids;
        for (const auto& item : items) {
            if (!item.is_object() || !jr::at(item, "id").is_string() || !jr::at(item, "nom").is_string())
                return false;
            if (!item_ids.insert(item["id"].get<std::string>()).second) return false;
            const auto& prix = jr::at(item, "prix");
            const auto& xp = jr::at(item, "xp_required");
            // A null price or experience threshold is accepted, but one that is present must be in
            // range.
            if (!prix.is_null() && !whole_in(prix, 1000)) return false;
            if (!xp.is_null() && !whole_in(xp, static_cast<std::int64_t>(1e15))) return false;
            // Items in a patterns group need no colour; all others must have a valid one.
            if (!ends_with(group, "patterns") && !hex6(jr::at(item, "color"))) return false;
        }
    }
    for (const char* k : {"layouts", "opponents"})
        if (jr::has(value, k) && !jr::at(value, k).is_array()) return false;
    return true;
}

// Starts from the remote catalogue and lets the seed fill gaps, so remote items keep their place
// and content. A remote value that is not an object is treated as an empty catalogue.
json RemoteCatalogue::catalogue_defaults(const json& remote, const json& seed) {
    json out = remote.is_object() ? remote : json::object();
    if (!out["cosmetics"].is_object()) out["cosmetics"] = json::object();
    const auto& seed_groups = jr::at(seed, "cosmetics");
    if (seed_groups.is_object()) {
        for (auto it = seed_groups.begin(); it != seed_groups.end(); ++it) {
            if (!it.value().is_array()) continue;
            json& group = out["cosmetics"][it.key()];
            // An absent group appears here as null, and is then taken whole from the seed.
            if (!group.is_array()) {
                group = it.value();
                continue;
            }
            std::set<std::string> have;
            for (const auto& item : group)
                have.insert(jr::text(jr::at(item, "id")));
            // Only seed items with an id the remote group lacks are appended: remote a, b and seed
            // b, c give a, b, c, with the remote version of b.
            for (const auto& item : it.value())
                if (!have.count(jr::text(jr::at(item, "id")))) group.push_back(item);
        }
    }
    // The subscript creates a null entry when the group is absent; the else branch removes it
    // again, so no unusable headwear entry is returned.
    auto& headwear = out["cosmetics"]["headwear"];
    if (headwear.is_array()) {
        for (auto& item : headwear) {
            const std::string id = jr::text(jr::at(item, "id"));
            if (id != "red" && id != "cobalt" && id != "acid" && id != "violet") continue;
            // For these four ids a zero or missing price is replaced by the seed's, while a price
            // the remote catalogue did set is kept.
            if (jr::int_part(jr::at(item, "prix"), 0) != 0) continue;
            for (const auto& s : jr::at(jr::at(seed, "cosmetics"), "headwear"))
                if (jr::text(jr::at(s, "id")) == id && jr::has(s, "prix")) item["prix"] = s["prix"];
        }
    } else {
        out["cosmetics"].erase("headwear");
    }
    if (out["players"].is_array()) {
        for (auto& p : out["players"]) {
            if (!p.is_object()) continue;
            const std::string id = jr::text(jr::at(p, "id"));
            // Here the seed wins: its portrait index replaces the remote one for the same player
            // id.
            for (const auto& s : jr::at(seed, "players"))
                if (jr::text(jr::at(s, "id")) == id && jr::has(s, "portrait_index"))
                    p["portrait_index"] = s["portrait_index"];
            // Players of league 4 who are not retired have their price held between 200 and 500: 0
            // or no price becomes 200, 350 stays and 900 becomes 500.
            if (jr::int_part(jr::at(p, "league_required")) == 4 && !jr::is_true(jr::at(p, "retired"))) {
                const auto prix = jr::int_part(jr::at(p, "prix"), 0);
                p["prix"] = std::max<std::int64_t>(200, std::min<std::int64_t>(500, prix));
            }
        }
    }
    return out;
}

} // namespace velkora
