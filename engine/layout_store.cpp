/*
 * Checks, normalizes and stores field layouts held as JSON values. validate turns problems into
 * French messages and prepare builds the stored shape, with a trimmed name, two standard bases and
 * fresh start plans. read_custom runs each library entry through both, and save merges one layout
 * into that result and writes the whole library back. prepare reads obstacle coordinates without
 * checking them, so a layout has to pass validate first. The methods share one piece of changeable
 * state, the list of official ids, which helps decide what save refuses.
 */
#include "engine/layout_store.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "engine/geometry.h"
#include "engine/storage.h"
#include "platform/files/json_text.h"
#include "platform/files/save_file.h"

namespace velkora {
namespace fs = std::filesystem;

const std::vector<std::string> LayoutStore::TYPES = {"box",  "dorito", "temple", "cylindre",
                                                     "cake", "snake",  "cross",  "wing"};
// Starts empty; until it is filled, only the "official" flag and the "official-" id prefix mark a
// layout as official.
std::vector<std::string> LayoutStore::official_ids;

namespace {

constexpr double PI = 3.14159265358979323846;

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Strips bytes up to 32 at both ends, so control characters go as well as spaces. The unsigned
// casts matter where char is signed: accented UTF-8 bytes would otherwise be negative and be
// stripped as blanks. A text of blanks only gives "".
std::string trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= 32) ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= 32) --b;
    return s.substr(a, b - a);
}

// First n characters (code points) of a UTF-8 text.
std::string utf8_prefix(const std::string& s, std::size_t n) {
    std::size_t count = 0, i = 0;
    while (i < s.size()) {
        // Bytes of the form 10xxxxxx continue a character, so only the others are counted. The
        // loop stops at the start of character n + 1, which keeps the cut from splitting one:
        // "été" with n = 2 stops at byte 3 and gives "ét".
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (count == n) break;
            ++count;
        }
        ++i;
    }
    return s.substr(0, i);
}

bool finite_number(const json& m, const char* key) {
    // The order of the tests matters: operator[] on a const json needs an existing key, and
    // get<double> throws on a value that is not a number.
    return m.contains(key) && m[key].is_number() && std::isfinite(m[key].get<double>());
}

double num(const json& m, const char* key) { return m[key].get<double>(); }

bool is_type(const std::string& t) {
    return std::find(LayoutStore::TYPES.begin(), LayoutStore::TYPES.end(), t) != LayoutStore::TYPES.end();
}

fs::path library_path(const fs::path& path) {
    return path.empty() ? LayoutStore::folder() / "layouts-personnels.json" : path;
}

// Parses a library file; null when it is missing or not a JSON array.
json parse_library(const fs::path& path) {
    std::string text;
    // Null covers both a missing and a damaged file; save tells them apart by testing for the file
    // itself.
    if (!files::read_text(path, text)) return json();
    json v = files::parse_json(text);
    return v.is_array() ? v : json();
}

std::string custom_id() {
    using namespace std::chrono;
    const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // The steady clock's microseconds help separate ids made within the same millisecond. A time
    // of 1700000000123 ms gives "custom-1700000000-123-" followed by that tick.
    const auto tick = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    char buf[96];
    std::snprintf(buf, sizeof buf, "custom-%lld-%03lld-%lld", static_cast<long long>(now / 1000),
                  static_cast<long long>(now % 1000), static_cast<long long>(tick));
    return buf;
}

} // namespace

bool LayoutStore::is_official(const json& layout) {
    if (!layout.is_object()) return false;
    // The type is tested before get<bool>, which throws on anything but a boolean; a flag such as
    // "yes" is ignored and the id decides.
    if (layout.contains("official") && layout["official"].is_boolean() && layout["official"].get<bool>())
        return true;
    if (!layout.contains("id")) return false;
    const json& idv = layout["id"];
    // An id that is not a string is compared by its JSON text, so the number 12 matches the
    // official id "12".
    const std::string id = idv.is_string() ? idv.get<std::string>() : idv.dump();
    if (starts_with(id, "official-")) return true;
    return std::find(official_ids.begin(), official_ids.end(), id) != official_ids.end();
}

