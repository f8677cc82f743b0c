/*
 * Places ten referees around the field and builds their figures. populate reads the obstacles from
 * the layout, positions picks a free spot for each referee, and build loads the model, puts
 * stripes on its jersey and freezes it in a prone or standing pose. populate then sets each figure
 * on its spot and turns it to what it watches.
 */
#include "view3d/referees.h"

#include <cmath>
#include <limits>

#include "engine/data.h"
#include "platform/render/gltf_loader.h"
#include "platform/render/mesh_surface.h"
#include "platform/render/shader.h"
#include "view3d/arena.h"
#include "view3d/athlete.h"
#include "view3d/model_levels.h"

namespace velkora {

using render::Node;

namespace {

// Layout coordinates; field chooses the offsets, the margin and the fallback used in positions.
struct Preferred {
    Vec2 pos;
    bool field;
};

// Order matters: positions makes the first four entries prone, and earlier entries claim their
// spots before later ones are tested.
const std::array<Preferred, 10> PREFERRED = {{{{13, 16.5}, true},
                                              {{23, 16.5}, true},
                                              {{13, 28.5}, true},
                                              {{23, 28.5}, true},
                                              {{0.65, 11}, false},
                                              {{0.65, 22.5}, false},
                                              {{0.65, 34}, false},
                                              {{35.35, 11}, false},
                                              {{35.35, 22.5}, false},
                                              {{35.35, 34}, false}}};

// Tried in order, nearest first, so a blocked referee moves as little as possible. Sideline
// offsets change only y, which keeps those referees on their line.
const std::vector<Vec2> FIELD_OFFSETS = {{0, 0},  {-1.5, 0}, {1.5, 0}, {0, -1.5}, {0, 1.5},  {-3, 0}, {3, 0},
                                         {0, -3}, {0, 3},    {-3, -3}, {3, 3},    {-4.5, 0}, {4.5, 0}};
const std::vector<Vec2> SIDELINE_OFFSETS = {{0, 0}, {0, -1.5}, {0, 1.5}, {0, -3},
                                            {0, 3}, {0, -4.5}, {0, 4.5}};

bool clear_of(const std::vector<Obstacle>& obstacles, Vec2 p, double margin) {
    for (const auto& m : obstacles)
        if (Geo::ground_inside(p, m, margin)) return false;
    return true;
}

bool spaced(const std::vector<Referees::Spot>& chosen, Vec2 p) {
    for (const auto& s : chosen)
        if (s.pos.distance_to(p) < 2.8) return false;
    return true;
}

// A stripe pair is 1/7.5, about 0.133, wide in local x, half light and half dark. Light appears
// only where the garment texture is bright, so its dark parts stay dark.
std::shared_ptr<render::Shader> stripe_shader() {
    return render::Shader::cached("referee_stripes", R"GLSL(
uniform sampler2D garment;

void surface(inout Surface s) {
    vec3 t = texture(garment, v_uv).rgb;
    float light = step(0.5, fract(v_local.x * 7.5));
    float bright = smoothstep(0.30, 0.55, max(t.r, max(t.g, t.b)));
    s.albedo = mix(vec3(0.027, 0.033, 0.041), vec3(0.85, 0.87, 0.88), light * bright);
    s.roughness = 0.88;
    s.specular = 0.18;
}
)GLSL");
}

QQuaternion shortest_arc(const QVector3D& from, const QVector3D& to) {
    return QQuaternion::rotationTo(from.normalized(), to.normalized());
}

} // namespace

// Returns one spot per preferred entry, whatever the obstacles. If (13, 16.5) is blocked, (11.5,
// 16.5) is tried next, then (14.5, 16.5).
std::vector<Referees::Spot> Referees::positions(const std::vector<Obstacle>& obstacles) {
    std::vector<Spot> chosen;
    chosen.reserve(PREFERRED.size());
    for (std::size_t i = 0; i < PREFERRED.size(); ++i) {
        const Preferred& pref = PREFERRED[i];
        const double margin = pref.field ? 1.8 : 0.9;
        bool found = false;
        Vec2 spot = pref.pos;
        for (const Vec2& off : pref.field ? FIELD_OFFSETS : SIDELINE_OFFSETS) {
            const Vec2 c = pref.pos + off;
            if (pref.field && !(c.x >= 7 && c.x < 29 && c.y >= 9 && c.y < 36)) continue;
            if (!spaced(chosen, c)) continue;
            if (!(c.x >= 0.4 && c.x < 35.6 && c.y >= 0.4 && c.y < 44.6)) continue;
            if (!clear_of(obstacles, c, margin)) continue;
            spot = c;
            found = true;
            break;
        }
        // A blocked sideline referee steps outside the field, to x = -1 or 37, without further
        // tests.
        if (!found && !pref.field) spot = {pref.pos.x < 18 ? -1.0 : 37.0, pref.pos.y};
        if (!found && pref.field) {
            // The nearest free grid point, walked by x then y; a later point wins only when nearer.
            double best = std::numeric_limits<double>::infinity();
            // If no grid point is free either, the spot stays at the preferred position.
            for (int x = 8; x <= 28; x += 2)
                for (int y = 11; y <= 33; y += 2) {
                    const Vec2 g{double(x), double(y)};
                    if (!spaced(chosen, g) || !clear_of(obstacles, g, 1.8)) continue;
                    const double d = g.distance_to(pref.pos);
                    if (d < best) {
                        best = d;
                        spot = g;
                    }
                }
        }
        chosen.push_back({spot, i < 4});
    }
    return chosen;
}

void Referees::aim_bone(render::Skeleton& skeleton, const std::string& bone_name,
                        const std::string& child_name, const QVector3D& target) {
    const int bone = skeleton.find_bone(bone_name);
    const int child = skeleton.find_bone(child_name);
    if (bone < 0 || child < 0) return;
    // An earlier call may have turned a parent bone, so the global transforms are refreshed before
    // they are read.
    skeleton.update_globals();
    const QVector3D o = skeleton.bone_global_origin(bone);
    const QVector3D from = skeleton.bone_global_origin(child) - o;
    const QVector3D toward = target - o;
    if (from.length() < 0.001f || toward.length() < 0.001f) return;
    // The shortest turn that brings the child's direction onto the target, applied on top of the
    // bone's present global rotation. The target is in the skeleton's own space.
    const QQuaternion desired = shortest_arc(from, toward) * skeleton.bone_global_rotation(bone);
    const int parent = skeleton.bone_parent(bone);
    const QQuaternion parent_global = parent >= 0 ? skeleton.bone_global_rotation(parent) : QQuaternion();
    // The formula gives the turn from the rest pose; the setter turns it into the full local pose.
    const QQuaternion from_rest =
        skeleton.bone_rest(bone).rotation.inverted() * parent_global.inverted() * desired;
    skeleton.set_bone_pose_rotation_from_rest(bone, from_rest);
}

// Made once from the first jersey passed in and then shared, so later calls return the same
// garment texture.
std::shared_ptr<render::Material> Referees::stripes(const render::Material& jersey) {
    if (!stripes_) {
        stripes_ = std::make_shared<render::Material>();
        stripes_->name = "Referee | stripes";
        stripes_->shader = stripe_shader();
        stripes_->roughness = 0.88f;
        stripes_->specular = 0.18f;
        stripes_->set("garment", jersey.albedo_texture);
    }
    return stripes_;
}

void Referees::strip_equipment(Node* node) {
    if (auto* s = dynamic_cast<render::MeshSurface*>(node)) {
        // The names must match the model's materials exactly; other surfaces keep their look.
        const std::string& n = s->material_name();
        if (s->own_material() &&
            (n == "Sublimated technical jersey" || n == "Jersey | ivory" || n == "Jersey | amethyst"))
            s->set_override(stripes(*s->own_material()));
    }
    for (const auto& c : node->children())
        strip_equipment(c.get());
}

Node* Referees::build(Node* parent, bool prone) {
    auto* root = parent->add_new<Node>("referee");
    auto model = ModelLevels::load(MODEL);
    // Without a model the empty root is returned, so the caller can still place it.
    if (!model) return root;
    auto instance = model->instantiate();
    instance->scale = QVector3D(1, 1, 1) * float(Athlete::MATCH_SCALE);
    // Half a turn, so that the figure faces -z, the forward direction populate relies on.
    instance->rotation = QQuaternion::fromAxisAndAngle(0, 1, 0, 180.0f);
    instance->lod_height = ModelLevels::STANDING_HEIGHT;
    Node* m = root->add(std::move(instance));
    strip_equipment(m);
    if (auto* player = Athlete::find_animation(m)) {
        player->play(prone ? "Au_sol" : "Tir_droite");
        // The pose has to be applied before the arms are aimed below, as the aiming starts from
        // the bones' current rotations.
        player->seek(0.15, true);
        player->stop(); // paused on that frame: nothing moves it again
    }
    render::Skeleton* skeleton = Athlete::find_skeleton(m);
    if (!prone && skeleton)
        for (const auto& [side, sign] : {std::pair<const char*, float>{"l", 1.0f}, {"r", -1.0f}}) {
            const std::string s = side;
            // The upper arm goes first because turning it moves the elbow from which the forearm
            // is aimed. The sign mirrors the targets for the right side.
            aim_bone(*skeleton, "upperarm_" + s, "lowerarm_" + s, {0.22f * sign, 0.91f, 0.015f});
            aim_bone(*skeleton, "lowerarm_" + s, "hand_" + s, {0.21f * sign, 0.72f, 0.04f});
        }
    return root;
}

// Needs arena.stage to exist. A layout without a modules array counts as having no obstacles.
Node* Referees::populate(Arena& arena) {
    Node* container = arena.stage->add_new<Node>("referees");
    const json modules = arena.field_layout.is_object() && arena.field_layout.contains("modules")
                             ? arena.field_layout["modules"]
                             : json::array();
    const std::vector<Obstacle> obstacles = obstacles_from_json(modules.is_array() ? modules : json::array());
    for (const Spot& spot : positions(obstacles)) {
        Node* r = build(container, spot.prone);
        r->position = arena.world(spot.pos.x, spot.pos.y, 0);
        Vec2 watch{18, spot.pos.y};
        // Standing referees look across to the middle line x = 18; prone ones look to the end of
        // their own half, so one at y = 28.5 watches (18, 45).
        if (spot.prone) watch = spot.pos.y > 22.5 ? Vec2{18, 45} : Vec2{18, 0};
        const QVector3D to = arena.world(watch.x, watch.y, 0) - r->position;
        // Forward is −z: yaw so that (−sin yaw, −cos yaw) points along (to.x, to.z).
        if (to.x() * to.x() + to.z() * to.z() > 1e-8f) r->set_yaw(std::atan2(-to.x(), -to.z()));
    }
    return container;
}

} // namespace velkora
