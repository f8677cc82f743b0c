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

void ArenaView::fit_camera(Arena& arena, double width, double height) {
    if (!arena.camera || width <= 0 || height <= 0) return;
    const double g = arena.field_width * Arena::PRESENTATION_WIDTH;
    const double lo = std::sin(60.0 * M_PI / 180.0), hi = std::sin(68.0 * M_PI / 180.0);
    const double pitch = std::asin(std::clamp((g + 0.18) * height / width / 45.0, lo, hi));
    auto& cam = *arena.camera;
    cam.orthographic = true;
    cam.ortho_width = float(std::max(g + 0.18, (45.0 * std::sin(pitch) + 0.12) * width / height));
    cam.look_at_from(QVector3D(0, 52, float(52.0 / std::tan(pitch))), QVector3D(0, 0, 0));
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