bool LayoutStore::is_base(const json& module) {
    // The id alone decides, whatever the type or position. Without the string test, get_ref would
    // throw.
    if (!module.is_object() || !module.contains("id") || !module["id"].is_string()) return false;
    return Obstacle::base_id(module["id"].get_ref<const std::string&>());
}

fs::path LayoutStore::folder() { return Storage::folder(); }

json LayoutStore::bases() {
    // The two bases mirror each other across the middle of the field: 43.7 + 1.3 = 45, the field
    // length.
    return json::array({
        {{"id", "base-proche"}, {"type", "box"}, {"x", 18.0}, {"y", 43.7}, {"w", 3.1}, {"d", 0.8}, {"h", 0.9},
         {"angle", 0.0}},
        {{"id", "base-loin"}, {"type", "box"}, {"x", 18.0}, {"y", 1.3}, {"w", 3.1}, {"d", 0.8}, {"h", 0.9},
         {"angle", 0.0}},
    });
}

json LayoutStore::blank() {
    // The empty id makes save generate one. The bases do not count as obstacles in either half, so
    // validate refuses this layout until obstacles are added.
    return {{"id", ""},
            {"nom", "Mon nouveau terrain"},
            {"description", "Layout personnel"},
            {"modules", bases()},
            {"plans", json::array()}};
}

// Works in two ways: a structural fault returns a single message at once, because the following
// steps would read values of the wrong type, while broken placement rules are collected. The same
// message can appear several times, once per obstacle concerned. An empty result means the layout
// is valid.
std::vector<std::string> LayoutStore::validate(const json& layout) {
    std::vector<std::string> out;
    if (!layout.is_object()) return {"Le fichier ne contient pas un layout."};
    if (layout.contains("id") && !layout["id"].is_string()) return {"Identifiant de layout invalide."};
    if (!layout.contains("nom") || !layout["nom"].is_string() || trim(layout["nom"].get<std::string>()).empty())
        out.push_back("Donne un nom à ton terrain.");
    if (!layout.contains("modules") || !layout["modules"].is_array()) return {"Liste d’obstacles absente."};
    const json& modules = layout["modules"];
    if (modules.size() > MAX_MODULES) out.push_back("Maximum : 100 obstacles.");

    bool low_half = false, high_half = false;
    for (const json& m : modules) {
        if (!m.is_object()) return {"Obstacle invalide."};
        if (m.contains("id") && !m["id"].is_string()) return {"Identifiant d’obstacle invalide."};
        const bool base = is_base(m);
        const std::string type = m.contains("type") && m["type"].is_string() ? m["type"].get<std::string>() : "";
        // "start" is not in TYPES and is accepted only on a module with a base id.
        if (!is_type(type) && !(type == "start" && base)) return {"Type d’obstacle inconnu."};
        // Has to come before the num calls below, which read these keys without any test.
        for (const char* k : {"x", "y", "w", "d", "h", "angle"})
            if (!finite_number(m, k)) return {"Dimensions d’obstacle invalides."};

        const double x = num(m, "x"), y = num(m, "y"), w = num(m, "w"), d = num(m, "d"), h = num(m, "h");
        const double a = num(m, "angle") * PI / 180.0;
        if (w < 0.3 || w > 16 || d < 0.3 || d > 18 || h < 0.25 || h > 3.5)
            out.push_back("Un obstacle a des dimensions hors limites.");
        // Equal sides pass; only a snake wider than it is long is refused.
        if (type == "snake" && d < w)
            out.push_back(
                "Une poutre snake doit être plus longue que large. Utilise sa rotation pour changer son sens.");
        // Half sizes of the upright box around the turned rectangle. With w = 4, d = 1 and an
        // angle of 90, hw is 0.5 and hd is 2, so the limits below apply to the obstacle as it lies
        // on the field.
        const double hw = (std::abs(std::cos(a)) * w + std::abs(std::sin(a)) * d) / 2.0;
        const double hd = (std::abs(std::sin(a)) * w + std::abs(std::cos(a)) * d) / 2.0;
        // Touching the edge is allowed; only a box reaching past it is refused.
        if (x - hw < 0 || x + hw > field::WIDTH || y - hd < 0 || y + hd > field::LENGTH)
            out.push_back("Un obstacle dépasse les limites du terrain.");
        // Along the field the box's edge counts, across it the centre does: an obstacle entering
        // the last 2.5 m is refused when its centre is less than 4 m from x = 18, so a centre at x
        // = 22 passes.
        if (!base && (y - hd < 2.5 || y + hd > 42.5) && std::abs(x - 18.0) < 4.0)
            out.push_back("Laisse les places autour des bases dégagées.");
        // Bases are left out because they would fill both halves by themselves. The centre decides
        // the half, and a centre exactly at 22.5 counts for the high one.
        if (!base) {
            if (y < field::HALF_Y) low_half = true;
            else high_half = true;
        }
    }
    if (!(low_half && high_half)) out.push_back("Place au moins un obstacle dans chaque moitié de terrain.");
    return out;
}

