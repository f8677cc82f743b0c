#pragma once
// The guided demonstration match: seventeen steps in a panel over the touch match screen while a
// real point is played against a side that never shoots. The layer covers the window and lets
// every touch through (it only draws the pulsing frame around the control a step is about and the
// gesture mark); its panel, a sibling widget above it, catches the touches that land on it.
#include <QLabel>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "engine/data.h"
#include "engine/vec.h"
#include "shell/kit_panel.h"
#include "shell/menu_button.h"

namespace velkora {

class Main;
class Simulation;
struct Rules;

class Tutorial : public QWidget {
    Q_OBJECT
public:
    struct Step {
        const char* title;
        const char* body; // step 12 takes the loader, the pod count and the pod size
    };
    static constexpr int COUNT = 17;
    static const std::array<Step, COUNT> STEPS;
    static constexpr double PANEL_W = 426, PANEL_TOP = 52, BAR_H = 52;
    static constexpr double GESTURE_SECONDS = 1.1, VARIANT_PAUSE = 0.65;

    // The match data of the demonstration: fresh data files, the running game's layouts, both
    // sides the starter roster, "ÉQUIPE DÉMO" against "ENTRAÎNEMENT".
    static MatchData practice_data(const MatchData& source);
    // The body of step `index` with its figures filled from the rules.
    static QString body(int index, const Rules& rules);
    // The obstacle a move demonstration aims at for player `slot` of the user's side.
    static Vec2 useful_obstacle(const Simulation& s, int slot, bool forward);
    // Holds the computer's initiative for one frame (and the match clock).
    static void freeze(Simulation& s);

    Tutorial(Main& game, QWidget* parent);
    ~Tutorial() override;

    void setup();
    void enter(int index);
    void next();
    void before_frame();
    void selected_manually();
    void minimize();
    void point_ended();
    void demonstrate();
    void set_folded(bool on);
    // The framed control's outline in the layer's pixels; empty when the step frames nothing.
    QRectF target_rect() const;
    QWidget* target_control() const;
    // Sets the gesture mark at a point of the layer (pixels).
    void mark(const QPointF& at);
    // The current step's check.
    bool check();

    // ---- State ----
    int step = 0;
    std::set<int> plans_seen{0};
    bool complete = false;
    int moves_before = 0;
    bool manual_selection = false;
    QPointF gesture;
    double gesture_life = 0;
    double pulse = 0;
    bool demo_busy = false;
    bool folded = false;

    // ---- Parts, for the screen and the tests ----
    KitPanel* panel() const { return panel_; }
    MenuButton* next_button() const { return next_; }
    MenuButton* gesture_button() const { return gesture_; }
    MenuButton* fold_button() const { return fold_; }
    MenuButton* quit_button() const { return quit_; }
    QLabel* progress_label() const { return progress_; }
    QLabel* title_label() const { return title_; }
    QLabel* body_label() const { return body_; }
    bool checked() const { return checked_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void frame(double dt);
    void layout_panel();
    void position_panel();
    void refresh_captions();
    bool current() const; // still the running match's tutorial
    Simulation* sim() const;
    // The centre of a widget in the layer's pixels.
    QPointF centre_of(const QWidget* w) const;
    // Marks the field point the overlay projects for (x, y).
    void mark_field(Vec2 at);
    void run_variants(double dt);

    Main& game_;
    QPointer<KitPanel> panel_;
    QPointer<QLabel> progress_, title_, body_;
    QPointer<MenuButton> fold_, quit_, gesture_, next_;
    bool checked_ = false;     // "SUIVANT ✓" shown until the step changes
    double body_height_ = 196; // the open panel's body height for the current step
    // The variants demonstration: the plans still to put in force and the pause before the next.
    std::vector<int> variants_;
    double variant_wait_ = 0;
    int generation_ = 0; // grows at every step and every demonstration
    int variant_generation_ = -1;
    QPointer<QWidget> variant_page_;
};

} // namespace velkora
