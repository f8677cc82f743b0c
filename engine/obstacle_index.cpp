/*
 * Sorts obstacles into square ground cells and finds those that may lie near a segment. ensure has
 * to run with the current list before candidates, which reads only the bit masks filled there. It
 * keeps the shapes of the last list, so an unchanged list costs a comparison instead of a rebuild.
 * Results are indices into that list.
 */
#include "engine/obstacle_index.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace velkora {

namespace {
std::uint64_t mix(std::uint64_t h, double v) {
    std::uint64_t bits;
    // Works on the exact bits, so 0.0 and -0.0 hash differently.
    std::memcpy(&bits, &v, sizeof bits);
    h ^= bits + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}
int cell_of(double v) {
    // floor rather than a plain cast, which rounds toward zero: -0.5 belongs to cell -1, not 0.
    return static_cast<int>(std::floor(v / ObstacleIndex::CELL));
}
} // namespace

std::int64_t ObstacleIndex::hash(const std::vector<Obstacle>& modules) {
    std::uint64_t h = 1469598103934665603ull ^ modules.size();
    for (const Obstacle& m : modules) {
        h = mix(h, static_cast<double>(static_cast<int>(m.kind)));
        for (double v : {m.x, m.y, m.w, m.d, m.h, m.angle})
            h = mix(h, v);
    }
    // Clearing the top bit keeps the result from being negative, so it cannot equal -1, the
    // signature of an index not yet built.
    return static_cast<std::int64_t>(h & 0x7FFFFFFFFFFFFFFFull);
}

bool ObstacleIndex::same_key(const std::vector<Obstacle>& modules) const {
    // Seven numbers are kept per obstacle: the kind, then the six fields compared below.
    if (key_.size() != modules.size() * 7) return false;
    const double* k = key_.data();
    // x, y, w, d, h and angle follow each other in Obstacle: compared as bits (a zero of the
    // other sign only costs a rebuild of the same buckets).
    static_assert(offsetof(Obstacle, angle) == offsetof(Obstacle, x) + 5 * sizeof(double));
    for (const Obstacle& m : modules) {
        if (k[0] != static_cast<double>(static_cast<int>(m.kind)) || std::memcmp(k + 1, &m.x, 6 * sizeof(double)) != 0)
            return false;
        k += 7;
    }
    return true;
}

void ObstacleIndex::ensure(const std::vector<Obstacle>& modules) {
    // The shapes seen at the last build, unchanged: nothing to do (the usual case, every step).
    if (signature != -1 && same_key(modules)) return;
    const std::int64_t h = hash(modules);
    key_.clear();
    for (const Obstacle& m : modules)
        key_.insert(key_.end(),
                    {static_cast<double>(static_cast<int>(m.kind)), m.x, m.y, m.w, m.d, m.h, m.angle});
    if (h == signature) return;
    signature = h;
    for (auto& row : buckets_)
        for (auto& b : row)
            b.clear();
    std::memset(masks_, 0, sizeof masks_);
    // Obstacles past the first 128 are not indexed; the masks have one bit for each of 128.
    count_ = static_cast<int>(std::min<std::size_t>(modules.size(), MAX_OBSTACLES));
    for (int i = 0; i < count_; ++i) {
        const Obstacle& m = modules[i];
        // The small growth puts a box that ends on a cell border into both cells: an edge at x = 4
        // reaches 4.0001, which is cell 1.
        const double hx = m.half_x + 0.0001, hy = m.half_y + 0.0001;
        // OFFSET makes cells left of zero usable: x = -3 is cell -1, stored at 3. The grid covers
        // -16 to 80 m, and a box wholly outside leaves i0 > i1, so it is not listed.
        const int i0 = std::max(cell_of(m.x - hx) + OFFSET, 0),
                  i1 = std::min(cell_of(m.x + hx) + OFFSET, SPAN - 1);
        const int j0 = std::max(cell_of(m.y - hy) + OFFSET, 0),
                  j1 = std::min(cell_of(m.y + hy) + OFFSET, SPAN - 1);
        for (int ci = i0; ci <= i1; ++ci)
            for (int cj = j0; cj <= j1; ++cj) {
                buckets_[ci][cj].push_back(i);
                // Obstacle 70 sets bit 6 of word 1.
                masks_[ci][cj][i >> 6] |= 1ull << (i & 63);
            }
    }
}

int ObstacleIndex::candidates(Vec3 a, Vec3 b, int* out) const {
    std::uint64_t seen[2] = {0, 0};
    const int i0 = std::max(cell_of(std::min(a.x, b.x)) + OFFSET, 0);
    const int i1 = std::min(cell_of(std::max(a.x, b.x)) + OFFSET, SPAN - 1);
    // The z of these points runs along the obstacles' y; their height, y, plays no part.
    const int j0 = std::max(cell_of(std::min(a.z, b.z)) + OFFSET, 0);
    const int j1 = std::min(cell_of(std::max(a.z, b.z)) + OFFSET, SPAN - 1);
    for (int ci = i0; ci <= i1; ++ci)
        for (int cj = j0; cj <= j1; ++cj) {
            seen[0] |= masks_[ci][cj][0];
            seen[1] |= masks_[ci][cj][1];
        }
    // Ascending indices, each once.
    int n = 0;
    // Each round takes the lowest set bit and clears it, so 1010 in binary gives 1, then 3.
    // Merging the masks first is what removes duplicates from obstacles spanning several cells.
    for (int w = 0; w < 2; ++w)
        for (std::uint64_t bits = seen[w]; bits; bits &= bits - 1)
            out[n++] = w * 64 + __builtin_ctzll(bits);
    return n;
}

std::vector<int> ObstacleIndex::candidates(Vec3 a, Vec3 b) const {
    int buf[MAX_OBSTACLES];
    const int n = candidates(a, b, buf);
    return std::vector<int>(buf, buf + n);
}

} // namespace velkora