json LayoutStore::prepare_all(const json& layouts) {
    json out = json::array();
    if (layouts.is_array())
        for (const json& l : layouts)
            out.push_back(prepare(l));
    return out;
}

json LayoutStore::prepare(const json& layout) {
    // Starting from a copy keeps keys that this code does not know.
    json out = layout;
    const std::string nom = out.contains("nom") && out["nom"].is_string() ? out["nom"].get<std::string>() : "";
    // Trimming comes first so that leading blanks do not use up the 42 characters.
    out["nom"] = utf8_prefix(trim(nom), 42);
    const std::size_t given = layout.contains("modules") && layout["modules"].is_array() ? layout["modules"].size() : 0;
    out["description"] = "Layout personnel · " + std::to_string(given) + " obstacles";

    json modules = json::array();
    if (layout.contains("modules") && layout["modules"].is_array()) {
        for (const json& m : layout["modules"]) {
            // Bases supplied by the layout are dropped and the standard pair is appended after the
            // loop, so preparing a layout again does not pile up bases.
            if (is_base(m)) continue;
            json copy = m;
            // Numbered by position among the modules kept so far, so skipped bases use no number;
            // the first one kept can become "obstacle-0".
            if (!copy.contains("id")) copy["id"] = "obstacle-" + std::to_string(modules.size());
            modules.push_back(std::move(copy));
        }
    }
    for (const json& b : bases()) modules.push_back(b);
    out["modules"] = modules;

    static const char* names[] = {"Équilibré", "Snake fort", "Pression dorito"};
    // Row t belongs to names[t]; each value is the x that one of the five players aims for.
    static const double lines[3][5] = {{9, 29, 15, 18, 24}, {16, 30, 24, 10, 20}, {8, 28, 11, 18, 23}};
    json plans = json::array();
    for (int t = 0; t < 3; ++t) {
        json positions = json::array();
        for (int i = 0; i < 5; ++i) {
            const double line = lines[t][i];
            // Team 0 starts near y = 45, so the first three players aim further forward than the
            // last two.
            const double depth = i < 3 ? 33.0 : 38.0;
            double best_cost = 0.0;
            bool found = false;
            // Used when no obstacle qualifies. A validated layout can get here: an obstacle at y =
            // 22.8 satisfies the high half but is skipped by the 23.0 limit below.
            double bx = 18.0, by = 37.0;
            for (const json& m : modules) {
                const std::string id = m.contains("id") && m["id"].is_string() ? m["id"].get<std::string>() : "";
                if (starts_with(id, "base-")) continue;
                const double mx = m["x"].get<double>(), my = m["y"].get<double>();
                if (my < 23.0) continue;
                const double cost = std::abs(mx - line) * 1.7 + std::abs(my - depth);
                // On a tie the earlier obstacle stays. Nothing is reserved, so several players can
                // get the same obstacle.
                if (!found || cost < best_cost) {
                    found = true;
                    best_cost = cost;
                    bx = mx;
                    by = my;
                }
            }
            positions.push_back(json::array({bx, by}));
        }
        plans.push_back({{"nom", names[t]},
                         {"description", "Premiers obstacles adaptés à ce layout."},
                         {"positions", positions}});
    }
    // Replaces any plans the layout came with.
    out["plans"] = plans;
    return out;
}

