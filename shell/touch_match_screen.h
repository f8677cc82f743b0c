#pragma once
// The portrait match screen: header, the 3D field with its overlay, notice and status lines, the
// command row of the phase, the start-timing control, the deck of five player cards and the
// result modal. Everything the user decides goes through the main object's commands and orders.
#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "shell/field_overlay.h"
#include "shell/match_screen_port.h"
#include "shell/menu_button.h"
#include "view3d/arena_view.h"

class QLabel;
class QWidget;

namespace velkora {

class Main;
class Simulation;
class MatchDeck;

class TouchMatchScreen : public MatchScreenPort {
public:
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
    void start_point_end_cue(bool show_result) override;
    bool issue(const std::string& kind, int slot) override;
    void select_player(int slot) override;
    void cancel_live_pointer() override;
    void cancel_pending_tap() override;

    FieldOverlay* overlay() const { return overlay_; }
    ArenaView* view() const { return view_; }
    MenuButton* button(const std::string& name) const;
    MenuButton* card(int slot) const;
    // The status line text of the selected player.
    QString status_text() const;
    // Where the field lies on the page (logical pixels).
    static constexpr double HEADER = 42, FIELD_H = 618;

private:
    Simulation* engine() const;
    MenuButton* tap_button(QWidget* parent, const QString& text, const QRectF& rect, std::function<void()> fn,
                           bool primary = false);
    void submit_start();
    void refresh_start();
    void next_point();

    Main& game_;
    QPointer<QWidget> page_, controls_;
    QPointer<ArenaView> view_;
    QPointer<FieldOverlay> overlay_;
    QPointer<QLabel> hint_, score_, clock_, status_;
    QPointer<MenuButton> ready_, start_, plan_, base_;
    std::map<std::string, QPointer<MenuButton>> buttons_;
    std::unique_ptr<MatchDeck> deck_;
    std::string row_phase_;
    int start_point_ = -1;
    bool start_pending_ = false;
    double last_elapsed_ = 0;
    QSize view_size_;
    bool detached_ = false;
};

} // namespace velkora
