// Plays one seeded headless point and saves pictures of the arena following it (run under xvfb):
// the crouched wait at the bases, the break, the middle of the point and its end.
//   velkora_match_capture [--layout=ID|INDEX] [--seed=N] [--out=DIR] [--size=WxH] [--view=match|side]
//                         [--at=SECONDS,...]   (extra moments, in seconds of live play)
//                         [--full-detail]      (every figure at its full mesh, to compare the levels)
// Prints "CAPTURE <path> phase=... t=... alive=a/b balls=n draws=d shadow=s" per picture.
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>

#include "engine/data.h"
#include "engine/headless_match.h"
#include "engine/layout_store.h"
#include "engine/simulation.h"
#include "view3d/arena_view.h"

using namespace velkora;

namespace {

struct Moment {
    std::string name;
    double live_time; // seconds after the start of live play; < 0: during the countdown
};

// One point from the set-up to its end, calling `frame` every other step (30 frames a second) and
// handing each step's events to `events`.
template <class F, class G>
double play_point(const MatchData& data, int layout, std::int64_t seed, F frame, G events) {
    Simulation sim;
    if (!sim.setup(data, layout, 1, seed)) return -1;
    sim.configure_format(4);
    install_headless_plans(sim);
    sim.start_countdown();
    std::array<double, 2> next_order{0.0, 0.0};
    for (long step = 0; step < 60L * 240; ++step) {
        coach_survivors(sim, next_order);
        sim.step(1.0 / 60.0);
        events(sim);
        sim.events.clear();
        if (step % 2 == 1 && !frame(sim)) break;
        if (sim.phase == "point_end" || sim.phase == "match_end") {
            frame(sim);
            return sim.point_time;
        }
    }
    return sim.point_time;
}

int alive(const Simulation& sim, int team) {
    int n = 0;
    for (const auto& p : sim.players)
        n += p.alive && p.team == team;
    return n;
}

} // namespace

int main(int argc, char** argv) {
    std::string layout = "0", out = ".", view_kind = "match";
    std::int64_t seed = 7;
    int width = 900, height = 1236;
    std::vector<double> extra;
    bool full_detail = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--layout=", 0) == 0) layout = a.substr(9);
        if (a.rfind("--seed=", 0) == 0) seed = std::stoll(a.substr(7));
        if (a.rfind("--out=", 0) == 0) out = a.substr(6);
        if (a.rfind("--view=", 0) == 0) view_kind = a.substr(7);
        if (a == "--full-detail") full_detail = true;
        if (a.rfind("--size=", 0) == 0) std::sscanf(a.c_str() + 7, "%dx%d", &width, &height);
        if (a.rfind("--at=", 0) == 0) {
            std::string list = a.substr(5);
            for (std::size_t p = 0; p < list.size();) {
                const std::size_t q = list.find(',', p);
                extra.push_back(
                    std::stod(list.substr(p, q == std::string::npos ? std::string::npos : q - p)));
                p = q == std::string::npos ? list.size() : q + 1;
            }
        }
    }
    render::configure_application(2);
    QApplication app(argc, argv);

    MatchData data;
    data.load_all();
    data.layouts = LayoutStore::prepare_all(data.layouts);
    int index = -1;
    for (int i = 0; i < int(data.layouts.size()); ++i)
        if (data.layouts[std::size_t(i)].value("id", "") == layout) index = i;
    if (index < 0)
        index = std::clamp(std::atoi(layout.c_str()), 0, std::max(0, int(data.layouts.size()) - 1));
    if (data.layouts.empty()) return 2;

    // A first run finds the point's length; the simulation is seeded, so the second run is the same.
    const double length = play_point(
        data, index, seed, [](const Simulation&) { return true; }, [](const Simulation&) {});
    std::vector<Moment> moments = {{"wait", -1.5}, {"break", 1.2}, {"mid", length / 2}, {"end", length}};
    for (double t : extra)
        moments.push_back({"t" + std::to_string(int(t * 10)), t});
    std::printf("POINT length=%.2f s\n", length);

    ArenaView view;
    view.resize(width, height);
    view.show();
    view.show_layout(data, index, true);
    if (view_kind == "side") {
        auto& cam = *view.arena().camera;
        cam.orthographic = false;
        cam.fov_y_degrees = 34;
        cam.look_at_from(QVector3D(-27, 15, 30), QVector3D(0, 0, -1));
    }
    app.processEvents();
    Arena& arena = view.arena();
    bool first = true;
    int status = 0;
    std::vector<bool> done(moments.size(), false);
    play_point(
        data, index, seed,
        [&](const Simulation& sim) {
            arena.sync(sim, 0, first ? 1.0 : 2.0 / 60.0);
            first = false;
            const bool live = sim.phase == "live" || sim.phase == "point_end" || sim.phase == "match_end";
            const double t = live ? sim.point_time : -(sim.phase_time > 0 ? 3.0 - sim.phase_time : 3.0);
            for (std::size_t m = 0; m < moments.size(); ++m) {
                if (done[m]) continue;
                const bool due = moments[m].live_time < 0
                                     ? (sim.phase == "countdown" && sim.phase_time >= 1.0)
                                     : (live && t >= moments[m].live_time - 1e-6);
                if (!due) continue;
                done[m] = true;
                view.environment().time = float(sim.total_time);
                if (!view.renderer()) view.grabFramebuffer(); // makes the renderer
                view.renderer()->detail_levels = !full_detail;
                QImage img = view.grabFramebuffer();
                const std::string path = out + "/" + layout + "-" + std::to_string(seed) + "-" + view_kind +
                                         (full_detail ? "-full" : "") + "-" + moments[m].name + ".png";
                if (!img.save(QString::fromStdString(path))) status = 1;
                std::printf("CAPTURE %s phase=%s t=%.2f alive=%d/%d balls=%zu draws=%d shadow=%d\n",
                            path.c_str(), sim.phase.c_str(), sim.point_time, alive(sim, 0), alive(sim, 1),
                            sim.bullets.size(), view.stats().draw_calls, view.stats().shadow_draw_calls);
            }
            return true;
        },
        [&](const Simulation& sim) {
            // The paint effects, as the frame loop feeds them.
            for (const SimEvent& e : sim.events) {
                if (e.type == EventType::Impact) arena.impact(e.pos3, e.team, e.bunker, e.incoming);
                if (e.type == EventType::PowerHit) arena.power_trace(e.from, e.to);
            }
        });
    return status;
}
