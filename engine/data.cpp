/*
 * Locates, reads and checks the game's JSON data. load_all reads the rules, the starter roster and
 * the official layouts in turn through read_json, which finds each file with resolve. Problems are
 * collected as messages in errors instead of stopping at the first, and unusable parts are
 * replaced by empty values so that later checks can go on. check_rules does the rules part on its
 * own and can be called on any JSON value. Any override of the packed folder has to be set before
 * loading.
 */
#include "engine/data.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include "engine/layout_store.h"
#include "platform/files/json_text.h"
#include "platform/files/save_file.h"

#if defined(__linux__)
#include <unistd.h>
#endif

#ifndef VELKORA_PACKED_DIR
// Without a value from the build, packed data is looked up relative to the current directory.
#define VELKORA_PACKED_DIR "."
#endif

namespace velkora {
namespace fs = std::filesystem;

namespace {

// While this is empty, packed_dir uses the folder fixed at build time.
fs::path g_packed_override;

struct RuleKeys {
    const char* section;
    std::vector<const char*> keys;
};

// The keys demanded in each section, in the order they are checked.
const std::vector<RuleKeys>& demanded_keys() {
    // Built once, on the first call. A plain key listed here is checked as a number; difficultes
    // and the couleur_ keys take their own branches in check_rules, so a new text or array key
    // needs a branch too.
    static const std::vector<RuleKeys> k = {
        {"match",
         {"score_victoire", "chronometre_s", "limite_point_s", "decompte_s", "break_s", "largeur_m", "longueur_m",
          "base_y_m", "buzzer_rayon_m"}},
        {"joueur",
         {"rayon_m", "espacement_depart_m", "vitesse_base", "vitesse_bonus", "vitesse_tir_mobile",
          "delai_reaction_base", "delai_reaction_bonus", "hauteur_accroupi", "hauteur_rampant", "endurance_base",
          "fatigue_vitesse", "recuperation_endurance", "plongeon_duree", "plongeon_recup", "plongeon_distance"}},
        {"tir",
         {"vitesse_initiale", "deceleration", "portee_m", "cadence_base", "cadence_bonus", "cadence_max",
          "dispersion_base_deg", "dispersion_bonus_deg", "dispersion_course", "dispersion_pression", "gravite",
          "rayon_suppression", "duree_suppression", "loader", "pods", "capacite_pod", "reload_base_s",
          "reload_bonus_s", "memoire_ordre_s", "limite_billes"}},
        {"ia",
         {"intervalle_pensee_s", "periode_snap_s", "fenetre_snap_s", "vitesse_decalage", "delai_avance_s",
          "distance_couverture_m", "navigation_pas_m", "difficultes"}},
        {"visuel",
         {"couleur_allies", "couleur_adversaires", "couleur_peinture", "max_impacts", "max_particules",
          "volume_defaut"}},
    };
    return k;
}

// rfind with position 0 can match only at the start, which makes this a prefix test.
bool is_text_key(const std::string& key) { return key.rfind("couleur_", 0) == 0; }

// Keys the engine divides by, uses as a period or as a size: zero would give NaN positions,
// endless timers or empty containers.
bool must_be_positive(const std::string& section, const std::string& key) {
    // A key left out of this list may be zero: gravite and pods, for instance, pass with 0.
    static const std::vector<std::pair<std::string, std::string>> keys = {
        {"match", "score_victoire"},     {"match", "chronometre_s"},       {"match", "limite_point_s"},
        {"match", "decompte_s"},         {"match", "largeur_m"},           {"match", "longueur_m"},
        {"joueur", "rayon_m"},           {"joueur", "vitesse_base"},       {"joueur", "hauteur_accroupi"},
        {"joueur", "hauteur_rampant"},   {"joueur", "endurance_base"},     {"joueur", "plongeon_duree"},
        {"tir", "vitesse_initiale"},     {"tir", "portee_m"},              {"tir", "cadence_base"},
        {"tir", "cadence_max"},          {"tir", "loader"},                {"tir", "capacite_pod"},
        {"tir", "limite_billes"},        {"tir", "stabilisation_s"},       {"ia", "intervalle_pensee_s"},
        {"ia", "periode_snap_s"},        {"ia", "navigation_pas_m"},       {"ia", "acquisition_tir_s"},
        {"ia", "bond_max_m"},
    };
    for (const auto& [s, k] : keys)
        if (s == section && k == key) return true;
    return false;
}

std::string rule_name(const std::string& section, const std::string& key) { return section + "/" + key; }

// Values that size an allocation (the walk grid, the ball pool, the arena's stains and particles):
// a file beyond these would exhaust the memory of the game and of the room server.
struct SizeBound {
    const char* section;
    const char* key;
    double lo, hi;
};
// Both ends are allowed. A low end of 0 does not let zero through for a key that must_be_positive
// also names, since check_number rejects it earlier. The grid step needs a real floor, because a
// smaller step means more cells.
constexpr SizeBound SIZE_BOUNDS[] = {
    {"match", "largeur_m", 0, 100},       {"match", "longueur_m", 0, 100},
    {"ia", "navigation_pas_m", 0.25, 5},  {"tir", "limite_billes", 0, 4096},
    {"visuel", "max_impacts", 0, 10000}, {"visuel", "max_particules", 0, 10000},
};

// %g drops useless zeros, so the message shows 0.25 and 100 rather than 0.250000 and 100.000000.
std::string number_text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// One numeric rules value: missing, not a number, negative, not finite, zero where it must not be.
void check_number(const json& sec, const std::string& section, const std::string& key,
                  std::vector<std::string>& errors) {
    // Each failed test returns, so a key gets one message at most. The order matters too: the type
    // has to be known before get<double>, which throws on a value such as a string.
    if (!sec.contains(key)) {
        errors.push_back("regles.json : clé absente " + rule_name(section, key));
        return;
    }
    const json& v = sec[key];
    if (!v.is_number()) {
        errors.push_back("regles.json : valeur non numérique " + rule_name(section, key));
        return;
    }
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < 0.0) {
        errors.push_back("regles.json : valeur invalide " + rule_name(section, key));
        return;
    }
    if (d == 0.0 && must_be_positive(section, key)) {
        errors.push_back("regles.json : valeur nulle interdite " + rule_name(section, key));
        return;
    }
    // Reached only by finite values that passed the zero test. A key without an entry in the table
    // has no upper limit.
    for (const SizeBound& b : SIZE_BOUNDS)
        if (section == b.section && key == b.key && (d < b.lo || d > b.hi))
            errors.push_back("regles.json : valeur hors limites " + rule_name(section, key) + " (de " +
                             number_text(b.lo) + " à " + number_text(b.hi) + ")");
}

void check_levels(const json& levels, std::vector<std::string>& errors) {
    // Levels are found by position, so at least three are required; further ones are accepted and
    // checked in the same way.
    if (!levels.is_array() || levels.size() < 3) {
        errors.push_back("regles.json : ia/difficultes doit donner un niveau par difficulté (0, 1 et 2)");
        return;
    }
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const json& lv = levels[i];
        // The index goes into the message: a second level without a name is reported as
        // ia/difficultes/1/nom.
        const std::string at = "ia/difficultes/" + std::to_string(i);
        if (!lv.is_object()) {
            errors.push_back("regles.json : valeur invalide " + at);
            // A level that is not an object has no keys to look up, so the next one is checked
            // instead.
            continue;
        }
        if (!lv.contains("nom") || !lv["nom"].is_string())
            errors.push_back("regles.json : clé absente " + at + "/nom");
        for (const char* k : {"reaction", "dispersion", "agressivite"}) {
            if (!lv.contains(k)) {
                errors.push_back("regles.json : clé absente " + at + "/" + k);
            } else if (!lv[k].is_number() || !std::isfinite(lv[k].get<double>()) || lv[k].get<double>() < 0.0) {
                // The type test comes first in the condition above, so get<double> is not tried on
                // text.
                errors.push_back("regles.json : valeur invalide " + at + "/" + k);
            }
        }
    }
}

