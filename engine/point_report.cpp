/*
 * Turns a point's tallies into a bounded history of ten-player records and moves that history to
 * and from JSON. capture copies the simulation's tallies into a record at the end of
 * sim.point_history, which aggregate later reads to sum one side's rows. On the way back from
 * JSON, history_from_json runs valid before it reads a field. mirror swaps the two sides in the
 * JSON form. valid and mirror share one layout: rows 0 to 4 are side 0, rows 5 to 9 side 1, in
 * slot order.
 */
#include "engine/point_report.h"

#include <cmath>

#include "engine/field_calls.h"
#include "engine/simulation.h"

namespace velkora {

using nlohmann::json;

// valid requires each of these keys in each player row, as a whole number from 0 to 10000000.
// dump_hits is not listed because a row may lack it.
const std::array<const char*, 8> PointReport::NUMBERS = {
    "hits", "shots", "moves", "buzzers", "snake_hits", "dorito_hits", "decisive", "distance_cm"};

namespace {
std::string text_of(const json& stats, const char* key) {
    if (!stats.is_object() || !stats.contains(key)) return "";
    const json& v = stats[key];
    return v.is_string() ? v.get<std::string>() : v.dump();
}
// Tests the value and not the JSON type, so 3.0 passes as well as 3 while 3.5 fails. The bounds
// are inclusive; equal bounds demand one exact value.
bool whole(const json& v, double lo, double hi) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    return std::isfinite(d) && d == std::floor(d) && d >= lo && d <= hi;
}
// Cuts a UTF-8 text to at most n characters.
std::string cut(const std::string& s, std::size_t n) {
    std::size_t chars = 0, i = 0;
    while (i < s.size()) {
        // A byte of the form 10xxxxxx continues a character, so only the others count. The stop
        // comes at the start of character n + 1, which keeps the last character whole: "été" cut
        // to 1 gives both bytes of "é".
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == n) break;
            ++chars;
        }
        ++i;
    }
    return s.substr(0, i);
}
std::size_t char_count(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}
} // namespace

json to_json(const PointPlayerRow& r) {
    json j = {{"id", r.id},
              {"name", r.name},
              {"team", r.team},
              {"slot", r.slot},
              {"hits", r.hits},
              {"shots", r.shots},
              {"moves", r.moves},
              {"buzzers", r.buzzers},
              {"snake_hits", r.snake_hits},
              {"dorito_hits", r.dorito_hits},
              {"decisive", r.decisive},
              {"distance_cm", r.distance_cm}};
    // The key is left out rather than written as 0, so history_from_json can restore has_dump_hits
    // from its presence.
    if (r.has_dump_hits) j["dump_hits"] = r.dump_hits;
    return j;
}

json to_json(const PointRecord& r) {
    json players = json::array();
    for (const PointPlayerRow& row : r.players)
        players.push_back(to_json(row));
    return {{"number", r.number},     {"winner", r.winner},     {"alive", {r.alive[0], r.alive[1]}},
            {"duration", r.duration}, {"eligible", r.eligible}, {"players", std::move(players)}};
}

json history_to_json(const std::vector<PointRecord>& history) {
    json out = json::array();
    for (const PointRecord& r : history)
        out.push_back(to_json(r));
    return out;
}

bool history_from_json(const json& j, std::vector<PointRecord>& out) {
    // The reads below index without checks and rest on this call. A refused history returns before
    // out is touched, and result is moved into out only once complete.
    if (!PointReport::valid(j)) return false;
    std::vector<PointRecord> result;
    for (const json& rec : j) {
        PointRecord r;
        r.number = rec["number"].get<int>();
        r.winner = rec["winner"].get<int>();
        r.alive = {rec["alive"][0].get<int>(), rec["alive"][1].get<int>()};
        r.duration = rec["duration"].get<int>();
        r.eligible = rec["eligible"].get<bool>();
        for (int i = 0; i < 10; ++i) {
            const json& row = rec["players"][i];
            PointPlayerRow& p = r.players[i];
            p.id = row["id"].get<std::string>();
            p.name = row["name"].get<std::string>();
            p.team = row["team"].get<int>();
            p.slot = row["slot"].get<int>();
            p.hits = row["hits"].get<int>();
            p.shots = row["shots"].get<int>();
            p.moves = row["moves"].get<int>();
            p.buzzers = row["buzzers"].get<int>();
            p.snake_hits = row["snake_hits"].get<int>();
            p.dorito_hits = row["dorito_hits"].get<int>();
            p.decisive = row["decisive"].get<int>();
            p.distance_cm = row["distance_cm"].get<long long>();
            p.has_dump_hits = row.contains("dump_hits");
            p.dump_hits = p.has_dump_hits ? row["dump_hits"].get<int>() : 0;
        }
        result.push_back(std::move(r));
    }
    out = std::move(result);
    return true;
}

