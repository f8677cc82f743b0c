// Selection, tap modes, field taps and seat changes of the user's side during a match.
#include <algorithm>
#include <cmath>

#include <QWidget>

#include "engine/dump.h"
#include "engine/powers.h"
#include "engine/simulation.h"
#include "shell/audio_port.h"
#include "shell/main.h"
#include "shell/match/tutorial.h"
#include "shell/menu_button.h"

namespace velkora {

using json = nlohmann::json;

namespace {
// Gives an empty string for a slot out of range and for stats without a text under "nom", so the
// result can be joined to a message without a check.
std::string player_name(const Simulation& s, int slot) {
    if (slot < 0 || slot >= static_cast<int>(s.players.size())) return {};
    const json& stats = s.players[slot].stats;
    return stats.is_object() && stats.contains("nom") && stats["nom"].is_string()
               ? stats["nom"].get<std::string>()
               : std::string();
}
} // namespace

void Main::set_action(const std::string& kind) {
    if (touch_ui && touch_ui->training()) touch_ui->training()->minimize();
    if (touch_ui) touch_ui->cancel_live_pointer();
    // A different action drops the click mark still showing from the previous one. Choosing the
    // same action again leaves it.
    if (kind != action) click_life = 0;
    action = kind;
    refresh_ui();
}

// Turns a tap on the field into an order for the selected player. In preparation prep_edit chooses
// between a starting seat, a pre-bunk zone and a first obstacle; in live play the mouse button
// chooses between moving and firing. The result is false when the tap was refused.
bool Main::field_click(const json& pos, Qt::MouseButton button, int target) {
    Simulation* s = engine_sim();
    // 1.
    if (!s || modal || (s->phase != "prep" && s->phase != "live")) return false;
    // The position arrives as JSON, and reading a missing or non-numeric coordinate as a double
    // below would throw.
    if (!pos.is_array() || pos.size() != 2 || !pos[0].is_number() || !pos[1].is_number()) return false;
    const int slot = std::clamp(selected, 0, 4);
    const std::string name = player_name(*s, slot);
    // 2.
    if (!s->players[slot].alive) {
        // This refusal gives its own message and returns, so the general failure message at the
        // end is not shown as well.
        toast(name + " est éliminé. Choisis une autre carte.");
        return false;
    }
    bool ok = false;
    bool fire_kind = false;
    const Vec2 at{pos[0].get<double>(), pos[1].get<double>()};
    if (s->phase == "prep") {
        // 3.
        if (prep_edit == "base") {
            const auto seats = s->start_positions(0);
            int best = -1;
            // A seat must lie less than 2.0 away to be chosen. With seats at 1.5 and 0.8 the
            // second wins; a tap exactly 2.0 from the nearest chooses none, and on a tie the lower
            // index stays.
            double best_d = 2.0;
            for (int i = 0; i < 5; ++i) {
                const double d = std::hypot(seats[i].x - at.x, seats[i].y - at.y);
                if (d < best_d) {
                    best_d = d;
                    best = i;
                }
            }
            if (best >= 0)
                start_place_click(best);
            else
                toast("Choisis une place autour de ta base de départ.");
            // Returns here because start_place_click has already set the click mark and refreshed
            // the controls itself.
            return best >= 0;
        }
        if (prep_edit == "lane") {
            ok = issue("lane", slot, pos);
            if (ok) toast(name + " : pré-bunk prêt. Il tirera en courant vers son obstacle.");
            // Only the look of the click mark depends on this, and the mark is set only if the
            // order was accepted.
            fire_kind = true;
        } else {
            ok = issue("plan", slot, pos);
            if (ok) toast(name + " : premier obstacle ajusté");
        }
    } else {
        // 4.
        const bool move = button == Qt::RightButton;
        ok = give_order(slot, move ? "move" : "fire", pos, target);
        fire_kind = !move;
    }
    if (ok) {
        // 5.
        if (touch_ui && touch_ui->training()) touch_ui->training()->minimize();
        // The mark is kept as a kind, a position and a remaining life, which set_action clears
        // when the action changes.
        click_kind = fire_kind ? "fire" : "move";
        click_pos = pos;
        click_life = 0.7;
        if (audio) audio->sound("clic");
        refresh_ui();
    } else {
        // 6.
        toast(s->players[slot].jump_time > 0 ? "Franchissement en cours : attends la réception."
                                             : "Destination inaccessible : choisis le bord d’un obstacle.");
    }
    return ok;
}

bool Main::start_place_click(int seat) {
    Simulation* s = engine_sim();
    if (!s || modal) return false;
    const int slot = std::clamp(selected, 0, 4);
    if (!issue("seat", slot, seat)) return false;
    toast(player_name(*s, slot) + " : place au départ ajustée");
    // The position is read after the seat order has been accepted, so the mark goes where the
    // player now stands and not where the tap fell.
    const Vec2 p = s->players[slot].pos;
    click_pos = json::array({p.x, p.y});
    click_kind = "move";
    click_life = 0.7;
    refresh_ui();
    return true;
}

void Main::activate_power(int slot) {
    // A tap still pending is dropped before the checks, so it goes even when the power is refused.
    if (touch_ui) touch_ui->cancel_pending_tap();
    if (!sim || modal) return;
    if (!issue("power", slot))
        toast("Pouvoir indisponible : déjà utilisé, mauvais moment ou aucun obstacle accessible.");
    refresh_ui();
}

bool Main::apply_card_order(int slot, const json& order) {
    // Orders given through the cards are taken in preparation alone, for the five slots 0 to 4.
    if (!sim || sim->phase() != "prep" || slot < 0 || slot > 4) return false;
    if (!issue("card_order", slot, order)) return false;
    // The selection moves to the card's player only after the order was accepted; a refused order
    // leaves selection and cards as they were. The cards are put in order last, after the refresh.
    select_player(slot);
    refresh_ui();
    if (touch_ui) touch_ui->reorder_cards();
    return true;
}

void Main::refresh_selected_controls() {
    const Simulation* s = engine_sim();
    // The five-player check covers the clamped slot used as an index just below.
    if (!s || selected_controls.empty() || s->players.size() < 5) return;
    const int slot = std::clamp(selected, 0, 4);
    const SimPlayer& p = s->players[slot];
    // A control missing from the map gives null, as does one whose widget is gone, so each use
    // tests the pointer.
    auto control = [this](const char* key) -> MenuButton* {
        auto it = selected_controls.find(key);
        return it == selected_controls.end() ? nullptr : it->second.data();
    };
    if (MenuButton* dump = control("dump")) dump->setEnabled(!p.dump_active && Dump::available(*s, p));
    MenuButton* power = control("power");
    if (!power) return;
    power->setEnabled(Powers::available(*s, p));
    const bool has = Powers::has_definition(p);
    std::string reason;
    // The first matching case wins, so the order is a priority: an eliminated player whose power
    // was already used is told of the elimination. The texts end in a space because the
    // description follows, except the first, which has none after it.
    if (!has)
        reason = "Ce joueur ne possède pas de super-pouvoir.";
    else if (!p.alive)
        reason = "Ce joueur est éliminé. ";
    else if (!p.power_active.empty())
        reason = "Pouvoir actif. ";
    else if (s->powers_used[slot])
        reason = "Déjà utilisé pour ce match. ";
    else if (p.power_armed)
        reason = "Activé au prochain départ. Clique pour annuler. ";
    else if (s->phase == "prep" && p.attr.power_type != "ghost")
        reason = "À activer pendant le point. ";
    else if (p.attr.power_type == "ghost" && s->phase == "live" && s->point_time > 5.0)
        reason = "À préparer avant le départ ou pendant les cinq premières secondes. ";
    else
        reason = "Une seule utilisation par joueur et par match. ";
    power->setToolTip(QString::fromStdString(reason + (has ? Powers::description(p.stats) : std::string())));
}

} // namespace velkora
