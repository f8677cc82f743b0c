/*
 * Layers one player's overrides, stored under `player_styles` in the club state, over the team's
 * outfit, and checks looks that come from a save or a peer. `selection` decides which item id
 * applies, and `render` turns those ids into drawable values and adds the shirt name and number.
 * The saving methods change `club.state` in place, then hand `commit` a copy taken before the
 * change and return its result. Categories in `SHARED` belong to the whole team, so `equip` passes
 * them on to `CosmeticStore`.
 */
#include "ravu/player_style.h"

#include <algorithm>
#include <cmath>

#include "ravu/cosmetic_store.h"
#include "engine/gear_models.h"
#include "ravu/json_rules.h"
#include "ravu/ravu.h"
#include "ravu/text_integrity.h"

namespace velkora {

// A saved style holding one of these is refused by `valid`, and `selection` ignores any override
// for them, so the whole team shows one value.
const std::vector<std::string> PlayerStyle::SHARED = {"kit", "jersey_pattern"};

namespace {
bool shared(const std::string& category) {
    return std::find(PlayerStyle::SHARED.begin(), PlayerStyle::SHARED.end(), category) !=
           PlayerStyle::SHARED.end();
}
bool owns_player(const Ravu& club, const std::string& player) {
    return !player.empty() && jr::list_has(jr::at(club.state, "owned"), player);
}

// U+202A..U+202E and U+2066..U+2069 are E2 80 AA..AE and E2 81 A6..A9 in UTF-8.
bool has_bidi_override(const std::string& s) {
    // Testing `i + 2` against the size keeps the three-byte read inside the string. Writing
    // `size() - 2` instead would wrap around for strings shorter than two bytes, because the size
    // is unsigned.
    for (std::size_t i = 0; i + 2 < s.size(); ++i) {
        // The casts matter where `char` is signed: the byte E2 would otherwise be negative and
        // never equal 0xE2.
        const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]),
                   c = static_cast<unsigned char>(s[i + 2]);
        if (a != 0xE2) continue;
        if (b == 0x80 && c >= 0xAA && c <= 0xAE) return true;
        if (b == 0x81 && c >= 0xA6 && c <= 0xA9) return true;
    }
    return false;
}

// JSON may carry a whole number as a float, so 7 and 7.0 both pass, while 7.5, `true` and "7"
// fail.
bool whole_in(const json& v, double lo, double hi) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    return std::isfinite(d) && d == std::floor(d) && d >= lo && d <= hi;
}

// The only `pants_pattern` values `valid_render` accepts. A peer using a pattern missing here has
// its whole look refused, not just the trousers.
const char* const TROUSER_PATTERNS[] = {"plain", "stripe", "chevron", "camo", "grid", "lightning", "dots"};

} // namespace

bool PlayerStyle::printable_name(const std::string& text) {
    return valid_name(text) && TextIntegrity::valid(text) && !has_bidi_override(text);
}

// Bytes from 128 up pass, so accented letters in UTF-8 are allowed. An empty name passes too.
bool PlayerStyle::valid_name(const std::string& text) {
    if (jr::length(text) > 24) return false;
    for (unsigned char c : text)
        if (c < 32 || c == 127) return false;
    return true;
}

// One bad entry refuses the whole map. Item ids are only checked to be strings here; `render`
// later skips an id that is not owned or has no item.
bool PlayerStyle::valid(const json& value) {
    if (!value.is_object() || value.size() > 1000) return false;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!it.value().is_object()) return false;
        for (auto k = it.value().begin(); k != it.value().end(); ++k) {
            if (k.key() == "number") {
                if (!jr::integral(k.value()) || k.value().get<double>() < 0 || k.value().get<double>() > 999)
                    return false;
            } else if (k.key() == "shirt_name") {
                if (!k.value().is_string() || !valid_name(k.value().get<std::string>())) return false;
            } else {
                // Any other key must be a category `CosmeticStore` places in a group, not be
                // shared, and hold an item id as a string.
                if (CosmeticStore::group_of(k.key()).empty() || shared(k.key()) || !k.value().is_string())
                    return false;
            }
        }
    }
    return true;
}

// A player without an override gets the team's id at each call, and so follows later changes of
// the team outfit. The id is returned without an ownership check.
std::string PlayerStyle::selection(const Ravu& club, const std::string& player, const std::string& category) {
    const std::string team = jr::text(jr::at(club.state, category), "classic");
    if (shared(category) || player.empty()) return team;
    const auto& own = jr::at(jr::at(jr::at(club.state, "player_styles"), player), category);
    if (own.is_string()) return own.get<std::string>();
    return team;
}

