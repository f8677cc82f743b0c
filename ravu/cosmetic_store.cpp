/*
 * Runs the equipment economy on the club's state: which items are owned, which one is worn per
 * category, and what the team looks like as a result. Ownership is a list of "category:id" keys;
 * the worn id sits in the state under the category name. Loading fills both through the
 * initializer, which expects the XP to be in the state already. Purchases and equipment changes go
 * through the club's commit with a copy of the earlier state, while initialization and XP rewards
 * change the state without committing.
 */
#include "ravu/cosmetic_store.h"

#include <algorithm>
#include <cctype>

#include "ravu/catalogue.h"
#include "engine/gear_models.h"
#include "ravu/json_rules.h"
#include "ravu/ravu.h"

namespace velkora {

// The first text is the state key and the prefix of owned keys, the second the catalogue group.
// Both are stored or looked up as text, so renaming a category here would orphan the values
// already saved under it.
const std::vector<std::pair<std::string, std::string>> CosmeticStore::GROUPS = {
    {"headwear", "headwear"},
    {"headband", "headbands"},
    {"mask_model", "mask_models"},
    {"loader_model", "loader_models"},
    {"marker_model", "marker_models"},
    {"kit", "kits"},
    {"jersey_pattern", "jersey_patterns"},
    {"pants", "pants"},
    {"pants_pattern", "pants_patterns"},
    {"mask", "masks"},
    {"mask_frame", "mask_frames"},
    {"marker", "markers"},
    {"loader", "loaders"},
    {"barrel", "barrels"},
    {"backpack", "backpacks"}};

const std::vector<std::pair<std::string, std::string>> CosmeticStore::LABELS = {
    {"headwear", "Couleur du bonnet"},      {"headband", "Couleur du bandeau"},
    {"mask_model", "Modèle du masque"},     {"loader_model", "Modèle du loader"},
    {"marker_model", "Modèle du lanceur"},  {"kit", "Couleur du jersey"},
    {"jersey_pattern", "Motif du jersey"},  {"pants", "Couleur du pantalon"},
    {"pants_pattern", "Motif du pantalon"}, {"mask", "Couleur de l’écran"},
    {"mask_frame", "Couleur de la coque"},  {"marker", "Couleur du lanceur"},
    {"loader", "Couleur du loader"},        {"barrel", "Couleur du canon"},
    {"backpack", "Couleur du porte-pots"}};

namespace {

bool ends_with(const std::string& s, const std::string& tail) {
    // The size test comes first because the subtraction is unsigned and would wrap around for a
    // text shorter than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void add_unique(json& list, const std::string& key) {
    if (!jr::list_has(list, key)) list.push_back(key);
}

} // namespace

bool CosmeticStore::identity_category(const std::string& category) {
    return ends_with(category, "pattern") || ends_with(category, "_model");
}

std::string CosmeticStore::group_of(const std::string& category) {
    for (const auto& [c, g] : GROUPS)
        if (c == category) return g;
    return "";
}

// The exact name is tested before the suffixes, and whatever matches neither gets "classic":
// "pants_pattern" gives "plain", while "pants" gives "classic".
std::string CosmeticStore::team_default(const std::string& category) {
    if (category == "kit") return "lagon";
    if (ends_with(category, "_pattern")) return "plain";
    if (ends_with(category, "_model")) return MODELS::first(category);
    return "classic";
}

void CosmeticStore::default_equipment(json& team) {
    for (const auto& [category, group] : GROUPS) {
        (void)group;
        if (category != "kit" && category != "mask" && category != "marker")
            team[category] = team_default(category);
    }
}

std::string CosmeticStore::key(const std::string& category, const std::string& id) {
    // The prefix keeps equal ids of different categories apart: "pants:classic" and
    // "loader:classic" are two separate possessions.
    return category + ":" + id;
}

json CosmeticStore::item(const Ravu& club, const std::string& category, const std::string& id) {
    const std::string g = group_of(category);
    // An unknown category has no group and ends here, so callers test for an empty object to
    // refuse both a wrong category and a wrong id.
    if (g.empty()) return json::object();
    for (const auto& it : Catalogue::group(club.catalogue, g))
        if (it.is_object() && jr::at(it, "id").is_string() && it["id"].get<std::string>() == id) return it;
    return json::object();
}

bool CosmeticStore::owned(const Ravu& club, const std::string& category, const std::string& id) {
    return jr::list_has(jr::at(club.state, "cosmetics_owned"), key(category, id));
}

// The order matters: the saved lists are copied, old headwear ownership is migrated, free items
// are added, and the worn ids are restored last. `kit`, `mask` and `marker` are not restored here.
void CosmeticStore::initialize(Ravu& club, const json& saved) {
    json& st = club.state;
    st["cosmetics_owned"] =
        jr::at(saved, "cosmetics_owned").is_array() ? saved["cosmetics_owned"] : json::array();
    st["cosmetics_purchased"] =
        jr::at(saved, "cosmetics_purchased").is_array() ? saved["cosmetics_purchased"] : json::array();

    // Migration for saves without the schema number. Each of these four headwear colours stays
    // owned only if it is worn, was purchased, or is used by a saved team slot; otherwise its key
    // is filtered out of the list.
    if (jr::number(jr::at(saved, "headwear_economy_schema"), 0) < 1) {
        const std::string worn = jr::text(jr::at(saved, "headwear"), "classic");
        for (const char* id : {"red", "cobalt", "acid", "violet"}) {
            bool keep = worn == id || jr::list_has(st["cosmetics_purchased"], key("headwear", id));
            const auto& slots = jr::at(saved, "teams");
            if (slots.is_array())
                for (const auto& slot : slots)
                    if (jr::text(jr::at(jr::at(slot, "data"), "headwear")) == id) keep = true;
            if (keep) continue;
            json kept = json::array();
            for (const auto& k : st["cosmetics_owned"])
                if (k != key("headwear", id)) kept.push_back(k);
            st["cosmetics_owned"] = kept;
        }
    }
    // Marks the state as migrated, so that a later load of this save skips the removal above.
    st["headwear_economy_schema"] = 1;

    const auto xp = jr::int_part(jr::at(st, "xp"), 0);
    for (const auto& [category, group] : GROUPS)
        for (const auto& it : Catalogue::group(club.catalogue, group)) {
            if (!jr::at(it, "id").is_string()) continue;
            // Grants items with no price whose XP threshold is reached; a missing price or
            // threshold reads as 0. Since this follows the migration, a colour removed there
            // returns if the catalogue gives it away.
            if (jr::int_part(jr::at(it, "prix"), 0) == 0 && jr::int_part(jr::at(it, "xp_required"), 0) <= xp)
                add_unique(st["cosmetics_owned"], key(category, it["id"].get<std::string>()));
        }

    for (const char* c : {"headwear", "headband", "mask_frame", "pants", "loader", "barrel", "backpack"})
        st[c] = jr::text(jr::at(saved, c), "classic");
    for (const char* c : {"pants_pattern", "jersey_pattern"})
        st[c] = jr::text(jr::at(saved, c), "plain");
    for (const auto& c : MODELS::CATEGORIES) {
        const std::string v = jr::text(jr::at(saved, c));
        // A model id that is not valid for its category is replaced by the category's first model,
        // which also covers a save without the key.
        st[c] = MODELS::valid(c, v) ? v : MODELS::first(c);
    }
}

// Refuses unknown or already owned items without setting an error text, then tests XP before
// credits, so a player short of both reads the XP message.
bool CosmeticStore::buy(Ravu& club, const std::string& category, const std::string& id) {
    const json it = item(club, category, id);
    if (it.empty() || owned(club, category, id)) return false;
    if (jr::int_part(jr::at(it, "xp_required"), 0) > jr::int_part(jr::at(club.state, "xp"), 0)) {
        club.error = "Continue à jouer pour débloquer cette récompense XP.";
        return false;
    }
    const auto price = jr::int_part(jr::at(it, "prix"), 0);
    if (jr::int_part(jr::at(club.state, "credits"), 0) < price) {
        club.error = "Crédits insuffisants. Gagne des matchs pour compléter ton épargne.";
        return false;
    }
    // Copied before the first change, so that commit receives the state as it was before the
    // purchase.
    const json previous = club.state;
    // With 500 credits and a price of 300, 200 remain; the test above guarantees that the price
    // does not exceed the balance.
    club.state["credits"] = jr::int_part(club.state["credits"], 0) - price;
    club.state["cosmetics_owned"].push_back(key(category, id));
    if (!club.state["cosmetics_purchased"].is_array()) club.state["cosmetics_purchased"] = json::array();
    // Purchases are listed apart from possessions because the owned list also receives free and XP
    // items; the headwear migration relies on this list to tell them apart.
    club.state["cosmetics_purchased"].push_back(key(category, id));
    return club.commit(previous);
}

bool CosmeticStore::equip(Ravu& club, const std::string& category, const std::string& id) {
    if (item(club, category, id).empty() || !owned(club, category, id)) return false;
    // A category absent from the state counts as wearing its default, so equipping an owned
    // default then succeeds without a commit.
    if (jr::text(jr::at(club.state, category), team_default(category)) == id) return true;
    const json previous = club.state;
    club.state[category] = id;
    return club.commit(previous);
}

bool CosmeticStore::six_hex(const json& value) {
    if (!value.is_string()) return false;
    const std::string& s = value.get_ref<const std::string&>();
    // "1c2026" passes; "#1c2026" has seven characters and fails. The unsigned parameter matters
    // because isxdigit is undefined for negative values, which bytes of accented letters can give.
    return s.size() == 6 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c); });
}

