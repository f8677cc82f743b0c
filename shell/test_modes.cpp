// Test modes: the page or match state a mode opens, the capture after the first frames, the
// result lines and the exit code.
#include <QCoreApplication>
#include <QTimer>
#include <cmath>
#include <cstdio>

#include "engine/simulation.h"
#include "platform/qt/canvas.h"
#include "platform/qt/capture.h"
#include "platform/qt/display.h"
#include "shell/action_tag.h"
#include "shell/arena_bridge.h"
#include "shell/main.h"
#include "shell/match/tutorial.h"
#include "shell/match/match_emotes.h"
#include "shell/updater_ui.h"

namespace velkora {

namespace {
bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// "closeup": the camera close behind the near base, where the figures wait in their outfits.
void close_on_base(ArenaPort* port) {
    auto* bridge = dynamic_cast<ArenaBridge*>(port);
    if (!bridge || !bridge->view() || !bridge->view()->arena().camera) return;
    auto& camera = *bridge->view()->arena().camera;
    camera.orthographic = false;
    camera.fov_y_degrees = 30;
    camera.look_at_from({5.5f, 3.2f, 13.5f}, {0, 1.3f, 20.5f});
}
} // namespace

void Main::run_test_mode() {
    // A screen may own a mode by registering the action "qa:<mode>"; the others open the page or
    // match state named by the mode.
    if (qa_mode == "menu") return;
    // "mode=value": the mode's action reads its value from qa_mode.
    if (auto fn =
            ActionTag::get(this, QString::fromStdString("qa:" + qa_mode.substr(0, qa_mode.find('='))))) {
        fn();
        return;
    }
    if (qa_mode == "library") {
        show_layout_library();
    } else if (qa_mode == "editor") {
        show_editor(1);
    } else if (qa_mode == "tutorial") {
        start_match(true);
    } else if (qa_mode == "tutorial-live") {
        // The tutorial at its launch step, started at once: the point is live at step 7.
        start_match(true);
        if (Tutorial* t = touch_ui ? touch_ui->training() : nullptr) {
            t->enter(5);
            t->next();
        }
    } else if (qa_mode == "varaude-base") {
        start_match(false);
        prep_edit = "base";
        selected = 1;
        build_sidebar();
        refresh_ui();
    } else if (qa_mode == "emotes") {
        start_match(false);
        MatchEmotes::picker(*this);
    } else if (ends_with(qa_mode, "interaction")) {
        start_match(false);
        defer([this] { test_interactions(); });
    } else {
        start_match(false);
        Simulation* s = sim ? sim->simulation() : nullptr;
        if (s && ends_with(qa_mode, "live") && s->phase == "prep") s->begin_point();
    }
}

void Main::count_capture_frame() {
    if (qa_mode.empty() || ends_with(qa_mode, "interaction") || qa_mode.rfind("taps=", 0) == 0 ||
        capture_path.empty() || captured)
        return;
    ++qa_frames;
    if (qa_frames < CAPTURE_FRAMES) return;
    // A live mode waits for 7 s of point time, or for the end of a shorter point.
    if (ends_with(qa_mode, "live") && !(sim && (sim->point_time() >= 7.0 || sim->phase() == "point_end" ||
                                                sim->phase() == "match_end")))
        return;
    // The picture waits for the game API calls under way, at most API_CAPTURE_WAIT seconds.
    if ((online && online->api_busy() > 0) || (updater && updater->busy())) {
        if (api_wait_since < 0) api_wait_since = elapsed;
        if (elapsed - api_wait_since < API_CAPTURE_WAIT) return;
    }
    captured = true;
    if (qa_mode == "closeup") close_on_base(arena.get());
    defer([this] { capture(); });
}

bool Main::check_capture_timeout() {
    if (qa_mode.empty() || capture_path.empty() || captured) return false;
    if (qa_clock_.isValid() && qa_clock_.elapsed() < static_cast<qint64>(CAPTURE_TIMEOUT * 1000))
        return false;
    if (!qa_clock_.isValid()) {
        qa_clock_.start();
        return false;
    }
    std::printf("QA_TIMEOUT\n");
    std::fflush(stdout);
    qa_timed_out = true;
    captured = true;
    defer([this] { capture(); });
    return true;
}

void Main::capture() {
    // Wait until the frame has been drawn (with a display), then take the window's picture.
    auto finish = [this] {
        const int result = Capture::save_png(Capture::grab(window_), QString::fromStdString(capture_path));
        std::printf("CAPTURE %s %d\n", capture_path.c_str(), result);
        std::printf("QA_PHASE %s\n", sim ? sim->phase().c_str() : "menu");
        std::printf("QA_FPS %d\n", static_cast<int>(std::lround(frames_->fps())));
        std::fflush(stdout);
        quit((result == 0 && qa_failures == 0 && !data_failed_ && !qa_timed_out) ? 0 : 1);
    };
    if (Display::headless() || !window_->isVisible()) {
        finish();
        return;
    }
    const long mark = canvas_->frames_drawn();
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = connect(canvas_, &Canvas::painted, this, [this, mark, conn, finish] {
        if (canvas_->frames_drawn() <= mark) return;
        disconnect(*conn);
        // Grab after the paint pass has finished.
        defer(finish);
    });
    canvas_->update();
}

} // namespace velkora