std::size_t line_of(const std::string& text, std::size_t byte) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < text.size() && i + 1 < byte; ++i)
        if (text[i] == '\n') ++line;
    return line;
}

// Gives a shared null value when obj is not an object or lacks the key, so callers can test the
// result without looking the key up first. The result otherwise refers into obj, which must
// outlive it.
const json& member(const json& obj, const char* key) {
    static const json none;
    return obj.is_object() && obj.contains(key) ? obj[key] : none;
}

} // namespace

fs::path executable_dir() {
#if defined(__linux__)
    // With an error code, a link that cannot be read leads to the current directory below instead
    // of an exception.
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path();
#endif
    return fs::current_path();
}

fs::path packed_dir() { return g_packed_override.empty() ? fs::path(VELKORA_PACKED_DIR) : g_packed_override; }

// An empty path brings back the folder fixed at build time.
void set_packed_dir(const fs::path& dir) { g_packed_override = dir; }

// A file beside the executable wins over the packed one. If neither exists, the packed path is
// still returned, and read_json names it in its message.
fs::path MatchData::resolve(const std::string& relative_path) {
    std::error_code ec;
    const fs::path beside = executable_dir() / relative_path;
    if (fs::is_regular_file(beside, ec)) return beside;
    return packed_dir() / relative_path;
}