std::string CosmeticStore::color_of(const json& it, const std::string& fallback) {
    const json& colour = jr::at(it, "color");
    return six_hex(colour) ? colour.get<std::string>() : fallback;
}

// Mixes two kinds of values: colours for the plain categories, and ids for patterns and models.
// The first three colours are resolved by the club, the others from their catalogue item.
json CosmeticStore::outfit(const Ravu& club) {
    const json& st = club.state;
    json o = json::object();
    o["kit"] = club.color("kits", jr::text(jr::at(st, "kit")));
    o["mask"] = club.color("masks", jr::text(jr::at(st, "mask")));
    o["marker"] = club.color("markers", jr::text(jr::at(st, "marker")));
    // An id that is no longer in the catalogue gives an empty item, and color_of then returns the
    // fallback, which is lighter for the pants than for the rest.
    for (const char* c : {"headwear", "headband", "mask_frame", "pants", "loader", "barrel", "backpack"})
        o[c] = color_of(item(club, c, jr::text(jr::at(st, c), "classic")),
                        c == std::string("pants") ? "616c78" : "1c2026");
    for (const char* c : {"jersey_pattern", "pants_pattern"})
        o[c] = jr::text(jr::at(st, c), "plain");
    for (const auto& c : MODELS::CATEGORIES)
        o[c] = jr::text(jr::at(st, c), MODELS::first(c));
    return o;
}

void CosmeticStore::grant_rewards(Ravu& club) {
    json& st = club.state;
    if (!st["cosmetics_owned"].is_array()) st["cosmetics_owned"] = json::array();
    const auto xp = jr::int_part(jr::at(st, "xp"), 0);
    for (const auto& [category, group] : GROUPS)
        for (const auto& it : Catalogue::group(club.catalogue, group)) {
            if (!jr::at(it, "id").is_string()) continue;
            const auto need = jr::int_part(jr::at(it, "xp_required"), 0);
            // Items without a threshold are left to the initializer. At 500 XP an item needing 200
            // is granted and one needing 800 is not; the price plays no part. Repeated calls add
            // nothing twice, because keys already in the list are skipped.
            if (need > 0 && need <= xp)
                add_unique(st["cosmetics_owned"], key(category, it["id"].get<std::string>()));
        }
}

} // namespace velkora