json PlayerStyle::render(const Ravu& club, const std::string& player, const json& base) {
    json look = base.is_object() ? base : json::object();
    // The base can carry the whole team's per-player looks; keeping them would nest those inside a
    // single player's look.
    look.erase("players");
    for (const auto& [category, group] : CosmeticStore::GROUPS) {
        (void)group;
        if (shared(category)) continue;
        const std::string id = selection(club, player, category);
        // Skipping leaves the base's value in place, so the player shows the team outfit for that
        // category.
        if (!CosmeticStore::owned(club, category, id)) continue;
        const json it = CosmeticStore::item(club, category, id);
        if (it.empty()) continue;
        // Identity categories carry the item id itself; the others carry a colour.
        if (CosmeticStore::identity_category(category))
            look[category] = id;
        else
            look[category] = CosmeticStore::color_of(it, "1c2026");
    }
    const auto& style = jr::at(jr::at(club.state, "player_styles"), player);
    const auto& shirt = jr::at(style, "shirt_name");
    // A saved `shirt_name` wins even when empty, which leaves the shirt blank. The player's `nom`
    // is used only when no string is saved.
    std::string name =
        shirt.is_string() ? shirt.get<std::string>() : jr::text(jr::at(jr::at(club.players, player), "nom"));
    // `nom` never went through `valid_name`, so the limit of 24 is applied here.
    look["shirt_name"] = jr::cut(name, 24);
    const auto& number = jr::at(style, "number");
    if (jr::integral(number)) {
        look["number"] = jr::int_part(number);
    } else {
        // Without a saved number, the player wears the position in the owned list counted from 1:
        // the third owned player gets 3. A player not in the list gets 1.
        int pos = 1;
        const auto& owned = jr::at(club.state, "owned");
        if (owned.is_array())
            for (std::size_t i = 0; i < owned.size(); ++i)
                if (owned[i] == player) {
                    pos = static_cast<int>(i) + 1;
                    break;
                }
        look["number"] = pos;
    }
    return look;
}

bool PlayerStyle::equip(Ravu& club, const std::string& player, const std::string& category,
                        const std::string& id) {
    if (player.empty() || shared(category)) return CosmeticStore::equip(club, category, id);
    if (!owns_player(club, player) || CosmeticStore::item(club, category, id).empty() ||
        !CosmeticStore::owned(club, category, id))
        return false;
    // Also true when the id comes from the team, so no override is written and the player keeps
    // following the team for that category.
    if (selection(club, player, category) == id) return true;
    // The copy must come before the next line, since `operator[]` already inserts a null
    // `player_styles` when the key is missing.
    const json previous = club.state;
    json& styles = club.state["player_styles"];
    if (!styles.is_object()) styles = json::object();
    if (!styles[player].is_object()) styles[player] = json::object();
    styles[player][category] = id;
    return club.commit(previous);
}

bool PlayerStyle::identity(Ravu& club, const std::string& player, const std::string& name, double number) {
    // The range and whole-number tests also make the later cast to `int` exact.
    if (!owns_player(club, player) || !printable_name(name) || !std::isfinite(number) ||
        number != std::floor(number) || number < 0 || number > 999)
        return false;
    const json previous = club.state;
    json& styles = club.state["player_styles"];
    if (!styles.is_object()) styles = json::object();
    if (!styles[player].is_object()) styles[player] = json::object();
    // Trimming comes after the check, so surrounding spaces count towards the limit of 24.
    styles[player]["shirt_name"] = jr::trim(name);
    styles[player]["number"] = static_cast<int>(number);
    return club.commit(previous);
}

// Drops the category overrides, so the player returns to the team outfit, but keeps the shirt name
// and number.
bool PlayerStyle::reset(Ravu& club, const std::string& player) {
    if (!owns_player(club, player)) return false;
    const json previous = club.state;
    json& styles = club.state["player_styles"];
    if (!styles.is_object()) styles = json::object();
    const json old = jr::at(styles, player);
    json kept = json::object();
    for (const char* k : {"shirt_name", "number"})
        if (old.is_object() && old.contains(k)) kept[k] = old[k];
    styles[player] = kept;
    return club.commit(previous);
}

// Works as a list of allowed keys: an unknown one refuses the look. An empty object passes. Unlike
// a saved style, a rendered look holds colours, not item ids, for categories such as `pants` or
// `mask`.
bool PlayerStyle::valid_render(const json& look) {
    if (!look.is_object() || look.size() > 18) return false;
    for (auto it = look.begin(); it != look.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        if (k == "shirt_name") {
            if (!v.is_string() || !printable_name(v.get_ref<const std::string&>())) return false;
        } else if (k == "number") {
            if (!whole_in(v, 0, 999)) return false;
        } else if (k == "pants_pattern") {
            if (!v.is_string() ||
                std::none_of(std::begin(TROUSER_PATTERNS), std::end(TROUSER_PATTERNS),
                             [&](const char* p) { return v.get_ref<const std::string&>() == p; }))
                return false;
        } else if (k == "mask_model" || k == "loader_model" || k == "marker_model") {
            if (!v.is_string() || !MODELS::valid(k, v.get<std::string>())) return false;
        } else if (k == "headwear" || k == "headband" || k == "mask_frame" || k == "pants" || k == "mask" ||
                   k == "marker" || k == "loader" || k == "barrel" || k == "backpack") {
            if (!CosmeticStore::six_hex(v)) return false;
        } else {
            return false; // kit, jersey_pattern and anything else
        }
    }
    return true;
}

} // namespace velkora
