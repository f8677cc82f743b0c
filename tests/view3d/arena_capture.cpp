// Opens a window with the arena of a layout and saves a PNG of it (run under xvfb).
//   velkora_arena_capture [--layout-file=CATALOG.json] [--layout=ID|INDEX|all] [--out=PATH or folder for all]
//   [--size=450x900]
//                         [--figures] [--offscreen] [--frames=N] [--view=match|overview]
//                         [--crop=x,y,w,h] [--look=eye_x,eye_y,eye_z,target_x,target_y,target_z] (rendered
//                         frame)
// Prints "CAPTURE <path> <draw calls> <frame ms>" per picture.
#include <cstdio>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include "engine/data.h"
#include "engine/layout_store.h"
#include "platform/render/offscreen_target.h"
#include "platform/render/render_view.h"
#include "view3d/arena_view.h"

using namespace velkora;

namespace {
// Puts the ten figure slots on the first start plan (the far side mirrored) and shows the
// marks a coach sees in the prep phase: the local slot rings and player 0 selected.
void show_start_figures(Arena& arena) {
    // Both value() calls return temporaries, which the const references keep alive to the end of
    // the function. A layout without plans leaves the figures where they already stand.
    const json& plans = arena.field_layout.value("plans", json::array());
    if (!plans.is_array() || plans.empty()) return;
    const json& pos = plans[0].value("positions", json::array());
    for (auto& a : arena.actors) {
        // Ids 0 to 4 and 5 to 9 share the five positions: id 7 takes slot 2. A slot beyond the end
        // of a short list keeps its place.
        const int slot = a.id % 5;
        if (std::size_t(slot) >= pos.size()) continue;
        double x = pos[std::size_t(slot)][0].get<double>(), y = pos[std::size_t(slot)][1].get<double>();
        // The plan is written for the near side of a field 45 deep, so y 3 becomes 42 for the far
        // team; x is not mirrored.
        if (a.team == 1) y = 45.0 - y;
        a.root->position = arena.world(x, y);
        // Arena::setup() squeezes the stage across by PRESENTATION_WIDTH, and the inverse on the
        // figure cancels that, so it is not drawn too thin.
        a.root->scale = QVector3D(float(1.0 / Arena::PRESENTATION_WIDTH), 1, 1);
        a.ring->visible = a.team == 0 && a.id != 0;
        a.selected->visible = a.id == 0;
        a.selection_veil->visible = a.id == 0;
    }
}
} // namespace

