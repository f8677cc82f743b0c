// The plan picker and the marks beside the plan buttons.
#include <QLabel>

#include "engine/simulation.h"
#include "engine/strategies.h"
#include "platform/qt/capture.h"
#include "platform/qt/logical.h"
#include "shell/kit_panel.h"
#include "shell/menu_button.h"
#include "shell/match/touch_match_screen.h"
#include "touch_fixture.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

// Shared lookups for the picker tests and the mark tests, both of which drive real buttons against
// a running simulation.
class PlanControls : public MatchCommandTest {
protected:
    MenuButton* find(QWidget* root, const QString& text) {
        for (MenuButton* b : root->findChildren<MenuButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    // Null when no modal is open. The panel is looked up again after each opening, since a choice
    // closes the modal it belonged to.
    QWidget* picker_panel() {
        return game->modal ? game->modal->findChild<KitPanel*>(QStringLiteral("ModalPanel")) : nullptr;
    }
};

TEST_F(PlanControls, PickerChoosesAPlanOrEmptiesTheCurrentOne) {
    Simulation& s = start();
    ASSERT_EQ(s.phase, "prep");
    // Kept to read the stored plans directly later on, apart from the current plan that the game
    // is editing.
    const std::string key = game->strategy_key();
    ASSERT_TRUE(game->issue("plan", 1, json::array({10.0, 12.0}))); // plan 1 gets a route

    game->show_strategy_picker();
    QWidget* p = picker_panel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Logical::rect(p), QRectF(12, 210, 660, 465));
    // The panel is laid out 660 wide and shown 426 wide, a scale of about 0.645, so its 465 of
    // height take about 300.
    EXPECT_DOUBLE_EQ(Logical::own_scale(p), 426.0 / 660.0);
    MenuButton* plans[3] = {find(p, "PLAN 1"), find(p, "PLAN 2"), find(p, "PLAN 3")};
    for (MenuButton* b : plans)
        ASSERT_NE(b, nullptr);
    ASSERT_NE(find(p, "VIDER CE PLAN"), nullptr);
    ASSERT_NE(find(p, "RETOUR"), nullptr);
    // The button ends at 36 + 588 = 624, which leaves the same 36 on the right of the 660-wide
    // panel. Positions inside the panel are in its unscaled units.
    EXPECT_EQ(Logical::rect(plans[2]), QRectF(36, 220, 588, 55));
    // The current slot is the primary one.
    EXPECT_NE(plans[0]->box(MenuButton::Normal).fill, plans[1]->box(MenuButton::Normal).fill);
    EXPECT_EQ(plans[1]->box(MenuButton::Normal).fill, plans[2]->box(MenuButton::Normal).fill);

    // PLAN 2 makes the second stored plan current and closes.
    plans[1]->click();
    pump();
    // Slots count from 0, so PLAN 2 is index 1.
    EXPECT_EQ(game->strategy_index, 1);
    EXPECT_FALSE(game->modal);
    // The route given earlier is at points[1] of slot 0. Its absence here shows that the switch
    // loaded the other slot and did not carry the old orders along.
    EXPECT_TRUE(game->strategy_current["points"][1].is_null());
    // Gives slot 2 something to lose, so that emptying it can be told from doing nothing.
    ASSERT_TRUE(game->issue("plan", 3, json::array({10.0, 12.0})));

    // VIDER CE PLAN empties slot 2 only.
    game->show_strategy_picker();
    find(picker_panel(), "VIDER CE PLAN")->click();
    pump();
    EXPECT_FALSE(game->modal);
    EXPECT_EQ(game->strategy_index, 1);
    // Emptying reaches the stored slot and the simulation's own plan_set, while the route stored
    // in slot 0 stays.
    EXPECT_EQ(game->strategies.get_plan(key, 1), StrategyPlan::blank());
    EXPECT_FALSE(game->strategies.get_plan(key, 0)["points"][1].is_null());
    EXPECT_FALSE(s.plan_set[3]);

    // RETOUR only closes.
    game->show_strategy_picker();
    find(picker_panel(), "RETOUR")->click();
    pump();
    EXPECT_FALSE(game->modal);
    EXPECT_EQ(game->strategy_index, 1);

    // Outside preparation there is no picker.
    ASSERT_TRUE(game->issue("ready"));
    // After "ready" the phase is no longer preparation, so the call returns without opening a
    // modal.
    game->show_strategy_picker();
    EXPECT_FALSE(game->modal);
}

TEST_F(PlanControls, MarksFollowTheOrderAndClearIt) {
    Simulation& s = start();
    QWidget* row = game->scene_ui;
    struct Case {
        const char* kind;
        json value;
        QString tip;
    };
    const Case cases[] = {{"route", nullptr, QStringLiteral("Annuler l’obstacle")},
                          {"lane", nullptr, QStringLiteral("Annuler le pré-bunk")}};
    // The two lists run in step: index 0 is the route pair, index 1 the lane pair.
    std::vector<MenuButton*> buttons, marks;
    for (int i = 0; i < 2; ++i) {
        MenuButton* b =
            game->button(row, QStringLiteral("MODE"), QRectF(12 + 150.0 * i, 700, 138, 40), nullptr);
        // The -1 stands for whichever player is selected, as the later change of game->selected
        // shows. The mark ends where the full-width button ends: 118 + 32 = 12 + 138 = 150.
        MenuButton* m =
            game->add_plan_cancel(row, b, -1, cases[i].kind, QPointF(118 + 150.0 * i, 700), QSizeF(32, 40));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->toolTip(), cases[i].tip);
        buttons.push_back(b);
        marks.push_back(m);
    }
    // A button without a mark is left alone.
    MenuButton* plain = game->button(row, QStringLiteral("DÉPART"), QRectF(0, 0, 96, 40), nullptr);
    // A button that never got a mark keeps its text and width, so callers may refresh any button.
    game->refresh_plan_action(plain, -1, "route");
    EXPECT_EQ(plain->text(), QStringLiteral("DÉPART"));
    EXPECT_EQ(Logical::rect(plain).width(), 96);

