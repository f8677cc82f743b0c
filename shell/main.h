#pragma once
// The main object: the root of the program's interface, created once at start and alive until
// exit. It owns the match data, the club, the strategy book, the audio and the service nodes,
// shows one page at a time (`scene_ui`) with at most one modal over it (`modal`), and runs the
// frame loop. Screens and services reach it as `game`.
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data.h"
#include "engine/strategies.h"
#include "platform/qt/frame_driver.h"
#include "platform/qt/style_box.h"
#include "ravu/ravu.h"
#include "shell/arena_port.h"
#include "shell/audio_port.h"
#include "shell/kit_palette.h"
#include "shell/match_screen_port.h"
#include "shell/net_port.h"
#include "shell/preferences.h"
#include "shell/service_set.h"
#include "shell/sim_port.h"

class QLabel;
class QKeyEvent;
class QLockFile;
class QWidget;

namespace velkora {

class Canvas;
class CardReorder;
class Simulation;
class KitPanel;
class LoadingStatus;
class MatchWarmup;
class MenuButton;
class NetworkLoop;
class PointEndCue;
class ShellUpdater;
class TouchScroller;

class Main : public QObject, public PreferenceState {
    Q_OBJECT
public:
    using Callback = std::function<void()>;
    using Task = std::function<void(Callback done)>;
    // Builds a page inside `scene_ui` (the home page and the other page kinds).
    using PageFactory = std::function<QWidget*(Main& game, QWidget* scene_ui)>;

    struct Options {
        std::vector<std::string> args; // the program's own arguments, without the program name
        FrameDriver::Clock clock;      // monotonic seconds; empty for the steady clock
        bool run_timer = true;         // false: tests drive frames with frames()->tick()
        bool show_window = true;
    };

    static constexpr const char* VERSION = VELKORA_VERSION; // the build's project version
    static constexpr double STEP = 1.0 / 60.0;
    static constexpr double ACCUMULATOR_CAP = 0.25;
    static constexpr double STEP_MARGIN = 0.0000001;
    static constexpr double ARENA_DT_CAP = 0.05;
    static constexpr double REFRESH_PERIOD = 0.12;
    static constexpr int CAPTURE_FRAMES = 90;
    static constexpr double API_CAPTURE_WAIT = 10.0;
    // A capture run not triggered after this many seconds captures anyway and fails.
    static constexpr double CAPTURE_TIMEOUT = 120.0;

    explicit Main(Options options);
    ~Main() override;

    // The lock file of the data folder, held while the game runs on it.
    static constexpr const char* LOCK_FILE = "velkora-ravu.lock";

    // The start-up sequence; false when the data files failed (the error page is shown), or when
    // the game already runs on this data folder and a friend link was handed over to it (the
    // program then exits with 0).
    bool start();
    bool data_failed() const { return data_failed_; }

