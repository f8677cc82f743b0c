#pragma once
// The portrait match screen: header, the 3D field with its overlay, notice and status lines, the
// command row of the phase, the start-timing control, the ammo button, the deck of five player
// cards and the result modal. A 450 px column centred in the window; a wider or taller window
// widens the field and the backdrops. Everything the user decides goes through the main object.
#include <QLabel>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "shell/match/field_overlay.h"
#include "shell/match/tutorial.h"
#include "shell/match_screen_port.h"
#include "shell/menu_button.h"
#include "view3d/arena_view.h"

class QLabel;
class QWidget;

namespace velkora {

class Main;
class Simulation;
struct SimPlayer;
class MatchDeck;

class TouchMatchScreen : public MatchScreenPort {
public:
    static constexpr double HEADER = 42, COLUMN = 450, MIN_H = 900;

    // The match screen factory: builds the screen in `scene_ui` with a real 3D arena.
    static bool build(Main& game);
    // Makes this screen the program's match screen and registers the arena test mode ("qa:arena").
    static void install(Main& game);

    explicit TouchMatchScreen(Main& game);
    ~TouchMatchScreen() override;

    void build_controls(const std::string& phase) override;
    void refresh() override;
    void reorder_cards() override;
    void overlay_redraw() override;
    void overlay_player_impact(const nlohmann::json& pos) override;
    void load_strategy(int index) override;
    void show_result() override;
    bool issue(const std::string& kind, int slot) override;
    void select_player(int slot) override;
    void cancel_live_pointer() override;
    void cancel_pending_tap() override;
    bool has_tutorial() const override { return !training_.isNull(); }
    Tutorial* training() const override { return training_; }
    void add_tutorial() override;
    void tutorial_before_frame() override;
    void tutorial_point_ended() override;

    // Lays the screen out for the window size and fits the camera.
    void reflow();
    // The screen's button kind (fires on touch-down), also for the tutorial.
    MenuButton* tap_button(QWidget* parent, const QString& text, const QRectF& rect, std::function<void()> fn,
                           bool primary = false);
    void submit_start();
    void refresh_start();

    FieldOverlay* overlay() const { return overlay_; }
    ArenaView* view() const { return view_; }
    // "ready", "start", "base", "plan", "emote", "ammo", "menu", a mode kind ("route", "lane",
    // "move", "fire"), a mark ("mark:route", "mark:lane") or a selected control ("dump", "power",
    // "shoot").
    MenuButton* button(const std::string& name) const;
    MenuButton* card(int slot) const;
    QWidget* page() const { return page_; }
    QLabel* status_label() const { return status_; }
    QLabel* start_hint() const { return start_hint_; }
    QWidget* controls() const { return controls_; }
    // The status line text of the selected player.
    QString status_text() const;
    // The field viewport on the page (logical pixels) and the screen size of the last reflow.
    QRectF field_rect() const;
    QSizeF screen_size() const { return {w_, h_}; }
    double column_x() const { return dx_; }

private:
    // Builds the arena, in one call or one step per frame (cooperative); false when the screen
    // or its arena was replaced during the build.
    static bool build_arena(Main& game, TouchMatchScreen* self, bool cooperative);
    static void next_frame(Main& game);
    static constexpr int FRAME_MS = 16;
    Simulation* engine() const;
    bool prep_phase() const;
    void build_header();
    void build_prep_row();
    void build_live_row();
    void style_mode(MenuButton* b, bool current, bool set);
    void style_start(const QColor& color);
    void place_lower();
    void next_point();

    Main& game_;
    QPointer<QWidget> page_, header_band_, header_, controls_;
    QPointer<ArenaView> view_;
    QPointer<FieldOverlay> overlay_;
    QPointer<QLabel> hint_, score_, clock_, status_, start_hint_;
    QPointer<Tutorial> training_;
    QPointer<MenuButton> ready_, start_, plan_, base_, ammo_, emote_, menu_;
    std::map<std::string, QPointer<MenuButton>> mode_buttons_, marks_;
    std::unique_ptr<MatchDeck> deck_;
    std::string row_phase_;
    int start_point_ = -1;
    bool start_pending_ = false;
    QColor start_color_;
    int start_shown_ = -1; // last visibility of the start-timing control (-1: not yet)
    double notice_y_ = -1;
    // The notice line takes two lines before it cuts a toast; its last layout.
    static constexpr double NOTICE_LINE = 20, NOTICE_TWO_LINES = 36;
    static constexpr int NOTICE_FONT = 13, NOTICE_SMALL_FONT = 11;
    int fit_notice(QLabel* notice);
    static QStringList wrap_lines(const QFontMetrics& fm, const QString& text, int room);
    int notice_lines_ = 1;
    int notice_width_ = -1;
    QString notice_full_, notice_shown_;
    double last_elapsed_ = 0;
    QSizeF last_size_;
    double w_ = COLUMN, h_ = MIN_H, dx_ = 0;
    QSize view_size_;
    QMetaObject::Connection rescaled_;
    bool detached_ = false;
};

} // namespace velkora
