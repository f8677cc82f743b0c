// Received records on a coach's game: layouts, events and state frames, checked before use.
// The frame check here covers the structure the view needs (numbering, phase, the ten player
// records of the view's own kinds, paintballs, point history); the club packets of a frame
// are not read yet.
#include <cmath>
#include <optional>

#include "engine/field_calls.h"
#include "engine/layout_store.h"
#include "engine/point_report.h"
#include "engine/simulation.h"
#include "engine/teamplay.h"
#include "online/net_codec.h"
#include "online/net_mirror.h"
#include "online/network.h"

namespace velkora {

namespace {

std::optional<std::int64_t> whole(const json& v) {
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(v.get<std::uint64_t>());
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    return std::nullopt;
}

bool whole_in(const json& r, const char* key, std::int64_t lo, std::int64_t hi) {
    auto it = r.find(key);
    if (it == r.end()) return false;
    const auto v = whole(*it);
    return v && *v >= lo && *v <= hi;
}

bool text_in(const json& r, const char* key, std::initializer_list<const char*> allowed) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_string()) return false;
    for (const char* a : allowed)
        if (*it == a) return true;
    return false;
}

bool finite_vec3(const json& v) {
    if (!v.is_array() || v.size() != 3) return false;
    for (const auto& e : v)
        if (!e.is_number() || !std::isfinite(e.get<double>())) return false;
    return true;
}

bool finite_number(const json& v) {
    return v.is_number() && std::isfinite(v.get<double>());
}

const char* const PHASES[] = {"prep", "countdown", "live", "point_end", "match_end"};

bool valid_phase(const json& v) {
    if (!v.is_string()) return false;
    for (const char* p : PHASES)
        if (v == p) return true;
    return false;
}

} // namespace

bool Network::valid_layout(const json& layout) {
    if (!layout.is_object() || !LayoutStore::validate(layout).empty()) return false;
    auto plans = layout.find("plans");
    if (plans == layout.end() || !plans->is_array() || plans->size() != 3) return false;
    for (const auto& plan : *plans) {
        if (!plan.is_object()) return false;
        auto nom = plan.find("nom"), description = plan.find("description"),
             positions = plan.find("positions");
        if (nom == plan.end() || !nom->is_string() || description == plan.end() ||
            !description->is_string() || positions == plan.end() || !positions->is_array() ||
            positions->size() != 5)
            return false;
        for (const auto& p : *positions)
            if (!NetMirror::valid_position(p)) return false;
    }
    return true;
}

bool Network::valid_event(const json& e) {
    if (!e.is_object()) return false;
    auto type_it = e.find("type");
    if (type_it == e.end() || !type_it->is_string()) return false;
    const std::string& type = type_it->get_ref<const std::string&>();
    for (const char* k : {"id", "shooter", "enemy"})
        if (e.contains(k) && !whole_in(e, k, -1, 9)) return false;
    for (const char* k : {"pos", "from", "to", "incoming"}) {
        auto it = e.find(k);
        if (it != e.end() && it->is_array() && it->size() == 3 && !finite_vec3(*it)) return false;
    }

    if (type == "ammo_alert") return whole_in(e, "id", 0, 9) && text_in(e, "level", {"last", "low"});
    if (type == "emote")
        return whole_in(e, "team", 0, 1) && text_in(e, "code", {"ready", "gg", "challenge", "wink"});
    if (type == "start_timing")
        return whole_in(e, "team", 0, 1) && text_in(e, "result", {"perfect", "miss", "out"});
    if (type == "countdown") return whole_in(e, "remaining", 1, 10);
    if (type == "communication") {
        if (!whole_in(e, "id", 0, 4)) return false;
        auto kind = e.find("kind");
        if (kind == e.end() || !kind->is_string() || !*Teamplay::line(kind->get<std::string>())) return false;
        if (!e.contains("expires") || !e["expires"].is_number_float()) return false;
        if (*kind == "position") {
            if (e.contains("enemy") && !whole_in(e, "enemy", 5, 9)) return false;
            auto zone = e.find("zone");
            if (zone == e.end() || !zone->is_string() || !FieldCalls::valid_code(zone->get<std::string>()))
                return false;
        }
        return true;
    }
    if (type == "power") {
        auto t = e.find("text");
        return t != e.end() && t->is_string() &&
               cut_text(t->get<std::string>(), 250) == t->get<std::string>();
    }
    if (type == "power_hit")
        return e.contains("from") && finite_vec3(e["from"]) && e.contains("to") && finite_vec3(e["to"]);
    if (type == "impact") {
        if (!e.contains("pos") || !finite_vec3(e["pos"]) || !whole_in(e, "team", 0, 1)) return false;
        if (e.contains("incoming") && !finite_vec3(e["incoming"])) return false;
        if (e.contains("bunker") && !whole(e["bunker"])) return false;
        return true;
    }
    if (type == "elimination") {
        if (e.contains("false_start") && !e["false_start"].is_boolean()) return false;
        return whole_in(e, "id", 0, 9) && text_in(e, "callout", {"kill", "lost"}) &&
               whole_in(e, "count", 1, 5);
    }
    if (type == "point_end" || type == "match_end") {
        if (e.contains("towel") && !e["towel"].is_boolean()) return false;
        return whole_in(e, "winner", -1, 1);
    }
    return type == "voice_reset" || type == "shot" || type == "start" || type == "prep_warning" ||
           type == "order";
}

