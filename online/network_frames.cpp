// Applying received state frames to the view simulation, and the smoothing of the figures.
#include <algorithm>
#include <optional>

#include "engine/point_report.h"
#include "engine/simulation.h"
#include "online/net_ravu.h"
#include "online/network.h"
#include "online/state_frame.h"

namespace velkora {

namespace {

// Accepts integers only. An unsigned value above INT64_MAX gives nothing instead of wrapping to a
// negative number.
std::optional<std::int64_t> whole(const json& v) {
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(v.get<std::uint64_t>());
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    return std::nullopt;
}

} // namespace

// Copies a valid frame into the view simulation and returns false only when there is no simulation
// or the frame fails its check. Clubs are handled before players, because each player takes his
// stats from the squads just stored.
bool Network::apply_frame(const json& frame) {
    if (!sim || !valid_frame(frame)) return false;
    // The result is dereferenced without a test, here and for start_order and tactic below, so
    // valid_frame has to guarantee that these are integers.
    const std::int64_t seq = *whole(frame["seq"]);
    // An old or repeated frame changes nothing but still returns true, so receive_frame goes on to
    // its events. After frame 12, both 11 and 12 end here.
    if (seq <= received_seq) return true;
    Simulation& s = *sim;
    // Must be worked out before received_seq, the phase and the point number are overwritten
    // below. It is false for the first frame, when there is no earlier position to glide from.
    const bool same_point =
        received_seq >= 0 && frame["point_number"] == s.point_number && frame["phase"] == s.phase;
    received_seq = seq;

    s.phase = frame["phase"].get<std::string>();
    s.clock = frame["clock"].get<double>();
    s.point_time = frame["point_time"].get<double>();
    s.total_time = frame["total_time"].get<double>();
    s.phase_time = frame["phase_time"].get<double>();
    s.prep_elapsed = frame["prep_elapsed"].get<double>();
    s.winner = frame["winner"].get<int>();
    s.reason = frame["reason"].get<std::string>();
    s.point_number = frame["point_number"].get<int>();
    s.match_id = frame["match_id"].get<std::string>();
    for (std::size_t t = 0; t < 2; ++t) {
        s.score[t] = frame["score"][t].get<int>();
        s.start_results[t] = frame["start_results"][t].get<std::string>();
        s.start_until[t] = frame["start_until"][t].get<double>();
        ready[t] = frame["ready"][t].get<bool>();
        next_ready[t] = frame["next_ready"][t].get<bool>();
    }
    std::vector<PointRecord> history;
    // Read into a temporary, so a history that cannot be read leaves the one on view in place.
    if (history_from_json(frame["point_history"], history)) s.point_history = std::move(history);
    for (std::size_t i = 0; i < 10; ++i)
        from_json(frame["match_stats"][i], s.match_stats[i]);

    // The receiver's own side.
    for (std::size_t i = 0; i < 5; ++i) {
        read_point(frame["fire_plans"][i], s.fire_plans[i]);
        s.powers_used[i] = frame["powers_used"][i].get<bool>();
        s.move_fire[i] = frame["move_fire"][i].get<bool>();
        s.plan_set[i] = frame["plan_set"][i].get<bool>();
    }
    s.plans.clear();
    s.start_order.clear();
    for (std::size_t i = 0; i < 5; ++i) {
        Vec2 p;
        read_point(frame["plans"][i], p);
        s.plans.push_back(p);
        s.start_order.push_back(static_cast<int>(*whole(frame["start_order"][i])));
    }
    s.custom_start = frame["custom_start"].get<bool>();
    s.tactic = static_cast<int>(*whole(frame["tactic"]));

    // Both clubs: squads, names and outfits, as the match screen and the arena read them.
    const json& catalogue = source_data.catalog;
    // A frame without clubs, or one that arrives while the catalogue is empty, leaves the squads,
    // names and outfits of earlier frames standing.
    if (frame.contains("clubs") && catalogue.is_object() && !catalogue.empty()) {
        for (std::size_t t = 0; t < 2; ++t) {
            const json& club = frame["clubs"][t];
            s.squads[t] = resolve_ravu(club);
            s.team_names[t] = club["name"].get<std::string>();
            s.outfits[t] = club["outfit"];
            // Emptied first, so that rows of an earlier frame do not pile up beside the new ones.
            s.bench_stats[t].clear();
            const json& bench = frame["bench_stats"][t];
            for (auto it = bench.begin(); it != bench.end(); ++it) {
                MatchStatsRow row;
                from_json(it.value(), row);
                s.bench_stats[t].emplace_back(it.key(), row);
            }
        }
        s.roster = json::array();
        for (std::size_t i = 0; i < 5; ++i)
            s.roster.push_back(s.squads[0][i]);
        view_data.squad = s.squads[0];
        view_data.enemy_squad = s.squads[1];
        view_data.team_name = s.team_names[0];
        view_data.enemy_name = s.team_names[1];
        view_data.outfit = s.outfits[0];
        view_data.enemy_outfit = s.outfits[1];
    }

    // Players: a living player close to where the view shows him glides there; any other jumps.
    const json& players = frame["players"];
    s.players.resize(10);
    // targets[i] is the received position of players[i]; smooth relies on the two lists sharing
    // their order.
    targets.resize(10);
    for (std::size_t i = 0; i < 10; ++i) {
        SimPlayer& shown = s.players[i];
        // Taken before the record is read, as this is where the figure currently stands on screen.
        const Vec2 displayed = shown.pos;
        const json& squad = s.squads[i / 5];
        // The first five players belong to squad 0 and the rest to squad 1: i = 7 gives squad 1,
        // entry 2. If the squad has no such entry, the player keeps the stats he had.
        json stats = squad.is_array() && squad.size() > i % 5 ? squad[i % 5] : shown.stats;
        // Work is done on a copy, so a record that fails to read leaves the shown player and his
        // target untouched.
        SimPlayer incoming = shown;
        const json* record = &players[i];
        // The view holds at most MAX_PATH route points and MAX_VAULTS jumps: a longer route is cut.
        json cut;
        if ((*record)["path"].size() > MAX_PATH || (*record)["vaults"].size() > MAX_VAULTS) {
            cut = *record;
            // Points are dropped from the end, which keeps the part of the route that comes first.
            while (cut["path"].size() > MAX_PATH)
                cut["path"].erase(cut["path"].size() - 1);
            while (cut["vaults"].size() > MAX_VAULTS)
                cut["vaults"].erase(cut["vaults"].size() - 1);
            record = &cut;
        }
        if (!from_json(*record, incoming)) continue;
        incoming.stats = std::move(stats);
        // The attributes are derived from the stats, so they are read again once the squad's stats
        // are in place.
        incoming.attr.read(incoming.stats);
        targets[i] = incoming.pos;
        // The true position is already in targets, so the figure can stay where it is drawn and
        // let smooth close the gap. A gap of 2.9 glides; 3.0 or more jumps, as does a new point or
        // phase.
        if (same_point && incoming.alive && displayed.distance_to(incoming.pos) < 3.0)
            incoming.pos = displayed;
        shown = std::move(incoming);
    }
    s.bullets.clear();
    for (const auto& b : frame["bullets"]) {
        Ball ball;
        if (from_json(b, ball)) s.bullets.push_back(ball);
    }
    return true;
}

void Network::receive_frame(const json& m) {
    // Events ride only with a frame that passes the checks, even an older one.
    if (!m.contains("state") || !apply_frame(m["state"])) return;
    // A list longer than MAX_EVENTS is dropped whole, not cut. In a list of accepted length, a bad
    // event is skipped alone and the others are still added.
    auto events = m.find("events");
    if (!sim || events == m.end() || !events->is_array() || events->size() > MAX_EVENTS) return;
    for (const auto& e : *events) {
        SimEvent ev;
        if (valid_event(e) && from_json(e, ev)) sim->events.push_back(ev);
    }
}

void Network::smooth(double dt) {
    if (!sim) return;
    // The share of the remaining gap covered in this step: dt = 1/60 covers half. From dt = 1/30
    // on it is capped at 1, so a slow step lands on the target instead of overshooting it.
    const double k = std::min(1.0, dt * 30.0);
    const std::size_t n = std::min(targets.size(), sim->players.size());
    for (std::size_t i = 0; i < n; ++i)
        sim->players[i].pos += (targets[i] - sim->players[i].pos) * k;
}

} // namespace velkora
