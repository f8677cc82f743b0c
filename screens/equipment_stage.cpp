/*
 * Keeps one figure in a private 3D world, poses it, aims the camera at the part being dressed and
 * draws the result into the widget. dress() has to come first: until it has built the figure,
 * step() and frame() return at once. After that the owner calls step() and then update() for each
 * picture, and paintGL() renders the world into target_ and copies it to the widget. target_
 * exists only from initializeGL() on, so painting and reading back do nothing before it.
 */
#include "screens/equipment_stage.h"
#include "view3d/equipment_models.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>

#include "platform/render/color.h"
#include "platform/render/offscreen_target.h"
#include "view3d/arena.h"
#include "view3d/outfit_paint.h"
#include "view3d/pose_sample.h"

namespace velkora {

namespace {

// Drops the alpha of the parsed colour; lights and sky take three components.
QVector3D rgb(const char* hex) {
    return render::parse_color(hex).toVector3D();
}

// One sky for every gallery of the run.
std::shared_ptr<render::ProceduralSky> gallery_sky() {
    // Built on first use and then shared, so each later environment points at the same sky object
    // and a change to it would show in all of them.
    static std::shared_ptr<render::ProceduralSky> sky;
    if (!sky) {
        sky = std::make_shared<render::ProceduralSky>();
        sky->top = rgb("91afce");
        sky->horizon = rgb("f9f1dd");
        sky->ground_bottom = rgb("273d50");
        sky->ground_horizon = rgb("b8cbd5");
    }
    return sky;
}

// Where the camera looks: point is in the space of the node named by part, size is the height of
// the view, and offset leads from the target to the camera.
struct Framing {
    int part; // 0 model point, 1 mask holder, 2 gun holder
    QVector3D point;
    float size;
    QVector3D offset;
};

// Maps a category to its framing. Anything not listed, such as "kit", gets the whole figure at a
// view height of 1.9.
Framing framing_of(const std::string& c) {
    if (c == "identity") return {0, {0, 1.37f, -0.07f}, 1.03f, {0.25f, 0.12f, 2.4f}};
    if (c == "pants" || c == "pants_pattern") return {0, {0, 0.58f, 0}, 1.65f, {1.6f, 0.22f, 3.8f}};
    if (c == "mask_model" || c == "mask" || c == "mask_frame" || c == "headwear" || c == "headband")
        return {1, {0, 1.7f, 0}, 0.56f, {1.0f, 0.3f, 2.4f}};
    if (c == "marker_model" || c == "marker" || c == "barrel" || c == "loader_model" || c == "loader")
        return {2, {-0.14f, 1.55f, 0.4f}, 1.02f, {-2.4f, 0.4f, 1.0f}};
    return {0, {0, 1.1f, 0}, 1.9f, {1.6f, 0.22f, 3.8f}};
}

} // namespace

void EquipmentStage::light(render::Environment& env) {
    // Starts from defaults, so nothing set earlier in a reused environment remains.
    env = {};
    env.background = rgb("d7edf4");
    env.ambient = rgb("d9e9ff");
    env.ambient_energy = 0.45f;
    env.sky = gallery_sky();
    env.aces = true;
    env.tonemap_white = 6.0f;
    auto& key = env.lights[0];
    key.enabled = true;
    key.direction = render::DirectionalLight::direction_from(-35, -40);
    key.energy = 1.0f;
    key.shadow = true;
    key.shadow_distance = 12;
    auto& fill = env.lights[1];
    fill.enabled = true;
    fill.direction = render::DirectionalLight::direction_from(-20, 135);
    fill.color = rgb("b5d8ff");
    fill.energy = 0.35f;
    auto& rim = env.lights[2];
    rim.enabled = true;
    rim.direction = render::DirectionalLight::direction_from(-30, 20);
    rim.color = rgb("ffd2b5");
    rim.energy = 0.25f;
    env.shadow_centre = QVector3D(0, 1.2f, 0);
    env.shadow_half_extent = 3.0f;
    env.shadow_map_size = 1024;
}

EquipmentStage::EquipmentStage(QWidget* parent, bool tall)
    : QOpenGLWidget(parent), pixels_(PIXELS_W, tall ? 382 : 338), world_("gallery") {
    setObjectName(QStringLiteral("EquipmentStage"));
    light(env_);
    camera_ = world_.add_new<render::Camera>();
    camera_->fov_y_degrees = 37;
    camera_->look_at_from({2.1f, 1.8f, 3.8f}, {0, 0.94f, 0});
    props_ = world_.add_new<Arena>();
    props_->cylinder(QVector3D(0, -0.025f, 0), 0.76, 0.045, "243a56", &world_);
}

// The target's GL objects must be freed with this widget's context current, so it is reset here
// and not left to the member's own destructor.
EquipmentStage::~EquipmentStage() {
    makeCurrent();
    target_.reset();
    doneCurrent();
}

void EquipmentStage::dress(const nlohmann::json& look, const std::string& category) {
    const std::string kit = OutfitPaint::look_color(look, "kit");
    if (!actor_.root) {
        // The first call builds the figure from the whole look, so category matters only for later
        // calls, which recolour the existing figure.
        actor_ = builder_.build(&world_, 0, 0, kit, look, true);
        actor_.visual_scale = Athlete::VISUAL_SCALE * SCALE;
        if (actor_.body) actor_.body->scale = QVector3D(1, 1, 1) * float(actor_.visual_scale);
        if (actor_.selected) actor_.selected->visible = false;
        // Applies a yaw that was set before there was a figure to turn.
        set_yaw(yaw_);
        return;
    }
    builder_.recolor(actor_, kit, look, category);
}

void EquipmentStage::set_yaw(double radians) {
    // Wraps the angle into -π to π, so endless turning never makes it grow: 1.5π becomes -0.5π,
    // the same direction.
    yaw_ = std::remainder(radians, 2 * M_PI);
    if (actor_.root) actor_.root->set_yaw(float(yaw_));
}

void EquipmentStage::step(double dt, const std::string& category) {
    if (!actor_.root) return;
    PoseSample still; // alive, speed 0
    // The pose comes before the framing, because frame() reads the transforms of nodes that the
    // pose moves.
    builder_.update(actor_, still, {}, dt);
    frame(category);
}

void EquipmentStage::frame(const std::string& category) {
    if (!actor_.root) return;
    const Framing f = framing_of(category);
    // Head and marker framings aim at a point of the gear holder that follows that bone.
    render::Node* frame_node = actor_.model ? actor_.model : actor_.body;
    // Without a rig, or without that holder, the framing stays on the model or body node.
    if (const auto& rig = actor_.equipment_rig) {
        if (f.part == 1 && rig->mask) frame_node = rig->mask;
        if (f.part == 2 && rig->gun) frame_node = rig->gun;
    }
    const QVector3D target = frame_node ? frame_node->global_transform().map(f.point) : f.point;
    const float aspect = float(pixels_.width()) / float(pixels_.height());
    camera_->orthographic = true;
    // For the default framing on the 600 × 338 picture, the aspect is about 1.78 and the width 1.9
    // × 1.78, about 3.37. The tall picture gives about 2.98 with the same height.
    camera_->ortho_width = f.size * aspect; // the view size is its height
    camera_->near_plane = 0.05f;
    camera_->far_plane = 40.0f;
    camera_->look_at_from(target + f.offset, target);
}

void EquipmentStage::initializeGL() {
    target_ = std::make_unique<render::OffscreenTarget>(pixels_, 2);
    samples_ = target_->samples();
}

// Renders at the fixed picture size, then stretches the colour to the widget's size in device
// pixels: 390 units at a ratio of 2 fill 780 pixels.
void EquipmentStage::paintGL() {
    if (!target_) return;
    target_->render(world_, *camera_, env_);
    ++draws_;
    auto* f = context()->extraFunctions();
    const qreal dpr = devicePixelRatioF();
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, target_->framebuffer());
    // QOpenGLWidget draws into a framebuffer of its own, so the destination is
    // defaultFramebufferObject() and not 0.
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebufferObject());
    f->glBlitFramebuffer(0, 0, pixels_.width(), pixels_.height(), 0, 0, int(width() * dpr),
                         int(height() * dpr), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    f->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
}

// Returns a null image before GL is initialised. It runs outside paintGL(), so it has to make the
// context current itself.
QImage EquipmentStage::picture() {
    if (!target_) return {};
    makeCurrent();
    QImage image = target_->to_image();
    doneCurrent();
    return image;
}

} // namespace velkora
