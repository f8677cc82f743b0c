#pragma once
// Slot hashes for the engine's memos of pure queries, made from the exact bits of their inputs.
#include <cstdint>
#include <cstring>

#include "engine/vec.h"

namespace velkora {

// A line from a (height ha) to b (height hb); `tag` tells the kinds of query apart.
inline std::uint64_t line_hash(std::uint64_t tag, Vec2 a, double ha, Vec2 b, double hb) {
    const double v[6] = {a.x, a.y, ha, b.x, b.y, hb};
    std::uint64_t bits[6];
    std::memcpy(bits, v, sizeof bits);
    std::uint64_t h = tag;
    for (int i = 0; i < 6; ++i)
        h = (h ^ bits[i]) * 0x9E3779B97F4A7C15ull + (h >> 31);
    return h ^ (h >> 32);
}

// A point, mixed with `salt`.
inline std::uint64_t point_hash(Vec2 p, std::uint64_t salt = 0) {
    std::uint64_t bits[2];
    std::memcpy(&bits[0], &p.x, sizeof bits[0]);
    std::memcpy(&bits[1], &p.y, sizeof bits[1]);
    std::uint64_t h = (bits[0] * 0x9E3779B97F4A7C15ull) ^ (bits[1] + (bits[0] >> 29)) ^ salt;
    h = (h ^ (h >> 31)) * 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

} // namespace velkora
