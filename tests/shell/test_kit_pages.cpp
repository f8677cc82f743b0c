/*
 * Exercises the menu kit, the loading overlay and back navigation of Main, mostly on a game that
 * the fixture's make() builds without showing its window. Colour mapping is checked on the palette
 * directly, then through labels whose look depends on whether a match runs and a menu is open.
 * Geometry tests resize the canvas and call relayout() themselves. Overlay tests advance time by
 * frame(), because a task starts and its overlay leaves after a number of frames. Back and key
 * tests stack layers, modals and a FakeSim, then check which one answers.
 */
#include <QLabel>

#include "platform/qt/canvas.h"
#include "platform/qt/logical.h"
#include "shell/action_tag.h"
#include "shell/kit_palette.h"
#include "shell/kit_panel.h"
#include "shell/loading_status.h"
#include "shell/menu_button.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

// Reads the first "rgba(" in the style sheet, so the text colour has to come before any other
// colour written that way. The 5 skips "rgba(" itself: "rgba(78, 98, 107, 255)" gives QColor(78,
// 98, 107). Alpha is ignored, and a sheet without such a colour is not handled.
QColor label_colour(const QLabel* l) {
    const QString sheet = l->styleSheet();
    const auto start = sheet.indexOf("rgba(") + 5;
    const auto parts = sheet.mid(start, sheet.indexOf(')', start) - start).split(',');
    return QColor(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(), parts[2].trimmed().toInt());
}

// The flag after the colour selects the light look; with false the colours tried here come back
// unchanged. Even in the light look some pass through: the teal accent, a nearly transparent
// surface (alpha 10) and the warm border.
TEST(KitLook, LightLookMapsSurfacesAndInks) {
    using K = KitPalette;
    EXPECT_EQ(K::menu_surface(K::BG, true), QColor(0xd3, 0xea, 0xf3));
    EXPECT_EQ(K::menu_surface(K::PANEL, true), QColor(0xc6, 0xe3, 0xef));
    EXPECT_EQ(K::menu_surface(QColor(0x20, 0x60, 0x30), true), QColor(0xd1, 0xe8, 0xed));
    EXPECT_EQ(K::menu_surface(K::TEAL, true), K::TEAL);
    EXPECT_EQ(K::menu_surface(QColor(0, 0, 0, 10), true), QColor(0, 0, 0, 10));
    EXPECT_EQ(K::menu_surface(K::BG, false), K::BG);
    EXPECT_EQ(K::menu_ink(K::CORAL, true), QColor(0x4e, 0x62, 0x6b));
    // The third argument asks for the stronger ink, which turns coral into the same dark tone that
    // TEXT gets, rather than the softer grey.
    EXPECT_EQ(K::menu_ink(K::CORAL, true, true), QColor(0x21, 0x33, 0x3b));
    EXPECT_EQ(K::menu_ink(K::TEXT, true), QColor(0x21, 0x33, 0x3b));
    EXPECT_EQ(K::menu_ink(K::GOLD, true), QColor(0x9a, 0x62, 0x0c));
    EXPECT_EQ(K::menu_ink(K::TEAL, true), QColor(0x21, 0x76, 0x9e));
    EXPECT_EQ(K::menu_ink(K::CORAL, false), K::CORAL);
    EXPECT_EQ(K::menu_border(QColor(0x26, 0x42, 0x4d), true), QColor(0xb1, 0xcb, 0xd8));
    EXPECT_EQ(K::menu_border(QColor(0x26, 0x42, 0x4d), false), QColor(0x26, 0x42, 0x4d));
    EXPECT_EQ(K::menu_border(QColor(0xd7, 0x8b, 0x43), true), QColor(0xd7, 0x8b, 0x43));
}

class Kit : public ShellTest {};

