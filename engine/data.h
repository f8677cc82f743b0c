#pragma once
// The game's data files and the record a match is set up from.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;

// Data files: `data/regles.json` (RulesConfig), `data/roster-source.json`, `data/layouts.json`.
class MatchData {
public:
    json rules = json::object();   // RulesConfig: sections match, joueur, tir, ia, visuel
    json roster = json::array();   // starter roster (equipe_a)
    json layouts = json::array();  // official layouts, then the valid personal ones
    std::vector<std::string> errors;
    json catalog = json::object(); // player id -> player record
    json squad = json::array();    // local side: 0..4 play, 5.. bench
    json enemy_squad = json::array();
    std::string team_name = "QROV";
    std::string enemy_name = "RAZUVIZI";
    json outfit = {{"kit", "21b9ab"}, {"mask", "243d50"}, {"marker", "243d50"}};
    json enemy_outfit = {{"kit", "e35469"}, {"mask", "243d50"}, {"marker", "243d50"}};

    // Reads a packed data file ("data/regles.json"); a file at the same relative path in the
    // executable's folder wins. Missing or broken files append their line to `errors` and give {}.
    json read_json(const std::string& relative_path);

    // Loads and checks the three data files; true when no error line was produced.
    bool load_all();

    // Where read_json looks: the executable's folder first, then the packed folder.
    static std::filesystem::path resolve(const std::string& relative_path);
};

using Data = MatchData;

// Checks of a rules value, one French line per fault (exposed for tests and the room server).
std::vector<std::string> check_rules(const json& rules);

// Paths of the running program.
std::filesystem::path executable_dir();
std::filesystem::path packed_dir();
void set_packed_dir(const std::filesystem::path& dir); // tests and tools

} // namespace velkora
