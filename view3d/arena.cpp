/*
 * Builds the 3D stage of a match from its layout and converts points between layout metres and the
 * stage. begin_setup() drops the former build, measures the layout and makes the environment,
 * ground and stadium. Repeated setup_step() calls then add the bunkers, the referees, the ball
 * instances and the ten figures, and the last one squeezes the stage, registers the collision
 * surfaces held back until then and prepares the effects. The widths found by frame_layout() feed
 * the conversions, so they must be set before anything is placed. The shape helpers hang their
 * nodes under `stage` by default and share cached meshes and materials.
 */
#include "view3d/arena.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/render/color.h"
#include "platform/render/text_label.h"

namespace velkora {

namespace {
// Returned by reference so that shared_sky() can fill the one process-wide slot and
// release_shared_sky() can empty it.
std::shared_ptr<render::ProceduralSky>& sky_slot() {
    static std::shared_ptr<render::ProceduralSky> sky;
    return sky;
}
QVector3D rgb(const char* hex) {
    return render::parse_color(hex).toVector3D();
}

// A missing key, a value that is not a number and a parent that is not an object all give the
// fallback, so a badly typed layout field reads as 0 instead of throwing.
double num(const json& m, const char* key, double fallback = 0.0) {
    if (!m.is_object()) return fallback;
    auto it = m.find(key);
    return it != m.end() && it->is_number() ? it->get<double>() : fallback;
}
} // namespace

Arena::Arena() : Node("arena") {}
Arena::~Arena() = default;

std::shared_ptr<render::ProceduralSky> Arena::shared_sky() {
    auto& sky = sky_slot();
    if (!sky) {
        sky = std::make_shared<render::ProceduralSky>();
        sky->top = rgb("748da7");
        sky->horizon = rgb("ebe3cc");
        sky->ground_bottom = rgb("243f35");
        sky->ground_horizon = rgb("b6b9a2");
    }
    return sky;
}

// Gives up the slot's own reference only; other holders keep theirs. A later shared_sky() would
// build a new sky.
void Arena::release_shared_sky() {
    sky_slot().reset();
}

void Arena::frame_layout() {
    double left = 36.0, right = 0.0;
    // One branch is a temporary, so the expression yields a copy, which the const reference keeps
    // alive until the function ends.
    const json& modules =
        field_layout.is_object() && field_layout.contains("modules") ? field_layout["modules"] : json();
    std::size_t count = 0;
    if (modules.is_array())
        for (const auto& m : modules) {
            if (!m.is_object()) continue;
            // Half the width across the field of a turned rectangle. With w 4 and d 1, an angle of
            // 0 gives 2 and an angle of 90 gives 0.5.
            const double a = num(m, "angle") * M_PI / 180.0;
            const double half =
                (std::abs(std::cos(a)) * num(m, "w") + std::abs(std::sin(a)) * num(m, "d")) / 2;
            left = std::min(left, num(m, "x") - half);
            right = std::max(right, num(m, "x") + half);
            ++count;
        }
    // Without obstacles the clamp alone would keep only the middle 18 m: frame the whole width.
    if (count == 0) {
        left = 0.0;
        right = 36.0;
    }
    // The limits meet at 18, so the two outer strips can never overlap. Each strip is drawn at
    // half width: with left 4 and right 30 the field is 36 - (4 + 6) / 2 = 31 wide.
    outside_left = std::clamp(left, 0.0, 18.0);
    outside_right = std::clamp(right, 18.0, 36.0);
    field_width = 36.0 - (outside_left + 36.0 - outside_right) / 2.0;
}

// Piecewise in x and continuous at both limits. With limits 4 and 30 and width 31, x 2 gives 1 -
// 15.5 = -14.5, x 18 gives 0.5 and x 33 gives 29.5 - 15.5 = 14. The result is in the stage frame,
// before the PRESENTATION_WIDTH squeeze.
QVector3D Arena::world(double x, double y, double height) const {
    const double L = outside_left, R = outside_right, W = field_width;
    double across;
    if (x < L)
        across = x / 2;
    else if (x > R)
        across = R - L / 2 + (x - R) / 2;
    else
        across = x - L / 2;
    return QVector3D(float(across - W / 2), float(height), float(y - 22.5));
}

// The inverse of world(), for points in the stage frame. In the same example, x 14 gives u 29.5,
// which is past 28, so the layout x is 30 + 2 * 1.5 = 33.
QVector3D Arena::layout_point(const QVector3D& q) const {
    const double L = outside_left, R = outside_right, W = field_width;
    const double u = double(q.x()) + W / 2;
    double x;
    if (u < L / 2)
        x = 2 * u;
    else if (u > R - L / 2)
        x = R + 2 * (u - (R - L / 2));
    else
        x = u + L / 2;
    return QVector3D(float(x), q.y(), float(double(q.z()) + 22.5));
}

// Applies the middle strip's shift everywhere, so a straight ray stays straight instead of bending
// at the limits. It equals layout_point() only between them: x 14 gives 31.5 here, not 33.
QVector3D Arena::layout_ray_point(const QVector3D& q) const {
    return q + QVector3D(float((field_width + outside_left) / 2), 0, 22.5f);
}

QMatrix4x4 Arena::stage_transform() const {
    return stage ? stage->global_transform() : global_transform();
}

void Arena::build_environment() {
    // Starts from defaults so that a rebuild inherits no light or setting from the match before.
    environment = {};
    environment.background = rgb("142d37");
    environment.ambient = rgb("c6dae7");
    environment.ambient_energy = 0.48f;
    environment.aces = true;
    environment.tonemap_white = 6.0f;
    environment.sky = shared_sky();
    auto& sun = environment.lights[0];
    sun.enabled = true;
    sun.direction = render::DirectionalLight::direction_from(-58, -28);
    sun.color = rgb("fff3df");
    sun.energy = 1.12f;
    sun.shadow = true;
    sun.shadow_distance = 80;
    sun.angular_size_degrees = 2;
    sun.shadow_bias = 0.035f;
    sun.shadow_normal_bias = 0.34f;
    auto& fill = environment.lights[1];
    fill.enabled = true;
    fill.direction = render::DirectionalLight::direction_from(-35, 145);
    fill.color = rgb("b8d8ee");
    fill.energy = 0.2f;
    fill.shadow = false;
    environment.shadow_centre = QVector3D(0, 0, 0);
    // The field, the nets and the walkways fit in ±30 m; 1024 texels keep the pass cheap on
    // software GL while a texel (6 cm) stays below a pixel of the phone view.
    environment.shadow_half_extent = 30.0f;
    environment.shadow_map_size = 1024;

    auto cam = std::make_unique<render::Camera>();
    cam->orthographic = false;
    cam->fov_y_degrees = 30;
    cam->far_plane = 230;
    cam->look_at_from(QVector3D(0, 51, 50), QVector3D(0, 0, 3));
    // The arena's children own the camera; this pointer holds only until the next begin_setup()
    // clears them.
    camera = static_cast<render::Camera*>(add(std::move(cam)));
}

void Arena::begin_setup(const MatchData& data, int layout_index) {
    outfits[0] = data.outfit;
    outfits[1] = data.enemy_outfit;
    config = data.rules;
    // An index out of range gives an empty object, and so an empty field, instead of a read past
    // the list. The sign is tested before the cast, which would turn -1 into a huge index.
    field_layout =
        data.layouts.is_array() && layout_index >= 0 && std::size_t(layout_index) < data.layouts.size()
            ? data.layouts[std::size_t(layout_index)]
            : json::object();
    frame_layout();
    // The same seed for each build makes the random dressing repeatable.
    visual_rng.seed_with(42);
    effects.forget(); // their nodes go with the children
    clear_children();
    actors.clear();
    ground_pods.clear();
    referees = nullptr;
    physics.clear();
    surface_bodies_ = 0;
    pending_surfaces_.clear();
    // From here until finish_setup(), surfaces wait in `pending_surfaces_`, because the stage does
    // not have its final scale yet.
    deferring_surfaces_ = true;
    // Must exist before the ground and stadium are built, since the shape helpers attach to it
    // when given no parent.
    stage = add_new<render::Node>("stage");
    build_environment();
    build_ground();
    build_stadium();
    next_bunker_ = 0;
    next_figure_ = 0;
    phase_ = Phase::Bunkers;
}

// Answers true only in the Done phase. In Idle it does nothing and answers false, so a loop on it
// without begin_setup() would not end.
bool Arena::setup_step() {
    if (phase_ == Phase::Bunkers) {
        const json& modules = field_layout.contains("modules") ? field_layout["modules"] : json::array();
        const std::size_t n = modules.is_array() ? modules.size() : 0;
        // Ten modules take three steps of 4, 4 and 2. The step that places the last one goes
        // straight on to the referees and balls, and so does the first step when there are none.
        // Entries that are not objects are skipped but still use up a turn.
        for (int i = 0; i < 4 && next_bunker_ < n; ++i, ++next_bunker_)
            if (modules[next_bunker_].is_object()) build_bunker(modules[next_bunker_]);
        if (next_bunker_ < n) return false;
        referees = referee_builder.populate(*this);
        // The ball drawer: one multi-instance low sphere, no shadow.
        const double capacity = num(config.value("tir", json::object()), "limite_billes", 0.0);
        rounds = stage->add_new<render::Node>("rounds");
        const float r = float(0.065 * BULLET_VISUAL_SCALE);
        rounds->mesh = render::Mesh::cached("ball", [r] { return render::shapes::sphere(r, 2 * r, 6, 3); });
        rounds->material = mat("f4ed91", 0.6, 1.0);
        rounds->cast_shadow = false;
        rounds->multimesh = std::make_shared<render::MultiMesh>();
        // Every instance slot is allocated here, from the rules' ball limit rounded down, with a
        // negative limit taken as 0. None is shown yet.
        rounds->multimesh->transforms.resize(std::size_t(std::max(0.0, std::floor(capacity))));
        rounds->multimesh->visible_count = 0;
        phase_ = Phase::Figures;
        return false;
    }
    if (phase_ == Phase::Figures) {
        if (next_figure_ < 10) {
            // Integer division puts ids 0 to 4 in team 0 and 5 to 9 in team 1. After the tenth
            // figure, one more call finishes the build.
            build_actor(next_figure_, next_figure_ / 5);
            ++next_figure_;
            return false;
        }
        finish_setup();
        return true;
    }
    return phase_ == Phase::Done;
}

bool Arena::setup(const MatchData& data, int layout_index) {
    begin_setup(data, layout_index);
    while (!setup_step()) {
    }
    return true;
}

void Arena::finish_setup() {
    // Set before the surfaces are registered, so that collision matches the squeezed picture: a
    // stage x of 15 is drawn at 12.5.
    stage->scale = QVector3D(float(PRESENTATION_WIDTH), 1, 1);
    // Collision is built in the frame that is rendered, where the paint rays are cast.
    deferring_surfaces_ = false;
    for (auto* node : pending_surfaces_)
        register_now(node);
    pending_surfaces_.clear();
    phase_ = Phase::Done;
    prepare_effects();
}

// Equal parameters return the same object, so changing a returned material changes every node that
// uses it. The cache outlives a rebuild.
std::shared_ptr<render::Material> Arena::mat(const std::string& color, double roughness, double emission) {
    std::ostringstream key;
    key << color << "|" << roughness << "|" << emission;
    auto it = materials_.find(key.str());
    if (it != materials_.end()) return it->second;
    auto m = render::Material::standard(color, float(roughness), float(emission));
    materials_.emplace(key.str(), m);
    return m;
}

// The mesh is built at its real size and cached by that size, so the node's scale stays free.
// Without a parent, `stage` must already exist.
render::Node* Arena::box(const QVector3D& pos, const QVector3D& size, const std::string& color,
                         render::Node* parent, double roughness) {
    auto* n = (parent ? parent : stage)->add_new<render::Node>("box");
    std::ostringstream key;
    key << "box:" << size.x() << ":" << size.y() << ":" << size.z();
    n->mesh = render::Mesh::cached(key.str(), [&] { return render::shapes::box(size); });
    n->material = mat(color, roughness);
    n->position = pos;
    return n;
}

render::Node* Arena::sphere(const QVector3D& pos, double radius, const std::string& color,
                            render::Node* parent) {
    auto* n = (parent ? parent : stage)->add_new<render::Node>("sphere");
    // Narrowed to float before the key is made, so that key and mesh come from the same value.
    const float r = float(radius);
    n->mesh = render::Mesh::cached("sphere:" + std::to_string(r),
                                   [r] { return render::shapes::sphere(r, 2 * r, 12, 8); });
    n->material = mat(color, 0.4);
    n->position = pos;
    return n;
}

render::Node* Arena::cylinder(const QVector3D& pos, double radius, double height, const std::string& color,
                              render::Node* parent) {
    auto* n = (parent ? parent : stage)->add_new<render::Node>("cylinder");
    const float r = float(radius), h = float(height);
    n->mesh = render::Mesh::cached("cylinder:" + std::to_string(r) + ":" + std::to_string(h),
                                   [r, h] { return render::shapes::cylinder(r, r, h, 16); });
    n->material = mat(color, 0.42);
    n->position = pos;
    return n;
}

render::Node* Arena::ring(const QVector3D& pos, double radius, double thickness, const std::string& color,
                          render::Node* parent) {
    auto* n = (parent ? parent : stage)->add_new<render::Node>("ring");
    // `radius` runs to the middle of the tube and `thickness` is half the tube's width: 2 and 0.1
    // give a ring from 1.9 to 2.1.
    const float inner = float(radius - thickness), outer = float(radius + thickness);
    n->mesh = render::Mesh::cached("torus:" + std::to_string(inner) + ":" + std::to_string(outer),
                                   [=] { return render::shapes::torus(inner, outer, 32, 6); });
    n->material = mat(color, 0.7, 0.35);
    n->position = pos;
    return n;
}

render::Node* Arena::text3d(const std::string& text, const QVector3D& pos, const std::string& color,
                            int font_size, render::Node* parent) {
    auto* n =
        (parent ? parent : stage)->add(render::TextLabel::make(text, font_size, render::parse_color(color)));
    n->position = pos;
    return n;
}

render::RayHit Arena::ray_bunkers(const QVector3D& from, const QVector3D& to) const {
    return physics.cast(from, to, BUNKER_LAYER, true);
}

std::size_t Arena::bunker_tag_font_size(double w) {
    // 18 points per metre, kept within 20 to 42: a width of 1 gives 20, 1.5 gives 27 and 3 gives
    // 42.
    return std::size_t(std::clamp(int(std::floor(w * 18)), 20, 42));
}

} // namespace velkora