// The colour is settled when label() runs, so each state needs a new label. Without a match the
// light look applies and coral becomes grey; with a match and no menu, coral stays; opening a menu
// brings the light look back even though the match is still there.
TEST_F(Kit, LabelsFollowTheLookOfTheMoment) {
    Main& g = make();
    QLabel* light = g.label(g.scene_ui, "a", QRectF(0, 0, 10, 10), 16, Main::CORAL);
    EXPECT_EQ(label_colour(light), QColor(0x4e, 0x62, 0x6b));
    g.sim = std::make_unique<FakeSim>(); // a running match without a modal keeps the colours
    QLabel* dark = g.label(g.scene_ui, "b", QRectF(0, 0, 10, 10), 16, Main::CORAL);
    EXPECT_EQ(label_colour(dark), Main::CORAL);
    g.menu_open = true;
    EXPECT_EQ(g.style(QColor(0x26, 0x42, 0x4d), QColor(0x26, 0x42, 0x4d)).border, QColor(0xb1, 0xcb, 0xd8));
    g.sim.reset();
}

// Widgets are given in logical units on a 450 x 900 frame, and the canvas multiplies them by its
// scale, font size included. The first layout at scale 1 is the reference for the second at scale
// 2.
TEST_F(Kit, LayoutIsTheSameAtEveryScale) {
    Main& g = make();
    Canvas* c = g.canvas();
    QLabel* l = g.label(g.scene_ui, "x", QRectF(20, 40, 200, 30), 18);
    MenuButton* b = g.button(g.scene_ui, "OK", QRectF(24, 700, 402, 60), {});
    c->resize(450, 900);
    c->relayout(); // the window is hidden: resize events wait for a show
    const QRect l1 = l->geometry(), b1 = b->geometry();
    EXPECT_EQ(l1, QRect(20, 40, 200, 30));
    EXPECT_EQ(l->font().pixelSize(), 18);
    c->resize(900, 1800);
    c->relayout();
    EXPECT_DOUBLE_EQ(c->scale(), 2.0);
    EXPECT_EQ(l->geometry(), QRect(40, 80, 400, 60));
    // Compared with the button's own geometry at scale 1 rather than with the rectangle passed in,
    // so the test checks the doubling alone.
    EXPECT_EQ(b->geometry(), QRect(b1.x() * 2, b1.y() * 2, b1.width() * 2, b1.height() * 2));
    EXPECT_EQ(l->font().pixelSize(), 36);
    // A wider window letterboxes the frame and maps input back to logical coordinates.
    c->resize(1200, 900);
    c->relayout();
    // Height limits the scale: 900 / 900 = 1, although the width would allow 1200 / 450. The frame
    // stays 450 wide and is centred at (1200 - 450) / 2 = 375, an offset that input mapping must
    // subtract.
    EXPECT_DOUBLE_EQ(c->scale(), 1.0);
    EXPECT_EQ(c->frame()->geometry(), QRect(375, 0, 450, 900));
    EXPECT_EQ(c->to_logical(QPointF(375 + 24, 700)), QPointF(24, 700));
    // Full bleed drops the letterbox, so the logical area becomes the whole window instead of 450
    // x 900.
    c->set_full_bleed(true);
    EXPECT_EQ(c->logical_size(), QSizeF(1200, 900));
}

TEST_F(Kit, PortraitPanelIsScaledInItsSubtree) {
    Main& g = make();
    g.canvas()->resize(450, 900);
    g.canvas()->relayout();
    QWidget* p = g.modal_base("TITRE", 510);
    EXPECT_TRUE(g.menu_open);
    // The panel is designed 660 wide and has to fit 450 less 12 on each side, hence 426 / 660,
    // about 0.645. A height of 510 becomes 329, the top lands at (900 - 329.18) / 2 = 285 after
    // rounding, and the title's 30 pixels become 19.
    const double k = 426.0 / 660.0;
    EXPECT_EQ(p->geometry(), QRect(12, static_cast<int>(std::lround((900 - 510 * k) / 2)), 426,
                                   static_cast<int>(std::lround(510 * k))));
    QLabel* title = p->findChild<QLabel*>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font().pixelSize(), static_cast<int>(std::lround(30 * k)));
    QWidget* phone = g.mobile_modal("PHONE");
    // The mobile panel fills the frame but for a 12-pixel margin and is not scaled down: its title
    // keeps plain logical coordinates.
    EXPECT_EQ(phone->geometry(), QRect(12, 12, 426, 876));
    EXPECT_EQ(phone->findChild<QLabel*>()->geometry(), QRect(18, 16, 390, 55));
    pump();
    // The second modal replaces the first instead of stacking on it; events are pumped before
    // counting so that pending removals have taken place.
    EXPECT_EQ(g.canvas()->findChildren<KitPanel*>(QStringLiteral("ModalPanel")).size(), 1);
}