// All or nothing: one bad layout or one repeated id rejects the whole catalog, whereas read_custom
// skips invalid entries. An empty list is valid.
bool LayoutStore::valid_catalog(const json& value) {
    if (!value.is_object() || !value.contains("layouts") || !value["layouts"].is_array()) return false;
    const json& list = value["layouts"];
    if (list.size() > 40) return false;
    std::vector<std::string> seen;
    for (const json& l : list) {
        if (!l.is_object() || !l.contains("id") || !l["id"].is_string()) return false;
        const std::string id = l["id"].get<std::string>();
        if (id.empty() || std::find(seen.begin(), seen.end(), id) != seen.end()) return false;
        seen.push_back(id);
        if (!validate(l).empty()) return false;
        if (l.contains("plans") && !l["plans"].is_array()) return false;
    }
    return true;
}

json LayoutStore::read_catalog(const fs::path& path) {
    std::string text;
    if (!files::read_text(path, text, MAX_CATALOG_BYTES)) return json();
    json v = files::parse_json(text);
    // The layouts come back as read; unlike read_custom, this does not prepare them.
    return valid_catalog(v) ? v : json();
}

json LayoutStore::read_custom(const fs::path& path_in) {
    const fs::path path = library_path(path_in);
    json list = parse_library(path);
    // The rename can leave only the backup behind; a damaged main file falls back to it too.
    if (list.is_null()) list = parse_library(files::sibling(path, ".bak"));
    json out = json::array();
    // An empty array rather than null, so that save can append to the result directly.
    if (list.is_null()) return out;
    for (const json& l : list) {
        // Plans are computed anew on each read, so those stored in the file are not used.
        if (validate(l).empty()) out.push_back(prepare(l));
    }
    return out;
}

std::string LayoutStore::save(json& layout, const fs::path& path_in, bool allow_official) {
    if (is_official(layout) && !allow_official)
        return "Terrain partagé : modification réservée au propriétaire de Velkora Ravu.";
    const fs::path path = library_path(path_in);
    const auto problems = validate(layout);
    if (!problems.empty()) return "Terrain invalide : " + problems.front();

    std::error_code ec;
    // An existing file must parse and hold only valid layouts before anything is written.
    // read_custom would fall back to the backup or drop invalid entries, and writing its result
    // would then lose what the file holds.
    if (fs::exists(path, ec)) {
        const json existing = parse_library(path);
        if (existing.is_null()) return "Bibliothèque existante illisible. Elle est conservée sans modification.";
        for (const json& l : existing) {
            if (!validate(l).empty())
                return "Un ancien layout est invalide. La bibliothèque est conservée sans modification.";
        }
    }

    // When the main file is absent this can come from the backup, and the save then brings those
    // layouts back.
    json library = read_custom(path);
    json stored = prepare(layout);
    if (!stored.contains("id") || !stored["id"].is_string() || stored["id"].get<std::string>().empty())
        stored["id"] = custom_id();
    bool replaced = false;
    for (json& l : library) {
        if (l.contains("id") && l["id"] == stored["id"]) {
            // Replacing in place keeps the layout's position in the library.
            l = stored;
            replaced = true;
        }
    }
    if (!replaced) library.push_back(stored);

    const auto result = files::save_atomic(path, library.dump(1, '\t'), files::BackupMode::Always);
    if (!result) {
        switch (result.failed) {
        case files::SaveStep::Write:
            return "Impossible d’enregistrer dans le dossier du jeu.";
        case files::SaveStep::Backup:
            return "Impossible de sauvegarder la bibliothèque précédente.";
        case files::SaveStep::Rename:
            return "L’enregistrement a échoué.";
        }
    }
    // Set only after a successful write, so a failed save leaves the caller's layout unchanged.
    // With the id in place, saving the same object again replaces the entry instead of adding
    // another.
    layout["id"] = stored["id"];
    return "";
}

} // namespace velkora