    auto refresh = [&] {
        game->refresh_plan_action(buttons[0], -1, "route");
        game->refresh_plan_action(buttons[1], -1, "lane");
    };
    game->selected = 2;
    // With "base" as the mode, neither button is the current one, so the colours checked below
    // come from the orders alone.
    game->prep_edit = "base";
    refresh();
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("OBSTACLE"));
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("PRÉ-BUNK"));
    // The button gives up the mark's 32 and a gap of 6, leaving 100: it ends at 112 and the mark
    // starts at 118.
    EXPECT_EQ(Logical::rect(buttons[0]).width(), 138 - 32 - 6);
    for (MenuButton* m : marks) {
        EXPECT_EQ(m->text(), QStringLiteral("✕"));
        EXPECT_EQ(m->toolTip(), QStringLiteral("Aucun ordre attribué"));
        // A mark without an order stays enabled, because pressing it still selects the mode.
        EXPECT_TRUE(m->isEnabled());
    }

    // Orders set: ✓ on both marks, the buttons green.
    ASSERT_TRUE(game->issue("plan", 2, json::array({10.0, 12.0})));
    ASSERT_TRUE(game->issue("lane", 2, json::array({20.0, 30.0})));
    ASSERT_TRUE(s.plan_set[2]);
    refresh();
    for (MenuButton* m : marks) {
        EXPECT_EQ(m->text(), QStringLiteral("✓"));
        EXPECT_EQ(m->toolTip(), QStringLiteral("Annuler cet ordre"));
        EXPECT_EQ(m->font_color(MenuButton::Normal), QColor(0x49, 0xe3, 0x9a));
    }
    EXPECT_EQ(buttons[0]->box(MenuButton::Normal).fill, QColor(0x20, 0x5c, 0x4e));
    // Another player has neither order.
    game->selected = 0;
    refresh();
    EXPECT_EQ(marks[0]->text(), QStringLiteral("✕"));
    game->selected = 2;

    // Pressing the route mark clears only the route and makes "route" the mode.
    marks[0]->click();
    pump();
    // The order is held twice, in the simulation and in the current plan, and one press must clear
    // both.
    EXPECT_FALSE(s.plan_set[2]);
    EXPECT_TRUE(game->strategy_current["points"][2].is_null());
    // A fire plan with x at 0 or above is a zone that is set; a negative x means none. The lane
    // has therefore survived the route's removal.
    EXPECT_GE(s.fire_plans[2].x, 0.0);
    EXPECT_EQ(game->prep_edit, "route");
    refresh();
    EXPECT_EQ(marks[0]->text(), QStringLiteral("✕"));
    EXPECT_EQ(buttons[0]->box(MenuButton::Normal).fill, QColor(0xff, 0x85, 0x0d)); // the current mode
    // The lane mark clears the zone and running fire.
    marks[1]->click();
    pump();
    EXPECT_LT(s.fire_plans[2].x, 0.0);
    EXPECT_FALSE(game->strategy_current["run"][2].get<bool>());
    EXPECT_EQ(game->prep_edit, "lane");
    // A mark without an order only sets the mode.
    const json before = game->strategy_current;
    marks[0]->click();
    pump();
    EXPECT_EQ(game->prep_edit, "route");
    EXPECT_EQ(game->strategy_current, before);

    // Countdown: shown but disabled, pressing does nothing.
    ASSERT_TRUE(game->issue("plan", 2, json::array({10.0, 12.0})));
    ASSERT_TRUE(game->issue("ready"));
    // The phase change shows on the marks through this refresh: the countdown greys them out but
    // keeps them in place, so the buttons do not jump.
    refresh();
    EXPECT_FALSE(marks[0]->isHidden());
    EXPECT_FALSE(marks[0]->isEnabled());
    marks[0]->click();
    // The order outlives the press, so a plan can no longer be undone once the countdown runs.
    EXPECT_TRUE(s.plan_set[2]);
    // Live: hidden, the button has its full width back.
    live(s);
    refresh();
    EXPECT_TRUE(marks[0]->isHidden());
    EXPECT_EQ(Logical::rect(buttons[0]).width(), 138);
}

