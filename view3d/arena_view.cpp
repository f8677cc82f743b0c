/*
 * Shows an arena in a widget and frames its field with a tilted orthographic camera. A layout is
 * built first, then its camera and environment are handed to the view and the fit is computed.
 * Resizing, a new render scale or a changed frame repeats the fit from the stored cover and
 * margin.
 */
#include "view3d/arena_view.h"

#include <algorithm>
#include <cmath>

namespace velkora {

ArenaView::ArenaView(QWidget* parent) : RenderView(parent) {
    arena_ = root().add_new<Arena>();
}

void ArenaView::show_layout(const MatchData& data, int layout_index, bool show_figures) {
    arena_->setup(data, layout_index);
    show_built(show_figures);
}

void ArenaView::show_built(bool show_figures) {
    for (auto& a : arena_->actors)
        a.root->visible = show_figures;
    camera() = arena_->camera;
    environment() = arena_->environment;
    fit_camera();
    update();
}

ArenaView::CameraFit ArenaView::camera_fit(double g, double width, double height, double cover,
                                           double margin) {
    CameraFit fit;
    const double free = height - std::max(0.0, cover) - 2 * std::max(0.0, margin);
    if (width <= 0 || free <= 0) return fit;
    const double lo = std::sin(60.0 * M_PI / 180.0), hi = std::sin(68.0 * M_PI / 180.0);
    // Picks the tilt at which the 45-long field, foreshortened by sin(pitch), fills the free
    // height, held between 60° and 68°. The next line takes the wider of the two demands: g = 30
    // in 800 × 1000 free pixels gives 60° and a width of about 31.3, set by the length.
    fit.pitch = std::asin(std::clamp((g + 0.18) * free / width / 45.0, lo, hi));
    fit.width = std::max(g + 0.18, (45.0 * std::sin(fit.pitch) + 0.12) * width / free);
    fit.distance = CAMERA_HEIGHT / std::tan(fit.pitch);
    // The field centre at the middle of the uncovered part: the picture moves up by cover / 2.
    fit.raise = -std::max(0.0, cover) / 2 * fit.width / width;
    return fit;
}

void ArenaView::fit_camera(Arena& arena, double width, double height, double cover, double margin) {
    if (!arena.camera || width <= 0 || height <= 0) return;
    const CameraFit fit =
        camera_fit(arena.field_width * Arena::PRESENTATION_WIDTH, width, height, cover, margin);
    if (fit.width <= 0) return;
    auto& cam = *arena.camera;
    cam.orthographic = true;
    cam.ortho_width = float(fit.width);
    // Behind the centre on the user's end (+z), looking at the centre.
    const QVector3D eye(0, float(CAMERA_HEIGHT), float(fit.distance));
    const QVector3D back = eye.normalized();
    const QVector3D up = (QVector3D(0, 1, 0) - back * back.y()).normalized();
    const QVector3D shift = up * float(fit.raise);
    // Eye and target shift together along the view's up axis, so the picture slides without
    // changing the tilt.
    cam.look_at_from(eye + shift, shift);
}

void ArenaView::fit_camera() {
    const double k = render_scale();
    // Size, cover and margin are all scaled by the same factor, so the framing stays the same at
    // any render scale.
    fit_camera(*arena_, width() * k, height() * k, cover_ * k, margin_ * k);
    arena_->render_scale = k;
}

void ArenaView::set_render_scale(double factor) {
    RenderView::set_render_scale(factor);
    fit_camera();
}

void ArenaView::set_field_frame(double cover, double margin) {
    if (cover == cover_ && margin == margin_) return;
    cover_ = cover;
    margin_ = margin;
    fit_camera();
}

void ArenaView::resizeGL(int, int) {
    fit_camera();
}

} // namespace velkora
