/*
 * Turns points, ids, teams and whole records between the two coaches' views. Positions become 45 −
 * y, directions only change the sign of y, ids move by five within ten, and team 0 trades with
 * team 1. The record methods copy their input and apply these rules by key name, so a new field
 * holding a direction, an id or a team has to be added to the matching list. Turning a point or an
 * id twice restores it, apart from rounding.
 */
#include "online/net_mirror.h"

#include <cmath>

namespace velkora {

namespace {

bool is_vec(const json& v, std::size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (const auto& e : v)
        if (!e.is_number()) return false;
    return true;
}

// Needs is_vec to have passed, as get<double> throws on a non-number.
double num(const json& v, std::size_t i) {
    return v[i].get<double>();
}

// A direction: (x, −y).
json flip_direction(const json& v) {
    if (!is_vec(v, 2)) return v;
    return json::array({num(v, 0), -num(v, 1)});
}

void mirror_id_key(json& r, const char* key) {
    auto it = r.find(key);
    if (it != r.end() && it->is_number_integer()) *it = NetMirror::mirror_id(it->get<int>());
}

// Negative values such as −1 stay, and a missing key is not added.
void flip_team_key(json& r, const char* key) {
    auto it = r.find(key);
    if (it != r.end() && it->is_number_integer() && it->get<int>() >= 0) *it = 1 - it->get<int>();
}

} // namespace

bool NetMirror::valid_position(Vec2 v) {
    return v.finite() && v.x >= 0.0 && v.x <= WIDTH && v.y >= 0.0 && v.y <= LENGTH;
}

bool NetMirror::valid_position(const json& v) {
    return is_vec(v, 2) && valid_position(Vec2{num(v, 0), num(v, 1)});
}

json NetMirror::mirror_point(const json& v) {
    if (!is_vec(v, 2)) return v;
    const Vec2 m = mirror_point(Vec2{num(v, 0), num(v, 1)});
    // The results are reals even for whole input, so NetCodec can send them as vectors.
    return json::array({m.x, m.y});
}

json NetMirror::mirror_layout(const json& layout) {
    json out = layout;
    auto mods = out.find("modules");
    if (mods == out.end() || !mods->is_array()) return out;
    for (auto& o : *mods) {
        if (!o.is_object()) continue;
        if (auto y = o.find("y"); y != o.end() && y->is_number()) *y = LENGTH - y->get<double>();
        if (auto a = o.find("angle"); a != o.end() && a->is_number()) *a = -a->get<double>();
        if (auto c = o.find("calls"); c != o.end() && c->is_object()) {
            // Filled from the untouched `*c`, so the second assignment does not read the result of
            // the first: {"0": "A"} becomes {"0": "", "1": "A"}.
            json swapped = *c;
            swapped["0"] = c->contains("1") ? (*c)["1"] : json("");
            swapped["1"] = c->contains("0") ? (*c)["0"] : json("");
            *c = std::move(swapped);
        }
    }
    return out;
}

json NetMirror::mirror_player(const json& player) {
    json out = player;
    if (!out.is_object()) return out;
    out.erase("stats");
    for (auto it = out.begin(); it != out.end(); ++it) {
        // A pair of numbers counts as a point unless its key is named below, so a new pair that is
        // no position needs its own case.
        if (!is_vec(it.value(), 2)) continue;
        if (it.key() == "face" || it.key() == "shot_group_dir")
            it.value() = flip_direction(it.value());
        else
            it.value() = mirror_point(it.value());
    }
    for (const char* k : {"id", "target", "fire_target", "support_id", "dump_target", "dump_aim_target"})
        mirror_id_key(out, k);
    // Turned before the check near the end, which asks for team 1 as the receiver sees it.
    if (auto t = out.find("team"); t != out.end() && t->is_number_integer()) *t = 1 - t->get<int>();
    if (auto p = out.find("path"); p != out.end() && p->is_array())
        for (auto& point : *p)
            point = mirror_point(point);
    if (auto v = out.find("vaults"); v != out.end() && v->is_array()) {
        for (auto& jump : *v) {
            if (!jump.is_object()) continue;
            if (auto f = jump.find("from"); f != jump.end()) *f = mirror_point(*f);
            if (auto t = jump.find("to"); t != jump.end()) *t = mirror_point(*t);
        }
    }
    // The receiver's opponents never show an armed power or their speech.
    if (auto t = out.find("team"); t != out.end() && t->is_number_integer() && t->get<int>() == 1) {
        // Written even when the record lacked these keys.
        out["power_armed"] = false;
        out["speech_text"] = "";
        out["speech_until"] = 0.0;
    }
    return out;
}

json NetMirror::mirror_event(const json& event) {
    json out = event;
    if (!out.is_object()) return out;
    for (const char* k : {"id", "shooter", "enemy"})
        mirror_id_key(out, k);
    for (const char* k : {"team", "winner"})
        flip_team_key(out, k);
    for (const char* k : {"pos", "from", "to", "incoming"}) {
        auto it = out.find(k);
        if (it == out.end()) continue;
        json& v = *it;
        const bool incoming = std::string_view(k) == "incoming";
        if (is_vec(v, 2)) {
            v = incoming ? flip_direction(v) : mirror_point(v);
        } else if (is_vec(v, 3)) {
            const double z = num(v, 2);
            // In a triple the length axis is the third number: [10, 1.5, 5] becomes [10, 1.5, 40]
            // as a position and [10, 1.5, −5] as a direction.
            v = json::array({num(v, 0), num(v, 1), incoming ? -z : LENGTH - z});
        }
    }
    // Only an event that carries a callout gets the other side's one.
    if (auto c = out.find("callout"); c != out.end())
        *c = (c->is_string() && c->get_ref<const std::string&>() == "lost") ? "kill" : "lost";
    return out;
}

json NetMirror::mirror_ball(const json& ball) {
    json out = ball;
    if (!out.is_object()) return out;
    for (const char* k : {"pos", "prev", "firing_pos"})
        if (auto it = out.find(k); it != out.end()) *it = mirror_point(*it);
    if (auto d = out.find("dir"); d != out.end()) *d = flip_direction(*d);
    if (auto t = out.find("team"); t != out.end() && t->is_number_integer()) *t = 1 - t->get<int>();
    mirror_id_key(out, "shooter");
    if (auto m = out.find("pressure_mask"); m != out.end() && m->is_number_integer()) {
        const long long mask = m->get<long long>();
        long long turned = 0;
        // Bit i stands for player id i: mask 3 (ids 0 and 1) becomes 96 (ids 5 and 6). Bits from
        // 10 up are dropped.
        for (int i = 0; i < 10; ++i)
            if (mask & (1LL << i)) turned |= 1LL << mirror_id(i);
        *m = turned;
    }
    return out;
}

json NetMirror::swap_pair(const json& pair) {
    if (!pair.is_array() || pair.size() != 2) return pair;
    return json::array({pair[1], pair[0]});
}

json NetMirror::reorder_rows(const json& rows) {
    if (!rows.is_array() || rows.size() != 10) return rows;
    json out = json::array();
    // Output row 0 is input row 5, and output row 5 is input row 0.
    for (std::size_t i = 0; i < 10; ++i)
        out.push_back(rows[(i + 5) % 10]);
    return out;
}

} // namespace velkora
