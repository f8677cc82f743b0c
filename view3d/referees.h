#pragma once
// The ten referees of a match field: four lying in the middle of the field and three standing
// along each sideline, clear of the bunkers and turned toward the lines they watch. They hold one
// frame of a clip in a striped jersey and never move.
#include <array>
#include <memory>
#include <vector>

#include <QVector3D>

#include "engine/geometry.h"
#include "engine/vec.h"
#include "platform/render/material.h"
#include "platform/render/node.h"
#include "platform/render/skeleton.h"

namespace velkora {

class Arena;

class Referees {
public:
    static constexpr const char* MODEL = "assets/lab/referee.glb";

    struct Spot {
        Vec2 pos;
        bool prone = false;
    };

    // Builds the ten referees of the arena's layout in a container under its stage.
    render::Node* populate(Arena& arena);
    // The ten spots in table order.
    static std::vector<Spot> positions(const std::vector<Obstacle>& obstacles);
    // One referee's root under the parent (null model: an empty root).
    render::Node* build(render::Node* parent, bool prone);
    // Turns `bone` so that `child` points at the target (skeleton space). The skeleton stores full
    // local poses; the rotation is set through the rest-relative form of the formula.
    static void aim_bone(render::Skeleton& skeleton, const std::string& bone, const std::string& child,
                         const QVector3D& target);
    // Gives every jersey surface below the node the shared striped material.
    void strip_equipment(render::Node* node);
    // The striped material, made at the first jersey surface met and bound to its colour texture.
    std::shared_ptr<render::Material> stripes(const render::Material& jersey);

private:
    std::shared_ptr<render::Material> stripes_;
};

} // namespace velkora
