#pragma once
// A walk-and-vault route: way points, the last being the destination, and the jumps to make.
#include "engine/fixed.h"
#include "engine/vec.h"

namespace velkora {

struct VaultJump {
    Vec2 from; // take-off point
    Vec2 to;   // landing point
    double height = 0.0;
    bool operator==(const VaultJump& o) const { return from == o.from && to == o.to && height == o.height; }
};

constexpr std::size_t MAX_PATH = 48;
constexpr std::size_t MAX_VAULTS = 12;
using PathList = FixedVec<Vec2, MAX_PATH>;
using VaultList = FixedVec<VaultJump, MAX_VAULTS>;

struct Route {
    PathList path;
    VaultList vaults;
    bool empty() const { return path.empty(); }
};

} // namespace velkora
