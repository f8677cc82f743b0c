// Building a match: set-up from the match data, the format and counted-paint options, new match.
#include <algorithm>

#include "engine/data.h"
#include "engine/simulation.h"

namespace velkora {

using nlohmann::json;

std::size_t CoverPointCache::size() const {
    std::size_t n = 0;
    for (const auto& side : known)
        for (bool k : side)
            n += k ? 1 : 0;
    return n;
}

// Filling both plan arrays with NO_POINT marks every slot as having no plan, so a default position
// is not read as a chosen point.
Simulation::Simulation() {
    fire_plans.fill(NO_POINT);
    enemy_fire_plans.fill(NO_POINT);
    players.reserve(10);
    events.reserve(256);
    point_history.reserve(PointReport::MAX_HISTORY + 1);
    reason.reserve(256);
    reason_scratch_.reserve(256);
}

// The reference points into the events vector, so fill in its fields before the next push, which
// may move the storage.
SimEvent& Simulation::push_event(EventType type) {
    events.push_back(SimEvent::of(type));
    return events.back();
}

// Every refusal comes before the first member is assigned, so a false return leaves the current
// match as it was.
bool Simulation::setup(const MatchData& data, int layout_index, int level, std::int64_t seed) {
    // The index comes from room files and peers too: refuse it rather than trust it.
    if (!data.layouts.is_array() || layout_index < 0 || layout_index >= static_cast<int>(data.layouts.size()))
        return false;
    const json& chosen = data.layouts[layout_index];
    if (!chosen.is_object() || !chosen.contains("modules") || !chosen["modules"].is_array()) return false;
    // The obstacle index and the line grid hold a fixed number of obstacles: a larger layout is
    // refused rather than played without its last obstacles.
    if (chosen["modules"].size() > static_cast<std::size_t>(ObstacleIndex::MAX_OBSTACLES)) return false;
    // A side with fewer than five entries plays the shared roster instead: a list of four is
    // dropped whole, not topped up. The roster itself may be short, hence the second check below.
    auto side_squad = [&](const json& squad) {
        return (squad.is_array() && squad.size() >= 5) ? squad : data.roster;
    };
    const json squad0 = side_squad(data.squad), squad1 = side_squad(data.enemy_squad);
    if (!squad0.is_array() || squad0.size() < 5 || !squad1.is_array() || squad1.size() < 5) return false;

    cfg = data.rules.is_object() ? data.rules : json::object();
    roster = data.roster;
    squads = {squad0, squad1};
    team_names = {data.team_name, data.enemy_name};
    outfits = {data.outfit.is_object() ? data.outfit : json::object(),
               data.enemy_outfit.is_object() ? data.enemy_outfit : json::object()};
    // A team's kit overrides the colour in the rules. This edits cfg, so it must come before
    // rules.read(cfg); a missing or null kit leaves the configured colour alone.
    for (int t = 0; t < 2; ++t) {
        const json& kit = outfits[t].contains("kit") ? outfits[t]["kit"] : json();
        if (kit.is_null()) continue;
        if (!cfg.contains("visuel") || !cfg["visuel"].is_object()) cfg["visuel"] = json::object();
        cfg["visuel"][t == 0 ? "couleur_allies" : "couleur_adversaires"] = kit;
    }
    layout = chosen;
    modules = obstacles_from_json(layout["modules"]);
    field_calls.build(modules);
    cover_points.clear();
    difficulty = std::clamp(level, 0, 2);
    seed_value = seed;
    rng.seed_with(seed);
    rules.read(cfg);
    bullets.clear();
    // Room for the allowed balls plus a few; the 4096 bound limits only this reservation, not the
    // ball limit that fire() checks.
    bullets.reserve(static_cast<std::size_t>(std::clamp(rules.limite_billes, 0, 4096)) + 8);
    obstacle_index.signature = -1;
    obstacle_index.ensure(modules);
    build_navigation();
    new_match();
    return true;
}

// Works only before anything has been played. A race to 2 gives 300 seconds; any other value falls
// back to a race to 4 with 600.
void Simulation::configure_format(int race_to) {
    if (phase != "prep" || point_number != 1 || score[0] != 0 || score[1] != 0 || total_time != 0) return;
    const int target = race_to == 2 ? 2 : 4;
    const double seconds = race_to == 2 ? 300.0 : 600.0;
    // Indexing creates a null entry when "match" is absent, so this one test covers both a missing
    // and a malformed section.
    if (!cfg["match"].is_object()) cfg["match"] = json::object();
    // Written to cfg as well as to rules, because new_match() reads the rules from cfg again and
    // would otherwise undo the choice.
    cfg["match"]["score_victoire"] = target;
    cfg["match"]["chronometre_s"] = seconds;
    rules.score_victoire = target;
    rules.chronometre_s = seconds;
    clock = seconds;
}

void Simulation::configure_ammo(bool enabled) {
    if (phase != "prep" || point_number != 1 || score[0] != 0 || score[1] != 0 || total_time != 0) return;
    if (!cfg["match"].is_object()) cfg["match"] = json::object();
    cfg["match"]["billes_comptees"] = enabled;
    rules.billes_comptees = enabled;
}

// Resets score, plans, powers and statistics but keeps the layout, squads and cfg from setup(), so
// a rematch needs no new match data.
void Simulation::new_match() {
    match_id = random_hex_id();
    used_ids = {};
    bench_stats = {};
    fire_plans.fill(NO_POINT);
    enemy_fire_plans.fill(NO_POINT);
    enemy_plans.clear();
    enemy_start_order.clear();
    enemy_custom_start = false;
    powers_used.fill(false);
    enemy_powers_used.fill(false);
    start_order.clear();
    custom_start = false;
    score = {0, 0};
    // The rules must be read before the clock is taken from them.
    rules.read(cfg);
    clock = rules.chronometre_s;
    total_time = 0;
    point_number = 1;
    point_history.clear();
    match_stats.fill(MatchStatsRow{});
    prepare(0);
}

} // namespace velkora
