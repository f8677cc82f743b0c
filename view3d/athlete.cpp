// The figure builder: the body model instance, its refined clips, the reload layer and pod, the
// blob shadow and the slot marks.
#include "view3d/athlete.h"

#include <cmath>

#include "engine/data.h"
#include "platform/render/bone_attachment.h"
#include "platform/render/gltf_loader.h"
#include "platform/render/mesh_surface.h"
#include "platform/render/shader.h"
#include "view3d/equipment_models.h"
#include "view3d/jersey_print.h"
#include "view3d/locomotion_clips.h"
#include "view3d/model_levels.h"
#include "view3d/outfit_paint.h"
#include "view3d/player_marker.h"

namespace velkora {

using render::Node;

namespace {

// Degrees per radian, since QQuaternion::fromAxisAndAngle takes degrees: the pod's -1.2 rad
// becomes about -68.75°.
constexpr float DEG = 180.0f / float(M_PI);

std::shared_ptr<const render::SkinnedModel> body_model(std::string* error = nullptr) {
    return ModelLevels::load(Athlete::MODEL, error);
}

std::shared_ptr<render::ClipLibrary> articulation_library() {
    // The flag, not the pointer, records the attempt: a failed load leaves the library null, and
    // later calls return that null without going to the disk again.
    static bool tried = false;
    static std::shared_ptr<render::ClipLibrary> library;
    if (!tried) {
        tried = true;
        // Without the file every clip keeps its own arm tracks.
        library = render::ClipLibrary::load(MatchData::resolve(Athlete::ARM_ARTICULATION).string());
    }
    return library;
}

// The plane's UVs are mapped to -1..1 so that dot(q, q) is the squared distance from the centre.
// Alpha holds 0.30 up to a squared distance of 0.1 (about a third of the way out) and reaches 0 at
// 1, so the corners, where it is 2, stay invisible and the rectangle reads as a soft ellipse.
std::shared_ptr<render::Shader> shadow_shader() {
    return render::Shader::cached("athlete_blob_shadow", R"GLSL(
void surface(inout Surface s) {
    vec2 q = v_uv * 2.0 - 1.0;
    s.albedo = vec3(0.008, 0.015, 0.02);
    s.alpha = 0.30 * (1.0 - smoothstep(0.1, 1.0, dot(q, q)));
}
)GLSL");
}

std::shared_ptr<render::Material> pod_material(const char* color, float metallic, float roughness) {
    auto m = render::Material::standard(color, roughness);
    m->metallic = metallic;
    return m;
}

} // namespace

render::Skeleton* Athlete::find_skeleton(Node* node) {
    return render::first_skeleton(node);
}

render::ClipPlayer* Athlete::find_animation(Node* node) {
    return render::first_clip_player(node);
}

// rfind with position 0 can match only at the start, so this is a prefix test: "Course_basse_MG"
// passes, "Recharge" does not. `update` carries the stride phase over only when both the old and
// the new clip pass, so a new gait clip needs one of these prefixes to keep its step.
bool Athlete::locomotion_clip(const std::string& name) {
    return name.rfind("Course", 0) == 0 || name.rfind("Pas_", 0) == 0 || name.rfind("Recul", 0) == 0 ||
           name.rfind("Ramper", 0) == 0;
}

// Full and preview libraries are cached apart because `refine` receives the flag. The slot is
// filled only after the model has loaded, so a failed load is tried again on the next call, unlike
// the arm articulation, which gets one attempt.
std::shared_ptr<render::ClipLibrary> Athlete::prepared(bool preview) {
    static std::shared_ptr<render::ClipLibrary> full, preview_library;
    auto& slot = preview ? preview_library : full;
    if (!slot) {
        auto model = body_model();
        if (!model) return nullptr;
        auto art = articulation_library();
        slot = LocomotionClips::refine(*model->clips, art.get(), preview);
    }
    return slot;
}

std::shared_ptr<render::ClipLibrary> Athlete::prepared_reload() {
    static std::shared_ptr<render::ClipLibrary> reload;
    if (!reload) {
        auto full = prepared(false);
        if (!full) return nullptr;
        reload = LocomotionClips::reload_layer(*full);
    }
    return reload;
}

Node* Athlete::make_shadow(Node* root) {
    // One material serves the shadows of all figures. What differs per figure (ground offset,
    // shrinking with height, stretching when prone) must go through the node's position and scale,
    // as `update` does.
    static std::shared_ptr<render::Material> material;
    if (!material) {
        material = std::make_shared<render::Material>();
        material->shader = shadow_shader();
        material->unlit = true;
        material->double_sided = true;
        material->depth_write = false;
        material->blend = render::BlendMode::Alpha;
        material->sort_by_depth = false;
    }
    auto* n = root->add_new<Node>("shadow");
    n->mesh = render::Mesh::cached("plane:1.05:1.25", [] { return render::shapes::plane(1.05f, 1.25f); });
    n->material = material;
    n->cast_shadow = false;
    // Slightly above the ground, which keeps the plane from flickering against the floor. `update`
    // rewrites this height each frame as 0.018 minus the player's lift, so the two values must
    // agree.
    n->position = {0, 0.018f, 0};
    return n;
}

Node* Athlete::make_reload_pod(render::Skeleton* skeleton) {
    if (!skeleton) return nullptr;
    auto* holder = render::BoneAttachment::attach(*skeleton, "reload_pod");
    if (!holder) return nullptr;
    static const auto body_material = pod_material("76919a", 0.15f, 0.33f);
    static const auto lid_material = pod_material("c4d759", 0.0f, 0.45f);
    auto* pod = holder->add_new<Node>("pod");
    pod->position = {0.047f, -0.125f, 0};
    pod->rotation = QQuaternion::fromAxisAndAngle(0, 0, 1, -1.2f * DEG);
    auto* tube = pod->add_new<Node>("pod_body");
    tube->mesh = render::Mesh::cached("reload-pod",
                                      [] { return render::shapes::cylinder(0.036f, 0.036f, 0.265f, 12); });
    tube->material = body_material;
    auto* lid = pod->add_new<Node>("pod_lid");
    lid->mesh = render::Mesh::cached("reload-pod-lid",
                                     [] { return render::shapes::cylinder(0.04f, 0.04f, 0.014f, 12); });
    lid->material = lid_material;
    // Half the tube plus half the lid, 0.1325 + 0.007 = 0.1395, puts the lid's face against the
    // tube's end.
    lid->position = {0, -(0.265f + 0.014f) / 2, 0};
    // The holder is returned rather than the pod, so one flag hides tube and lid together. It
    // starts hidden; `update` shows it while reload progress is from 0.22 up to, but not
    // including, 0.82.
    holder->visible = false;
    return holder;
}

void Athlete::collect_equipment(Node* node, AthleteActor& figure) {
    OutfitPaint::equipment_materials(node, figure.equipment);
}

void Athlete::recolor(AthleteActor& figure, const std::string& colour, const nlohmann::json& look,
                      const std::string& category) {
    OutfitPaint::recolor(figure, colour, look, category);
}

AthleteActor Athlete::build(Node* parent, int id, int team, const std::string& colour,
                            const nlohmann::json& look, bool preview) {
    AthleteActor a;
    a.id = id;
    a.team = team;
    // Text that is not a colour falls back to a fixed one here, so the painting below works from
    // a.kit and not from the raw argument.
    a.kit = OutfitPaint::is_color(colour) ? colour : std::string("21b9ab");
    a.look = look.is_object() ? look : nlohmann::json::object();
    a.preview = preview;
    a.visual_scale = VISUAL_SCALE;
    a.root = parent->add_new<FigureRoot>("figure");
    a.shadow = make_shadow(a.root);
    a.body = a.root->add_new<Node>("body");
    a.body->scale = QVector3D(1, 1, 1) * float(VISUAL_SCALE);

    // This is the call that reports into the member `error`; the one inside `prepared` passes no
    // error text.
    auto model = body_model(&error);
    if (model) {
        auto instance = model->instantiate();
        // The model faces +z; the figure faces −z of its root.
        instance->rotation = QQuaternion::fromAxisAndAngle(0, 1, 0, 180.0f);
        instance->lod_height = ModelLevels::STANDING_HEIGHT;
        a.model = a.body->add(std::move(instance));
        a.skeleton = find_skeleton(a.model);
        a.animation = find_animation(a.model);
        if (a.animation) {
            a.animation->set_library(prepared(preview));
            // Same clip name as the initial AthleteActor::pose. `update` starts a clip only when
            // its choice differs from that field, so the two must match or the first frame would
            // assume a clip that is not playing.
            a.animation->play("Tir_droite");
            // Out of step: the ten idle loops do not breathe together.
            a.animation->advance(id * 0.07);
        }
        OutfitPaint::paint(a.model, a.kit, a.look);
        // The body's own gear pieces give way to the gear built for the look.
        a.equipment_rig = EquipmentModels::install(a.model, a.skeleton, a.look);
        // The reload player becomes a sibling of the main player, or a child of the model when
        // there is no main player or it has no parent.
        Node* players = a.animation && a.animation->parent() ? a.animation->parent() : a.model;
        a.reload_animation = players->add_new<render::ClipPlayer>("ReloadLayer");
        // A preview still gets the player node, but no root or library, so a non-null
        // reload_animation does not mean that reload clips exist.
        if (!preview && a.animation) {
            a.reload_animation->set_root(a.animation->root());
            a.reload_animation->set_library(prepared_reload());
        }
        a.reload_pod = make_reload_pod(a.skeleton);
        // Runs after painting and gear installation, so the material map reflects what those steps
        // left on the model.
        collect_equipment(a.model, a);
        JerseyPrint::update(a, a.look);
    }

    const int slot = PlayerMarker::slot_of(id);
    // Both marks hang on the root, not on the body, so the body's scale and lean leave them flat
    // and at their own size.
    a.ring = shapes.ground_marker(a.root, slot, 0.045f, PlayerMarker::COLORS[std::size_t(slot)]);
    a.selected = shapes.ground_marker(a.root, slot, 0.1f, PlayerMarker::SELECTION);
    return a;
}

// The comparison is with the last value written, so slow drift still gets through: after 0.50000,
// 0.50006 is skipped and 0.50012 is written. An empty last value forces the first write;
// afterwards a steady 0 outside the reload window costs no material update.
void Athlete::set_reload_pulse(AthleteActor& figure, double value) {
    if (figure.last_reload_pulse && std::abs(*figure.last_reload_pulse - value) < 1e-4) return;
    // find, unlike operator[], does not add an empty entry to the map when the figure has no such
    // jersey.
    auto it = figure.equipment.find("Sublimated technical jersey");
    if (it != figure.equipment.end())
        for (auto& m : it->second)
            if (m && m->shader) m->set("reload_pulse", float(value));
    figure.last_reload_pulse = value;
}

} // namespace velkora