    // ---- Members read and written by other components ----
    MatchData data;
    Ravu ravu;
    StrategyBook strategies;
    std::unique_ptr<ServiceSet> online; // the service nodes of start-up
    // The self-update (Android and Windows; elsewhere only in the update test modes), or null.
    std::unique_ptr<ShellUpdater> updater;
    QPointer<QWidget> scene_ui;
    QPointer<QWidget> modal;
    bool menu_open = false;
    QPointer<QWidget> home_menu, ravu_ui, online_ui, editor;
    std::string layout_return_page = "menu";
    std::string menu_music_context = "home";
    std::unique_ptr<SimPort> sim;
    std::unique_ptr<NetPort> net;
    // Makes the match connection of a join (the protocol's; tests put a fake in).
    using NetFactory = std::function<std::unique_ptr<NetPort>()>;
    NetFactory net_factory;
    bool network_lobby = false; // true while `network_wait` is the open modal
    QPointer<QWidget> network_wait;
    std::string network_room_id;
    QPointer<QWidget> network_next_button;
    std::unique_ptr<ArenaPort> arena;
    std::unique_ptr<MatchScreenPort> touch_ui;
    std::vector<QPointer<QWidget>> cards;
    QPointer<CardReorder> card_reorder; // the match page's card reorderer
    // The buttons acting on the selected player ("shoot", "dump", "power"), filled by the match screen.
    std::map<std::string, QPointer<MenuButton>> selected_controls;
    bool help_mode = false;
    int selected = 0;
    std::string action = "fire";
    std::string prep_edit = "route";
    std::string sidebar_phase;
    std::map<std::string, QPointer<QLabel>> labels;
    QPointer<QLabel> notice_label;
    double notice_until = 0;
    std::vector<std::string> feed;
    nlohmann::json click_pos = nlohmann::json::array({0.0, 0.0});
    std::string click_kind = "move";
    double click_life = 0;
    double simulation_accumulator = 0;
    double elapsed = 0;
    double refresh_time = 0;
    nlohmann::json strategy_current = nlohmann::json::object();
    int strategy_index = 0;
    int strategy_point = -1;
    // A test mode's plan edits by layout key and plan index, kept for the run (nothing is stored).
    nlohmann::json test_plans = nlohmann::json::object();
    int start_buzzer_point = -1;
    long long start_buzzer_usec = 0;
    nlohmann::json career_context = nlohmann::json::object();
    bool match_saved = false;
    QFont font, bold;
    std::unique_ptr<AudioPort> audio;
    // Reloads of the local side already cued this point ("id:serial"), and that point ("match:n").
    std::set<std::string> reload_notice_seen;
    std::string reload_notice_point;
    // The towel cue and the match warm-up, created with the main object.
    std::unique_ptr<PointEndCue> point_end_cue;
    std::unique_ptr<MatchWarmup> match_warmup;
    std::string qa_mode;
    std::string capture_path;
    bool captured = false;
    int qa_frames = 0;
    double api_wait_since = -1; // when the capture began to wait for the game API
    int qa_failures = 0;
    bool qa_timed_out = false;
    nlohmann::ordered_json ui_checks = nlohmann::ordered_json::array(); // the self-test's UiCheck list
    QPointer<LoadingStatus> loading_status; // the "loading_status" tag
    QPointer<QWidget> reward_receipt;       // the reward popup on screen
    PageFactory home_page_factory;          // the home page (set by the program; none: a bare page)
    nlohmann::json practice_plans = nlohmann::json::array();      // the tutorial's three plans
    nlohmann::json league_layout_order = nlohmann::json::array(); // layout ids of the league rounds

    // Pages and modals of later screens, opened by name ("ravu", "online", "account", "shop",
    // "league", "art_lab", "editor", "captain_image", "xp_rewards", "tactical_challenges",
    // "daily_claim", "daily"); a name without an opener leads nowhere.
    using Opener = std::function<void(const nlohmann::json& args)>;
    std::map<std::string, Opener> openers;
    bool has_opener(const std::string& name) const { return openers.count(name) > 0; }
    // False when nothing is registered under `name`.
    bool open(const std::string& name, const nlohmann::json& args = nlohmann::json::object());
    // Builds the match screen of a started match in `scene_ui`; false when the page was replaced
    // meanwhile. The default plays the match headless on a plain page.
    using MatchScreenFactory = std::function<bool(Main& game)>;
    MatchScreenFactory match_screen_factory;
    // Makes the program's sound at start-up; none: the silent stand-in (tests).
    using AudioFactory = std::function<std::unique_ptr<AudioPort>(Main& game)>;
    AudioFactory audio_factory;

    // ---- UI kit ----
    static const QColor BG, PANEL, TEXT, MUTED, TEAL, GOLD, CORAL;
    bool light_look() const { return !sim || menu_open; }
    QColor menu_surface(const QColor& c) const { return KitPalette::menu_surface(c, light_look()); }
    QColor menu_ink(const QColor& c, bool strong = false) const {
        return KitPalette::menu_ink(c, light_look(), strong);
    }
    StyleBox style(const QColor& color, const QColor& border = Qt::transparent, double radius = 12) const;
    KitPanel* panel(QWidget* parent, const QRectF& rect, const QColor& color = PANEL,
                    const QColor& border = QColor(0x26, 0x42, 0x4d));
    QLabel* label(QWidget* parent, const QString& text, const QRectF& rect, double size = 16,
                  const QColor& color = TEXT, bool strong = false);
    QLabel* paragraph(QWidget* parent, const QString& text, const QRectF& rect, double size = 15,
                      const QColor& color = MUTED);
    // `heavy`: the callback is a heavy opener and runs under the loading overlay.
    MenuButton* button(QWidget* parent, const QString& text, const QRectF& rect, Callback callback,
                       bool primary = false, bool heavy = false);
    void compact_card_button(MenuButton* b, const QSizeF& size);
    // A vertical touch scroller at `rect`; fill its content() and set_content_size.
    TouchScroller* touch_scroller(QWidget* parent, const QRectF& rect);
    void wipe_children(QWidget* node);
    void toast(const std::string& text);
    // Imports an online club's players as a linked team; on refusal toasts the club's error.
    bool import_ravu_players(const nlohmann::json& players, const std::string& name, const nlohmann::json& source);
    // Pushes identity changes to the running match's players and redraws every portrait card.
    void refresh_portraits();
    // A menu page's notice line: a pill that shows each toast for 3.5 s (it becomes notice_label).
    QLabel* notice_line(QWidget* parent, const QRectF& rect);
    QWidget* modal_base(const QString& title, double height = 510);
    QWidget* mobile_modal(const QString& title);
    void close_modal();
    void fit_portrait_panel(QWidget* panel);

