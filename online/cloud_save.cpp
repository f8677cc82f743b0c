/*
 * Handles the save files as one JSON object, keyed by file name, so that they travel and change
 * together. local_save builds that set from disk and the live club state, hash gives it a
 * fingerprint, and valid_set checks it. install takes the keys as file names without checking them
 * itself, so a set has to pass valid_set first. keep_local_copy is a separate step that install
 * does not call; it puts the current files in a dated folder.
 */
#include "online/cloud_save.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <set>
#include <vector>

#include "engine/layout_store.h"
#include "platform/files/json_text.h"
#include "platform/files/save_file.h"
#include "ravu/ravu.h"
#include "ravu/sha256.h"

namespace velkora {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Compared with the position in key order, not in NAMES: with all four files in the set, 2 fails
// "ravu.json" after the layouts and "profil.json" have moved.
int CloudSave::fail_move_at = -1;

namespace {

bool known_name(const std::string& name) {
    for (const char* n : CloudSave::NAMES)
        if (name == n) return true;
    return false;
}

std::string text_of(const json& value) {
    // nlohmann's objects keep their keys sorted.
    return value.dump(1, '\t', false, json::error_handler_t::replace);
}

// UTC to the second, so names sort by time whatever the local zone or daylight saving; two calls
// within one second give the same text.
std::string stamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
#if defined(_WIN32)
    gmtime_s(&tm, &t);
#else
    gmtime_r(&t, &tm);
#endif
    char buf[32] = {};
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

} // namespace

json CloudSave::local_save(const fs::path& folder, const json& club_state) {
    json set = json::object();
    for (const char* name : NAMES) {
        std::string text;
        if (!files::read_text(folder / name, text)) continue;
        json value = files::parse_json(text);
        // A file that is missing, unparsable or a bare scalar is left out, so the set may hold
        // fewer than four keys or none.
        if (!value.is_discarded() && (value.is_object() || value.is_array())) set[name] = std::move(value);
    }
    if (club_state.is_object()) set["ravu.json"] = club_state;
    return set;
}

std::string CloudSave::hash(const json& set) {
    // Invalid UTF-8 is replaced, since dump would otherwise throw on it.
    return sha256_hex(set.dump(-1, ' ', false, json::error_handler_t::replace));
}

bool CloudSave::valid_set(const json& set, const std::function<bool(const json&)>& preferences_valid) {
    if (!set.is_object()) return false;
    for (auto it = set.begin(); it != set.end(); ++it) {
        // Keys become paths in install, so one outside NAMES rejects the whole set.
        if (!known_name(it.key())) return false;
        if (!it->is_object() && !it->is_array()) return false;
    }
    // Absent files are allowed, and an empty set passes. The contains test must come first because
    // operator[] on a const object needs the key to exist.
    if (set.contains("ravu.json")) {
        const json& club = set["ravu.json"];
        if (!club.is_object() || !Ravu::valid_saved_state(club) || !club.contains("owned") ||
            !club.contains("squad"))
            return false;
    }
    if (set.contains("profil.json")) {
        const json& prefs = set["profil.json"];
        // An empty object is the fresh set's "no preferences yet".
        if (!prefs.is_object() || (!prefs.empty() && preferences_valid && !preferences_valid(prefs)))
            return false;
    }
    if (set.contains("strategies.json") && !set["strategies.json"].is_object()) return false;
    if (set.contains("layouts-personnels.json")) {
        const json& list = set["layouts-personnels.json"];
        if (!list.is_array()) return false;
        for (const json& layout : list)
            if (!LayoutStore::validate(layout).empty()) return false;
    }
    return true;
}

bool CloudSave::any_file(const fs::path& folder) {
    std::error_code ec;
    for (const char* name : NAMES)
        if (fs::is_regular_file(folder / name, ec)) return true;
    return false;
}

bool CloudSave::keep_local_copy(const fs::path& folder) {
    std::error_code ec;
    std::vector<const char*> present;
    for (const char* name : NAMES)
        if (fs::is_regular_file(folder / name, ec)) present.push_back(name);
    if (present.empty()) return true;
    const fs::path root = folder / BACKUPS;
    fs::path dir = root / stamp();
    // A second backup in the same second gets the suffix "-2", so it does not overwrite the first.
    for (int n = 2; fs::exists(dir, ec); ++n)
        dir = root / (stamp() + "-" + std::to_string(n));
    fs::create_directories(dir, ec);
    if (ec) return false;
    for (const char* name : present) {
        fs::copy_file(folder / name, dir / name, fs::copy_options::overwrite_existing, ec);
        if (ec) return false;
    }
    // The newest folders stay (their names sort by time).
    std::vector<fs::path> all;
    for (const auto& entry : fs::directory_iterator(root, ec))
        if (entry.is_directory()) all.push_back(entry.path());
    std::sort(all.begin(), all.end());
    // Runs only after each copy succeeded. With seven folders, i = 0 and 1 are removed and five
    // stay; errors here do not change the result.
    for (std::size_t i = 0; i + KEPT_BACKUPS < all.size(); ++i)
        fs::remove_all(all[i], ec);
    return true;
}

bool CloudSave::install(const fs::path& folder, const json& set) {
    std::error_code ec;
    std::vector<std::string> names;
    std::set<std::string> existed;
    // First phase: each file gets its backup and its complete temporary before any live file is
    // touched, so a failure here returns with the old files in place.
    for (auto it = set.begin(); it != set.end(); ++it) {
        const std::string name = it.key();
        const fs::path file = folder / name;
        const fs::path before = files::sibling(file, ".before-cloud");
        if (fs::exists(file, ec)) {
            fs::copy_file(file, before, fs::copy_options::overwrite_existing, ec);
            if (ec) return false;
            // Remembered because undoing a move differs: a file that was there is copied back, a
            // new one is removed.
            existed.insert(name);
        }
        const fs::path tmp = files::sibling(file, ".cloud-tmp");
        fs::remove(tmp, ec);
        if (!files::save_atomic(tmp, text_of(*it), files::BackupMode::None)) return false;
        names.push_back(name);
    }
    // Second phase: only renames remain, each replacing its live file in one step.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const fs::path file = folder / names[i];
        bool moved = static_cast<int>(i) != fail_move_at;
        if (moved) {
            fs::rename(files::sibling(file, ".cloud-tmp"), file, ec);
            moved = !ec;
        }
        if (moved) continue;
        // Put back what was moved so far: the old set stays whole.
        for (std::size_t j = 0; j < i; ++j) {
            const fs::path done = folder / names[j];
            if (existed.count(names[j])) {
                fs::copy_file(files::sibling(done, ".before-cloud"), done,
                              fs::copy_options::overwrite_existing, ec);
            } else {
                fs::remove(done, ec);
            }
        }
        // Starts at i, since the failed file's temporary is still there too. If the third of four
        // moves fails, files 0 and 1 are undone and temporaries 2 and 3 removed.
        for (std::size_t j = i; j < names.size(); ++j)
            fs::remove(files::sibling(folder / names[j], ".cloud-tmp"), ec);
        return false;
    }
    return true;
}

} // namespace velkora