TEST_F(Kit, ToastKeepsTheThreeNewest) {
    Main& g = make();
    for (const char* t : {"un", "deux", "trois", "quatre"})
        g.toast(t);
    // The newest message sits in front, so the fourth toast pushes out "un", the oldest.
    EXPECT_EQ(g.feed, (std::vector<std::string>{"quatre", "trois", "deux"}));
}

TEST_F(Kit, ButtonActsOnPressWithTheClick) {
    Main& g = make();
    int calls = 0;
    MenuButton* b = g.button(
        g.scene_ui, "GO", QRectF(0, 0, 100, 40), [&] { ++calls; }, true);
    // Emits pressed() alone, with no release or clicked(). The action, the sound and the visual
    // feedback must all hang on the press, and the action must have run by the time the signal
    // returns.
    emit b->pressed();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(audio().played.back(), "clic");
    EXPECT_GT(b->feedback(), 0.0);
}

class Overlay : public ShellTest {};

// Follows one task through the overlay's life: requested, run on the second frame, then the
// overlay removed within three more. Frame processing stays off between the task and the removal.
TEST_F(Overlay, RunsItsTaskOnceCoveredAndDropsASecondOne) {
    Main& g = make();
    frame(0);
    int first = 0, second = 0;
    g.load_screen([&] {
        ++first;
        // This page change belongs to the task, so it must not dismiss the overlay; the check
        // after the second frame finds it still up.
        g.show_menu(); // the task's own page change
    });
    // Requested while the overlay is up, this task is dropped, not queued: its counter is still 0
    // once the overlay has gone.
    g.load_screen([&] { ++second; });
    ASSERT_NE(g.loading_status, nullptr);
    frame(0.016);
    EXPECT_EQ(first, 0); // two frames first
    frame(0.016);
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(g.processing()); // frame work off from painting until the overlay goes
    EXPECT_NE(g.loading_status, nullptr);
    frame(0.016);
    frame(0.016);
    frame(0.016);
    EXPECT_EQ(g.loading_status, nullptr);
    EXPECT_TRUE(g.processing());
    EXPECT_EQ(second, 0);
    // The overlay gone, a new task runs.
    g.load_screen([&] { ++second; });
    for (int i = 0; i < 3; ++i)
        frame(0.016);
    EXPECT_EQ(second, 1);
}

// A page change before the second frame takes the overlay down at once and cancels the task. Four
// frames are then run, two more than a live task would need, to prove that it does not start late.
TEST_F(Overlay, PageChangeBeforePaintingDismissesItWithoutTheTask) {
    Main& g = make();
    frame(0);
    int ran = 0;
    g.load_screen([&] { ++ran; });
    g.show_menu();
    EXPECT_EQ(g.loading_status, nullptr);
    for (int i = 0; i < 4; ++i)
        frame(0.016);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(g.processing());
}

TEST_F(Overlay, SecondPageChangeAfterTheTasksOwnDismissesIt) {
    Main& g = make();
    frame(0);
    // This form of task receives a callback, which it leaves uncalled. Its first show_menu()
    // counts as the task's own page change; the second means that the page has moved on, so the
    // overlay is gone right after the second frame instead of lingering.
    g.load_screen(Main::Task([&](Main::Callback) {
        g.show_menu();
        g.show_menu();
    }));
    frame(0.016);
    frame(0.016);
    EXPECT_EQ(g.loading_status, nullptr);
    EXPECT_TRUE(g.processing());
}

class Back : public ShellTest {};

