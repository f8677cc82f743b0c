// Pages: one at a time in `scene_ui`, the loading overlay, and the way back to the home page.
#include <QLabel>

#include "platform/qt/canvas.h"
#include "platform/qt/logical.h"
#include "shell/action_tag.h"
#include "shell/match/card_reorder.h"
#include "shell/loading_status.h"
#include "shell/main.h"
#include "shell/match/match_warmup.h"
#include "shell/match/point_end_cue.h"

namespace velkora {

namespace {
void drop(QWidget* w) {
    if (!w) return;
    w->hide();
    w->deleteLater(); // freed at the end of the frame
}
} // namespace

void Main::clear_scene() {
    // 1-3. The match view, the card reorderer, the cues and the tutorial.
    if (card_reorder) card_reorder->cancel();
    if (point_end_cue) point_end_cue->cancel();
    if (match_warmup) match_warmup->cancel();
    help_mode = false;
    simulation_accumulator = 0;
    if (audio) audio->reset_callouts();
    // 4.
    notice_label = nullptr;
    editor = nullptr;
    ravu_ui = nullptr;
    touch_ui.reset();
    // 5.
    drop(scene_ui);
    if (modal) canvas_->free_layer(modal);
    modal = nullptr;
    // 6. A fresh page root of 450 x 900.
    auto* page = new QWidget(canvas_->frame());
    page->setObjectName(QStringLiteral("SceneUi"));
    Logical::place(page, QRectF(0, 0, 450, 900));
    page->show();
    scene_ui = page;
    // 7.
    if (loading_status) loading_status->scene_changed(page);
    // 8.
    labels.clear();
    cards.clear();
    menu_open = false;
    sidebar_phase.clear();
    arena.reset();
}

void Main::load_screen(Task task) {
    LoadingStatus::run(*this, std::move(task));
}

void Main::load_screen(Callback task) {
    load_screen(Task([task = std::move(task)](Callback done) {
        if (task) task();
        done();
    }));
}

void Main::show_menu() {
    menu_music_context = "home";
    layout_return_page = "menu";
    career_context = json::object();
    reload_layouts();
    configure_display(true);
    stop_network();
    clear_scene();
    sim.reset();
    canvas_->set_backdrop(menu_surface(BG));
    home_menu = home_page_factory ? home_page_factory(*this, scene_ui) : nullptr;
}

void Main::return_to_home_page(const std::string& page_name) {
    const std::string page = page_name; // show_menu resets members a caller may have passed
    show_menu();
    if (page == "league") {
        open("league");
    } else if (page == "friends") {
        show_online("friends", "modes");
    } else if (page == "team") {
        show_ravu("team");
    } else if (page == "account") {
        show_account();
    } else if (home_menu && (page == "friendly" || page == "modes" || page == "shop")) {
        // The home page's own modals.
        if (auto fn = ActionTag::get(home_menu, QString::fromStdString("open:" + page))) fn();
    }
}

void Main::return_from_screen() {
    if (auto fn = ActionTag::get(scene_ui, QStringLiteral("back_action"))) {
        fn();
        return;
    }
    show_menu();
}

void Main::open_layout_picker(const std::string& origin) {
    layout_return_page = origin;
    show_layout_library();
}

bool Main::open(const std::string& name, const json& args) {
    const auto it = openers.find(name);
    if (it == openers.end() || !it->second) return false;
    const Opener fn = it->second; // the opener may replace the table
    fn(args);
    return true;
}

void Main::show_ravu(const std::string& section, const std::string& return_page) {
    menu_music_context = "home";
    configure_display(true); // a club page after a match is letterboxed again
    open("ravu", {{"section", section}, {"return_page", return_page}});
}

void Main::show_online(const std::string& section, const std::string& return_page) {
    if (!has_opener("online")) return;
    menu_music_context = section == "account" ? "home" : "online";
    stop_network();
    open("online", {{"section", section}, {"return_page", return_page}});
}

void Main::show_account() {
    show_online("account");
}

void Main::show_team_catalog(const std::string& origin) {
    show_online("teams", origin);
}

void Main::stop_network() {
    const std::string room = network_room_id;
    network_room_id.clear();
    if (net) net->close();
    // The room's end is told to the game API without waiting for its answer.
    if (!room.empty() && online && online->client && !online->client->token.empty())
        online->client->request("/rooms/close", {{"room", room}}, [](const nlohmann::json&) {});
    net.reset();
    network_lobby = false;
}

void Main::leave_layout_picker() {
    return_to_home_page(layout_return_page);
}

void Main::show_result() {
    // The towel cue calls back when it ends.
    if (point_end_cue && point_end_cue->active && point_end_cue->present_result) return;
    if (help_mode && touch_ui && touch_ui->has_tutorial()) {
        touch_ui->tutorial_point_ended();
        return;
    }
    // The result modal of the menu screens when installed, else the match screen's own.
    if (auto fn = ActionTag::get(this, QStringLiteral("result")))
        fn();
    else if (touch_ui)
        touch_ui->show_result();
}

void Main::pause_menu() {
    if (auto fn = ActionTag::get(this, QStringLiteral("pause_menu"))) fn();
}

void Main::show_help() {
    if (auto fn = ActionTag::get(this, QStringLiteral("show_help"))) fn();
}

void Main::show_settings() {
    if (auto fn = ActionTag::get(this, QStringLiteral("show_settings"))) fn();
}

void Main::refresh_ui() {
    if (sim && touch_ui) touch_ui->refresh();
}

void Main::build_sidebar() {
    if (!sim || !touch_ui) return;
    const std::string phase = sim->phase();
    touch_ui->build_controls(phase);
    sidebar_phase = phase;
}

} // namespace velkora