PointPlayerRow PointReport::empty_player(const SimPlayer& p) {
    PointPlayerRow r;
    // The cuts match the limits in valid, 100 characters for the id and 60 for the name, so a long
    // text cannot get the saved history refused.
    r.id = cut(text_of(p.stats, "id"), 100);
    r.name = cut(text_of(p.stats, "nom"), 60);
    r.team = p.team;
    r.slot = p.slot;
    return r;
}

void PointReport::capture(Simulation& sim, int team, const std::string& why) {
    PointRecord rec;
    rec.number = sim.point_number;
    rec.winner = team;
    rec.alive = {sim.alive_count(0), sim.alive_count(1)};
    rec.duration = static_cast<int>(std::floor(std::max(0.0, sim.point_time)));
    rec.eligible = sim.point_time > 0 && why != "Abandon du point";
    for (int i = 0; i < 10; ++i) {
        rec.players[i] = sim.point_tally[i];
        // The tally row is copied first, then its distance is replaced by the player's own, times
        // 100 and rounded: 12.346 becomes 1235.
        if (i < static_cast<int>(sim.players.size()))
            rec.players[i].distance_cm = std::llround(sim.players[i].distance * 100.0);
    }
    sim.point_history.push_back(std::move(rec));
    // Dropping the oldest record after each append holds the list at 32, the most that valid
    // accepts.
    if (sim.point_history.size() > MAX_HISTORY) sim.point_history.erase(sim.point_history.begin());
}

// Finds the family of the closest qualifying module whose surface lies within 1.8 of pos, or an
// empty text. limit shrinks to each accepted distance; a skipped module does not shrink it, so a
// farther one can still win. At equal distance the later module in the list wins.
const char* PointReport::family(const Simulation& sim, Vec2 pos, int team) {
    const char* best = "";
    double limit = 1.8;
    for (const Obstacle& m : sim.modules) {
        const double d = FieldCalls::surface_distance(pos, m);
        if (d > limit) continue;
        const std::string code = (m.calls_map && (team == 0 || team == 1)) ? m.calls[team] : std::string();
        const char* fam = "";
        // A valid call code for this side that begins with snake or dorito decides on its own; the
        // other cases go through family_at and the position checks below.
        if (FieldCalls::valid_code(code) && (code.rfind("snake", 0) == 0 || code.rfind("dorito", 0) == 0)) {
            fam = code.rfind("snake", 0) == 0 ? "snake" : "dorito";
        } else {
            fam = FieldCalls::family_at(m, sim.modules);
            const std::string_view f(fam);
            if (f != "snake" && f != "dorito") continue;
            if (f == "dorito" && std::fabs(m.x - 18.0) < 6.0) continue;
            if (f == "snake") {
                // A snake found this way also needs a module of type snake on an outer strip, x
                // below 12 or above 24, within 2.5 of pos.
                bool outer_near = false;
                for (const Obstacle& r : sim.modules)
                    if (r.type == "snake" && (r.x < 12.0 || r.x > 24.0) &&
                        FieldCalls::surface_distance(pos, r) <= 2.5)
                        outer_near = true;
                if (!outer_near) continue;
            }
        }
        best = fam;
        limit = d;
    }
    return best;
}

