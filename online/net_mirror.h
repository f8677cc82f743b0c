#pragma once
// What crosses between the room and the coach of team 1 is turned into that coach's view:
// each coach sees its own team as team 0 at the near end (y close to 45). Every function
// returns a mirrored copy and leaves its input unchanged.
#include <nlohmann/json.hpp>

#include "engine/vec.h"

namespace velkora {

using json = nlohmann::json;

class NetMirror {
public:
    static constexpr double WIDTH = 36.0;
    static constexpr double LENGTH = 45.0;

    // Finite and inside 0..36 × 0..45.
    static bool valid_position(Vec2 v);
    // A JSON [x, y] of two numbers that is a valid position.
    static bool valid_position(const json& v);

    // (x, 45 − y) when x ≥ 0; points with x < 0, such as (−1, −1), are kept.
    // Inline, so that a point stays in registers where frames are written.
    static Vec2 mirror_point(Vec2 v) { return v.x < 0.0 ? v : Vec2{v.x, LENGTH - v.y}; }
    static json mirror_point(const json& v);
    // (id + 5) mod 10 for id ≥ 0; negative ids are kept.
    static int mirror_id(int id) { return id < 0 ? id : (id + 5) % 10; }

    static json mirror_layout(const json& layout);
    static json mirror_player(const json& player);
    static json mirror_event(const json& event);
    static json mirror_ball(const json& ball);

    // A pair indexed by team, swapped; ten rows by player id with rows 5 to 9 first.
    static json swap_pair(const json& pair);
    static json reorder_rows(const json& rows);
};

} // namespace velkora
