/*
 * Turns event records into JSON objects and back, each holding the type's name under "type" and
 * the keys that type uses. One table of names, indexed by the enum's value, serves both
 * directions. The writer and the reader each switch on the type, so a key added to one switch has
 * to be added to the other. Reading fills a local event through small typed readers that return
 * false on a missing or mistyped key, and the caller's event is assigned once at the end, so a
 * refused object leaves it as it was.
 */
#include "engine/sim_event.h"

#include <cmath>

namespace velkora {

using nlohmann::json;

namespace {
// The position in this table is the enum's integer value: EventType::Shot is 7 and NAMES[7] is
// "shot". A type inserted in the middle of the enum needs its name at the same place here, or
// every later type changes name.
constexpr const char* NAMES[] = {"voice_reset", "emote",         "countdown",    "start_timing",
                                 "start",       "order",         "prep_warning", "shot",
                                 "impact",      "elimination",   "point_end",    "match_end",
                                 "ammo_alert",  "communication", "power",        "power_hit"};
constexpr int NAME_COUNT = sizeof(NAMES) / sizeof(NAMES[0]);

// Takes integers and reals alike. out may already hold a non-finite value when this returns false,
// so callers pass a local they drop on failure.
bool num(const json& j, const char* k, double& out) {
    auto it = j.find(k);
    if (it == j.end() || !it->is_number()) return false;
    out = it->get<double>();
    return std::isfinite(out);
}
// Accepts 3 and 3.0 as 3 but refuses 2.5, where the player record's integer reader would round it.
bool integer(const json& j, const char* k, int& out) {
    double v;
    if (!num(j, k, v) || v != std::floor(v)) return false;
    out = static_cast<int>(v);
    return true;
}
// The type test has to come before get_ref, which throws when the value is not a string.
template <std::size_t N> bool text(const json& j, const char* k, FixedStr<N>& out) {
    auto it = j.find(k);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get_ref<const std::string&>();
    return true;
}
bool boolean(const json& j, const char* k, bool& out) {
    auto it = j.find(k);
    if (it == j.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}
// A template so that Vec2 and Vec3 members both reach their own read_point.
template <typename P> bool point(const json& j, const char* k, P& out) {
    auto it = j.find(k);
    return it != j.end() && read_point(*it, out);
}
} // namespace

// A value outside the table gives "" and not a null pointer, so the result can go straight into a
// string.
const char* event_type_name(EventType t) {
    const int i = static_cast<int>(t);
    return (i >= 0 && i < NAME_COUNT) ? NAMES[i] : "";
}

// The match is exact and case-sensitive; out is left alone when no name fits.
bool event_type_from_name(std::string_view name, EventType& out) {
    for (int i = 0; i < NAME_COUNT; ++i)
        if (name == NAMES[i]) {
            out = static_cast<EventType>(i);
            return true;
        }
    return false;
}

json to_json(const SimEvent& e) {
    json j = {{"type", e.type_name()}};
    switch (e.type) {
    case EventType::VoiceReset:
    case EventType::Start:
    case EventType::PrepWarning:
        break;
    case EventType::Emote:
        j["team"] = e.team;
        j["code"] = e.code.str();
        break;
    case EventType::Countdown:
        j["remaining"] = e.remaining;
        break;
    case EventType::StartTiming:
        j["team"] = e.team;
        j["result"] = e.result.str();
        break;
    case EventType::Order:
        j["id"] = e.id;
        j["pos"] = to_json_value(e.pos);
        j["kind"] = e.kind.str();
        break;
    case EventType::Shot:
        j["id"] = e.id;
        j["pos"] = to_json_value(e.pos);
        break;
    case EventType::Impact:
        j["pos"] = to_json_value(e.pos3);
        j["bunker"] = e.bunker;
        j["team"] = e.team;
        j["incoming"] = to_json_value(e.incoming);
        break;
    case EventType::Elimination:
        j["id"] = e.id;
        j["shooter"] = e.shooter;
        j["false_start"] = e.false_start;
        j["callout"] = e.callout.str();
        j["count"] = e.count;
        j["pos"] = to_json_value(e.pos3);
        break;
    case EventType::PointEnd:
    case EventType::MatchEnd:
        j["winner"] = e.winner;
        // The flag decides, not the text: with has_reason left at its default of true, an empty
        // reason is still written.
        if (e.has_reason) j["reason"] = e.reason.str();
        if (e.towel) j["towel"] = true;
        break;
    case EventType::AmmoAlert:
        j["id"] = e.id;
        j["level"] = e.level.str();
        break;
    case EventType::Communication:
        j["id"] = e.id;
        j["kind"] = e.kind.str();
        j["expires"] = e.expires;
        // Only this kind carries a zone and an enemy; the reader makes the same test on the same
        // word.
        if (e.kind == "position") {
            j["zone"] = e.zone.str();
            j["enemy"] = e.enemy;
        }
        break;
    case EventType::Power:
        j["id"] = e.id;
        j["text"] = e.text.str();
        break;
    case EventType::PowerHit:
        j["from"] = to_json_value(e.from);
        j["to"] = to_json_value(e.to);
        j["id"] = e.id;
        break;
    }
    return j;
}

bool from_json(const json& j, SimEvent& out, std::string* error) {
    auto fail = [&] {
        if (error) *error = "Événement de partie invalide.";
        return false;
    };
    if (!j.is_object()) return fail();
    auto t = j.find("type");
    SimEvent e;
    // The order of the tests matters: the key must exist before it is examined and be a string
    // before get_ref. A known name sets e.type as a side effect.
    if (t == j.end() || !t->is_string() || !event_type_from_name(t->get_ref<const std::string&>(), e.type))
        return fail();
    bool ok = true;
    switch (e.type) {
    case EventType::VoiceReset:
    case EventType::Start:
    case EventType::PrepWarning:
        break;
    case EventType::Emote:
        ok = integer(j, "team", e.team) && text(j, "code", e.code);
        break;
    case EventType::Countdown:
        ok = integer(j, "remaining", e.remaining);
        break;
    case EventType::StartTiming:
        ok = integer(j, "team", e.team) && text(j, "result", e.result);
        break;
    case EventType::Order:
        ok = integer(j, "id", e.id) && point(j, "pos", e.pos) && text(j, "kind", e.kind);
        break;
    case EventType::Shot:
        ok = integer(j, "id", e.id) && point(j, "pos", e.pos);
        break;
    case EventType::Impact:
        ok = point(j, "pos", e.pos3) && integer(j, "bunker", e.bunker) && integer(j, "team", e.team) &&
             point(j, "incoming", e.incoming);
        break;
    case EventType::Elimination:
        ok = integer(j, "id", e.id) && integer(j, "shooter", e.shooter) &&
             boolean(j, "false_start", e.false_start) && text(j, "callout", e.callout) &&
             integer(j, "count", e.count) && point(j, "pos", e.pos3);
        break;
    case EventType::PointEnd:
    case EventType::MatchEnd:
        ok = integer(j, "winner", e.winner);
        // Presence alone sets the flag, so a "reason" holding null counts as present and is then
        // refused by the text reader. With only a winner, a match_end passes and a point_end is
        // refused.
        e.has_reason = j.contains("reason");
        if (e.has_reason) ok = ok && text(j, "reason", e.reason);
        // An absent towel keeps the default of false, which matches the writer leaving it out;
        // when present it must be a boolean.
        if (j.contains("towel")) ok = ok && boolean(j, "towel", e.towel);
        if (e.type == EventType::PointEnd) ok = ok && e.has_reason;
        break;
    case EventType::AmmoAlert:
        ok = integer(j, "id", e.id) && text(j, "level", e.level);
        break;
    case EventType::Communication:
        ok = integer(j, "id", e.id) && text(j, "kind", e.kind) && num(j, "expires", e.expires);
        // The kind is compared only once it has been read. For other kinds, a stray zone or enemy
        // is ignored, like any key not looked up here.
        if (ok && e.kind == "position") ok = text(j, "zone", e.zone) && integer(j, "enemy", e.enemy);
        break;
    case EventType::Power:
        ok = integer(j, "id", e.id) && text(j, "text", e.text);
        break;
    case EventType::PowerHit:
        ok = point(j, "from", e.from) && point(j, "to", e.to) && integer(j, "id", e.id);
        break;
    }
    if (!ok) return fail();
    out = e;
    return true;
}

} // namespace velkora
