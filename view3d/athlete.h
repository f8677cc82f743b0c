#pragma once
// The figure builder: `build` makes one athlete figure from the body model (with the refined clip
// library of its kind, the reload layer, the reload pod, the blob shadow and the slot marks) and
// `update` poses it from a player's state every frame (clip choice, reload layer, shadow, lean).
// The body model, the clip libraries and the shared meshes are loaded or made once per process.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/geometry.h"
#include "platform/render/clip_library.h"
#include "platform/render/clip_player.h"
#include "platform/render/skeleton.h"
#include "view3d/athlete_actor.h"
#include "view3d/characters.h"
#include "view3d/pose_sample.h"

namespace velkora {

class Athlete {
public:
    static constexpr double VISUAL_SCALE = 1.5;
    static constexpr double MATCH_SCALE = VISUAL_SCALE * 1.05 * 1.05 * 1.05 * 1.05;
    static constexpr const char* MODEL = "assets/lab/athlete.glb";
    static constexpr const char* ARM_ARTICULATION = "assets/lab/arm-articulation.res";
    static constexpr double SLIDE_SECONDS = 0.65;

    // One figure under `parent`. Its slot is id mod 5; the colour is the team's colour text; a
    // preview figure shares the preview clip library and carries no reload layer. Without the body
    // model (missing file) the figure keeps its root, shadow, body node and marks, and `error` says why.
    AthleteActor build(render::Node* parent, int id, int team, const std::string& colour,
                       const nlohmann::json& look = nlohmann::json::object(), bool preview = false);
    // Re-dresses a built figure: every outfit category for "", else one cosmetic category.
    void recolor(AthleteActor& figure, const std::string& colour, const nlohmann::json& look,
                 const std::string& category = "");
    // Poses a figure for one frame; dt 0 freezes its clock and its looping clips.
    void update(AthleteActor& figure, const PoseSample& sample, const std::vector<Obstacle>& obstacles,
                double dt);

    static render::Skeleton* find_skeleton(render::Node* node);
    static render::ClipPlayer* find_animation(render::Node* node);
    // Names beginning "Course", "Pas_", "Recul" or "Ramper".
    static bool locomotion_clip(const std::string& name);
    // Writes `reload_pulse` to the figure's jersey shader materials when the value changed.
    static void set_reload_pulse(AthleteActor& figure, double value);

    // The refined libraries, made on first need and kept for the process (null without the model).
    static std::shared_ptr<render::ClipLibrary> prepared(bool preview);
    static std::shared_ptr<render::ClipLibrary> prepared_reload();

    Characters shapes; // the slot marks
    std::string error;

private:
    static render::Node* make_shadow(render::Node* root);
    static render::Node* make_reload_pod(render::Skeleton* skeleton);
    static void collect_equipment(render::Node* node, AthleteActor& figure);
};

} // namespace velkora
