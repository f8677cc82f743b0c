#pragma once
// The ball grid: 4 m cells listing the obstacles whose turned bounding box touches them.
#include <cstdint>
#include <vector>

#include "engine/geometry.h"

namespace velkora {

class ObstacleIndex {
public:
    static constexpr double CELL = 4.0;
    static constexpr int MAX_OBSTACLES = 128;

    std::int64_t signature = -1;

    // Rebuilds the buckets when the obstacle list differs from the last one (by a content hash,
    // after a direct comparison with the last list's shapes finds a change).
    void ensure(const std::vector<Obstacle>& modules);
    // Sorted obstacle indices, each once, of the cells covered by the ground rectangle of a-b.
    // Writes into out (capacity MAX_OBSTACLES) and answers the count.
    int candidates(Vec3 a, Vec3 b, int* out) const;
    std::vector<int> candidates(Vec3 a, Vec3 b) const;

    static std::int64_t hash(const std::vector<Obstacle>& modules);

private:
    // Cells from -OFFSET; a layout inside the field spans about 10 x 12 cells.
    static constexpr int OFFSET = 4;
    static constexpr int SPAN = 24;
    std::vector<int> buckets_[SPAN][SPAN];
    std::uint64_t masks_[SPAN][SPAN][2] = {}; // the same buckets as bit sets, for candidates
    int count_ = 0;
    std::vector<double> key_; // kind and frame of each obstacle at the last build
    bool same_key(const std::vector<Obstacle>& modules) const;
};

} // namespace velkora