// Each failure adds one message and gives an empty object, so callers test for the member they
// need and not for a failed read.
json MatchData::read_json(const std::string& relative_path) {
    const fs::path path = resolve(relative_path);
    std::string text;
    if (!files::read_text(path, text)) {
        errors.push_back("Fichier absent : " + path.string());
        return json::object();
    }
    // Nesting is checked before the text goes to the parser. The position found counts from 0
    // while line_of counts from 1, hence the + 1.
    if (const std::size_t deep = files::too_deep_at(text); deep != std::string::npos) {
        errors.push_back("JSON invalide : " + path.string() + " (ligne " + std::to_string(line_of(text, deep + 1)) +
                         ")");
        return json::object();
    }
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        errors.push_back("JSON invalide : " + path.string() + " (ligne " + std::to_string(line_of(text, e.byte)) +
                         ")");
    } catch (const std::exception&) {
        errors.push_back("JSON invalide : " + path.string() + " (ligne 1)");
    }
    return json::object();
}

// Gathers every message in a fixed order rather than stopping at the first, and an empty result
// means the rules passed. The input is left unchanged.
std::vector<std::string> check_rules(const json& rules_in) {
    std::vector<std::string> errors;
    // Anything but an object is treated as empty, so each section is then reported absent.
    const json rules = rules_in.is_object() ? rules_in : json::object();

    for (const RuleKeys& rk : demanded_keys()) {
        const std::string section = rk.section;
        if (!rules.contains(section) || !rules[section].is_object()) {
            errors.push_back("regles.json : section absente " + section);
            // One message stands for the whole missing section, without one more for each key in
            // its list.
            continue;
        }
        const json& sec = rules[section];
        for (const char* key_c : rk.keys) {
            const std::string key = key_c;
            // The difficulty levels form an array of objects, which check_number would reject.
            if (key == "difficultes") {
                if (!sec.contains(key)) {
                    errors.push_back("regles.json : clé absente ia/difficultes");
                } else {
                    check_levels(sec[key], errors);
                }
            } else if (is_text_key(key)) {
                if (!sec.contains(key)) {
                    errors.push_back("regles.json : clé absente " + rule_name(section, key));
                } else if (!sec[key].is_string()) {
                    errors.push_back("regles.json : valeur invalide " + rule_name(section, key));
                }
            } else {
                check_number(sec, section, key, errors);
            }
        }
    }

    // Skipped when tir is not an object, as the loop above has already reported the section.
    if (rules.contains("tir") && rules["tir"].is_object()) {
        for (const char* key : {"periode_rafale_s", "duree_rafale_s"}) {
            if (!rules["tir"].contains(key)) errors.push_back(std::string("regles.json : clé absente tir/") + key);
        }
    }

    // These are looked up apart from the section lists, so a missing section yields a message for
    // each of its keys here as well as the one above.
    const std::vector<std::pair<const char*, const char*>> late = {
        {"match", "buzzer_y_m"},      {"ia", "pause_abri_s"},  {"ia", "bond_max_m"},
        {"ia", "acquisition_tir_s"}, {"tir", "stabilisation_s"}, {"tir", "dispersion_verticale_m"},
    };
    for (const auto& [section, key] : late) {
        const json& sec = member(rules, section);
        // member gives null for a missing section, and this test stops before contains is asked of
        // it.
        if (!sec.is_object() || !sec.contains(key)) {
            errors.push_back(std::string("regles.json : clé absente ") + section + "/" + key);
        } else {
            check_number(sec, section, key, errors);
        }
    }

    // Optional keys, checked only when present.
    const json& ia = member(rules, "ia");
    // Absence is accepted here; a present value has to meet the same numeric checks as the others.
    for (const char* key : {"fenetre_tir_humain_s", "fenetre_tir_humain_pression_s"}) {
        if (ia.is_object() && ia.contains(key)) check_number(ia, "ia", key, errors);
    }
    const json& match = member(rules, "match");
    if (match.is_object() && match.contains("billes_comptees") && !match["billes_comptees"].is_boolean())
        errors.push_back("regles.json : valeur invalide match/billes_comptees");

    // The peek cycle keeps a player out for at most the period minus 0.35 s (0.45 s when covering).
    if (ia.is_object() && ia.contains("periode_snap_s") && ia["periode_snap_s"].is_number() &&
        ia.contains("fenetre_snap_s") && ia["fenetre_snap_s"].is_number()) {
        const double period = ia["periode_snap_s"].get<double>();
        const double window = ia["fenetre_snap_s"].get<double>();
        // A period of 1.2 with a window of 0.5 passes. A period of 0.4 with a window of 0.2 fails,
        // being no more than 0.45. Zero or a negative period is left out because check_number has
        // already reported it.
        if (period > 0.0 && (period <= window || period <= 0.45))
            errors.push_back("regles.json : ia/periode_snap_s doit dépasser ia/fenetre_snap_s et 0.45");
    }
    return errors;
}

