/*
 * Encodes a Simulation as the CBOR frame message one team receives, turned for team 1 so that both
 * receivers see themselves as the first side. write() first brings the encoded clubs and point
 * history up to date, then write_once() lays those bytes down as a rarely changing prefix,
 * followed by the live state, players, balls and events. Player records are expanded from the
 * shared key list, with the key name and field type choosing at compile time how each value is
 * turned or hidden. A message above the size limit is written again with fewer balls.
 */
#include "online/frame_writer.h"

#include <cassert>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "engine/point_report.h"
#include "engine/simulation.h"
#include "online/cbor_writer.h"
#include "online/frame_player_keys.h"
#include "online/net_codec.h"
#include "online/net_mirror.h"
#include "online/net_ravu.h"
#include "online/state_frame.h"

namespace velkora {

namespace {

constexpr double LENGTH = NetMirror::LENGTH;

// What a player record key needs when it is turned or hidden, worked out when compiling.
enum KeyRole : int {
    // The roles are separate bits because PlayerField tests them with &; zero matches none of
    // those tests.
    PLAIN = 0,
    MIRRORED_ID = 1,
    TEAM = 2,
    DIRECTION = 4,
    SPEECH_UNTIL = 8,
    POWER_ARMED = 16,
    SPEECH_TEXT = 32
};

// The role comes from the key's name alone, while compiling. A new key holding a player id, a team
// or a direction has to be listed here: as PLAIN, an int is written unturned and a Vec2 is
// mirrored as a point.
constexpr int role_of(std::string_view k) {
    if (k == "id" || k == "target" || k == "fire_target" || k == "support_id" || k == "dump_target" ||
        k == "dump_aim_target")
        return MIRRORED_ID;
    if (k == "team") return TEAM;
    if (k == "face" || k == "shot_group_dir") return DIRECTION;
    if (k == "speech_until") return SPEECH_UNTIL;
    if (k == "power_armed") return POWER_ARMED;
    if (k == "speech_text") return SPEECH_TEXT;
    return PLAIN;
}

// Each field's code stays in the record's function, where the cursor lives in a register.
#if defined(__GNUC__)
#define VELKORA_FIELD_INLINE [[gnu::always_inline]] inline
#else
#define VELKORA_FIELD_INLINE inline
#endif

// One field of a player record, turned for team 1 and hidden from the receiver's opponents as
// NetMirror::mirror_player and the team 0 frame do.
template <typename W> struct PlayerField {
    // A reference, so each put() moves the same cursor that player() writes the keys through.
    W& w;
    bool turn;
    // Set for places 5 to 9 of the receiver's view, whether or not that view is turned.
    bool opponent;

    template <int R> VELKORA_FIELD_INLINE void put(int v) const {
        if constexpr ((R & MIRRORED_ID) != 0)
            if (turn) v = NetMirror::mirror_id(v);
        if constexpr ((R & TEAM) != 0)
            if (turn) v = 1 - v;
        w.integer(v);
    }
    template <int R> VELKORA_FIELD_INLINE void put(double v) const {
        if constexpr ((R & SPEECH_UNTIL) != 0)
            if (opponent) v = 0.0;
        w.real(v);
    }
    template <int R> VELKORA_FIELD_INLINE void put(bool v) const {
        if constexpr ((R & POWER_ARMED) != 0)
            if (opponent) v = false;
        w.boolean(v);
    }
    template <int R, std::size_t N> VELKORA_FIELD_INLINE void put(const FixedStr<N>& v) const {
        if constexpr ((R & SPEECH_TEXT) != 0)
            if (opponent) {
                // The record's map head has already counted this key, so hidden text goes out
                // empty instead of being left out.
                w.text(std::string_view());
                return;
            }
        w.text(v.view());
    }
    template <int R> VELKORA_FIELD_INLINE void put(Vec2 v) const {
        if (turn) {
            // A direction has no place on the field, so just its y changes sign: (0.6, 0.8)
            // becomes (0.6, -0.8). Other Vec2 fields are places and go through mirror_point.
            if constexpr ((R & DIRECTION) != 0)
                v = Vec2{v.x, -v.y};
            else
                v = NetMirror::mirror_point(v);
        }
        w.vec2(v);
    }
    template <int R> VELKORA_FIELD_INLINE void put(const PathList& path) const {
        w.array(path.size());
        for (const Vec2& p : path)
            w.vec2(turn ? NetMirror::mirror_point(p) : p);
    }
    template <int R> VELKORA_FIELD_INLINE void put(const VaultList& vaults) const {
        w.array(vaults.size());
        for (const VaultJump& j : vaults) {
            // Both ends of the jump are turned, while the height is the same from either side.
            w.map(3);
            w.key("from");
            w.vec2(turn ? NetMirror::mirror_point(j.from) : j.from);
            w.key("height");
            w.real(j.height);
            w.key("to");
            w.vec2(turn ? NetMirror::mirror_point(j.to) : j.to);
        }
    }
};

// A FixedStr<N> holds fewer than N bytes.
template <typename T> struct TextRoom {
    // Zero marks a type that is not a FixedStr; most_bytes() relies on that to tell text from
    // numbers.
    static constexpr std::size_t value = 0;
};
template <std::size_t N> struct TextRoom<FixedStr<N>> {
    static constexpr std::size_t value = N;
};

// The most bytes PlayerField writes for a value of each type.
template <typename T> constexpr std::size_t most_bytes() {
    using namespace cbor_at;
    // Tested ahead of the integral case, which bool would also satisfy with the bound of an
    // integer.
    if constexpr (std::is_same_v<T, bool>)
        return 1;
    else if constexpr (std::is_same_v<T, Vec2>)
        return VEC2;
    else if constexpr (std::is_same_v<T, PathList>)
        return MAX_HEAD + PathList::capacity() * VEC2;
    else if constexpr (std::is_same_v<T, VaultList>)
        return MAX_HEAD + VaultList::capacity() * (MAX_HEAD + key_size<sizeof("from")>() + VEC2 +
                                                   key_size<sizeof("height")>() + MAX_REAL +
                                                   key_size<sizeof("to")>() + VEC2);
    else if constexpr (TextRoom<T>::value > 0)
        return MAX_HEAD + TextRoom<T>::value;
    else if constexpr (std::is_floating_point_v<T>)
        return MAX_REAL;
    else {
        // A field of a new type stops the build here until it has a bound, because player()
        // reserves its room from these numbers.
        static_assert(std::is_integral_v<T>, "a field of a type PlayerField does not bound");
        return MAX_HEAD;
    }
}

// The largest player record: its head, then every key and value at their largest.
#define VELKORA_KEY_BYTES(k) +cbor_at::key_size<sizeof(#k)>() + most_bytes<decltype(SimPlayer::k)>()
// Each key expands to a term with a leading plus, so the list becomes one sum. For id the term is
// the key size for sizeof("id"), which is 3 with the closing null, plus the bound for the type of
// SimPlayer::id.
constexpr std::size_t PLAYER_RECORD_MOST = cbor_at::MAX_HEAD VELKORA_FRAME_PLAYER_KEYS(VELKORA_KEY_BYTES);
#undef VELKORA_KEY_BYTES

void flags(CborWriter& w, const std::array<bool, 5>& v) {
    w.array(5);
    for (bool b : v)
        w.boolean(b);
}

template <typename List> void points(CborWriter& w, const List& list, bool turn) {
    w.array(list.size());
    for (const Vec2& p : list)
        w.vec2(turn ? NetMirror::mirror_point(p) : p);
}

void stats_row(CborWriter& w, const MatchStatsRow& r) {
    w.map(4);
    w.key("buzzers");
    w.integer(r.buzzers);
    w.key("hits");
    w.integer(r.hits);
    w.key("moves");
    w.integer(r.moves);
    w.key("shots");
    w.integer(r.shots);
}

// A pair of reals is a 2D vector on the wire (as NetCodec writes any list of two reals).
void real_pair(CborWriter& w, double a, double b) {
    w.vec2(Vec2{a, b});
}

// The squad's starters are the same players, by id: a substitution swaps records, and the room
// never changes a record in place during a match.
bool same_starters(const json& a, const json& b) {
    if (!a.is_array() || !b.is_array() || a.size() != b.size()) return false;
    // Just the first five records count as starters; a change further down the bench goes
    // unnoticed unless the squad's size changes.
    for (std::size_t i = 0; i < 5 && i < a.size(); ++i) {
        auto x = a[i].find("id"), y = b[i].find("id");
        const bool xa = x != a[i].end(), ya = y != b[i].end();
        // Two records that both lack an id count as equal, but one with an id never matches one
        // without.
        if (xa != ya || (xa && *x != *y)) return false;
    }
    return true;
}

} // namespace

FrameWriter::FrameWriter() {
    buf_.reserve(MAX_MESSAGE + 65536);
    history_key_.reserve(4096);
    history_probe_.reserve(4096);
}

namespace {

// Where a club's starters and outfit live. A substitution swaps records, so while a match lasts
// the same places hold the same players; empty when a record is not an object.
std::array<std::uintptr_t, FrameWriter::CLUB_PLACES> club_places(const json& squad, const json& outfit) {
    // All zeros means the places are unknown; refresh_caches() then falls back to comparing
    // records. The highest index used below is 3 + 4 = 7, so CLUB_PLACES must be at least 8.
    std::array<std::uintptr_t, FrameWriter::CLUB_PLACES> places{};
    if (!squad.is_array() || !outfit.is_object()) return places;
    const auto& list = squad.get_ref<const json::array_t&>();
    auto at = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    places[0] = at(list.data());
    places[1] = list.size();
    places[2] = at(&outfit.get_ref<const json::object_t&>());
    for (std::size_t i = 0; i < 5 && i < list.size(); ++i) {
        if (!list[i].is_object()) return {};
        // The address of the object inside the JSON value, not of the list element. When two
        // records are swapped their objects move with them, so a substitution among the starters
        // shows up as a changed address.
        places[3 + i] = at(&list[i].get_ref<const json::object_t&>());
    }
    return places;
}

} // namespace

void FrameWriter::refresh_caches(const Simulation& sim) {
    for (std::size_t t = 0; t < 2; ++t) {
        // Within one match the same places mean the same club; otherwise its records are compared.
        const auto places = club_places(sim.squads[t], sim.outfits[t]);
        // An address can be used again after its object is freed, so equal places prove nothing
        // across matches and the match id has to agree too.
        const bool placed = places[0] != 0 && places == club_places_[t] && club_match_[t] == sim.match_id;
        if (club_known_[t] && club_name_[t] == sim.team_names[t]) {
            if (placed) continue;
            // The places moved but the content may not have, for instance when a new match begins
            // with the same club. If the starters' ids and the outfit agree, the encoded bytes
            // stay and the new places are remembered, so that the next frame takes the short way
            // again.
            if (same_starters(club_squad_[t], sim.squads[t]) && club_outfit_[t] == sim.outfits[t]) {
                club_places_[t] = places;
                club_match_[t] = sim.match_id;
                continue;
            }
        }
        NetCodec::encode(NetRavu::of_team(sim, static_cast<int>(t)), club_bytes_[t]);
        // FramePacker::send reuses a deflated prefix while its version and raw size are unchanged.
        // A new club whose encoding has the same length would go out with the old bytes if the
        // version did not move.
        ++prefix_version_;
        club_squad_[t] = sim.squads[t];
        club_name_[t] = sim.team_names[t];
        club_outfit_[t] = sim.outfits[t];
        club_known_[t] = true;
        club_places_[t] = places;
        club_match_[t] = sim.match_id;
    }
    // The history changes only when a point ends or a match begins.
    history_probe_.clear();
    history_probe_.append(sim.match_id);
    for (const PointRecord& r : sim.point_history) {
        // The record's fields are gathered into plain ints, so the key compares as bytes: six
        // values for each point, after the match id.
        const int values[] = {r.number, r.winner, r.alive[0], r.alive[1], r.duration, r.eligible ? 1 : 0};
        history_probe_.append(reinterpret_cast<const char*>(values), sizeof values);
    }
    // The second test covers the first frame, when an empty match id and an empty history would
    // equal the still empty key and leave nothing encoded.
    if (history_probe_ != history_key_ || history_bytes_[0].empty()) {
        history_key_.assign(history_probe_);
        const json h = history_to_json(sim.point_history);
        NetCodec::encode(h, history_bytes_[0]);
        // Index 0 holds the history as team 0 sees it and index 1 the mirrored one, so
        // write_once() can pick by the receiver's own side.
        NetCodec::encode(PointReport::mirror(h), history_bytes_[1]);
        ++prefix_version_;
    }
}

std::string_view FrameWriter::write(const Simulation& sim, std::int64_t seq, int team,
                                      const std::array<bool, 2>& ready,
                                      const std::array<bool, 2>& next_ready) {
    // Has to come before write_once(), which copies the cached bytes as they are. Once is enough
    // for all the passes below, since only the number of balls changes between them.
    refresh_caches(sim);
    const std::size_t count = sim.bullets.size();
    // Skips from the front of the list, where the oldest balls are: with MAX_BALLS + 3 balls,
    // first is 3.
    std::size_t first = count > StateFrame::MAX_BALLS ? count - StateFrame::MAX_BALLS : 0;
    write_once(sim, seq, team, ready, next_ready, first);
    // Too large to send: leave out the oldest paintballs rather than end the match.
    while (size_ > MAX_MESSAGE && first < count) {
        const std::size_t written = count - first;
        // A rough size per ball taken from the whole message. With 136 balls in 100000 bytes it is
        // 1 + 100000 / 200 = 501; at 5010 bytes over the limit, drop is 5010 / 501 + 1 = 11. The
        // next pass measures the real size, and since drop is at least 1 the loop ends at the
        // latest when no ball is left.
        const std::size_t per_ball = written > 0 ? 1 + (size_ - 0) / (written + 64) : 1;
        const std::size_t drop = std::max<std::size_t>(1, (size_ - MAX_MESSAGE) / per_ball + 1);
        first = std::min(count, first + drop);
        write_once(sim, seq, team, ready, next_ready, first);
    }
    // Counts the balls skipped for MAX_BALLS as well as those dropped for size.
    left_out_ = first;
    return bytes();
}

void FrameWriter::write_once(const Simulation& sim, std::int64_t seq, int team,
                             const std::array<bool, 2>& ready, const std::array<bool, 2>& next_ready,
                             std::size_t first_ball) {
    CborWriter w(buf_);
    const bool turn = team == 1;
    const std::size_t own = turn ? 1 : 0, other = turn ? 0 : 1;

    // The three entries are type, state and events. The events array at the end therefore belongs
    // to this outer map and is not one of the 30 keys of state.
    w.map(3);
    w.key("type");
    w.key("frame");
    w.key("state");
    w.map(30);
    // The parts that change rarely come first: with the headers before them they form a prefix
    // that the room deflates once (see constant_prefix).
    w.key("point_history");
    w.raw(history_bytes_[own]);
    w.key("clubs");
    w.array(2);
    w.raw(club_bytes_[own]);
    w.raw(club_bytes_[other]);
    // Everything before this point must depend on the cached bytes alone; a value that changes
    // each frame, such as seq, would spoil the prefix. The two teams' prefixes differ under the
    // same version, so one FramePacker::Prefix must not serve both.
    prefix_size_ = w.size();
    w.key("seq");
    w.integer(seq);
    w.key("phase");
    w.text(sim.phase);
    w.key("score");
    w.array(2);
    w.integer(sim.score[own]);
    w.integer(sim.score[other]);
    w.key("clock");
    w.real(sim.clock);
    w.key("point_time");
    w.real(sim.point_time);
    w.key("total_time");
    w.real(sim.total_time);
    w.key("phase_time");
    w.real(sim.phase_time);
    w.key("prep_elapsed");
    w.real(sim.prep_elapsed);
    w.key("winner");
    // A negative winner means there is none yet and stays as it is; turning -1 would give 2.
    w.integer(turn && sim.winner >= 0 ? 1 - sim.winner : sim.winner);
    w.key("reason");
    w.text(sim.reason);
    w.key("point_number");
    w.integer(sim.point_number);
    w.key("match_stats");
    w.array(10);
    for (std::size_t i = 0; i < 10; ++i)
        stats_row(w, sim.match_stats[turn ? (i + 5) % 10 : i]);
    w.key("match_id");
    w.text(sim.match_id);
    w.key("start_results");
    w.array(2);
    w.text(sim.start_results[own]);
    w.text(sim.start_results[other]);
    w.key("start_until");
    real_pair(w, sim.start_until[own], sim.start_until[other]);
    w.key("ready");
    w.array(2);
    w.boolean(ready[own]);
    w.boolean(ready[other]);
    w.key("next_ready");
    w.array(2);
    w.boolean(next_ready[own]);
    w.boolean(next_ready[other]);
    w.key("custom_start");
    w.boolean(turn ? sim.enemy_custom_start : sim.custom_start);
    w.key("tactic");
    w.integer(turn ? sim.enemy_tactic : sim.tactic);
    w.key("powers_used");
    flags(w, turn ? sim.enemy_powers_used : sim.powers_used);
    w.key("move_fire");
    flags(w, turn ? sim.enemy_move_fire : sim.move_fire);
    w.key("plan_set");
    flags(w, turn ? sim.enemy_plan_set : sim.plan_set);
    w.key("start_order");
    const std::vector<int>& order = turn ? sim.enemy_start_order : sim.start_order;
    w.array(order.size());
    for (int o : order)
        w.integer(o);
    w.key("plans");
    points(w, turn ? sim.enemy_plans : sim.plans, turn);
    w.key("fire_plans");
    points(w, turn ? sim.enemy_fire_plans : sim.fire_plans, turn);
    w.key("bench_stats");
    w.array(2);
    for (std::size_t side : {own, other}) {
        w.map(sim.bench_stats[side].size());
        for (const auto& [id, row] : sim.bench_stats[side]) {
            w.text(id);
            stats_row(w, row);
        }
    }
    w.key("players");
    const std::size_t n = std::min<std::size_t>(10, sim.players.size());
    w.array(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Place i of the turned view takes the record of the mirrored id, and PlayerField then
        // mirrors the ids inside it, so a record's place and its id still agree.
        const int source = turn ? NetMirror::mirror_id(static_cast<int>(i)) : static_cast<int>(i);
        player(w, sim.players[static_cast<std::size_t>(source)], turn, i >= 5);
    }
    w.key("bullets");
    // The array's length goes out before its elements, so it has to equal the number of passes of
    // the loop below.
    w.array(sim.bullets.size() - std::min(first_ball, sim.bullets.size()));
    for (std::size_t i = first_ball; i < sim.bullets.size(); ++i)
        ball(w, sim.bullets[i], turn);

    // Events since the previous frames, less the other team's communication events.
    reliable_ = false;
    // Counted ahead for the array head; both loops must apply the same routed_to test, or the head
    // would announce a wrong number of events.
    std::size_t routed = 0;
    for (const SimEvent& e : sim.events)
        if (StateFrame::routed_to(e, team)) ++routed;
    w.key("events");
    w.array(routed);
    for (const SimEvent& e : sim.events) {
        if (!StateFrame::routed_to(e, team)) continue;
        // One such event among those routed to this team is enough to mark the whole frame.
        reliable_ = reliable_ || StateFrame::needs_reliable(e);
        event(w, e, turn);
    }
    size_ = w.size();
}

// Written through a cursor of its own into room for the largest record.
void FrameWriter::player(CborWriter& out, const SimPlayer& p, bool turn, bool opponent) {
    // The cursor is given no end to check against, so the room for the largest record is claimed
    // first. Nothing may be written through out until done(), as both would write at the same
    // place.
    char* const start = out.reserve(PLAYER_RECORD_MOST);
    CborCursor w(start);
    w.map(static_cast<std::size_t>(VELKORA_FRAME_PLAYER_KEY_COUNT));
    const PlayerField<CborCursor> f{w, turn, opponent};
#define VELKORA_WRITE_KEY(k)                                                                                 \
    w.key(#k);                                                                                              \
    f.put<role_of(#k)>(p.k);
    // For pos this expands to w.key("pos") and f.put<role_of("pos")>(p.pos); the field's type
    // picks the overload. The map head above counts the same list, so the two cannot drift apart.
    VELKORA_FRAME_PLAYER_KEYS(VELKORA_WRITE_KEY)
#undef VELKORA_WRITE_KEY
    assert(static_cast<std::size_t>(w.end() - start) <= PLAYER_RECORD_MOST);
    // Tells the writer where the record really ended, so that the next value follows it directly
    // and the unused room is not part of the message.
    out.done(w.end());
}

void FrameWriter::ball(CborWriter& w, const Ball& b, bool turn) {
    auto point = [&](Vec2 v) { w.vec2(turn ? NetMirror::mirror_point(v) : v); };
    w.map(13);
    w.key("pos");
    point(b.pos);
    w.key("prev");
    point(b.prev);
    w.key("h");
    w.real(b.h);
    w.key("prev_h");
    w.real(b.prev_h);
    w.key("firing_pos");
    point(b.firing_pos);
    w.key("dir");
    w.vec2(turn ? Vec2{b.dir.x, -b.dir.y} : b.dir);
    w.key("speed");
    w.real(b.speed);
    w.key("vz");
    w.real(b.vz);
    w.key("dist");
    w.real(b.dist);
    w.key("team");
    w.integer(turn ? 1 - b.team : b.team);
    w.key("shooter");
    w.integer(turn ? NetMirror::mirror_id(b.shooter) : b.shooter);
    w.key("pressure_mask");
    int mask = b.pressure_mask;
    if (turn) {
        // Bit i stands for player i, so each set bit moves to its mirrored id. A mask of 9 has
        // bits 0 and 3 set and becomes the bits mirror_id(0) and mirror_id(3).
        int turned = 0;
        for (int i = 0; i < 10; ++i)
            if (mask & (1 << i)) turned |= 1 << NetMirror::mirror_id(i);
        mask = turned;
    }
    w.integer(mask);
    w.key("pressure_strength");
    w.real(b.pressure_strength);
}

void FrameWriter::event(CborWriter& w, const SimEvent& e, bool turn) {
    auto id = [&](int v) { w.integer(turn ? NetMirror::mirror_id(v) : v); };
    // A negative side means no team and is kept, as with the winner in write_once().
    auto side = [&](int v) { w.integer(turn && v >= 0 ? 1 - v : v); };
    auto point2 = [&](Vec2 v) { w.vec2(turn ? NetMirror::mirror_point(v) : v); };
    // In a Vec3 the field's length runs along z, so a place at a quarter of LENGTH turns to three
    // quarters.
    auto point3 = [&](Vec3 v) { w.vec3(v.x, v.y, turn ? LENGTH - v.z : v.z); };
    // Each case opens a map whose size includes the type key written after the switch: Shot
    // announces 3 for id, pos and type. A key added to a case must raise its count.
    switch (e.type) {
    case EventType::VoiceReset:
    case EventType::Start:
    case EventType::PrepWarning:
        w.map(1);
        break;
    case EventType::Emote:
        w.map(3);
        w.key("team");
        side(e.team);
        w.key("code");
        w.text(e.code.view());
        break;
    case EventType::Countdown:
        w.map(2);
        w.key("remaining");
        w.integer(e.remaining);
        break;
    case EventType::StartTiming:
        w.map(3);
        w.key("team");
        side(e.team);
        w.key("result");
        w.text(e.result.view());
        break;
    case EventType::Order:
        w.map(4);
        w.key("id");
        id(e.id);
        w.key("pos");
        point2(e.pos);
        w.key("kind");
        w.text(e.kind.view());
        break;
    case EventType::Shot:
        w.map(3);
        w.key("id");
        id(e.id);
        w.key("pos");
        point2(e.pos);
        break;
    case EventType::Impact:
        w.map(5);
        w.key("pos");
        point3(e.pos3);
        w.key("bunker");
        w.integer(e.bunker);
        w.key("team");
        side(e.team);
        w.key("incoming");
        // The incoming vector is a direction, so z changes sign and is not measured from the far
        // end as pos is.
        w.vec3(e.incoming.x, e.incoming.y, turn ? -e.incoming.z : e.incoming.z);
        break;
    case EventType::Elimination:
        w.map(7);
        w.key("id");
        id(e.id);
        w.key("shooter");
        id(e.shooter);
        w.key("false_start");
        w.boolean(e.false_start);
        w.key("callout");
        // The callout is told from the receiver's side: lost becomes kill, and anything else
        // becomes lost.
        w.text(turn ? (e.callout == "lost" ? "kill" : "lost") : e.callout.view());
        w.key("count");
        w.integer(e.count);
        w.key("pos");
        point3(e.pos3);
        break;
    case EventType::PointEnd:
    case EventType::MatchEnd:
        // winner and type are always there; a reason and a towel add one each, so the size runs
        // from 2 to 4.
        w.map(2 + (e.has_reason ? 1 : 0) + (e.towel ? 1 : 0));
        w.key("winner");
        side(e.winner);
        if (e.has_reason) {
            w.key("reason");
            w.text(e.reason.view());
        }
        if (e.towel) {
            w.key("towel");
            w.boolean(true);
        }
        break;
    case EventType::AmmoAlert:
        w.map(3);
        w.key("id");
        id(e.id);
        w.key("level");
        w.text(e.level.view());
        break;
    case EventType::Communication: {
        const bool position = e.kind == "position";
        // Zone and enemy exist just for the position kind, which brings the four common entries to
        // six.
        w.map(position ? 6 : 4);
        w.key("id");
        id(e.id);
        w.key("kind");
        w.text(e.kind.view());
        w.key("expires");
        w.real(e.expires);
        if (position) {
            w.key("zone");
            w.text(e.zone.view());
            w.key("enemy");
            id(e.enemy);
        }
        break;
    }
    case EventType::Power:
        w.map(3);
        w.key("id");
        id(e.id);
        w.key("text");
        w.text(e.text.view());
        break;
    case EventType::PowerHit:
        w.map(4);
        w.key("from");
        point3(e.from);
        w.key("to");
        point3(e.to);
        w.key("id");
        id(e.id);
        break;
    }
    w.key("type");
    w.text(e.type_name());
}

} // namespace velkora
