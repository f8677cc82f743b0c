#pragma once
// A self-contained widget that shows the arena of a layout: a render view holding one Arena,
// with the match camera (orthographic, pitched between 60° and 68° to fit the field).
#include <memory>

#include "engine/data.h"
#include "platform/render/render_view.h"
#include "view3d/arena.h"

namespace velkora {

class ArenaView : public render::RenderView {
public:
    explicit ArenaView(QWidget* parent = nullptr);

    Arena& arena() { return *arena_; }
    // Builds the arena of layout `layout_index` of the data (in one call) and fits the camera.
    // Without a running match the figure slots are hidden (a layout preview shows no players).
    void show_layout(const MatchData& data, int layout_index, bool show_figures = false);
    // The end of `show_layout` for an arena built step by step (Arena::begin_setup, setup_step).
    void show_built(bool show_figures);
    // The match camera for a field shown `g` metres wide in a W × H pixel view: the pitch (radians)
    // that makes the field's depth fill the height at a view width of g + 0.18 m, kept between 60°
    // and 68°, and the orthographic view width (metres) that then fits the depth.
    //
    // `cover` pixels at the bottom of the view lie under other controls and `margin` pixels are
    // kept free beyond both ends of the field (the start seats and the figures on the bases reach
    // past the field's ends): the field is then fitted to the remaining height and its centre moved
    // to the middle of the uncovered part.
    struct CameraFit {
        double pitch = 0, width = 0, distance = 0; // distance: metres behind the field centre
        double raise = 0; // metres the camera moves along its screen-up axis (negative: down)
    };
    static constexpr double CAMERA_HEIGHT = 52.0;
    static CameraFit camera_fit(double g, double width, double height, double cover = 0, double margin = 0);
    // Orthographic camera fitted to the shown field width for a W × H pixel view.
    static void fit_camera(Arena& arena, double width, double height, double cover = 0, double margin = 0);
    void fit_camera();
    // The covered bottom strip and the end margins, in this widget's pixels (see camera_fit).
    void set_field_frame(double cover, double margin);
    double cover() const { return cover_; }
    // Renders the field at `factor` pixels per widget unit (the arena's render_scale).
    void set_render_scale(double factor);
    double margin() const { return margin_; }

protected:
    void resizeGL(int w, int h) override;

private:
    Arena* arena_;
    double cover_ = 0, margin_ = 0;
};

} // namespace velkora
