/*
 * Builds small 3D scenes that can only be looked at: each constructor makes an Arena under the
 * view's root, fills it, then hands camera and environment to the RenderView. The views keep a
 * plain pointer to the arena, which stays in the scene tree.
 */
#include "workshop/editor_views.h"

#include <QGuiApplication>

#include "engine/data.h"
#include "platform/qt/logical.h"
#include "engine/layout_shapes.h"
#include "platform/render/camera.h"
#include "view3d/arena.h"

namespace velkora {

namespace {
// Splits 0xRRGGBB into channels from 0 to 1: 0x132d38 gives 19/255, 45/255 and 56/255, about 0.07,
// 0.18 and 0.22.
QVector3D rgb(int hex) {
    return QVector3D(((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f);
}
} // namespace

bool views_detached() {
    return QGuiApplication::platformName() == QStringLiteral("offscreen");
}

void place_logical(QWidget* w, const QRectF& rect) {
    Logical::place(w, rect);
}

LayoutPreview3d::LayoutPreview3d(QWidget* parent, const MatchData& shell, const nlohmann::json& layout)
    : RenderView(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // A match of one layout, so index 0 in setup() is the layout to show; only the rules come from
    // the shell.
    MatchData data;
    data.rules = shell.rules;
    data.layouts = nlohmann::json::array({layout});
    arena_ = root().add_new<Arena>();
    arena_->setup(data, 0);
    for (auto& a : arena_->actors)
        a.root->visible = false;
    camera() = arena_->camera;
    environment() = arena_->environment;
    if (auto* cam = arena_->camera) {
        cam->orthographic = true;
        cam->ortho_width = VIEW_WIDTH;
        cam->look_at_from(QVector3D(0, 52, 38), QVector3D(0, 0, 0));
    }
}

ObstaclePreview::ObstaclePreview(QWidget* parent, const std::string& tool) : RenderView(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    arena_ = root().add_new<Arena>();
    // The camera below aims near the origin, so the obstacle's position has to match the arena's
    // centre.
    arena_->build_bunker(LayoutShapes::obstacle(tool, {18.0, 22.5}));
    render::Environment env;
    env.background = rgb(0x132d38);
    env.ambient = QVector3D(1, 1, 1);
    env.ambient_energy = 0.7f;
    auto& light = env.lights[0];
    light.enabled = true;
    light.direction = render::DirectionalLight::direction_from(-45, -30);
    light.energy = 1.3f;
    environment() = env;
    auto* cam = root().add_new<render::Camera>();
    cam->orthographic = true;
    // The snake beam gets a wider frame, 7.0 across instead of 4.5.
    cam->ortho_width = tool == "snake" ? 7.0f : 4.5f;
    cam->look_at_from(QVector3D(5, 4, 6), QVector3D(0, 0.7f, 0));
    camera() = cam;
}

} // namespace velkora
