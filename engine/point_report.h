/*
 * Holds one player's counters for a point and the record of ten such rows, with the functions that
 * capture, check, mirror and sum them and turn them into JSON.
 */
#pragma once
// The point report: what each player did during a point, kept in the match's point history.
#include <array>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/vec.h"

namespace velkora {

class Simulation;
struct SimPlayer;

struct PointPlayerRow {
    std::string id;
    std::string name;
    int team = 0;
    int slot = 0;
    int hits = 0, shots = 0, moves = 0, buzzers = 0, snake_hits = 0, dorito_hits = 0, decisive = 0;
    long long distance_cm = 0;
    int dump_hits = 0;
    // False for a row read from JSON without dump_hits; to_json then leaves the key out again.
    bool has_dump_hits = true;
};

struct PointRecord {
    int number = 1;
    // 0 or 1 for a side; -1 names neither, passes valid and is left alone by mirror.
    int winner = -1;
    std::array<int, 2> alive{0, 0};
    int duration = 0;
    bool eligible = false;
    std::array<PointPlayerRow, 10> players{};
};

nlohmann::json to_json(const PointPlayerRow& r);
nlohmann::json to_json(const PointRecord& r);
nlohmann::json history_to_json(const std::vector<PointRecord>& history);
// Reads a history that passed PointReport::valid.
bool history_from_json(const nlohmann::json& j, std::vector<PointRecord>& out);

class PointReport {
public:
    static constexpr std::size_t MAX_HISTORY = 32;
    static const std::array<const char*, 8> NUMBERS;

    static PointPlayerRow empty_player(const SimPlayer& p);
    static void capture(Simulation& sim, int team, const std::string& why);
    // Returns "snake", "dorito" or an empty text, never null.
    static const char* family(const Simulation& sim, Vec2 pos, int team);
    static bool valid(const nlohmann::json& history);
    static nlohmann::json mirror(const nlohmann::json& history);
    static std::vector<PointPlayerRow> aggregate(const Simulation& sim, int team, bool whole_match);
};

} // namespace velkora
