// Closing a point, the next point, forfeits, substitutions and the match records.
#include <algorithm>

#include "engine/simulation.h"

namespace velkora {

using nlohmann::json;

namespace {
// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char holding an accented byte can have.
std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
// Gives one text key for an entry: a string id comes back without quotes, anything else through
// dump, so the number 12 and the string "12" share the key 12. An entry with no id gives an empty
// key.
std::string catalogue_id(const json& stats) {
    if (!stats.is_object() || !stats.contains("id")) return "";
    const json& id = stats["id"];
    return id.is_string() ? id.get<std::string>() : id.dump();
}
} // namespace

// The live test makes a second call for the same point do nothing. The report is captured first,
// while score, phase and bullets still stand as they were in play. A team other than 0 or 1 closes
// the point without scoring.
void Simulation::end_point(int team, const std::string& why, bool towel) {
    if (phase != "live") return;
    PointReport::capture(*this, team, why);
    freeze_point();
    winner = team;
    reason = why;
    if (team == 0 || team == 1) score[team] += 1;
    phase = "point_end";
    bullets.clear();
    // Tested after the increment: with score_victoire at 3, the side going from 2 to 3 ends the
    // match, and the event type follows from the phase set here.
    if (score[0] >= rules.score_victoire || score[1] >= rules.score_victoire) phase = "match_end";
    SimEvent& e = push_event(phase == "match_end" ? EventType::MatchEnd : EventType::PointEnd);
    e.winner = team;
    e.reason = why;
    e.towel = towel;
}

void Simulation::next_point() {
    if (phase != "point_end") return;
    point_number += 1;
    prepare();
}

bool Simulation::forfeit_point(int team) {
    if (phase != "live" || (team != 0 && team != 1)) return false;
    end_point(1 - team, "Abandon du point", true);
    if (phase == "point_end") {
        // Taken by value because next_point reaches prepare, which clears the events. Putting the
        // copy back afterwards lets the end of the forfeited point still be read, behind the
        // events of the new preparation.
        const SimEvent copy = events.back();
        next_point();
        events.push_back(copy);
    }
    return true;
}

bool Simulation::substitute(int slot, int bench, int team) {
    if (phase != "prep" || (team != 0 && team != 1) || slot < 0 || slot > 4) return false;
    json& squad = squads[team];
    if (!squad.is_array() || bench < 5 || bench >= static_cast<int>(squad.size()) || players.size() != 10)
        return false;
    SimPlayer& p = players[team * 5 + slot];
    auto& flags = team == 0 ? powers_used : enemy_powers_used;
    const std::string out_id = catalogue_id(p.stats);
    // Flags belong to slots, so a spent power is noted under the outgoing id before the swap. The
    // incoming id is looked up the same way below, and leaving and returning does not restore a
    // power.
    if (flags[slot]) used_ids[team][out_id] = true;
    auto& benched = bench_stats[team];
    auto existing =
        std::find_if(benched.begin(), benched.end(), [&](const auto& e) { return e.first == out_id; });
    if (existing != benched.end())
        existing->second = match_stats[p.id];
    else
        benched.emplace_back(out_id, match_stats[p.id]);
    std::swap(squad[slot], squad[bench]);
    const json& incoming = squad[slot];
    p.stats = incoming.is_object() ? incoming : json::object();
    // Attributes are read before the height and endurance derived from them; a taille_cm of 180
    // gives 1.8.
    p.attr.read(p.stats);
    p.height = p.standing = p.attr.taille_cm / 100.0;
    p.endurance = rules.endurance_base + p.attr.condition_physique;
    p.power_active = "";
    p.power_armed = false;
    p.power_time = 0;
    p.shield = 0;
    const std::string in_id = catalogue_id(p.stats);
    flags[slot] = used_ids[team].count(in_id) > 0;
    auto back = std::find_if(benched.begin(), benched.end(), [&](const auto& e) { return e.first == in_id; });
    // A returning player resumes the parked row, and its bench entry is erased so that records
    // does not list the same id twice.
    if (back != benched.end()) {
        match_stats[p.id] = back->second;
        benched.erase(back);
    } else {
        match_stats[p.id] = MatchStatsRow{};
    }
    const std::string poste = lower(record_text(p.stats, "poste"));
    if (poste.find("snake") != std::string::npos)
        p.role = "snake";
    else if (poste.find("avant") != std::string::npos)
        p.role = "front";
    else if (poste.find("fond") != std::string::npos)
        p.role = "back";
    else
        p.role = "captain";
    point_tally[p.id] = PointReport::empty_player(p);
    refresh_roster();
    return true;
}

// Rows come in a fixed order, slots 0 to 4 and then the bench. Match rows are indexed by team * 5
// + slot, so slot 2 of team 1 reads row 7. A benched id no longer in the squad keeps its row with
// a blank name.
std::vector<json> Simulation::records(int team) const {
    std::vector<json> out;
    if (team != 0 && team != 1) return out;
    const json& squad = squads[team];
    for (int slot = 0; slot < 5; ++slot) {
        json row = to_json(match_stats[team * 5 + slot]);
        std::string name;
        if (squad.is_array() && slot < static_cast<int>(squad.size()) && squad[slot].is_object())
            name = record_text(squad[slot], "nom");
        row["name"] = name;
        out.push_back(std::move(row));
    }
    for (const auto& [id, stats] : bench_stats[team]) {
        json row = to_json(stats);
        std::string name;
        if (squad.is_array())
            for (const json& e : squad)
                if (e.is_object() && catalogue_id(e) == id) {
                    name = record_text(e, "nom");
                    break;
                }
        row["name"] = name;
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace velkora
