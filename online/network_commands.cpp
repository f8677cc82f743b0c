// Commands: what a coach sends, and how the room applies an admitted one to its simulation.
#include <cmath>
#include <optional>

#include "engine/powers.h"
#include "engine/simulation.h"
#include "online/net_command.h"
#include "online/net_mirror.h"
#include "online/network.h"

namespace velkora {

namespace {

// Turns a JSON integer into a signed 64-bit value. An unsigned number above INT64_MAX gives
// nothing, because the cast would wrap it to a negative one. Floats are refused even when they are
// whole: 2 passes, 2.0 does not.
std::optional<std::int64_t> whole(const json& v) {
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(v.get<std::uint64_t>());
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    return std::nullopt;
}

// A missing key and a value that is not an integer look the same to the caller: both give nothing.
std::optional<std::int64_t> whole_key(const json& m, const char* key) {
    auto it = m.find(key);
    if (it == m.end()) return std::nullopt;
    return whole(*it);
}

// The check comes before v[0] and v[1] are read, and out keeps its old value when it fails.
bool read_position(const json& v, Vec2& out) {
    if (!NetMirror::valid_position(v)) return false;
    out = {v[0].get<double>(), v[1].get<double>()};
    return true;
}

// Missing and non-text values become an empty string. A caller that must tell them from a real
// empty text tests the type itself, as apply_command does for "kind".
std::string text_key(const json& m, const char* key) {
    auto it = m.find(key);
    return it != m.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

// The host applies its command at once as team 0, so the result says whether the simulation took
// it. For a guest, true means only that the message was passed to send. The message carries the
// current point number and phase, which apply_command compares with the room's own, so a command
// from an earlier point is refused.
bool Network::command(const std::string& kind, int slot, const json& value) {
    if (!active || !connected || !sim) return false;
    ++command_seq;
    const json message =
        NetCommand{command_seq, kind, slot, value, sim->point_number, sim->phase}.to_message();
    if (host) return apply_command(message, 0);
    send(message, true);
    return true;
}

bool Network::apply_command(const json& m, int team) {
    if (!sim || (team != 0 && team != 1) || !m.is_object()) return false;
    Simulation& s = *sim;

    // Every kind needs a slot from 0 to 4, even those that make no use of it, such as "emote" or
    // "forfeit".
    const auto slot_v = whole_key(m, "slot");
    if (!slot_v || *slot_v < 0 || *slot_v > 4) return false;
    const int slot = static_cast<int>(*slot_v);

    std::int64_t point = -1;
    if (m.contains("point")) {
        const auto p = whole(m["point"]);
        if (!p) return false;
        point = *p;
    }
    if (point != s.point_number) return false;

    const std::string phase = text_key(m, "phase");
    const json none;
    // The reference points into m or at the local null. Since m is const, m["value"] may be read
    // only after contains has found the key.
    const json& value = m.contains("value") ? m["value"] : none;
    const bool kind_is_text = m.contains("kind") && m["kind"].is_string();
    const std::string kind = kind_is_text ? m["kind"].get<std::string>() : std::string();

    // Handled ahead of the strict phase comparison because the phase may change while the tap
    // travels: one sent in "countdown" still counts when the room is already "live".
    if (kind_is_text && kind == "start_timing") {
        auto running = [](const std::string& ph) { return ph == "countdown" || ph == "live"; };
        if (!running(phase) || !running(s.phase)) return false;
        // The room judges its own coach's tap by its own clock.
        if (team == 0) return s.attempt_start(0);
        if (!value.is_number()) return false;
        const double offset = value.get<double>();
        // The guest's claimed offset must lie within 0.75 of the room's. With the room at 0.20, a
        // claim of 0.95 passes and 0.96 is refused; the 1e-9 absorbs rounding at the limit. NaN
        // needs its own test, as the comparison is false for it.
        if (!std::isfinite(offset) || std::fabs(offset - s.start_offset()) > 0.75 + 1e-9) return false;
        return s.attempt_start(1, offset);
    }
    if (phase != s.phase) return false;
    if (!kind_is_text) return false;

    if (kind == "emote") return value.is_string() && s.send_emote(team, value.get<std::string>());
    if (kind == "forfeit") {
        const bool ok = s.forfeit_point(team);
        if (ok) ready = next_ready = {false, false};
        return ok;
    }
    if (kind == "ready" && s.phase == "prep") {
        // A second "ready" takes the first one back. The countdown starts on the command that
        // makes both flags true.
        ready[team] = !ready[team];
        if (ready[0] && ready[1]) s.start_countdown();
        return true;
    }
    if (kind == "next" && (s.phase == "point_end" || s.phase == "match_end")) {
        // This sets the flag instead of toggling it, so a repeated "next" changes nothing while
        // the other coach is awaited.
        next_ready[team] = true;
        if (next_ready[0] && next_ready[1]) {
            ready = next_ready = {false, false};
            if (s.phase == "match_end")
                s.new_match();
            else
                s.next_point();
        }
        return true;
    }
    if (s.phase != "prep" && s.phase != "live") return false;
    const bool prep = s.phase == "prep";
    // Any other command during the preparation withdraws the coach's readiness.
    if (prep) ready[team] = false;

    // Team 1 sends positions as its own mirrored view shows them; they are turned into the room's
    // coordinates before the simulation gets them.
    auto turned = [team](Vec2 p) { return team == 1 ? NetMirror::mirror_point(p) : p; };

    if (kind == "strategy") {
        if (!prep || !value.is_object() || !value.contains("plan") || !value["plan"].is_object())
            return false;
        const auto index = whole_key(value, "index");
        if (!index || *index < 0 || *index > 2) return false;
        return s.install_strategy(static_cast<int>(*index), value["plan"], team);
    }
    if (kind == "tactic") {
        const auto index = whole(value);
        if (!prep || !index || *index < 0 || *index > 2) return false;
        s.choose_tactic(static_cast<int>(*index), team);
        return true;
    }
    if (kind == "arrange") {
        if (!prep) return false;
        s.arrange_starts(team);
        return true;
    }
    if (kind == "sub") {
        const auto bench = whole(value);
        // The upper limit keeps the cast to int exact; it is not compared with the length of the
        // bench here.
        if (!bench || *bench < 0 || *bench > 1000) return false;
        return s.substitute(slot, static_cast<int>(*bench), team);
    }
    if (kind == "seat") {
        const auto seat = whole(value);
        if (!seat || *seat < 0 || *seat > 4) return false;
        return s.set_start_slot(slot, static_cast<int>(*seat), team);
    }
    if (kind == "plan") {
        Vec2 p;
        if (!read_position(value, p)) return false;
        return s.set_plan(slot, turned(p), team);
    }
    if (kind == "lane") {
        // A null value passes NO_POINT, which is a marker and not a place, so it is not turned.
        if (value.is_null()) return s.set_fire_plan(slot, NO_POINT, team);
        Vec2 p;
        if (!read_position(value, p)) return false;
        return s.set_fire_plan(slot, turned(p), team);
    }
    if (kind == "run") return s.toggle_move_fire(slot, team);
    if (kind == "shoot") return s.toggle_shoot(slot, team);
    // Player ids run across both teams: slot 2 of team 1 is 2 + 5 = 7.
    if (kind == "power") return Powers::activate(s, slot + 5 * team, team);
    if (kind == "order") {
        if (!value.is_object()) return false;
        const std::string order_kind = text_key(value, "kind");
        if (!value.contains("kind") || !value["kind"].is_string()) return false;
        Vec2 pos;
        if (!value.contains("pos") || !read_position(value["pos"], pos)) return false;
        const auto target = whole_key(value, "target");
        if (!target) return false;
        // For this kind the target is not a player id, so it has its own range and is not
        // mirrored. A valid pos must still be present, although zero is passed on in its place.
        if (order_kind == "reload_timing") {
            if (*target < 1 || *target > 1000) return false;
            return s.order(slot, order_kind, Vec2{0, 0}, static_cast<int>(*target), team);
        }
        // Otherwise the target is a player id from 0 to 9, or -1. Team 1's ids go through
        // mirror_id, to match its turned positions.
        if (*target < -1 || *target > 9) return false;
        const int id =
            team == 1 ? NetMirror::mirror_id(static_cast<int>(*target)) : static_cast<int>(*target);
        return s.order(slot, order_kind, turned(pos), id, team);
    }
    return false;
}

} // namespace velkora