// Peels the layers off one at a time, since a back step is answered by the topmost layer concerned
// and goes no further. The order of the blocks matters: each removes what it added so that the
// next can reach the modal beneath.
TEST_F(Back, PriorityFromTheTopLayerDown) {
    Main& g = make();
    Canvas* c = g.canvas();
    // A blocker that back may not free, over a modal: nothing happens.
    QWidget* modal = g.modal_base("M");
    (void)modal;
    auto* blocker = new QWidget();
    blocker->setProperty("back_dismissible", false);
    c->add_layer(blocker, 120, "exclusive_ui");
    g.navigate_back();
    // Pumping first lets any deferred deletion happen, so a modal or blocker wrongly released
    // would be noticed.
    pump();
    EXPECT_NE(g.modal, nullptr);
    ASSERT_EQ(c->top_layer("exclusive_ui"), blocker);
    // A dismissible receipt above it goes first.
    auto* receipt = new QWidget();
    receipt->setProperty("back_dismissible", true);
    // Level 130 puts the receipt above the blocker at 120 in the same group, so a single back step
    // removes it and leaves the blocker on top.
    c->add_layer(receipt, 130, "exclusive_ui");
    g.navigate_back();
    pump();
    EXPECT_EQ(c->top_layer("exclusive_ui"), blocker);
    delete blocker;
    // The welcome layer stops the back step.
    auto* welcome = new QWidget();
    c->add_layer(welcome, 100, "game_welcome");
    g.navigate_back();
    EXPECT_NE(g.modal, nullptr);
    delete welcome;
    // The modal's back action runs instead of closing.
    int backs = 0;
    // A back action takes the place of closing: the modal stays open unless the action closes it.
    // Setting an empty action below restores the default, which closes the modal and clears
    // menu_open.
    ActionTag::set(g.modal, "back_action", [&] { ++backs; });
    g.navigate_back();
    EXPECT_EQ(backs, 1);
    EXPECT_NE(g.modal, nullptr);
    ActionTag::set(g.modal, "back_action", {});
    g.navigate_back();
    EXPECT_EQ(g.modal, nullptr);
    EXPECT_FALSE(g.menu_open);
}

// At the end of a point the modal cannot be backed out of, yet Escape still reports true, so the
// key is not passed on as unhandled.
TEST_F(Back, ResultWithoutBackActionStaysAndEscapeIsConsumed) {
    Main& g = make();
    auto s = std::make_unique<FakeSim>();
    s->phase_ = "point_end";
    g.sim = std::move(s);
    g.modal_base("POINT TERMINÉ");
    EXPECT_TRUE(g.handle_key(Qt::Key_Escape, 0, Qt::NoModifier, false));
    EXPECT_NE(g.modal, nullptr);
    g.sim.reset();
}

TEST_F(Back, PageBackActionThenHomeDoesNothing) {
    Main& g = make();
    QWidget* home = g.scene_ui;
    g.navigate_back();
    EXPECT_EQ(g.scene_ui, home); // back on the home page does nothing
    // Leaves the home page for an empty one; scene_ui has to be read again after each
    // clear_scene(), and an action tagged on the earlier page does not carry over to the new one.
    g.clear_scene();
    int backs = 0;
    ActionTag::set(g.scene_ui, "back_action", [&] { ++backs; });
    g.navigate_back();
    EXPECT_EQ(backs, 1);
    g.clear_scene();
    QWidget* bare = g.scene_ui;
    g.return_from_screen(); // no back action: the home page
    EXPECT_NE(g.scene_ui, bare);
    EXPECT_NE(g.home_menu, nullptr);
}

TEST_F(Back, DigitsSelectOnlyInPrepAndLive) {
    Main& g = make();
    auto s = std::make_unique<FakeSim>();
    // Keeps a plain pointer for changing the phase after ownership moves to the game; it is valid
    // until g.sim is reset.
    FakeSim* sim = s.get();
    g.sim = std::move(s);
    sim->phase_ = "countdown";
    EXPECT_FALSE(g.handle_key(Qt::Key_3, 0, Qt::NoModifier, false));
    EXPECT_EQ(g.selected, 0);
    sim->phase_ = "live";
    EXPECT_TRUE(g.handle_key(Qt::Key_3, 0, Qt::NoModifier, false));
    EXPECT_EQ(g.selected, 2);
    // The AZERTY digit row by its physical key, with Shift allowed and Ctrl not.
    EXPECT_TRUE(g.handle_key(Qt::Key_Ampersand, 10, Qt::NoModifier, false));
    EXPECT_EQ(g.selected, 0);
    EXPECT_TRUE(g.handle_key(Qt::Key_5, 14, Qt::ShiftModifier, false));
    EXPECT_EQ(g.selected, 4);
    EXPECT_FALSE(g.handle_key(Qt::Key_2, 11, Qt::ControlModifier, false));
    EXPECT_EQ(g.selected, 4);
    g.sim.reset();
}

} // namespace
} // namespace velkora::test