int main(int argc, char** argv) {
    std::string layout = "0", out = "arena.png";
    int width = 450, height = 900, frames = 3;
    bool figures = false;
    std::string view_kind = "match";
    QVector3D eye, target;
    std::string layout_file;
    QRect crop;
    bool offscreen = false;
    for (int i = 1; i < argc; ++i) {
        // Each option is tested on its own, so the order is free, a repeated option takes its last
        // value and an unknown one is ignored.
        const std::string a = argv[i];
        if (a.rfind("--layout=", 0) == 0) layout = a.substr(9);
        if (a.rfind("--out=", 0) == 0) out = a.substr(6);
        // A partial match still counts: --size=600 changes the width and leaves the height at 900.
        if (a.rfind("--size=", 0) == 0) std::sscanf(a.c_str() + 7, "%dx%d", &width, &height);
        // At least one pass of the event loop is kept, even for --frames=0; text that is no number
        // makes std::stoi throw.
        if (a.rfind("--frames=", 0) == 0) frames = std::max(1, std::stoi(a.substr(9)));
        if (a == "--figures") figures = true;
        if (a == "--offscreen") offscreen = true;
        if (a.rfind("--layout-file=", 0) == 0) layout_file = a.substr(14);
        if (a.rfind("--crop=", 0) == 0) {
            int c[4];
            // All four numbers are needed; otherwise crop stays null and the whole picture is
            // saved.
            if (std::sscanf(a.c_str() + 7, "%d,%d,%d,%d", &c[0], &c[1], &c[2], &c[3]) == 4)
                crop = QRect(c[0], c[1], c[2], c[3]);
        }
        if (a.rfind("--view=", 0) == 0) view_kind = a.substr(7);
        if (a.rfind("--look=", 0) == 0) {
            float v[6];
            if (std::sscanf(a.c_str() + 7, "%f,%f,%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) ==
                6) {
                // Replaces an earlier --view, but a --view after --look replaces this in turn, and
                // eye and target then go unused.
                view_kind = "look";
                eye = QVector3D(v[0], v[1], v[2]);
                target = QVector3D(v[3], v[4], v[5]);
            }
        }
    }
    // Has to come before the QApplication, because Qt expects settings such as context sharing
    // before the application object exists.
    render::configure_application(2);
    QApplication app(argc, argv);

    MatchData data;
    data.load_all();
    if (!layout_file.empty()) {
        const json catalog = LayoutStore::read_catalog(layout_file);
        // A catalogue that is no object gives an empty list; the layouts from load_all() are not
        // used as a fallback.
        data.layouts = catalog.is_object() ? catalog["layouts"] : json::array();
    }
    data.layouts = LayoutStore::prepare_all(data.layouts);
    if (data.layouts.empty()) {
        std::fprintf(stderr, "no layouts\n");
        return 2;
    }
    std::vector<int> indices;
    if (layout == "all") {
        for (int i = 0; i < int(data.layouts.size()); ++i)
            indices.push_back(i);
    } else {
        // Ids are compared first, so a layout whose id is "3" wins over the one at index 3.
        for (int i = 0; i < int(data.layouts.size()); ++i)
            if (data.layouts[std::size_t(i)].value("id", "") == layout) indices.push_back(i);
        // atoi gives 0 for text, so an unknown id falls back to the first layout, and with 8
        // layouts "12" is clamped to 7. The upper bound is valid because an empty list has already
        // returned.
        if (indices.empty())
            indices.push_back(std::clamp(std::atoi(layout.c_str()), 0, int(data.layouts.size()) - 1));
    }
    int status = 0;
    for (int index : indices) {
        ArenaView view;
        view.resize(width, height);
        view.show();
        view.show_layout(data, index, figures);
        if (figures) show_start_figures(view.arena());
        if (view_kind == "look") {
            auto& cam = *view.arena().camera;
            cam.orthographic = false;
            cam.fov_y_degrees = 30;
            cam.look_at_from(eye, target);
            view.environment().sky_background = true;
        }
        if (view_kind == "overview") {
            // A spectator's view from the local end's corner, with the shared sky drawn behind.
            auto& cam = *view.arena().camera;
            cam.orthographic = false;
            cam.fov_y_degrees = 40;
            cam.look_at_from(QVector3D(-24, 13, 40), QVector3D(2, 0, -4));
            view.environment().sky_background = true;
        }
        for (int f = 0; f < frames; ++f) {
            // update() only asks for a repaint; processEvents() lets it happen, since app.exec()
            // is never called.
            view.update();
            app.processEvents();
        }
        // The time covers drawing, reading back and cropping, but not writing the PNG.
        QElapsedTimer t;
        t.start();
        QImage img;
        if (offscreen) {
            // The same scene through an offscreen target (a texture of the shared group).
            view.makeCurrent();
            render::OffscreenTarget target(QSize(width, height));
            target.render(view.root(), *view.camera(), view.environment());
            img = target.to_image();
            view.doneCurrent();
        } else {
            // Draws the scene again before reading it, so the picture does not depend on the last
            // repaint.
            img = view.grabFramebuffer();
        }
        if (!crop.isNull()) img = img.copy(crop);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        std::string path = out;
        // For all layouts, out is a folder: --out=shots and id "t" give shots/t-match.png.
        // QImage::save() does not create the folder.
        if (layout == "all")
            path =
                out + "/" + data.layouts[std::size_t(index)].value("id", "layout") + "-" + view_kind + ".png";
        const bool ok = img.save(QString::fromStdString(path));
        std::printf("CAPTURE %s draws=%d shadow=%d instances=%d triangles=%ld grab_ms=%.1f\n", path.c_str(),
                    view.stats().draw_calls, view.stats().shadow_draw_calls, view.stats().instances,
                    view.stats().triangles, ms);
        // A failed save does not stop the remaining layouts; it only shows in the exit code.
        if (!ok) status = 1;
    }
    return status;
}
