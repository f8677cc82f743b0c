#pragma once
// The match screen until the touch match screen lands: a plain page over a match that the frame
// loop plays headless. It shows the score, the clock and the players on a miniature of the field;
// its start plans come from the strategy book (or the layout's own plans), its one button starts
// the point, goes to the next point and leaves at the end, and the side's last survivor gets the
// coach's short orders the simulation waits for.
#include <QPointer>
#include <array>
#include <string>

#include "shell/match_screen_port.h"

class QLabel;
class QWidget;

namespace velkora {

class Main;
class MenuButton;
class LayoutThumbnail;
class Simulation;

class MatchStandIn : public MatchScreenPort {
public:
    // The default match screen factory: builds the page in `scene_ui` and takes its place as the
    // match screen, with an arena that draws nothing.
    static bool build(Main& game);

    explicit MatchStandIn(Main& game);

    void build_controls(const std::string& phase) override;
    void refresh() override;
    void load_strategy(int index) override;
    void show_result() override;
    bool issue(const std::string& kind, int slot) override;
    void select_player(int slot) override;

    // The French line of a phase.
    static QString phase_text(const std::string& phase);
    // What the action button reads in a phase ("" when it is hidden).
    static QString action_text(const std::string& phase);

private:
    Simulation* engine() const;
    void act();
    void sync_button();

    Main& game_;
    QPointer<QWidget> page_;
    QPointer<QLabel> point_, clock_, home_, away_, score_, status_;
    QPointer<LayoutThumbnail> field_;
    QPointer<MenuButton> action_;
    std::string shown_phase_;
    std::array<double, 2> next_order_{0.0, 0.0};
};

} // namespace velkora
