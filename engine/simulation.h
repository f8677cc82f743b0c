#pragma once
// The five-against-five match simulation: one object holding a whole match, advanced by its
// owner in fixed steps of 1/60 s. Every member is public; screens and the network code read
// them directly and drain `events` after each step.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/cover_aim.h"
#include "engine/field_calls.h"
#include "engine/geometry.h"
#include "engine/line_grid.h"
#include "engine/obstacle_index.h"
#include "engine/point_report.h"
#include "engine/rng.h"
#include "engine/route.h"
#include "engine/rules.h"
#include "engine/sim_event.h"
#include "engine/sim_player.h"
#include "engine/tactics.h"
#include "engine/vault_navigation.h"
#include "engine/walk_flood.h"
#include "engine/walk_grid.h"

namespace velkora {

class MatchData;
class Ammo;
class Powers;
class Dump;
class Teamplay;

// The spot beside a low rail found for a tapped point.
struct RailSpot {
    bool found = false; // a rail was near enough (pos may still be NO_POINT)
    Vec2 pos = NO_POINT;
    int cover = -1;
};

// Cover spot per side and obstacle, computed once per match.
struct CoverPointCache {
    static constexpr int MAX = ObstacleIndex::MAX_OBSTACLES;
    std::array<std::array<Vec2, MAX>, 2> spot{};
    std::array<std::array<bool, MAX>, 2> known{};
    void clear() {
        for (auto& k : known)
            k.fill(false);
    }
    std::size_t size() const;
};

class Simulation {
public:
    // The auxiliary classes under the names the other subsystems reach them by.
    using Geo = velkora::Geo;
    using Teamplay = velkora::Teamplay;
    using Dump = velkora::Dump;
    using Powers = velkora::Powers;
    using VaultNavigation = velkora::VaultNavigation;
    using Ammo = velkora::Ammo;

    static constexpr double OPENING_SECONDS = 6.0;
    static constexpr double START_PERFECT_EARLY = -0.1;
    static constexpr double START_PERFECT_LATE = 0.25;
    static constexpr double START_FALSE_EARLY = -0.4;
    static constexpr double START_LAST_TAP = 1.0;
    static constexpr double START_EFFECT_SECONDS = 2.0;

    Simulation();

    // --- State -----------------------------------------------------------------------------
    std::string phase = "menu";
    nlohmann::json cfg = nlohmann::json::object(); // the rules copy
    Rules rules;                                   // its values, read at set-up and each preparation
    nlohmann::json roster = nlohmann::json::array();
    std::array<nlohmann::json, 2> squads{nlohmann::json::array(), nlohmann::json::array()};
    std::array<std::string, 2> team_names{"QROV", "RAZUVIZI"};
    std::array<nlohmann::json, 2> outfits{nlohmann::json::object(), nlohmann::json::object()};
    nlohmann::json layout = nlohmann::json::object();
    std::vector<Obstacle> modules;
    std::vector<SimPlayer> players;
    std::vector<Ball> bullets;
    std::vector<SimEvent> events;
    std::array<int, 2> score{0, 0};
    double clock = 600.0;
    double point_time = 0.0;
    double total_time = 0.0;
    double phase_time = 0.0;
    double prep_elapsed = 0.0;
    int point_number = 1;
    int winner = -1;
    std::string reason;
    int difficulty = 1;
    std::int64_t seed_value = 1;
    Rng rng;
    WalkGrid nav;
    bool network_match = false;

    std::vector<Vec2> plans, enemy_plans;
    std::array<bool, 5> plan_set{}, enemy_plan_set{};
    std::array<Vec2, 5> fire_plans, enemy_fire_plans;
    std::array<bool, 5> move_fire{}, enemy_move_fire{};
    std::array<bool, 5> powers_used{}, enemy_powers_used{};
    std::vector<int> start_order, enemy_start_order;
    bool custom_start = false, enemy_custom_start = false;
    int tactic = 0, enemy_tactic = 0;
    std::array<std::map<std::string, bool>, 2> used_ids;
    // Catalogue id -> counters of players moved to the bench, in the order they were added.
    std::array<std::vector<std::pair<std::string, MatchStatsRow>>, 2> bench_stats;
    std::array<MatchStatsRow, 10> match_stats{};
    std::array<PointPlayerRow, 10> point_tally{};
    std::vector<PointRecord> point_history;
    std::string match_id;
    std::array<std::string, 2> start_results{"", ""};
    std::array<double, 2> start_until{0.0, 0.0};
    std::array<double, 2> eliminated_since{-1.0, -1.0};
    std::array<double, 2> emote_after{0.0, 0.0};
    CoverPointCache cover_points;

