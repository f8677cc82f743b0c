// Keys and the back step.
#include <QWidget>

#include "platform/qt/canvas.h"
#include "shell/action_tag.h"
#include "shell/main.h"
#include "shell/match/tutorial.h"

namespace velkora {

namespace {
// Without a match this is false. The back step uses it to keep a modal that has no back action
// open, and to withhold the pause menu, once a point or the match has ended.
bool at_end(const SimPort* sim) {
    if (!sim) return false;
    const std::string ph = sim->phase();
    return ph == "point_end" || ph == "match_end";
}

// The digit 1..5 of the main row by physical position (the scan code), 0 when none.
int physical_digit(quint32 scan) {
#if defined(_WIN32)
    // Scan code 2 gives 1 and 6 gives 5. Going by position keeps these keys working on layouts
    // where they type other characters without Shift.
    if (scan >= 2 && scan <= 6) return static_cast<int>(scan) - 1;
#else
    if (scan >= 10 && scan <= 14) return static_cast<int>(scan) - 9; // X11 / evdev key codes
#endif
    return 0;
}
} // namespace

// Returns true when the key was used. Full screen and back are tested before the editor and modal
// check, so they work there too. Repeats are dropped first, so holding Escape takes one step and
// does not run through several levels.
bool Main::handle_key(int key, quint32 scan, Qt::KeyboardModifiers mods, bool repeat) {
    if (repeat) return false;
    if (key == Qt::Key_F11) {
        toggle_fullscreen();
        return true;
    }
    if (key == Qt::Key_Escape || key == Qt::Key_Back) {
        navigate_back();
        return true;
    }
    if (editor || !sim || modal) return false;
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const std::string phase = sim->phase();
    int digit = physical_digit(scan);
    // Falls back to the key's value, which also covers the numeric keypad, as its scan codes lie
    // outside the range above.
    if (digit == 0 && key >= Qt::Key_1 && key <= Qt::Key_5) digit = key - Qt::Key_0;
    if (digit >= 1 && digit <= 5) {
        if (phase == "prep" || phase == "live") {
            // Slots count from zero: key 1 selects slot 0 and key 5 selects slot 4.
            select_player(digit - 1);
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Space && phase == "prep") {
        issue("ready", 0);
        return true;
    }
    return false;
}

void Main::select_player(int slot) {
    if (touch_ui && touch_ui->training()) touch_ui->training()->selected_manually();
    if (touch_ui) {
        // With the touch interface present, the selection is left to it, and the field, sound and
        // sidebar below are not touched from here.
        touch_ui->select_player(slot);
        return;
    }
    selected = slot;
    if (audio) audio->sound("clic");
    build_sidebar();
    refresh_ui();
}

// Takes one step per call: the first level that is present handles it and returns, even when it
// decides to do nothing, so nothing underneath reacts. The order of the tests is therefore the
// order of priority.
void Main::navigate_back() {
    // 1. The exclusive layer on top.
    if (QWidget* top = canvas_->top_layer(QStringLiteral("exclusive_ui"))) {
        // A layer that never set the property reads as false, so it stays open and still uses up
        // the step.
        if (top->property("back_dismissible").toBool()) canvas_->free_layer(top);
        return;
    }
    // 2-3. Legal documents, then the welcome layer.
    const auto documents = canvas_->layers(QStringLiteral("game_document"));
    if (!documents.empty()) {
        canvas_->free_layer(documents.back());
        return;
    }
    if (!canvas_->layers(QStringLiteral("game_welcome")).empty()) return;
    // 4. The modal.
    if (modal) {
        // A modal's own back action replaces the plain close. Without one, a modal at the end of a
        // point or match stays, since close_modal() would only call show_result() again.
        if (auto fn = ActionTag::get(modal, QStringLiteral("back_action"))) {
            fn();
        } else if (!at_end(sim.get())) {
            close_modal();
        }
        return;
    }
    // 5. The layout editor.
    if (editor) {
        // An editor without a "leave" action stays open, and the step does not fall through to the
        // match.
        if (auto fn = ActionTag::get(editor, QStringLiteral("leave"))) fn();
        return;
    }
    // 6. A match.
    if (sim) {
        if (!at_end(sim.get())) pause_menu();
        return;
    }
    // 7-8.
    if (ActionTag::has(scene_ui, QStringLiteral("back_action"))) {
        return_from_screen();
        return;
    }
    if (ravu_ui || online_ui) show_menu();
}

void Main::toggle_fullscreen() {
    if (window_->isFullScreen())
        window_->showNormal();
    else
        window_->showFullScreen();
}

} // namespace velkora
