#pragma once
// The record of one figure: what the athlete builder makes (root, shadow, body, model, clip
// players, reload pod, slot marks), the pose state it keeps from frame to frame, the arena's cue
// nodes and per-frame memory, and the saved bone poses of the layers that restore themselves.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/vec.h"
#include "platform/render/clip_player.h"
#include "platform/render/material.h"
#include "platform/render/node.h"
#include "platform/render/skeleton.h"
#include "view3d/figure_root.h"

namespace velkora {

struct EquipmentRig; // the figure's gear
struct ShirtPrint;   // the name and number on the back

// Local poses a layer saved before changing them; `restore` puts them back and empties the list.
struct SavedPose {
    std::vector<std::pair<int, render::BonePose>> bones;
    void save(const render::Skeleton& skeleton, int bone) {
        bones.emplace_back(bone, skeleton.bone_pose(bone));
    }
    void restore(render::Skeleton* skeleton) {
        if (skeleton)
            for (auto it = bones.rbegin(); it != bones.rend(); ++it)
                skeleton->set_bone_pose(it->first, it->second);
        bones.clear();
    }
};

struct AthleteActor {
    int id = 0;
    int team = 0;
    std::string kit;                                // team colour text
    nlohmann::json look = nlohmann::json::object(); // the figure's PlayerLook
    bool preview = false;
    double visual_scale = 1.5; // VISUAL_SCALE unless a caller sets its own (the arena: MATCH_SCALE)

    // Built by the athlete builder.
    FigureRoot* root = nullptr;     // placed and turned by the arena each frame
    render::Node* shadow = nullptr; // blob shadow plane
    render::Node* body = nullptr;   // between root and model (scale, lean, clearance offset)
    render::Node* model = nullptr;  // the body model instance
    render::Skeleton* skeleton = nullptr;
    render::ClipPlayer* animation = nullptr;        // main clips
    render::ClipPlayer* reload_animation = nullptr; // the reload layer (empty for previews)
    render::Node* reload_pod = nullptr;             // pod on bone `reload_pod`
    render::Node* ring = nullptr;                   // slot mark under the feet, width 0.045
    render::Node* selected = nullptr;               // selection mark, width 0.1, "ff850d"
    // Own material name of a body surface → the figure's override materials on such surfaces.
    std::map<std::string, std::vector<std::shared_ptr<render::Material>>> equipment;
    std::shared_ptr<EquipmentRig> equipment_rig;
    std::shared_ptr<ShirtPrint> shirt_print;
    std::optional<std::string> print_stamp;

    // Pose state (the athlete's update).
    double hand_target = 1.0; // 1 right hand, −1 left
    double reload_progress = -1.0;
    bool reload_left = false;
    std::string pose = "Tir_droite";
    std::string locomotion = "Course";
    double gait_speed = 0.0;
    Vec2 previous_pos{0, 0};
    bool has_previous_pos = false;
    Vec2 travel{0, 0};
    std::optional<double> visual_time;
    std::optional<double> last_reload_pulse;
    double lean_pitch = 0.0, lean_roll = 0.0; // the body's eased lean

    // Bone poses saved by the layers that restore them at the next frame.
    SavedPose running_pose, secondary_pose, start_bones;
    // The motion layers' bones, looked up on first use (clavicles and marker, those that exist).
    bool running_ready = false, secondary_ready = false;
    render::Skeleton* running_skeleton = nullptr;
    render::Skeleton* secondary_skeleton = nullptr;
    std::vector<int> running_bones, secondary_bones;
    int secondary_head = -1;

    // The arena's cue nodes.
    render::Node* selection_veil = nullptr;
    render::Node* selection_shell = nullptr;
    render::Node* power_ring = nullptr;
    render::Node* aura = nullptr;
    std::vector<render::Node*> sparks; // the aura's ten sparks

    // Per-frame memory of the arena.
    double yaw = 0.0;
    bool has_yaw = false;
    bool was_airborne = false;
    bool was_sliding = false;

    // Stance clearance: the contact bones (−1 when missing), the mask props on `Head`, the shift of
    // the last frame (layout metres) and the obstacles near the place the list was made.
    static constexpr int CLEARANCE_CONTACTS = 24;
    static constexpr int CLEARANCE_NEARBY = 32;
    render::Skeleton* clearance_skeleton = nullptr;
    std::array<int, CLEARANCE_CONTACTS> clearance_bones{};
    int clearance_head = -1;
    QMatrix4x4 clearance_head_inverse; // inverse of the head's global rest pose
    Vec2 cover_shift{0, 0};
    Vec2 clearance_cache_at{0, 0};
    double clearance_cache_reach = -1.0; // below 0: no list made yet
    std::array<int, CLEARANCE_NEARBY> clearance_nearby{};
    int clearance_nearby_count = 0;
    std::size_t clearance_obstacle_count = 0; // size of the obstacle list the indices refer to

    // Start pose: the base contact found for a place, the shift of the last waiting frame that
    // reached the base, and the release factor after the start.
    struct StartSurfaceKey {
        Vec2 pos{0, 0};
        double x = 0, y = 0, w = 0, d = 0, h = 0, angle = 0;
        std::string type;
        bool operator==(const StartSurfaceKey&) const = default;
    };
    render::Skeleton* start_skeleton = nullptr;
    std::optional<StartSurfaceKey> start_surface_key;
    QVector3D start_surface_contact;
    QVector3D start_offset;
    double start_release = 0.0;
    // While waiting: how far the figure's place is moved aside from its side's other figures
    // (layout metres), kept while the player stays on the position it was found for.
    Vec2 start_spread{0, 0};
    Vec2 start_spread_for{-1, -1};
};

} // namespace velkora
