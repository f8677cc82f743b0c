#include "view3d/arena_view.h"

#include <algorithm>
#include <cmath>

namespace velkora {

ArenaView::ArenaView(QWidget* parent) : RenderView(parent) {
    arena_ = root().add_new<Arena>();
}

void ArenaView::show_layout(const MatchData& data, int layout_index, bool show_figures) {
    arena_->setup(data, layout_index);
    for (auto& a : arena_->actors)
        a.root->visible = show_figures;
    camera() = arena_->camera;
    environment() = arena_->environment;
    fit_camera();
    update();
}

ArenaView::CameraFit ArenaView::camera_fit(double g, double width, double height) {
    CameraFit fit;
    if (width <= 0 || height <= 0) return fit;
    const double lo = std::sin(60.0 * M_PI / 180.0), hi = std::sin(68.0 * M_PI / 180.0);
    fit.pitch = std::asin(std::clamp((g + 0.18) * height / width / 45.0, lo, hi));
    fit.width = std::max(g + 0.18, (45.0 * std::sin(fit.pitch) + 0.12) * width / height);
    fit.distance = CAMERA_HEIGHT / std::tan(fit.pitch);
    return fit;
}

void ArenaView::fit_camera(Arena& arena, double width, double height) {
    if (!arena.camera || width <= 0 || height <= 0) return;
    const CameraFit fit = camera_fit(arena.field_width * Arena::PRESENTATION_WIDTH, width, height);
    auto& cam = *arena.camera;
    cam.orthographic = true;
    cam.ortho_width = float(fit.width);
    // Behind the centre on the user's end (+z), looking at the centre.
    cam.look_at_from(QVector3D(0, float(CAMERA_HEIGHT), float(fit.distance)), QVector3D(0, 0, 0));
}

void ArenaView::fit_camera() {
    const qreal dpr = devicePixelRatioF();
    fit_camera(*arena_, width() * dpr, height() * dpr);
    arena_->render_scale = dpr;
}

void ArenaView::resizeGL(int, int) {
    fit_camera();
}

} // namespace velkora