    ObstacleIndex obstacle_index;
    LineGrid line_grid;  // obstacles per 2 m cell for line tests, built with the walking grid
    LineGrid point_grid; // the same with boxes grown by 1.1 m, for footprint tests of points
    LineGrid wide_grid;  // boxes grown by 1.3 m: one mask serves every line leaving within 1 m of a spot
    VaultNavigation vault_navigation;
    CoverAim cover_aim;
    Tactics ai_tactics;
    FieldCalls field_calls;
    WalkFlood walk_flood; // scratch of the charge's spot searches

    // --- Set-up ----------------------------------------------------------------------------
    // False, with nothing set up, when the layout index is out of range or the data lacks the
    // layout; squads shorter than five fall back to the roster.
    bool setup(const MatchData& data, int layout_index, int level, std::int64_t seed);
    void configure_format(int race_to);
    void configure_ammo(bool enabled);
    void new_match();
    // Re-reads `rules` from `cfg` (after the owner changed `cfg`).
    void apply_rules() { rules.read(cfg); }

    // --- Walking grid and field queries ----------------------------------------------------
    bool is_free(Vec2 p) const;
    Vec2 free_spot(Vec2 p) const;
    std::vector<Vec2> path_between(Vec2 a, Vec2 b);
    static double route_length(Vec2 from, const PathList& path);
    static double route_length(Vec2 from, const std::vector<Vec2>& path);
    Route vault_route(Vec2 a, Vec2 b);
    RailSpot rail_destination(const SimPlayer& p, Vec2 click) const;
    static bool low_rail(const Obstacle& m);
    static bool crawl_rail(const Obstacle& m);
    bool crawling(const SimPlayer& p) const;
    void update_crawl_cover(SimPlayer& p) const;
    bool walkable_segment(Vec2 a, Vec2 b) const;
    bool line_clear(Vec2 a, double ha, Vec2 b, double hb) const;
    // line_clear over the obstacles of a mask that covers the segment (LineGrid::along).
    // hint_first: try the last blocker before the others (false: it was just tried).
    bool line_clear_in(const LineGrid::Mask& mask, Vec2 a, double ha, Vec2 b, double hb,
                       bool hint_first = true) const;
    // The obstacles of `mask` that a line from within `reach` of a (height ha) to b (height hb)
    // may touch: the others fail Geo::may_touch for every such line.
    LineGrid::Mask lines_near(const LineGrid::Mask& mask, Vec2 a, double ha, Vec2 b, double hb,
                              double reach) const;
    bool near_line_clear(Vec2 o, double h, Vec2 t, double ht) const;
    int nearest_cover(Vec2 p) const;
    bool occupied_cover(Vec2 pos, int id, int team) const;
    int alive_count(int team) const;
    bool manual_only(int team) const;
    bool in_footprint_grown(Vec2 p, double margin) const; // inside some obstacle's grown footprint

    // --- Point preparation, plans, seats, countdown, start timing --------------------------
    void prepare(int plan_index = -1);
    void choose_tactic(int index, int team = 0);
    bool install_strategy(int index, const nlohmann::json& plan, int team = 0);
    bool set_plan(int slot, Vec2 pos, int team = 0);
    bool set_fire_plan(int slot, Vec2 pos, int team = 0);
    bool set_start_slot(int slot, int seat, int team = 0);
    void arrange_starts(int team = 0);
    std::array<Vec2, 5> start_positions(int team = 0) const;
    void apply_start_positions();
    Vec2 cover_destination(Vec2 pos, int team) const;
    bool send_emote(int team, const std::string& code);
    void start_countdown();
    double start_offset() const;
    static const char* start_result(double offset);
    bool attempt_start(int team = 0, std::optional<double> offset = std::nullopt);
    double start_speed_factor(int team) const;

    // --- Point start, movement and orders -------------------------------------------------
    void begin_point();
    double exposure(Vec2 pos, int team, double height = 0.5) const;
    // exposure, stopping as soon as the count exceeds `limit` (then any value above it).
    double exposure_until(Vec2 pos, int team, double height, double limit) const;
    double sheltered_height(const SimPlayer& p, int cover) const;
    Vec2 sheltered_arrival(const SimPlayer& p, Vec2 d) const;
    bool move(SimPlayer& p, Vec2 dest, bool manual = true);
    void finish_move(SimPlayer& p);
    void stop_route(SimPlayer& p);
    bool toggle_move_fire(int slot, int team = 0);
    bool toggle_shoot(int slot, int team = 0);
    int nearest_fire_target(Vec2 zone, int team) const;
    bool order(int slot, const std::string& kind, Vec2 pos = {0, 0}, int target = -1, int team = 0);
    bool reload(SimPlayer& p);
    bool active_reload(SimPlayer& p, int serial);
    static bool reload_window(const SimPlayer& p);

