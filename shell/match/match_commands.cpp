// The user's commands and orders during a match, and the editing of the start plans.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/powers.h"
#include "engine/simulation.h"
#include "engine/strategies.h"
#include "shell/main.h"

namespace velkora {

using json = nlohmann::json;

namespace {

// Kinds that issue() sends to edit_strategy() while the phase is "prep". In another phase the same
// kinds go to the network or the simulation instead, so a new plan edit needs both an entry here
// and a branch in edit_strategy(), which returns false for kinds it does not know.
bool is_plan_kind(const std::string& kind) {
    static const char* const kinds[] = {"tactic",     "plan",       "lane",           "seat",
                                        "run",        "arrange",    "clear_strategy", "swap_sides",
                                        "card_order", "clear_route"};
    for (const char* k : kinds)
        if (kind == k) return true;
    return false;
}

bool slot_ok(int slot) {
    return slot >= 0 && slot <= 4;
}

// An int 0..4 from a command value; -1 for anything else.
int slot_value(const json& v) {
    if (!v.is_number()) return -1;
    const double d = v.get<double>();
    // The range test comes before the cast because converting an out-of-range double to int is
    // undefined; written with the negation, it also turns NaN away. 3.0 gives 3, while 2.5
    // truncates to 2, differs and gives -1.
    if (!(d >= 0 && d <= 4) || d != static_cast<int>(d)) return -1;
    return static_cast<int>(d);
}

// A finite field point [x, y] from a command value.
bool point_value(const json& v, Vec2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    // `out` is written before the finite test, so it may hold an infinite value when the result is
    // false. Callers must look at the result before they use the point.
    out = {v[0].get<double>(), v[1].get<double>()};
    return std::isfinite(out.x) && std::isfinite(out.y);
}

long long now_usec() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Null when there is no match object or it has no engine behind it, so every caller tests the
// result before use.
Simulation* Main::engine_sim() const {
    return sim ? sim->simulation() : nullptr;
}

bool Main::network_match() const {
    return net && net->is_match();
}

std::string Main::strategy_key() const {
    const Simulation* s = engine_sim();
    return s ? StrategyBook::layout_key(s->layout) : std::string();
}

// Makes plan `index` (0 to 2) the current one and hands it to the network or the local engine.
// Practice plans win in help mode, then a test run's own edits, then the stored plans; an invalid
// plan from any of these becomes a blank one, so strategy_current is valid afterwards.
void Main::load_strategy(int index) {
    if (index < 0 || index > 2) return;
    Simulation* s = engine_sim();
    strategy_index = index;
    strategy_point = s ? s->point_number : (sim ? sim->point_number() : -1);
    json plan;
    const std::string key = strategy_key();
    if (help_mode && practice_plans.is_array() && static_cast<int>(practice_plans.size()) > index)
        plan = practice_plans[index];
    else if (!qa_mode.empty() && test_plans.contains(key) && test_plans[key].contains(std::to_string(index)))
        plan = test_plans[key][std::to_string(index)];
    else
        plan = strategies.get_plan(key, index);
    if (!StrategyPlan::valid(plan)) plan = StrategyPlan::blank();
    strategy_current = plan;
    if (network_match()) {
        net->command("strategy", 0, json{{"index", index}, {"plan", plan}});
    } else if (s) {
        s->install_strategy(index, plan, 0);
    }
    if (touch_ui) touch_ui->load_strategy(index);
}

// Edits a copy of the current plan, checks it, has it accepted by the network or the engine, and
// only then makes it current and stores it. Any false return before that leaves strategy_current
// as it was. "tactic" changes no plan: it loads another one and needs no slot.
bool Main::edit_strategy(const std::string& kind, int slot, const json& value) {
    if (kind == "tactic") {
        const int index = slot_value(value);
        if (index < 0 || index > 2) return false;
        load_strategy(index);
        return true;
    }
    if (!slot_ok(slot)) return false;
    json plan = StrategyPlan::valid(strategy_current) ? strategy_current : StrategyPlan::blank();
    json& seats = plan["seats"];
    // seats[k] holds the slot that starts in seat k, so finding a slot's seat takes a search; -1
    // means the slot is not in the list.
    auto seat_of = [&](int s) {
        for (int k = 0; k < 5; ++k)
            if (seats[k].get<double>() == s) return k;
        return -1;
    };
    if (kind == "card_order") {
        if (!value.is_array()) return false;
        seats = value;
        if (!StrategyPlan::valid(plan)) return false;
    } else if (kind == "swap_sides") {
        const int other = slot_value(value);
        if (other < 0) return false;
        const int a = seat_of(slot), b = seat_of(other);
        if (a < 0 || b < 0) return false;
        // The two slots trade seats, so the list stays a permutation. With [0,1,2,3,4], slot 1 and
        // other 4 give [0,4,2,3,1].
        seats[a] = other;
        seats[b] = slot;
    } else if (kind == "clear_strategy") {
        // Replacing the whole plan ends the life of the array that `seats` refers to, so neither
        // `seats` nor seat_of may be used after this line.
        plan = StrategyPlan::blank();
    } else if (kind == "clear_route") {
        plan["points"][slot] = nullptr;
    } else if (kind == "plan") {
        Vec2 p;
        Simulation* s = engine_sim();
        if (!point_value(value, p) || !s) return false;
        // The plan stores the destination the engine returns, not the raw point; a negative x from
        // it refuses the edit.
        const Vec2 d = s->cover_destination(p, 0);
        if (d.x < 0) return false;
        plan["points"][slot] = json::array({d.x, d.y});
    } else if (kind == "lane") {
        Vec2 p;
        // Null or a point with negative x, such as [-1, -1], clears the lane. The run flag follows
        // the lane: off when it is cleared, on when a new one is set.
        if (value.is_null() || (point_value(value, p) && p.x < 0)) {
            plan["lanes"][slot] = nullptr;
            plan["run"][slot] = false;
        } else if (point_value(value, p)) {
            plan["lanes"][slot] = json::array({p.x, p.y});
            plan["run"][slot] = true;
        } else {
            return false;
        }
    } else if (kind == "seat") {
        const int seat = slot_value(value);
        if (seat < 0) return false;
        const int held = seat_of(slot);
        if (held < 0) return false;
        // The slot that held the wanted seat moves to the one being left, so no slot is lost or
        // doubled. Slot 3 to seat 1 turns [0,1,2,3,4] into [0,3,2,1,4].
        seats[held] = seats[seat];
        seats[seat] = slot;
    } else if (kind == "run") {
        plan["run"][slot] = !plan["run"][slot].get<bool>();
    } else if (kind == "arrange") {
        seats = json::array({0, 1, 2, 3, 4});
    } else {
        return false;
    }
    if (!StrategyPlan::valid(plan)) return false;
    if (network_match()) {
        if (!net->command("strategy", 0, json{{"index", strategy_index}, {"plan", plan}})) return false;
    } else {
        Simulation* s = engine_sim();
        if (!s || !s->install_strategy(strategy_index, plan, 0)) return false;
    }
    // Reached only once the plan has been accepted. A failed save below shows a message but still
    // returns true, because the plan is already in force.
    strategy_current = plan;
    if (help_mode) {
        if (practice_plans.is_array() && static_cast<int>(practice_plans.size()) > strategy_index)
            practice_plans[strategy_index] = plan;
    } else if (qa_mode.empty()) {
        if (!strategies.put(strategy_key(), strategy_index, plan))
            toast("Plan appliqué, mais sauvegarde impossible.");
    } else {
        // A test mode stores no plan: its edits last for the run only.
        test_plans[strategy_key()][std::to_string(strategy_index)] = plan;
    }
    return true;
}

// Seconds since the start buzzer. A network guest in a live point measures from its own buzzer
// time, provided that time belongs to the current point; otherwise the engine's offset is used, or
// 0 without an engine.
double Main::start_timing_offset() const {
    const Simulation* s = engine_sim();
    if (network_match() && !net->is_host() && sim && sim->phase() == "live" &&
        start_buzzer_point == sim->point_number())
        return std::max(0.0, static_cast<double>(now_usec() - start_buzzer_usec) / 1e6);
    return s ? s->start_offset() : 0.0;
}

// Routes a command in a fixed order: plan edits in preparation, then the network, then the local
// engine. The edits come first even in a network match, because edit_strategy() sends the whole
// plan as one "strategy" command.
bool Main::issue(const std::string& kind, int slot, const json& value) {
    if (!sim) return false;
    // 1.
    if (sim->phase() == "prep" && is_plan_kind(kind)) return edit_strategy(kind, slot, value);
    // 2.
    if (network_match()) {
        // The value passed in is replaced by the offset measured on this machine.
        if (kind == "start_timing") return net->command(kind, slot, start_timing_offset());
        return net->command(kind, slot, value);
    }
    // 3.
    Simulation* s = engine_sim();
    if (!s) return false;
    // The slot and seat values are checked here, where every command arrives.
    const bool needs_slot = kind == "plan" || kind == "lane" || kind == "seat" || kind == "run" ||
                            kind == "shoot" || kind == "power" || kind == "swap_sides" ||
                            kind == "clear_route";
    if (needs_slot && !slot_ok(slot)) return false;
    Vec2 p;
    if (kind == "tactic") {
        const int index = slot_value(value);
        if (index < 0 || index > 2) return false;
        s->choose_tactic(index, 0);
        return true;
    }
    if (kind == "plan") return point_value(value, p) && s->set_plan(slot, p, 0);
    if (kind == "lane") {
        // Null becomes a point with negative x, the form edit_strategy() also takes as a cleared
        // lane.
        if (value.is_null()) return s->set_fire_plan(slot, {-1, -1}, 0);
        return point_value(value, p) && s->set_fire_plan(slot, p, 0);
    }
    if (kind == "seat") {
        const int seat = slot_value(value);
        return seat >= 0 && s->set_start_slot(slot, seat, 0);
    }
    if (kind == "swap_sides") return slot_value(value) >= 0;
    if (kind == "run") return s->toggle_move_fire(slot, 0);
    if (kind == "arrange") {
        s->arrange_starts(0);
        return true;
    }
    // The type test must come first, since get<std::string>() throws on a value that is not a
    // string.
    if (kind == "emote") return value.is_string() && s->send_emote(0, value.get<std::string>());
    if (kind == "start_timing") return s->attempt_start(0);
    if (kind == "forfeit") return s->forfeit_point(0);
    if (kind == "shoot") return s->toggle_shoot(slot, 0);
    if (kind == "power") return Powers::activate(*s, slot, 0);
    if (kind == "ready") {
        s->start_countdown();
        return true;
    }
    return true; // clear_strategy, card_order, clear_route, next and unknown kinds
}

bool Main::give_order(int slot, const std::string& kind, const json& pos, int target) {
    if (!sim) return false;
    if (touch_ui) touch_ui->cancel_pending_tap();
    Vec2 p;
    // A missing or malformed position does not refuse the order; it goes out with (0, 0), which
    // also overwrites whatever point_value() left in `p`.
    if (!point_value(pos, p)) p = {0, 0};
    if (network_match())
        return net->command("order", slot,
                            json{{"kind", kind}, {"pos", json::array({p.x, p.y})}, {"target", target}});
    Simulation* s = engine_sim();
    return s && s->order(slot, kind, p, target, 0);
}

} // namespace velkora