// Over the real match screen: the screen shows the chosen plan once the picker closes.
class PlanPickerOnScreen : public TouchMatchTest {};

TEST_F(PlanPickerOnScreen, ChoosingAPlanRefreshesTheScreen) {
    open_match(false);
    // The cast is unchecked and relies on open_match() having installed a TouchMatchScreen.
    auto& screen = static_cast<TouchMatchScreen&>(*game->touch_ui);
    game->show_strategy_picker();
    ASSERT_TRUE(game->modal);
    // Saves a picture when the variable names a folder; the checks do not depend on it. The frame
    // and the pumps let the new modal be drawn before the grab.
    if (const char* dir = std::getenv("VELKORA_MATCH_CAPTURES")) {
        pump();
        frame(0.02);
        pump();
        Capture::save_png(Capture::grab(game->window()), QString::fromUtf8(dir) + "/plan-picker.png");
    }
    MenuButton* three = nullptr;
    for (MenuButton* b : game->modal->findChildren<MenuButton*>())
        if (b->text() == QStringLiteral("PLAN 3")) three = b;
    ASSERT_NE(three, nullptr);
    three->click();
    pump();
    EXPECT_FALSE(game->modal);
    EXPECT_EQ(game->strategy_index, 2);
    ASSERT_NE(screen.button("plan"), nullptr);
    // The test makes no refresh call after the click, so the choice itself has to bring the
    // screen's button up to date.
    EXPECT_EQ(screen.button("plan")->text(), QStringLiteral("PLAN 3"));

    // A finger on the route mark of the screen clears the selected player's first obstacle.
    Simulation& s = *game->sim->simulation();
    ASSERT_TRUE(game->issue("plan", game->selected, json::array({10.0, 12.0})));
    // The order was issued in code, so the screen is refreshed here before its mark is read.
    game->refresh_ui();
    // The route button carries its mark as a QObject pointer in a dynamic property. If the
    // property is missing or holds another type, the cast gives null and the next line stops the
    // test.
    auto* mark = qobject_cast<MenuButton*>(screen.button("route")->property("plan_cancel").value<QObject*>());
    ASSERT_NE(mark, nullptr);
    ASSERT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->text(), QStringLiteral("✓"));
    QWidget* win = mark->window();
    // The finger touches the window rather than the widget, so the mark's centre is converted to
    // window coordinates first. This also exercises the hit test that click() skips.
    Finger(win).tap(mark->mapTo(win, centre(mark)));
    pump();
    pump();
    // Again no explicit refresh: the tap alone must clear the order and turn the mark back.
    EXPECT_FALSE(s.plan_set[game->selected]);
    EXPECT_EQ(mark->text(), QStringLiteral("✕"));
}

} // namespace
} // namespace velkora::test
