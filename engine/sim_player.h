#pragma once
// SimPlayer: one player of the point. Field names are the record's keys; to_json/from_json
// write and check every key (the two-coach state frames carry all of them but `stats`).
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/fixed.h"
#include "engine/route.h"
#include "engine/vec.h"

namespace velkora {

using Word = FixedStr<32>;
using StatusText = FixedStr<128>;

// Attributes read from `stats` at each preparation or substitution (not a record key).
struct PlayerAttributes {
    double vitesse = 50, esquive = 50, billes = 50, precision = 50, vision = 50, sang_froid = 50;
    double poteyage = 50, coordination = 50, communication = 50, condition_physique = 0, taille_cm = 180;
    FixedStr<64> nom;
    FixedStr<64> prenom;
    FixedStr<32> power_type; // `special`.`type`, "" when none
    FixedStr<64> power_nom;  // `special`.`nom`
    double power_duration = 6;
    int power_targets = 2;
    bool has_power = false;

    void read(const nlohmann::json& stats);
};

struct SimPlayer {
    // Identity and control
    int id = 0;
    int team = 0;
    int slot = 0;
    nlohmann::json stats = nlohmann::json::object();
    bool human_controlled = false;
    Word role = "back";
    Word mode = "auto";
    double manual_until = 0;
    bool manual_control = false;
    int advance_seen = 5;
    StatusText status = "Prêt";
    // Position and route
    Vec2 pos, anchor, dest;
    PathList path;
    VaultList vaults;
    Vec2 face{0, -1};
    double speed = 0, distance = 0, trip_distance = 0;
    bool manual_route = false;
    Word travel_mode = "";
    bool pending_move = false;
    Vec2 pending_move_pos = NO_POINT;
    int cover = -1, last_cover = -1, crawl_cover = -1;
    double breakout_distance = 0;
    bool breakout_running = false;
    Vec2 opening_lane = NO_POINT;
    double opening_until = 0;
    double report_arrival = -99.0;
    bool report_arrival_used = false;
    // Body and movement
    bool alive = true;
    double standing = 1.8, height = 1.8;
    Word stance = "Debout";
    double lift = 0, jump_time = 0, jump_duration = 0.6;
    Vec2 jump_from, jump_to;
    double jump_height = 0, dive = 0, slide = 0, slide_side = 0;
    bool slide_used = false;
    double endurance = 0, recover = 0;
    // Weapon, aim and fire
    int ammo = 0, pods = 0;
    double reload = 0, reload_total = 0;
    int reload_serial = 0;
    bool reload_attempted = false;
    Word reload_result = "";
    double reload_rate = 1.0, cooldown = 0, flash = 0;
    int target = -1;
    double target_age = 0;
    bool fire_order = false;
    Vec2 fire_point = NO_POINT;
    int fire_target = -1;
    bool shooting_paused = false, move_fire = false;
    double suppressed = 0, pressure = 0, aim_age = 0, acquire = 0;
    bool was_visible = false;
    Vec2 peek{0, 0};
    double peek_age = 0;
    Vec2 peek_target{-99, -99};
    double snap = 0, cover_pause = 0;
    int arrival_shots = 0;
    double reaction = 0, think = 0, advance = 0;
    Vec2 lane_point{-99, -99}, lane_center{-99, -99}, lane_origin{-99, -99};
    double lane_age = 0, lane_height = 0;
    int tracked_target = -1;
    double tracked_until = 0;
    Vec2 tracked_point{0, 0};
    double tracked_height = 0.9;
    double shot_group_until = -1.0, shot_group_bias = 0;
    Vec2 shot_group_dir{0, 0};
    // Counted paintballs
    Word ammo_mode = "max";
    int ammo_burst = 0;
    double ammo_next_burst = 0.0;
    bool ammo_last_alert = false, ammo_low_alert = false;
    // Team play
    int support_id = -1;
    double support_until = 0.0;
    bool support_announced = false;
    FixedStr<64> speech_text = "";
    double speech_until = 0.0, speech_next = 0.0;
    // Powers
    double power_burst = 0.0, power_time = 0.0, power_elapsed = 0.0, power_next = 0.0;
    Word power_active = "";
    int power_hits = 0, power_goal = 0, shield = 0;
    bool power_armed = false;
    int power_target = -1;
    double power_repath = 0.0;
    // Dump charge
    bool dump_active = false, dump_returning = false, dump_manual_aim = false, dump_fire_paused = false;
    int dump_target = -1, dump_cover = -1, dump_aim_target = -1;
    double dump_time = 0.0, dump_repath = 0.0;
    Vec2 dump_goal = NO_POINT;
    Vec2 dump_aim_point{0, 0};
    bool daily_dump_counted = false; // the charge has credited its first elimination

    PlayerAttributes attr; // read from `stats`, not a key
    double power_stall = 0; // seconds a ghost or double run has not moved (not a key)

    bool jumping() const { return jump_time > 0.0; }
    bool reloading() const { return reload > 0.0; }
};

// A text key of a player record, "" when absent or not a text: squads come from club files and peers.
std::string record_text(const nlohmann::json& record, const char* key);

// Every key but `stats` when with_stats is false.
nlohmann::json to_json(const SimPlayer& p, bool with_stats = true);
// Checks every key (integers and reals interchangeable) before taking any; `stats` is optional.
// False with a French message in error when a key is missing or has another type.
bool from_json(const nlohmann::json& j, SimPlayer& p, std::string* error = nullptr);

struct Ball {
    Vec2 pos, prev;
    double h = 0, prev_h = 0;
    Vec2 firing_pos = NO_POINT;
    Vec2 dir{0, 1};
    double speed = 0, vz = 0, dist = 0;
    int team = 0, shooter = -1;
    int pressure_mask = 0;
    double pressure_strength = 1.0;
};

nlohmann::json to_json(const Ball& b);
bool from_json(const nlohmann::json& j, Ball& b, std::string* error = nullptr);

struct MatchStatsRow {
    int hits = 0, shots = 0, moves = 0, buzzers = 0;
    bool operator==(const MatchStatsRow&) const = default;
};

nlohmann::json to_json(const MatchStatsRow& r);
bool from_json(const nlohmann::json& j, MatchStatsRow& r);

} // namespace velkora