    // --- Targeting, fire lanes, peek cycle -------------------------------------------------
    int charge_threat(const SimPlayer& p) const;
    void choose_target(SimPlayer& p);
    Vec2 find_peek(SimPlayer& p, Vec2 point, double height);
    Vec2 fire_lane(SimPlayer& p, Vec2 target, double height) const;
    double peek_window(const SimPlayer& p) const;
    bool sheltering(const SimPlayer& p) const;

    // --- Step loop, end checks, bounding ---------------------------------------------------
    void step(double dt);
    void advance_player(SimPlayer& p);
    bool touches_buzzer(const SimPlayer& p, Vec2 from) const;
    void apply_manual_control(SimPlayer& p);

    // --- Per-tick player update ------------------------------------------------------------
    void update_player(SimPlayer& p, double dt);

    // --- Shooting, balls, pressure, eliminations -------------------------------------------
    Vec2 shot_offset(SimPlayer& p, double d, Vec2 direction, bool moving);
    bool muzzle_flight_clear(Vec2 o, double s, Vec2 dir, double v, double vz, double r) const;
    void fire(SimPlayer& p, Vec2 aim, double h, bool moving);
    void apply_ball_pressure(Ball& ball, Vec3 from, Vec3 to, int obstacle);
    double player_hit_radius(const SimPlayer& p) const;
    double breakout_exposure(const SimPlayer& p) const;
    void update_bullets(double dt);
    void eliminate(SimPlayer& p, int shooter, bool false_start = false, Vec2 firing_pos = NO_POINT);
    void freeze_point();

    // --- Point end, forfeit, substitution, records ----------------------------------------
    void end_point(int team, const std::string& why, bool towel = false);
    void next_point();
    bool forfeit_point(int team);
    bool substitute(int slot, int bench, int team = 0);
    std::vector<nlohmann::json> records(int team) const;

    // --- Helpers ---------------------------------------------------------------------------
    bool computer_side(int team) const { return team == 1 && !network_match; }
    bool coached(int team) const { return team == 0 || network_match; }
    const LevelFactors& level() const { return rules.difficultes[std::clamp(difficulty, 0, 2)]; }
    SimEvent& push_event(EventType type);
    SimPlayer* player(int id) {
        return (id >= 0 && id < static_cast<int>(players.size())) ? &players[id] : nullptr;
    }
    const SimPlayer* player(int id) const {
        return (id >= 0 && id < static_cast<int>(players.size())) ? &players[id] : nullptr;
    }
    bool alive_opponent(int id, int team) const {
        const SimPlayer* q = player(id);
        return q && q->alive && q->team != team;
    }
    Vec2 opponent_base(int team) const { return team == 0 ? Vec2{18.0, 1.3} : Vec2{18.0, 43.7}; }
    // Cached cover spot of an obstacle's centre for a side.
    Vec2 cached_cover_point(int side, int obstacle);
    bool built() const { return phase != "menu"; }

    // A move worked out without touching the player: `move` is plan_move then apply_move.
    struct MovePlan {
        bool ok = false;
        bool queued = false;    // made on landing
        bool unchanged = false; // already walking there
        Vec2 spot = NO_POINT;
        int rail = -1;
        Route route;
    };
    MovePlan plan_move(const SimPlayer& p, Vec2 dest, bool manual, bool allow_unchanged = true);
    void apply_move(SimPlayer& p, const MovePlan& plan, bool manual);

