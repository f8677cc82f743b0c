// Pictures of the figures on their bases from close by, to look at the outfits (run under xvfb):
// both ends of the field from behind the base (backs with the shirt print) and from the field
// (fronts, lenses and trousers).
//   velkora_outfit_capture [--out=DIR] [--layout=INDEX] [--size=WxH]
// Prints "CAPTURE <path>" per picture.
#include <cstdio>
#include <string>

#include <QApplication>
#include <QImage>

#include "engine/data.h"
#include "engine/layout_store.h"
#include "engine/simulation.h"
#include "view3d/arena_view.h"

using namespace velkora;

int main(int argc, char** argv) {
    std::string out = ".";
    int layout = 0, width = 900, height = 700;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--out=", 0) == 0) out = a.substr(6);
        if (a.rfind("--layout=", 0) == 0) layout = std::atoi(a.c_str() + 9);
        if (a.rfind("--size=", 0) == 0) std::sscanf(a.c_str() + 7, "%dx%d", &width, &height);
    }
    render::configure_application(2);
    QApplication app(argc, argv);
    MatchData data;
    data.load_all();
    data.layouts = LayoutStore::prepare_all(data.layouts);
    if (data.layouts.empty()) return 2;
    // Names and numbers on both sides.
    const char* names[2][5] = {{"Barlenc", "Mathéo", "Anouk", "Baptiste", "Clémence"},
                               {"Élodie", "Ravu", "Ana", "Kofi", "Lys"}};
    data.outfit = {{"kit", "21b9ab"}, {"players", nlohmann::json::object()}};
    data.enemy_outfit = {{"kit", "e35469"}, {"jersey_pattern", "stripe"}, {"players", nlohmann::json::object()}};
    for (int slot = 0; slot < 5; ++slot) {
        data.outfit["players"][std::to_string(slot)] = {{"shirt_name", names[0][slot]}, {"number", 3 + 4 * slot}};
        data.enemy_outfit["players"][std::to_string(slot)] = {{"shirt_name", names[1][slot]}, {"number", 10 * slot}};
    }
    Simulation sim;
    if (!sim.setup(data, layout, 1, 3)) return 3;
    ArenaView view;
    view.resize(width, height);
    view.show();
    view.show_layout(data, layout, true);
    app.processEvents();
    Arena& arena = view.arena();
    for (int i = 0; i < 30; ++i)
        arena.sync(sim, -1, 1.0 / 30);
    auto& cam = *arena.camera;
    cam.orthographic = false;
    cam.fov_y_degrees = 30;
    struct Shot {
        const char* name;
        QVector3D eye, target;
    };
    const Shot shots[] = {{"near-back", {0, 4, 30}, {0, 1.5f, 21}},
                          {"near-front", {0, 4, 12}, {0, 1.5f, 21}},
                          {"far-back", {0, 4, -30}, {0, 1.5f, -21}},
                          {"far-front", {0, 4, -12}, {0, 1.5f, -21}}};
    int status = 0;
    for (const Shot& s : shots) {
        cam.look_at_from(s.eye, s.target);
        QImage img = view.grabFramebuffer();
        const std::string path = out + "/outfit-" + s.name + ".png";
        if (!img.save(QString::fromStdString(path))) status = 1;
        std::printf("CAPTURE %s\n", path.c_str());
    }
    return status;
}
