#pragma once
// Footprints of the obstacle types seen from above: default sizes, outlines in the obstacle's
// own frame, the point-inside test with a margin and the clamps that keep an obstacle on the
// field. A local point (lx, ly) of an obstacle turned by a (degrees) lies at
// (x + lx·cos a − ly·sin a, y + lx·sin a + ly·cos a).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/vec.h"

namespace velkora {

class LayoutShapes {
public:
    struct Dims {
        const char* type;
        double w, d, h;
    };
    // Default sizes of new obstacles, in metres.
    static const std::vector<Dims> DIMS;
    // The type's default size; a box's for an unknown type.
    static const Dims& dims(const std::string& type);

    // The footprint outline in the obstacle's local frame (metres).
    static std::vector<Vec2> polygon(const nlohmann::json& obstacle);
    // Whether field point p lies on the footprint or within `margin` metres of its outline.
    static bool inside(Vec2 p, const nlohmann::json& obstacle, double margin = 0.0);
    // p clamped so that the obstacle's turned bounding box stays inside the field.
    static Vec2 bounded(Vec2 p, const nlohmann::json& obstacle);
    // A new obstacle of type `kind` at its default size, its centre snapped to 0.01 m and kept
    // inside the field; its id is "preview" until the caller replaces it.
    static nlohmann::json obstacle(const std::string& kind, Vec2 p);
    // The nearest multiple of 0.01 m on both axes.
    static Vec2 snap(Vec2 p);

    static constexpr double EDGE = 0.00001;
};

} // namespace velkora