    // ---- Pages ----
    void clear_scene();
    void load_screen(Task task);
    void load_screen(Callback task);
    void show_menu();
    void reload_layouts();
    void return_to_home_page(const std::string& page = "menu");
    void return_from_screen();
    void open_layout_picker(const std::string& origin = "menu");
    void leave_layout_picker();
    void show_ravu(const std::string& section = "team", const std::string& return_page = "menu");
    void show_online(const std::string& section = "friends", const std::string& return_page = "menu");
    void show_account();
    void show_team_catalog(const std::string& origin = "team");
    void stop_network();
    // Joins a room handed by the online page (`OnlineRoom`: room, address, port, ticket).
    void join_online_room(const nlohmann::json& room);
    void show_network_wait();
    // Diagnostic file, home page, then the "CONNEXION INTERROMPUE" modal.
    void network_error(const std::string& message);
    // The `NetworkDiagnostic` of the connection and the match as they stand.
    nlohmann::ordered_json network_diagnostic(const std::string& message) const;
    std::string last_diagnostic; // its compact text, for the clipboard
    // Window and content scaling; the first argument has no effect (portrait always).
    void configure_display(bool portrait, bool full_bleed = false);
    // What the API client, the remote configuration and the official layouts read of the shell.
    void bind_online_services();
    // After a cloud save was installed: the strategy book, the layouts, the preferences and the
    // home page read the new files.
    void reload_after_restore();

    // ---- Match launch and layout catalogue ----
    // False when the match did not start (the reason is shown); a running match is then untouched
    // unless the layout itself failed.
    bool start_match(bool tutorial, bool online = false);
    bool start_career_match();
    // Close the modal, then start the match (menus run these under the loading overlay).
    void launch_match(bool tutorial = false);
    void launch_career_match();
    void leave_match();
    // The art preview page under the loading overlay; `done` runs once its page is built.
    void show_art_lab(Callback done = {});
    // What a page opener that builds over several frames calls once built (set by show_art_lab).
    Callback take_setup_done() { return std::exchange(setup_done_, nullptr); }
    void load_strategy(int index);
    void merge_layout(const nlohmann::json& layout);
    void choose_layout(const std::string& id);
    bool can_edit_official_layouts() const;
    void refresh_layout_access(QWidget* view);
    void show_layout_library(bool refresh_access = true);
    void show_editor(int index = -1);
    // A layout's id as text ("" when it has none).
    static std::string layout_id_text(const nlohmann::json& layout);
    // The layout at `selected_layout`, or an empty map.
    nlohmann::json selected_layout_record() const;
    void show_result();
    void pause_menu();
    void show_help();
    void show_settings();
    void refresh_ui();
    void build_sidebar();

    // ---- Frame loop ----
    void process(double dt); // the per-frame callback
    // On Android, one second later: the runtime line and the first-launch home-shortcut offer.
    void offer_home_shortcut();
    // The match connection's tick, run by the network loop before the frame callback.
    void update_network(double dt);
    void advance_local_simulation(double dt);
    // The loader sound when a player of the local side starts a reload (live, no modal).
    void check_reload_cues();
    void dispatch_event(const nlohmann::json& event);
    bool processing() const { return processing_; }
    void set_processing(bool on) { processing_ = on; }
    bool warmup_active() const;

