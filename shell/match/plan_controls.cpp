// The plan picker and the cancel marks beside the plan buttons of the preparation row.
#include <QVariant>

#include "engine/simulation.h"
#include "platform/qt/logical.h"
#include "shell/main.h"
#include "shell/menu_button.h"

namespace velkora {

namespace {

// What a plan button remembers of its mark: the mark itself and its own full width.
constexpr const char* CANCEL_PROPERTY = "plan_cancel";
// The width has to be remembered because refresh_plan_action narrows the button while the mark is
// beside it.
constexpr const char* FULL_WIDTH_PROPERTY = "plan_full_width";

const QColor ACTIVE_FILL(0xff, 0x85, 0x0d), SET_FILL(0x20, 0x5c, 0x4e);
const QColor ACTIVE_BORDER(0xff, 0xad, 0x4d), PLAIN_BORDER(0x35, 0x51, 0x5b);
const QColor MARK_SET(0x49, 0xe3, 0x9a), MARK_UNSET(0xff, 0x50, 0x4c);

constexpr MenuButton::State ALL_STATES[] = {MenuButton::Normal, MenuButton::Hover, MenuButton::Pressed,
                                            MenuButton::Disabled, MenuButton::Focus};

MenuButton* cancel_of(const MenuButton* button) {
    if (!button) return nullptr;
    // A button without a mark has no such property; the empty value converts to a null pointer and
    // the cast passes that on.
    return qobject_cast<MenuButton*>(button->property(CANCEL_PROPERTY).value<QObject*>());
}

void set_font_colors(MenuButton* b, const QColor& c) {
    for (MenuButton::State st : ALL_STATES)
        b->set_font_color(st, c);
}

// True when player `slot` of the user's side has that part of the plan ("route": a first
// obstacle, "lane": a pre-bunk zone).
bool plan_part_set(const Main& game, int slot, const std::string& kind) {
    const Simulation* s = game.engine_sim();
    if (!s || slot < 0 || slot > 4) return false;
    if (kind == "route") return s->plan_set[slot];
    // A negative x stands for a lane that is not set, so a zone at x = 0 counts as set.
    if (kind == "lane") return s->fire_plans[slot].x >= 0;
    return false;
}

} // namespace

void Main::show_strategy_picker() {
    if (!sim || sim->phase() != "prep") return;
    QWidget* p = modal_base(QStringLiteral("MES PLANS · SAUVEGARDE AUTO"), 465);
    Logical::move(p, QPointF(12, 210));
    // Closes the picker first, then rebuilds the sidebar, since the plan in use may have changed.
    // Choosing a plan and emptying one both end this way.
    auto after = [this] {
        close_modal();
        build_sidebar();
        refresh_ui();
    };
    for (int i = 0; i < 3; ++i) {
        button(
            p, QStringLiteral("PLAN %1").arg(i + 1), QRectF(36, 90 + 65 * i, 588, 55),
            [this, i, after] {
                issue("tactic", 0, i);
                after();
            },
            i == strategy_index);
    }
    button(p, QStringLiteral("VIDER CE PLAN"), QRectF(36, 295, 588, 55), [this, after] {
        issue("clear_strategy");
        after();
    });
    button(p, QStringLiteral("RETOUR"), QRectF(36, 365, 588, 55), [this] { close_modal(); });
}

MenuButton* Main::add_plan_cancel(QWidget* parent, MenuButton* plan_button, int slot, const std::string& kind,
                                  const QPointF& at, const QSizeF& dimensions) {
    if (!parent || !plan_button) return nullptr;
    // The guarded pointer turns null if the plan button is deleted first, so the handlers do not
    // reach a dead widget.
    QPointer<MenuButton> owner(plan_button);
    MenuButton* mark = button(parent, QStringLiteral("✕"), QRectF(at, dimensions), [this, slot, kind, owner] {
        // A negative slot means whoever is selected at the moment of the click, not when the mark
        // was made.
        const int who = slot < 0 ? selected : slot;
        if (who < 0 || who > 4) return;
        // The player is selected before the order is given, so that the editing mode set below
        // applies to the player whose mark was pressed.
        if (who != selected) select_player(who);
        // Only a part that is set is cleared. A route has its own clearing order, while a lane is
        // cleared by the "lane" order without a position.
        if (plan_part_set(*this, who, kind)) {
            if (kind == "route")
                issue("clear_route", who);
            else
                issue("lane", who);
        }
        // Set even when there was nothing to clear, so the next tap on the field places this part
        // of the plan anew.
        prep_edit = kind;
        refresh_ui();
    });
    Logical::set_font_size(mark, 23);
    set_font_colors(mark, MARK_UNSET);
    compact_card_button(mark, dimensions);
    mark->setFocusPolicy(Qt::NoFocus);
    mark->setToolTip(kind == "route" ? QStringLiteral("Annuler l’obstacle")
                                     : QStringLiteral("Annuler le pré-bunk"));
    plan_button->setProperty(CANCEL_PROPERTY, QVariant::fromValue<QObject*>(mark));
    // Has to be measured while the button still has its full width, before refresh_plan_action
    // first narrows it.
    plan_button->setProperty(FULL_WIDTH_PROPERTY, Logical::rect(plan_button).width());
    // The plan button forgets a mark that is freed before it.
    QObject::connect(mark, &QObject::destroyed, plan_button, [owner] {
        if (owner) owner->setProperty(CANCEL_PROPERTY, QVariant());
    });
    return mark;
}

void Main::refresh_plan_action(MenuButton* plan_button, int slot, const std::string& kind) {
    MenuButton* mark = cancel_of(plan_button);
    // Plan buttons that were given no mark are left untouched.
    if (!mark || !sim) return;
    const std::string phase = sim->phase();
    // The mark stays visible through the countdown but can be pressed in preparation alone.
    const bool prep = phase == "prep" || phase == "countdown";
    mark->setVisible(prep);
    mark->setEnabled(phase == "prep");
    const QRectF r = Logical::rect(plan_button);
    const double full = plan_button->property(FULL_WIDTH_PROPERTY).toDouble();
    if (!prep) {
        // Outside these phases the mark is hidden and the button takes its whole width back. Its
        // colours and text stay as they are.
        Logical::resize(plan_button, QSizeF(full, r.height()));
        return;
    }
    // Computed from the remembered width, not the current one, so repeated refreshes do not shrink
    // the button further. A full width of 120 and a mark of 34 leave 80, with a gap of 6 between
    // them.
    Logical::resize(plan_button, QSizeF(full - Logical::rect(mark).width() - 6, r.height()));

    const int who = slot < 0 ? selected : slot;
    // Active means that a tap on the field would now set this part for this player.
    const bool active = who == selected && prep_edit == kind;
    const bool set = plan_part_set(*this, who, kind);
    // The disabled state is left out and keeps its own look.
    for (MenuButton::State st :
         {MenuButton::Normal, MenuButton::Hover, MenuButton::Pressed, MenuButton::Focus}) {
        StyleBox box = plan_button->box(st);
        // Being edited takes precedence over being set, so a part that is both shows the active
        // fill; the mark beside it still tells that it is set.
        box.fill = active ? ACTIVE_FILL : set ? SET_FILL : PANEL;
        box.border = active ? ACTIVE_BORDER : PLAIN_BORDER;
        box.radius = 8;
        box.margins = QMarginsF(4, 2, 4, 2);
        plan_button->set_box(st, box);
        plan_button->set_font_color(st, active ? BG : TEXT);
    }
    Logical::set_font_size(plan_button, 14);
    plan_button->setText(kind == "route" ? QStringLiteral("OBSTACLE") : QStringLiteral("PRÉ-BUNK"));

    // The tick replaces the cross once the part is set, and pressing it then clears the order.
    mark->setText(set ? QStringLiteral("✓") : QStringLiteral("✕"));
    set_font_colors(mark, set ? MARK_SET : MARK_UNSET);
    mark->setToolTip(set ? QStringLiteral("Annuler cet ordre") : QStringLiteral("Aucun ordre attribué"));
}

} // namespace velkora