// Fills rules, roster and layouts even when checks fail, and returns true only if errors ends up
// empty. errors is added to and not cleared here, so messages already in it also make the result
// false.
bool MatchData::load_all() {
    // 1-4: rules
    json r = read_json("data/regles.json");
    // Keeps rules an object whatever the file held, so check_rules and later lookups have one to
    // work on.
    rules = r.is_object() ? r : json::object();
    for (auto& line : check_rules(rules)) errors.push_back(std::move(line));

    // 5-6: starter roster
    json ro = read_json("data/roster-source.json");
    if (ro.is_object() && ro.contains("equipe_a") && ro["equipe_a"].is_array()) {
        roster = ro["equipe_a"];
    } else {
        // An empty array lets the loop below run zero times; the count check near the end then
        // adds its own message.
        roster = json::array();
        errors.push_back("roster-source.json : equipe_a absente");
    }
    static const char* power_types[] = {"double", "ghost", "shield", "focus", "pressure", "sprint", "cover"};
    static const char* player_keys[] = {"nom",    "id",      "poste",      "taille_cm", "condition_physique",
                                        "vitesse", "esquive", "billes",     "precision", "vision",
                                        "sang_froid", "poteyage", "coordination"};
    for (const json& p : roster) {
        if (!p.is_object()) {
            errors.push_back("Joueur invalide.");
            continue;
        }
        // A player without special is taken to have no power, the same as one with an empty
        // object.
        const json special = p.contains("special") ? p["special"] : json::object();
        if (!special.is_object()) {
            errors.push_back("Pouvoir de joueur invalide.");
        } else if (!special.empty()) {
            // A missing or non-text type becomes an empty string, which matches no known power and
            // is reported as unknown.
            const std::string type = special.contains("type") && special["type"].is_string()
                                         ? special["type"].get<std::string>()
                                         : std::string();
            bool known = false;
            for (const char* t : power_types) known = known || type == t;
            if (!known) {
                // The name is itself unchecked at this point, so a general word stands in when it
                // is absent or not text.
                const std::string who =
                    p.contains("nom") && p["nom"].is_string() ? p["nom"].get<std::string>() : "joueur";
                errors.push_back("Pouvoir inconnu pour " + who);
            }
            for (const char* k : {"nom", "description"}) {
                if (!special.contains(k) || !special[k].is_string())
                    errors.push_back("Description du pouvoir incomplète.");
            }
            if (special.contains("duration")) {
                const json& d = special["duration"];
                // The accepted range is above 0 and up to 30 inclusive. Being optional, a missing
                // duration raises nothing.
                if (!d.is_number() || !(d.get<double>() > 0.0) || d.get<double>() > 30.0)
                    errors.push_back("Durée du pouvoir invalide.");
            }
            if (special.contains("targets")) {
                const json& t = special["targets"];
                if (!t.is_number() || !(t.get<double>() >= 1.0) || t.get<double>() > 3.0)
                    errors.push_back("Nombre de cibles du pouvoir invalide.");
            }
        }
        for (const char* k : player_keys) {
            const std::string key = k;
            if (!p.contains(key)) {
                errors.push_back("Joueur incomplet : " + key);
                continue;
            }
            // These three are text; the other listed keys must be finite numbers.
            const bool text = key == "nom" || key == "id" || key == "poste";
            const json& v = p[key];
            const bool ok = text ? v.is_string() : (v.is_number() && std::isfinite(v.get<double>()));
            if (!ok) errors.push_back("Valeur de joueur invalide : " + key);
        }
    }

    // 7-8: official layouts
    json lo = read_json("data/layouts.json");
    if (lo.is_object() && lo.contains("layouts") && lo["layouts"].is_array()) {
        layouts = lo["layouts"];
    } else {
        // As with the roster, an empty array keeps the loop below harmless after a failed read.
        layouts = json::array();
        errors.push_back("layouts.json : layouts absent");
    }
    for (const json& layout : layouts) {
        if (!layout.is_object()) {
            errors.push_back("Layout invalide.");
            continue;
        }
        for (const char* k : {"nom", "description", "modules", "plans"}) {
            if (!layout.contains(k)) errors.push_back(std::string("Layout incomplet : ") + k);
        }
        // A missing modules key was reported just above, so only the obstacle checks are skipped.
        if (!layout.contains("modules")) continue;
        if (!layout["modules"].is_array()) {
            errors.push_back("Layout invalide.");
            continue;
        }
        // Too many obstacles adds a message, yet each one is still checked so that all its errors
        // show in the same run.
        if (layout["modules"].size() > LayoutStore::MAX_MODULES) errors.push_back("Maximum : 100 obstacles.");
        for (const json& m : layout["modules"]) {
            if (!m.is_object()) {
                errors.push_back("Obstacle invalide.");
                continue;
            }
            for (const char* k : {"type", "x", "y", "w", "d", "h", "angle"}) {
                const std::string key = k;
                if (!m.contains(key)) {
                    errors.push_back("Obstacle incomplet : " + key);
                    continue;
                }
                const json& v = m[key];
                // Position and angle may be zero or negative; only the three dimensions must also
                // be above zero, which the branch below checks.
                const bool ok = key == "type" ? v.is_string() : (v.is_number() && std::isfinite(v.get<double>()));
                if (!ok) {
                    errors.push_back("Obstacle invalide : " + key);
                } else if ((key == "w" || key == "d" || key == "h") && !(v.get<double>() > 0.0)) {
                    errors.push_back("Un obstacle a des dimensions hors limites.");
                }
            }
        }
    }

    // 9
    if (roster.size() != 5) errors.push_back("Le roster doit contenir cinq joueurs.");

    // 10: personal layouts, whatever the errors so far
    for (const json& custom : LayoutStore::read_custom()) layouts.push_back(custom);

    // Personal layouts were added after the official ones, whose positions in layouts therefore
    // stay the same. They come after the checking loop and add nothing to errors here, so the
    // result rests on the rules, the roster and the official layouts.
    return errors.empty();
}

} // namespace velkora