    // ---- Preferences, keys, back ----
    std::filesystem::path profile_path() const;
    std::filesystem::path music_path() const;
    void load_preferences();
    // False when "profil.json" could not be written (a warning is printed).
    bool save_preferences();
    // True when the key was consumed.
    bool handle_key(int key, quint32 native_scan, Qt::KeyboardModifiers mods, bool repeat);
    void navigate_back();
    void toggle_fullscreen();
    void select_player(int slot);
    // The user's match commands and orders (the simulation, or the connection in a network match).
    bool issue(const std::string& kind, int slot = 0, const nlohmann::json& value = nullptr);
    bool give_order(int slot, const std::string& kind,
                    const nlohmann::json& pos = nlohmann::json::array({0.0, 0.0}), int target = -1);
    std::string strategy_key() const;
    bool edit_strategy(const std::string& kind, int slot, const nlohmann::json& value);
    double start_timing_offset() const;
    Simulation* engine_sim() const;
    bool network_match() const;
    void set_action(const std::string& kind);
    bool field_click(const nlohmann::json& pos, Qt::MouseButton button = Qt::LeftButton, int target = -1);
    bool start_place_click(int seat);
    void activate_power(int slot);
    bool apply_card_order(int slot, const nlohmann::json& order);
    // The enabled states of the selected player's dump and power buttons and the power's tooltip.
    void refresh_selected_controls();
    // The card reorderer of the match page, created once per page.
    void install_card_reorder();
    // Border styles of a deck card from its chosen flag.
    void style_selected_card(MenuButton* card, bool chosen);
    // The plan picker modal (preparation only).
    void show_strategy_picker();
    // The cancel mark beside a plan button ("route" for OBSTACLE, "lane" for PRÉ-BUNK); slot −1
    // stands for the selected player.
    MenuButton* add_plan_cancel(QWidget* parent, MenuButton* button, int slot, const std::string& kind,
                                const QPointF& at, const QSizeF& dimensions);
    void refresh_plan_action(MenuButton* button, int slot, const std::string& kind);

    // ---- Test modes ----
    void capture();
    // The interface self-test of the interaction modes: it drives the match screen with input
    // events, records its checks, prints them and captures (or quits without a capture path).
    void test_interactions();
    // A mouse press and release at a window point, then two frames.
    void test_click(const QPointF& point, Qt::MouseButton button = Qt::LeftButton);
    // A key press and release with a logical and a physical code, then one frame.
    void test_key(int logical, quint32 physical = 0, bool shift = false,
                  Qt::KeyboardModifiers extra = Qt::NoModifier);
    // Depth first over the children in order: the first button whose text is `text`.
    static QWidget* find_button(QObject* node, const QString& text);
    // Clicks the button with that text; false (and a line on the error output) when absent.
    bool test_button(const QString& text);
    // Records one check; false when it failed.
    bool ui_check(const std::string& test, bool ok);
    // Runs frames until `done` holds or `limit` wall-clock seconds passed; false on the limit.
    bool test_wait(const std::function<bool()>& done, double limit = 15.0);
    void test_frames(int n);
    // The self-test's end: the report, the result lines, then the capture or the exit.
    void finish_interactions();

    // ---- Platform ----
    Canvas* canvas() const { return canvas_; }
    QWidget* window() const { return window_; }
    FrameDriver* frames() const { return frames_; }
    int exit_code() const { return exit_code_; }
    bool quit_requested() const { return quit_requested_; }
    void quit(int code);
    // Runs `fn` one idle step later, unless the main object is gone by then.
    void defer(Callback fn);

signals:
    void quitting(int code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply_theme();
    void show_startup_error();
    void read_switches();
    // True when another game holds the data folder and a --friend= start gave its link to it.
    bool hand_over_to_running_game();
    void run_test_mode();
    void count_capture_frame();
    // True when the capture was started because the run timed out.
    bool check_capture_timeout();
    QElapsedTimer qa_clock_;
    void on_frame(double dt);

    Options options_;
    QWidget* window_ = nullptr;
    Canvas* canvas_ = nullptr;
    FrameDriver* frames_ = nullptr;
    NetworkLoop* network_loop_ = nullptr;
    bool processing_ = true;
    bool data_failed_ = false;
    bool started_ = false;
    bool quit_requested_ = false;
    int exit_code_ = 0;
    Callback setup_done_;
    std::unique_ptr<QLockFile> instance_lock_;
};

} // namespace velkora
