// The art lab's 3D world: sky and lights, the turf, the close view's lines, paintballs and props,
// and the field view built from the first layout.
#include <QDebug>
#include <cmath>

#include "engine/data.h"
#include "engine/rng.h"
#include "platform/render/color.h"
#include "platform/render/gltf_loader.h"
#include "platform/render/render_view.h"
#include "platform/render/shader.h"
#include "screens/art_lab.h"
#include "shell/main.h"
#include "view3d/arena.h"

namespace velkora {

using render::Node;

namespace {
QVector3D rgb(const char* hex) {
    return render::parse_color(hex).toVector3D();
}

// Returns the fallback for a missing key, a value that is not a number, or an `m` that is not an
// object.
double num(const nlohmann::json& m, const char* key, double fallback) {
    const auto it = m.is_object() ? m.find(key) : m.end();
    return it != m.end() && it->is_number() ? it->get<double>() : fallback;
}

// An empty result matches neither "dorito" nor "snake", so an obstacle without a type goes to the
// arena's bunker.
std::string text(const nlohmann::json& m, const char* key) {
    const auto it = m.is_object() ? m.find(key) : m.end();
    return it != m.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Bands of 3 m along the field, grain and clumps from a sine hash of 1/105 m and 1/3 m cells, and a
// dark surround beyond the field's half extents. The hash runs in high precision: world
// coordinates times 105 lose the cell pattern at medium precision.
std::shared_ptr<render::Shader> lab_turf() {
    // The bands start at the field's edge: z = −22.5 gives 0 and the darker green, z = −19.5 gives
    // 0.5 and the lighter one. Grain and clumps then scale the colour by 0.94 to 1.12. The
    // surround is tested last so that it replaces the turf colour whole.
    return render::Shader::cached("art_lab_turf", R"GLSL(
uniform vec2 half_extents;

highp float cell_hash(highp vec2 c) {
    return fract(sin(dot(c, vec2(12.9898, 78.233))) * 43758.5453);
}

void surface(inout Surface s) {
    highp vec2 g = v_world.xz;
    vec3 green = fract((g.y + 22.5) / 6.0) >= 0.5 ? vec3(0.17, 0.39, 0.13) : vec3(0.14, 0.34, 0.11);
    highp float n = cell_hash(floor(g * 105.0));
    highp float b = cell_hash(floor(g * 3.0) + vec2(17.0, 31.0));
    green *= 0.94 + 0.13 * n + 0.05 * b;
    if (abs(g.x) >= half_extents.x || abs(g.y) >= half_extents.y) green = vec3(0.017, 0.035, 0.030);
    s.albedo = green;
    s.roughness = 0.96;
    s.specular = 0.18;
}
)GLSL");
}

Node* box_node(Node* parent, const QVector3D& pos, const QVector3D& size,
               const std::shared_ptr<render::Material>& material) {
    auto* n = parent->add_new<Node>("line");
    // The size is the cache key, so lines of equal size share one mesh.
    const std::string key =
        "box:" + std::to_string(size.x()) + ":" + std::to_string(size.y()) + ":" + std::to_string(size.z());
    n->mesh = render::Mesh::cached(key, [size] { return render::shapes::box(size); });
    n->material = material;
    n->position = pos;
    n->cast_shadow = false;
    return n;
}

// Two side lines at x = ±18 and three cross lines at z = −22.5, 0 and 22.5.
void field_lines(Node* parent, const char* colour, float thickness, float side_height, float cross_height) {
    // One material serves all five lines.
    auto m = render::Material::standard(colour, 1.0f);
    for (float x : {-18.0f, 18.0f})
        box_node(parent, {x, side_height, 0}, {0.1f, thickness, 45.0f}, m);
    for (float z : {-22.5f, 0.0f, 22.5f})
        box_node(parent, {0, cross_height, z}, {36.0f, thickness, 0.1f}, m);
}
} // namespace

// The ground and the dropped pods hang from the root, beside the two view nodes, so they show in
// both views while show_view toggles only close_ and field_. The close node must exist before its
// content is built.
void ArtLab::build_world() {
    world_ = &view_->root();
    build_environment();
    build_ground(world_);
    close_ = world_->add_new<Node>("close_view");
    field_ = world_->add_new<Node>("field_view");
    field_->visible = false;
    pods_ = world_->add_new<Node>("dropped_pods");
    build_close_content();
}

// Fills a fresh environment and assigns it whole, replacing whatever the view held. It therefore
// has to run before update_camera, which edits the shadow settings in place.
void ArtLab::build_environment() {
    render::Environment env;
    auto sky = std::make_shared<render::ProceduralSky>();
    sky->top = rgb("447293");
    sky->horizon = rgb("cbdacb");
    sky->ground_bottom = rgb("29392c");
    sky->ground_horizon = rgb("a9b8a6");
    env.sky = sky;
    env.sky_background = true;
    env.background = rgb("447293");
    env.ambient = rgb("cbdacb");
    env.ambient_energy = 0.38f;
    env.reflection_energy = 1.0f;
    env.aces = true;
    auto& sun = env.lights[0];
    sun.enabled = true;
    sun.direction = render::DirectionalLight::direction_from(-43, -37);
    sun.color = rgb("fff0d9");
    sun.energy = 1.05f;
    sun.shadow = true;
    sun.shadow_distance = 60;
    sun.shadow_bias = 0.025f;
    sun.shadow_normal_bias = 0.5f;
    auto& fill = env.lights[1];
    fill.enabled = true;
    fill.direction = render::DirectionalLight::direction_from(-20, 140);
    fill.color = rgb("b7d8ed");
    fill.energy = 0.18f;
    fill.shadow = false;
    env.shadow_map_size = 2048;
    view_->environment() = env;
}

void ArtLab::build_ground(Node* parent) {
    auto m = std::make_shared<render::Material>();
    m->shader = lab_turf();
    m->roughness = 0.96f;
    m->specular = 0.18f;
    // Half of the 36 × 45 m field, the same limits that the lines and the layout conversion use.
    // The 60 × 65 m plane leaves a dark surround of 12 m at the sides and 10 m at the ends.
    m->set("half_extents", QVector2D(18.0f, 22.5f));
    auto* ground = parent->add_new<Node>("ground");
    ground->mesh = render::Mesh::cached("plane:60:65", [] { return render::shapes::plane(60, 65); });
    ground->material = m;
    ground->cast_shadow = false;
}

void ArtLab::build_close_content() {
    field_lines(close_, "d9dfbd", 0.012f, 0.008f, 0.009f);
    // 32 paintballs scattered by the engine's generator.
    Rng rng(BALL_SEED);
    auto sphere =
        render::Mesh::cached("sphere:0.009", [] { return render::shapes::sphere(0.009f, 0.018f, 10, 6); });
    // One node per colour: each draws its 16 balls as instances of the same sphere mesh.
    Node* sets[2];
    const char* colours[2] = {"b982d4", "d7e368"}; // even, odd
    for (int k = 0; k < 2; ++k) {
        sets[k] = close_->add_new<Node>(k ? "balls_odd" : "balls_even");
        sets[k]->mesh = sphere;
        sets[k]->material = render::Material::standard(colours[k], 0.24f);
        sets[k]->multimesh = std::make_shared<render::MultiMesh>();
    }
    for (int i = 0; i < 32; ++i) {
        const double x = rng.uniform(-3, 3);
        const double z = rng.uniform(-3, 2);
        QMatrix4x4 t;
        // The height equals the ball's radius, so it rests on the ground.
        t.translate(float(x), 0.009f, float(z));
        sets[i % 2]->multimesh->transforms.push_back(t);
    }
    // Counted only once the transforms are filled in.
    for (Node* s : sets)
        s->multimesh->visible_count = int(s->multimesh->transforms.size());
    // The inflatables around the captain and along both sides.
    prop(close_, true, {-1.45f, 0, -1.4f}, 0.2);
    prop(close_, false, {2.2f, 0, -2.7f}, -0.6);
    // The quarter turn lays the snakes, which are modelled along x, parallel to the side line.
    for (float z : {-16.0f, -9.0f, 7.0f, 14.0f}) {
        prop(close_, true, {-13.0f, 0, z}, M_PI / 2);
        prop(close_, false, {13.0f, 0, z}, M_PI / 2);
    }
}

// Creates one arena per view, on the first bunker that needs it. The reference to the member
// pointer is what stores the new arena for later calls; any parent other than close_ uses the
// field's arena.
Arena* ArtLab::arena_for(Node* parent) {
    Arena*& arena = parent == close_ ? close_arena_ : field_arena_;
    if (!arena) arena = parent->add_new<Arena>();
    return arena;
}

Node* ArtLab::fallback_bunker(Node* parent, const nlohmann::json& obstacle) {
    return arena_for(parent)->build_bunker(obstacle);
}

// `yaw` is in radians, and `scale` stretches the model from its own size. The file is tried on
// each call, so one that is unusable sends every prop of its kind to the arena's bunker.
Node* ArtLab::prop(Node* parent, bool dorito, const QVector3D& pos, double yaw, const QVector3D& scale) {
    const std::string& file = dorito ? dorito_file : snake_file;
    std::string error;
    auto model = render::GltfLoader::load(MatchData::resolve(file).string(), &error);
    if (model) {
        auto* holder = parent->add_new<Node>(dorito ? "dorito" : "snake");
        holder->position = pos;
        holder->set_yaw(float(yaw));
        Node* shape = holder->add(model->instantiate());
        // The scale sits on the inner shape, so it follows the model's own axes while the holder
        // carries only place and turn.
        shape->scale = scale;
        return holder;
    }
    bool& warned = dorito ? warned_dorito_ : warned_snake_;
    // One warning per kind of prop, however many are placed, so prop_warnings ends at 2 at most.
    if (!warned) {
        warned = true;
        ++prop_warnings;
        qWarning("ART LAB: %s : %s ; bunker de remplacement", file.c_str(), error.c_str());
    }
    // The arena's own bunker of the prop's size, where the prop would stand. Its snake runs along
    // its own z, the prop along x: a quarter turn more.
    const double turn = dorito ? yaw : yaw + M_PI / 2;
    // Converts back to layout terms, where the origin is the field's corner and angles are degrees
    // of opposite sign: a prop at (−1.45, −1.4) becomes x 16.55, y 21.1. For a snake the scale's x
    // belongs to the depth and its z to the width, because the model lies along x.
    const nlohmann::json m = {
        {"type", dorito ? "dorito" : "snake"},
        {"x", pos.x() + 18.0},
        {"y", pos.z() + 22.5},
        {"w", dorito ? DORITO_W * scale.x() : SNAKE_W * scale.z()},
        {"d", dorito ? DORITO_D * scale.z() : SNAKE_L * scale.x()},
        {"h", (dorito ? DORITO_H : SNAKE_H) * scale.y()},
        {"angle", -turn * 180.0 / M_PI},
    };
    return fallback_bunker(parent, m);
}

void ArtLab::build_field_obstacles() {
    // Makes a second call harmless. The figures are children of field_ too, so the obstacles must
    // be built before the first figure, or this test would skip them.
    if (field_->children().size() > 0) return;
    // The conditional yields a value, so this is a copy of the list, kept alive by the const
    // reference.
    const nlohmann::json& modules = layout_.contains("modules") ? layout_["modules"] : nlohmann::json();
    if (modules.is_array())
        for (const auto& m : modules) {
            if (!m.is_object()) continue;
            const std::string type = text(m, "type");
            // A missing position means the middle of the field, (18, 22.5), which becomes the
            // world's origin.
            const double x = num(m, "x", 18), y = num(m, "y", 22.5);
            const double w = num(m, "w", 1), d = num(m, "d", 1), h = num(m, "h", 1);
            const double yaw = -num(m, "angle", 0) * M_PI / 180.0;
            const QVector3D at(float(x - 18), 0, float(y - 22.5));
            if (type == "dorito") {
                // Each ratio brings the model to the obstacle's size: a width of 3.44 against 1.72
                // gives a scale of 2.
                prop(field_, true, at, yaw,
                     QVector3D(float(w / DORITO_W), float(h / DORITO_H), float(d / DORITO_D)));
            } else if (type == "snake") {
                // The prop runs along its own x: a quarter turn lays it along the obstacle's depth.
                prop(field_, false, at, yaw + M_PI / 2,
                     QVector3D(float(d / SNAKE_L), float(h / SNAKE_H), float(w / SNAKE_W)));
            } else {
                fallback_bunker(field_, m);
            }
        }
    field_lines(field_, "c5d5b7", 0.016f, 0.012f, 0.012f);
}

// Indices 0 to 4 are team 0 and 5 to 9 team 1: index 7 is slot 2 of team 1, which stands by
// obstacle 29 on a full layout.
void ArtLab::build_field_figure(int index) {
    const int team = index / 5, slot = index % 5;
    FieldFigure f;
    f.team = team;
    f.slot = slot;
    const nlohmann::json& modules = layout_.contains("modules") ? layout_["modules"] : nlohmann::json();
    const int count = modules.is_array() ? int(modules.size()) : 0;
    const int k = obstacle_index(slot, team, count);
    // An entry that is not an object counts as no obstacle. The fallback below spaces the five
    // slots 6 m apart, from x = −12 to 12.
    if (k >= 0 && modules[std::size_t(k)].is_object()) {
        const auto& m = modules[std::size_t(k)];
        f.centre = QVector3D(float(num(m, "x", 18) - 18), 0, float(num(m, "y", 22.5) - 22.5));
        f.w = num(m, "w", 1);
        f.d = num(m, "d", 1);
    } else {
        // No obstacle: the two sides face each other on fixed lines across the middle.
        f.centre = QVector3D(float((slot - 2) * 6.0), 0, team == 0 ? 6.0f : -6.0f);
        f.w = 1;
        f.d = 1;
    }
    // A copy, so that team 1's kit colour does not reach the captain's look. The colour goes into
    // both the look and the build argument to keep them in agreement.
    nlohmann::json look = captain_look_;
    const std::string kit = team == 1 ? std::string("e69252") : look.value("kit", std::string("21b9ab"));
    if (team == 1) look["kit"] = kit;
    f.figure = builder_.build(field_, slot, team, kit, look, true);
    AthleteActor& a = f.figure;
    if (a.body) a.body->scale = QVector3D(1, 1, 1);
    if (a.ring) a.ring->visible = false;
    if (a.selected) a.selected->visible = false;
    // Half a turn for team 0, which place_field puts on the obstacle's +z side; team 1 stands on
    // the −z side and keeps its heading.
    if (a.root && team == 0) a.root->set_yaw(float(M_PI));
    prepare_clips(a);
    f.animation = a.animation;
    f.pod = a.reload_pod;
    play_pose(f.animation, "", mode);
    // Offsets the clips by slot, from 0 to 0.96 s, so that the five figures of a team do not move
    // in step.
    if (f.animation) f.animation->seek(slot * 0.24, true);
    // `a` refers into `f`, so it must not be used after this move.
    figures.push_back(std::move(f));
    place_field();
}

void ArtLab::place_field() {
    for (auto& f : figures) {
        if (!f.figure.root) continue;
        const double side = f.slot % 2 ? -1.0 : 1.0;
        // Half the obstacle's depth plus a clearance of 0.65, enlarged by the same 1.1 as the
        // figure. For w = 1.72 and d = 1.07, slot 0 of team 0 stands about 0.81 to the +x side and
        // 1.25 along +z from the centre; odd slots take the −x side.
        const double along = (f.team == 0 ? 1.0 : -1.0) * (0.5 * f.d + 0.65 * 1.1);
        f.figure.root->position = f.centre + QVector3D(float(0.47 * f.w * side), 0, float(along));
        f.figure.root->scale = QVector3D(1.1f, 1.1f, 1.1f);
    }
}

} // namespace velkora