bool PointReport::valid(const json& history) {
    if (!history.is_array() || history.size() > MAX_HISTORY) return false;
    double previous = 0;
    for (const json& r : history) {
        if (!r.is_object()) return false;
        // Numbers must rise but may skip: after 4, another 4 is refused because 5 is the lowest
        // allowed, while 7 passes.
        if (!r.contains("number") || !whole(r["number"], previous + 1, 10000)) return false;
        previous = r["number"].get<double>();
        if (!r.contains("winner") || !whole(r["winner"], -1, 1)) return false;
        if (!r.contains("eligible") || !r["eligible"].is_boolean()) return false;
        if (!r.contains("alive") || !r["alive"].is_array() || r["alive"].size() != 2 ||
            !whole(r["alive"][0], 0, 5) || !whole(r["alive"][1], 0, 5))
            return false;
        if (!r.contains("duration") || !whole(r["duration"], 0, 36000)) return false;
        if (!r.contains("players") || !r["players"].is_array() || r["players"].size() != 10) return false;
        for (int i = 0; i < 10; ++i) {
            const json& row = r["players"][i];
            if (!row.is_object()) return false;
            if (!row.contains("id") || !row["id"].is_string() ||
                char_count(row["id"].get<std::string>()) > 100)
                return false;
            if (!row.contains("name") || !row["name"].is_string() ||
                char_count(row["name"].get<std::string>()) > 60)
                return false;
            // The index fixes side and slot: row 7 must have team 1 and slot 2.
            if (!row.contains("team") || !whole(row["team"], i / 5, i / 5)) return false;
            if (!row.contains("slot") || !whole(row["slot"], i % 5, i % 5)) return false;
            if (row.contains("dump_hits") && !whole(row["dump_hits"], 0, 5)) return false;
            for (const char* k : NUMBERS)
                if (!row.contains(k) || !whole(row[k], 0, 10000000)) return false;
        }
    }
    return true;
}

json PointReport::mirror(const json& history) {
    json out = history;
    if (!out.is_array()) return out;
    for (json& r : out) {
        if (!r.is_object()) continue;
        if (r.contains("winner") && r["winner"].is_number()) {
            const int w = r["winner"].get<int>();
            r["winner"] = w < 0 ? -1 : 1 - w;
        }
        if (r.contains("alive") && r["alive"].is_array() && r["alive"].size() == 2)
            r["alive"] = json::array({r["alive"][1], r["alive"][0]});
        if (r.contains("players") && r["players"].is_array() && r["players"].size() == 10) {
            // The second five rows go first and the teams flip, so row 7, team 1 and slot 2, lands
            // at index 2 with team 0 and the same slot, as valid demands.
            json rows = json::array();
            for (int i = 5; i < 10; ++i)
                rows.push_back(r["players"][i]);
            for (int i = 0; i < 5; ++i)
                rows.push_back(r["players"][i]);
            for (json& row : rows)
                if (row.is_object() && row.contains("team") && row["team"].is_number())
                    row["team"] = 1 - row["team"].get<int>();
            r["players"] = std::move(rows);
        }
    }
    return out;
}

std::vector<PointPlayerRow> PointReport::aggregate(const Simulation& sim, int team, bool whole_match) {
    std::vector<PointPlayerRow> out;
    if (sim.point_history.empty()) return out;
    // The empty check above keeps size() - 1 from wrapping round when only the last point is
    // wanted.
    const std::size_t first = whole_match ? 0 : sim.point_history.size() - 1;
    for (std::size_t k = first; k < sim.point_history.size(); ++k)
        for (const PointPlayerRow& row : sim.point_history[k].players) {
            if (row.team != team) continue;
            auto it =
                std::find_if(out.begin(), out.end(), [&](const PointPlayerRow& r) { return r.id == row.id; });
            // The first row met for an id is copied whole and gives the name and slot; later rows
            // with that id add to its counters, so 2 hits then 3 give 5.
            if (it == out.end()) {
                out.push_back(row);
                continue;
            }
            it->hits += row.hits;
            it->shots += row.shots;
            it->moves += row.moves;
            it->buzzers += row.buzzers;
            it->snake_hits += row.snake_hits;
            it->dorito_hits += row.dorito_hits;
            it->decisive += row.decisive;
            it->distance_cm += row.distance_cm;
        }
    return out;
}

} // namespace velkora
