#include "engine/obstacle_index.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velkora {

namespace {
std::uint64_t mix(std::uint64_t h, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    h ^= bits + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}
std::uint64_t mix_text(std::uint64_t h, const std::string& s) {
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ull;
    return h;
}
int cell_of(double v) {
    return static_cast<int>(std::floor(v / ObstacleIndex::CELL));
}
} // namespace

std::int64_t ObstacleIndex::hash(const std::vector<Obstacle>& modules) {
    std::uint64_t h = 1469598103934665603ull ^ modules.size();
    for (const Obstacle& m : modules) {
        h = mix_text(h, m.type);
        for (double v : {m.x, m.y, m.w, m.d, m.h, m.angle})
            h = mix(h, v);
    }
    return static_cast<std::int64_t>(h & 0x7FFFFFFFFFFFFFFFull);
}

void ObstacleIndex::ensure(const std::vector<Obstacle>& modules) {
    const std::int64_t h = hash(modules);
    if (h == signature) return;
    signature = h;
    for (auto& row : buckets_)
        for (auto& b : row)
            b.clear();
    count_ = static_cast<int>(std::min<std::size_t>(modules.size(), MAX_OBSTACLES));
    for (int i = 0; i < count_; ++i) {
        const Obstacle& m = modules[i];
        const double hx = m.half_x + 0.0001, hy = m.half_y + 0.0001;
        const int i0 = std::max(cell_of(m.x - hx) + OFFSET, 0),
                  i1 = std::min(cell_of(m.x + hx) + OFFSET, SPAN - 1);
        const int j0 = std::max(cell_of(m.y - hy) + OFFSET, 0),
                  j1 = std::min(cell_of(m.y + hy) + OFFSET, SPAN - 1);
        for (int ci = i0; ci <= i1; ++ci)
            for (int cj = j0; cj <= j1; ++cj)
                buckets_[ci][cj].push_back(i);
    }
}

int ObstacleIndex::candidates(Vec3 a, Vec3 b, int* out) const {
    bool seen[MAX_OBSTACLES] = {};
    const int i0 = std::max(cell_of(std::min(a.x, b.x)) + OFFSET, 0);
    const int i1 = std::min(cell_of(std::max(a.x, b.x)) + OFFSET, SPAN - 1);
    const int j0 = std::max(cell_of(std::min(a.z, b.z)) + OFFSET, 0);
    const int j1 = std::min(cell_of(std::max(a.z, b.z)) + OFFSET, SPAN - 1);
    for (int ci = i0; ci <= i1; ++ci)
        for (int cj = j0; cj <= j1; ++cj)
            for (int k : buckets_[ci][cj])
                seen[k] = true;
    int n = 0;
    for (int k = 0; k < count_; ++k)
        if (seen[k]) out[n++] = k;
    return n;
}

std::vector<int> ObstacleIndex::candidates(Vec3 a, Vec3 b) const {
    int buf[MAX_OBSTACLES];
    const int n = candidates(a, b, buf);
    return std::vector<int>(buf, buf + n);
}

} // namespace velkora