bool Network::valid_frame(const json& s) const {
    if (!s.is_object() || !s.contains("seq") || !whole(s["seq"])) return false;
    if (!s.contains("point_history") || !PointReport::valid(s["point_history"])) return false;
    if (!s.contains("phase") || !valid_phase(s["phase"])) return false;
    for (const char* k : {"clock", "point_time", "total_time", "phase_time", "prep_elapsed"})
        if (!s.contains(k) || !finite_number(s[k])) return false;
    if (!whole_in(s, "point_number", 1, 10000) || !whole_in(s, "winner", -1, 1)) return false;
    auto reason = s.find("reason");
    if (reason == s.end() || !reason->is_string() || cut_text(reason->get<std::string>(), 250) != *reason)
        return false;
    auto match_id = s.find("match_id");
    if (match_id == s.end() || !match_id->is_string() || match_id->get_ref<const std::string&>().size() > 64)
        return false;
    for (const char* k : {"score", "start_results", "start_until", "ready", "next_ready"})
        if (!s.contains(k) || !s[k].is_array() || s[k].size() != 2) return false;
    for (const auto& v : s["score"])
        if (!whole(v) || *whole(v) < 0 || *whole(v) > 10000) return false;
    for (const auto& v : s["start_until"])
        if (!finite_number(v) || v.get<double>() < 0.0 || v.get<double>() > 4.0) return false;
    for (const auto& v : s["start_results"])
        if (!v.is_string() || (v != "" && v != "perfect" && v != "miss" && v != "out")) return false;
    for (const char* k : {"ready", "next_ready"})
        for (const auto& v : s[k])
            if (!v.is_boolean()) return false;

    auto players = s.find("players");
    if (players == s.end() || !players->is_array() || players->size() != 10) return false;
    for (std::size_t i = 0; i < 10; ++i) {
        const json& p = (*players)[i];
        if (!p.is_object() ||
            !whole_in(p, "id", static_cast<std::int64_t>(i), static_cast<std::int64_t>(i)) ||
            !whole_in(p, "slot", static_cast<std::int64_t>(i % 5), static_cast<std::int64_t>(i % 5)) ||
            !whole_in(p, "team", static_cast<std::int64_t>(i / 5), static_cast<std::int64_t>(i / 5)))
            return false;
        if (!p.contains("pos") || !NetMirror::valid_position(p["pos"])) return false;
        SimPlayer probe;
        if (!from_json(p, probe)) return false;
    }
    auto bullets = s.find("bullets");
    if (bullets == s.end() || !bullets->is_array() || bullets->size() > 4096) return false;
    for (const auto& b : *bullets) {
        Ball probe;
        if (!from_json(b, probe)) return false;
    }
    return true;
}

bool Network::apply_frame(const json& frame) {
    if (!sim || !valid_frame(frame)) return false;
    const std::int64_t seq = *whole(frame["seq"]);
    if (seq <= received_seq) return true;
    Simulation& s = *sim;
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
    if (history_from_json(frame["point_history"], history)) s.point_history = std::move(history);
    if (auto stats = frame.find("match_stats");
        stats != frame.end() && stats->is_array() && stats->size() == 10)
        for (std::size_t i = 0; i < 10; ++i)
            from_json((*stats)[i], s.match_stats[i]);

    // Players: a living player close to where the view shows him glides there; any other jumps.
    const json& players = frame["players"];
    s.players.resize(10);
    targets.resize(10);
    for (std::size_t i = 0; i < 10; ++i) {
        SimPlayer& shown = s.players[i];
        const Vec2 displayed = shown.pos;
        json stats = shown.stats;
        SimPlayer incoming = shown;
        if (!from_json(players[i], incoming)) continue;
        incoming.stats = std::move(stats);
        incoming.attr.read(incoming.stats);
        targets[i] = incoming.pos;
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
    if (m.contains("state")) apply_frame(m["state"]); // checks it first
    auto events = m.find("events");
    if (!sim || events == m.end() || !events->is_array() || events->size() > MAX_EVENTS) return;
    for (const auto& e : *events) {
        SimEvent ev;
        if (valid_event(e) && from_json(e, ev)) sim->events.push_back(ev);
    }
}

void Network::smooth(double dt) {
    if (!sim) return;
    const double k = std::min(1.0, dt * 30.0);
    const std::size_t n = std::min(targets.size(), sim->players.size());
    for (std::size_t i = 0; i < n; ++i)
        sim->players[i].pos += (targets[i] - sim->players[i].pos) * k;
}

} // namespace velkora