    // Builds the walking grid, the line grids and the walk-and-vault graph (done by setup).
    void build_navigation();

private:
    // previous: this seat's stats from the last point, taken back when they are the same.
    SimPlayer make_player(int team, int slot, nlohmann::json* previous = nullptr);
    void refresh_roster();
    static bool same_json(const nlohmann::json& a, const nlohmann::json& b);
    Vec2 mirror_plan_point(Vec2 p, int team) const {
        return team == 1 ? Vec2{p.x, rules.longueur_m - p.y} : p;
    }
    bool hidden_from(Vec2 s, Vec2 base, const Obstacle& m) const;
    void power_memory();
    void decide(SimPlayer& p, bool& moving);
    std::vector<int> cells_scratch_;
    std::string reason_scratch_;
    std::vector<int> crawl_rails_; // indices of the crawl rails among the modules (set-up)
    LineGrid::Mask crawl_mask_{};  // the same as bits
    std::vector<Geo::Shape> shapes_; // each module's half-spaces, built with the navigation
    double obstacle_hit(Vec3 a, Vec3 b, int k) const {
        const Obstacle& m = modules[static_cast<std::size_t>(k)];
        return static_cast<std::size_t>(k) < shapes_.size() ? Geo::bunker_hit(a, b, m, shapes_[static_cast<std::size_t>(k)])
                                                            : Geo::bunker_hit(a, b, m);
    }
    // Line tests are pure functions of the (fixed) obstacles: remember recent answers, since a
    // player holding cover repeats the same lines tick after tick.
    struct LineMemo {
        double ax = 0, ay = 0, ha = 0, bx = 0, by = 0, hb = 0;
        std::uint32_t tag = 0; // 0: empty; 1: line_clear; 2: near_line_clear
        bool clear = false;
    };
    static constexpr std::size_t LINE_MEMO = 2048;
    mutable std::vector<LineMemo> line_memo_;
    // The obstacle that blocked the last blocked line, tried first by the next one.
    mutable int line_hint_ = -1;
    // Recent answers of sheltered_arrival with everything they were worked out from: a player
    // holding cover asks again at every think while nobody has moved.
    struct ShelterMemo {
        bool used = false;
        int id = 0, team = 0;
        double standing = 0;
        Vec2 d, answer;
        std::array<double, 60> players{}; // what is read of each player: see sheltered_arrival
    };
    static constexpr std::size_t SHELTER_MEMO = 16;
    mutable std::array<ShelterMemo, SHELTER_MEMO> shelter_memo_{};
    mutable std::size_t shelter_next_ = 0;
    Vec2 sheltered_arrival_uncached(const SimPlayer& p, Vec2 d) const;
    // The lines of sight of the spots around one destination d: per opponent id, the obstacles
    // any of them may touch, found on first use.
    struct SpotLines {
        Vec2 d;
        double height = 0;
        std::array<LineGrid::Mask, 10> masks{};
        std::array<bool, 10> ready{};
        // Clear lines to each opponent from the last spot they were counted from.
        std::array<int, 10> last{};
        int seen(const SimPlayer& q) const {
            return q.id >= 0 && q.id < static_cast<int>(last.size()) ? last[static_cast<std::size_t>(q.id)] : 0;
        }
        void saw(const SimPlayer& q, int clear) {
            if (q.id >= 0 && q.id < static_cast<int>(last.size())) last[static_cast<std::size_t>(q.id)] = clear;
        }
    };
    // exposure_until for a spot within 1 m of lines.d, at lines.height.
    double spot_exposure_until(Vec2 pos, int team, double limit, SpotLines& lines) const;
    // Remembered counts of clear lines from a spot to an opponent (the three lines of exposure).
    struct SightMemo {
        double ax = 0, ay = 0, ha = 0, bx = 0, by = 0, hb = 0, side = 0;
        int clear = -1; // -1: empty
    };
    SightMemo* sight_slot(Vec2 pos, double height, const SimPlayer& q) const;
    int remembered_sight(const SightMemo* slot, Vec2 pos, double height, const SimPlayer& q) const; // -1: not
    // How many of the three lines from pos to opponent q are clear; kept in `slot`.
    int clear_sight_lines(Vec2 pos, const SimPlayer& q, SpotLines& lines, SightMemo* slot) const;
    static constexpr std::size_t SIGHT_MEMO = 2048;
    // What sheltered_arrival reads of the fixed field around a destination d: its nearest cover,
    // and for the 32 spots around it, which were looked at (`known`) and are open to it.
    struct SpotFilter {
        bool used = false;
        Vec2 d;
        double radius = 0; // the player radius they were found with
        int cover = -1;
        std::uint32_t known = 0, open = 0;
    };
    static constexpr std::size_t SPOT_FILTERS = 1024;
    mutable std::vector<SpotFilter> spot_filters_;
    SpotFilter& spot_filter(Vec2 d, SpotFilter& spare) const; // spare: when nothing is built
    mutable std::vector<SightMemo> sight_memo_;
    bool remembered(std::size_t slot, std::uint32_t tag, Vec2 a, double ha, Vec2 b, double hb,
                    bool& clear) const;
    bool line_clear_uncached(Vec2 a, double ha, Vec2 b, double hb) const;
    bool near_line_clear_uncached(Vec2 o, double h, Vec2 t, double ht) const;
};

} // namespace velkora
