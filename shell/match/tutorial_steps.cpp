// The seventeen steps: their texts, framed controls, checks and demonstrations; the practice
// data, the move target of the demonstrations and the hold on the computer's initiative.
#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/dump.h"
#include "engine/layout_store.h"
#include "engine/powers.h"
#include "engine/rules.h"
#include "engine/simulation.h"
#include "shell/main.h"
#include "shell/match/field_overlay.h"
#include "shell/match/touch_match_screen.h"
#include "shell/match/tutorial.h"
#include "shell/menu_button.h"

namespace velkora {

// Holds what each step says, frames, checks and demonstrates, all tied together by the step index.
// The array order must therefore match the cases in target_control(), check() and demonstrate(),
// the index 11 in body(), and the step numbers tested in enter(), next() and frame(); inserting a
// step shifts all of them. demonstrate() acts through the same game object as the user's controls
// and marks the place it touches. before_frame() applies freeze() to the current match, and
// run_variants() spreads the plan demonstration over several frames.
const std::array<Tutorial::Step, Tutorial::COUNT> Tutorial::STEPS = {{
    {"Trois plans pour chaque terrain",
     "Touche PLAN pour ouvrir tes plans 1, 2 et 3. Chacun garde ses placements et ses lignes de pré-bunk. Ici, c’est un entraînement : tes vrais plans ne changent pas."},
    {"Choisir ton joueur",
     "Touche la carte d’un joueur en bas : le terrain sert ensuite à viser ou à le déplacer. Le cadre orange de la carte et l’aura sur le terrain montrent le même joueur."},
    {"Attribuer son premier obstacle",
     "Choisis OBSTACLE, puis touche un obstacle de ta moitié de terrain : ton joueur ira s’y cacher au départ. La coche verte confirme, la croix annule."},
    {"Préparer le pré-bunk",
     "Choisis PRÉ-BUNK, puis touche une zone où l’adversaire devrait passer. Ton joueur y tire en courant vers son obstacle, puis il joue seul."},
    {"Préparer des variantes",
     "Ouvre PLAN et regarde les plans 2 et 3 : ils sont indépendants. Prépare-y d’autres obstacles et d’autres pré-bunks, puis choisis ton plan de départ."},
    {"Lancer le point",
     "Appuie sur PRÊT · LANCER. Après la voix « Trois secondes » et les bips, le point démarre. BOOST AU BUZZER est facultatif : bien placé, il accélère ton départ."},
    {"Se déplacer pendant le point",
     "Choisis un joueur, puis DÉPLACER, et touche un obstacle. Il court s’y mettre à couvert, saute les tubes bas et glisse à l’arrivée."},
    {"Choisir une cible",
     "Choisis un joueur par sa carte, puis TIRER, et touche près d’un adversaire : ton joueur vise l’adversaire le plus proche de cette zone."},
    {"Déclencher un Dump",
     "DUMP lance ton joueur sur l’adversaire le plus proche. Il peut être touché en route et revient à couvert après son tir. Ce n’est pas une élimination assurée."},
    {"Utiliser un super-pouvoir",
     "S déclenche le pouvoir du joueur choisi, une fois par match ; certains n’en ont pas. Exemple : Double impact, deux touches à bout portant, puis le joueur est out."},
    {"Surveiller la recharge",
     "Pendant une recharge, la carte du joueur clignote. Maintiens-la au bon moment pour recharger plus vite. Sans appui, rien ne change ; trop tard, la recharge ralentit."},
    {"Choisir les billes comptées",
     "Avant un match, active GESTION DES BILLES : un loader de %1 billes et %2 pots de %3. Au dernier pot, la cadence baisse ; aux 30 dernières billes, économise tes tirs."},
    {"Faire progresser ton collectif",
     "Dans MON ÉQUIPE, la fiche d’un joueur montre ses compétences et prépare son entraînement. Tes crédits sont gardés : entraîne, recrute ou personnalise ton équipe."},
    {"Avancer dans la ligue",
     "La ligue se joue contre l’ordinateur : suis tes matchs et les cinq rounds, les deux premiers montent de division. En amical, choisis Facile, Normal ou Difficile."},
    {"Les cadeaux de la semaine",
     "Avec un compte en ligne, récupère ton CADEAU QUOTIDIEN à l’accueil. Sept jours de suite, du lundi au dimanche, t’offrent une couleur au choix ; ton premier et ton cinquième match du jour rapportent un bonus."},
    {"Ton défi du jour et tes amis",
     "Sur l’accueil, DÉFI DU JOUR montre ton objectif et ta progression. Dans MES AMIS, choisis un pseudo public, partage ton lien et invite un ami. Ton compte Velkora garde tes cadeaux sur PC et Android."},
    {"Tu es prêt à jouer",
     "Prépare tes plans, choisis un joueur, puis DÉPLACER ou TIRER et touche la zone. DUMP et S complètent tes décisions. Tes équipes et tes vrais plans n’ont pas changé."},
}};

QString Tutorial::body(int index, const Rules& rules) {
    const QString text = QString::fromUtf8(STEPS[std::clamp(index, 0, COUNT - 1)].body);
    // Only this text has place markers. Each arg() fills the lowest one left, so the order loader,
    // pods, pod size must follow %1, %2, %3.
    if (index != 11) return text;
    return text.arg(rules.loader).arg(rules.pods).arg(rules.capacite_pod);
}

MatchData Tutorial::practice_data(const MatchData& source) {
    MatchData d;
    d.load_all();
    d.layouts = source.layouts; // the selected index stays valid, personal layouts included
    d.squad = d.roster;
    d.enemy_squad = d.roster;
    // Gives the first five players of the user's side the portrait seeds 0 to 4. The opposing
    // squad was assigned before this and is not numbered.
    if (d.squad.is_array()) {
        for (std::size_t i = 0; i < d.squad.size() && i < 5; ++i)
            if (d.squad[i].is_object()) d.squad[i]["portrait_seed"] = static_cast<int>(i);
    }
    d.team_name = "ÉQUIPE DÉMO";
    d.enemy_name = "ENTRAÎNEMENT";
    return d;
}

Vec2 Tutorial::useful_obstacle(const Simulation& s, int slot, bool forward) {
    // An unknown slot gets the same fixed point that is returned when no obstacle qualifies, so
    // callers always receive a usable field position.
    if (slot < 0 || slot >= static_cast<int>(s.players.size())) return {18, 31};
    const SimPlayer& p = s.players[slot];
    Vec2 best{18, 31};
    double best_score = std::numeric_limits<double>::infinity();
    for (const Obstacle& m : s.modules) {
        if (LayoutStore::is_base(json{{"id", m.id}}) || m.type == "start") continue;
        // Keeps obstacles strictly between y = 25 and y = 40; one at exactly 25 is left out.
        if (!(m.y > 25 && m.y < 40)) continue;
        const double d = std::hypot(m.x - p.pos.x, m.y - p.pos.y);
        // An obstacle within 3 units of the player would show no visible run. For a forward move,
        // one that close to his current destination is skipped too.
        if (d <= 3) continue;
        if (forward && std::hypot(m.x - p.dest.x, m.y - p.dest.y) <= 3) continue;
        // The user's side advances towards y = 0: what lies at or behind the player costs more.
        const double score = d + (forward && m.y >= p.pos.y ? 5.0 : 0.0);
        // With forward set and the player at y = 36, an obstacle 8 away at y = 30 scores 8, while
        // one 4 away at y = 39 scores 9, so the farther one ahead wins. On a tie the first in the
        // list stays.
        if (score < best_score) {
            best_score = score;
            best = {m.x, m.y};
        }
    }
    return best;
}

void Tutorial::freeze(Simulation& s) {
    const bool live = s.phase == "live";
    // These holds are plain values on the live simulation, so before_frame() writes them again on
    // each pass instead of relying on one call.
    for (SimPlayer& p : s.players) {
        // 1. Nobody re-chooses a target, shifts his cover spot or advances on his own.
        p.think = 9999;
        p.advance = 9999;
        // A player of the user's side with a fire order, an active power or a Dump keeps his
        // shooting state untouched. Otherwise he may shoot only while live, before opening_until
        // and with a lane set: with opening_until at 2.0 he shoots at 1.2 and is paused from 2.0
        // on.
        if (p.team == 1) {
            // 2. The opponents never shoot.
            p.opening_until = 0;
            p.shooting_paused = true;
        } else if (!p.fire_order && p.power_active.empty() && !p.dump_active) {
            // 3. The user's side shoots on order or on its pre-bunk run only.
            p.shooting_paused = !(live && s.point_time < p.opening_until && p.opening_lane.x >= 0);
        }
    }
    // 4.
    s.clock = s.rules.chronometre_s;
}

void Tutorial::before_frame() {
    if (Simulation* s = sim()) freeze(*s);
}

QWidget* Tutorial::target_control() const {
    // This test must come before the cast: it proves that touch_ui exists and holds this tutorial.
    if (!current()) return nullptr;
    auto* screen = static_cast<TouchMatchScreen*>(game_.touch_ui.get());
    switch (step) {
    case 0:
    case 4:
        return screen->button("plan");
    case 1:
        return screen->card(std::clamp(game_.selected, 0, 4));
    case 2:
        return screen->button("route");
    case 3:
        return screen->button("lane");
    case 5:
        return screen->button("ready");
    case 6:
        return screen->button("move");
    case 7:
        return screen->button("fire");
    case 8:
        return screen->button("dump");
    case 9:
        return screen->button("power");
    default:
        return nullptr;
    }
}

bool Tutorial::check() {
    const Simulation* s = sim();
    // A missing match or an incomplete set of players passes no step.
    if (!s || s->players.size() < 10) return false;
    const int sel = std::clamp(game_.selected, 0, 4);
    switch (step) {
    case 1:
        return manual_selection;
    case 2:
        // Steps 2, 3 and 7 look at the selected player only, so choosing another one can turn the
        // result back to false; checked_ keeps the tick.
        return s->plan_set[sel];
    case 3:
        // A negative x stands for no lane.
        return s->fire_plans[sel].x >= 0;
    case 4:
        // Records the plan in force each time the check runs. Index 0 is not required: visiting 1
        // and then 2 completes the step.
        plans_seen.insert(game_.strategy_index);
        return plans_seen.count(1) > 0 && plans_seen.count(2) > 0;
    case 6: {
        int moves = 0;
        for (int i = 0; i < 5; ++i)
            moves += s->match_stats[i].moves;
        return moves > moves_before;
    }
    case 7:
        return s->players[sel].fire_order;
    case 8:
        for (int i = 0; i < 5; ++i)
            if (s->players[i].dump_active || s->players[i].dump_returning) return true;
        return false;
    case 9:
        // Unlike the moves of step 6, this has no baseline from the step's entry, so a power
        // already marked as used completes the step at once.
        for (int i = 0; i < 5; ++i)
            if (s->powers_used[i]) return true;
        return false;
    default:
        return false;
    }
}

void Tutorial::mark_field(Vec2 at) {
    if (!current()) return;
    auto* screen = static_cast<TouchMatchScreen*>(game_.touch_ui.get());
    FieldOverlay* overlay = screen->overlay();
    if (!overlay || !window()) return;
    // The projection is in the overlay's own pixels, so it is carried through the window into the
    // layer, as centre_of() does for controls.
    const QPointF local = overlay->project(at.x, at.y);
    mark(QPointF(mapFrom(window(), overlay->mapTo(window(), local.toPoint()))));
}

// Plays the current step's action for the user, provided the phase suits it; in the wrong phase
// the step only folds the panel. demo_busy blocks a second start, and it is released at the end
// only if no new step or demonstration began during the action.
void Tutorial::demonstrate() {
    Simulation* s = sim();
    if (demo_busy || !s) return;
    demo_busy = true;
    const int started = ++generation_;
    // Folds first so that the field is uncovered before the action and its mark appear.
    set_folded(true);
    auto* screen = static_cast<TouchMatchScreen*>(game_.touch_ui.get());
    const bool prep = s->phase == "prep", live = s->phase == "live";
    const int sel = std::clamp(game_.selected, 0, 4);
    switch (step) {
    case 0:
        mark(centre_of(screen->button("plan")));
        game_.show_strategy_picker();
        break;
    case 1:
        game_.select_player(0);
        mark(centre_of(screen->card(0)));
        break;
    case 2:
        if (prep) {
            // The edit mode must be set before the click, since the same field_click() call serves
            // both the obstacle and the lane demonstrations.
            game_.prep_edit = "route";
            game_.refresh_ui();
            const Vec2 at = useful_obstacle(*s, sel, false);
            game_.field_click(json::array({at.x, at.y}));
            mark_field(at);
        }
        break;
    case 3:
        if (prep) {
            game_.prep_edit = "lane";
            game_.refresh_ui();
            game_.field_click(json::array({25.0, 17.0}));
            mark_field({25, 17});
        }
        break;
    case 4:
        if (prep) {
            // Plans 2, 3 and 1 in force one after the other; the frames carry the pauses.
            variants_ = {1, 2, 0};
            variant_wait_ = 0;
            // Ties the sequence to this demonstration. A later enter() raises the counter, and
            // run_variants() then treats the sequence as stale.
            variant_generation_ = generation_;
            variant_page_ = game_.scene_ui;
            // With no wait left, the first plan is applied at once; the others follow after 0.65
            // and about 1.3 seconds.
            run_variants(0);
            return; // busy until the last plan is back
        }
        break;
    case 5:
        if (prep) {
            // The mark is taken before the order, while the ready button is still there to
            // measure; centre_of() would give (0, 0) for a null button.
            mark(centre_of(screen->button("ready")));
            game_.issue("ready");
            game_.build_sidebar();
            game_.refresh_ui();
        }
        break;
    case 6:
        if (live) {
            game_.set_action("move");
            const Vec2 at = useful_obstacle(*s, sel, true);
            game_.field_click(json::array({at.x, at.y}), Qt::RightButton);
            mark_field(at);
        }
        break;
    case 7:
        if (live) {
            game_.set_action("fire");
            int target = -1;
            // Indices 5 to 9 are the opposing side. The first one alive becomes the target; if
            // none is left, the shot goes towards an obstacle with target -1.
            for (int id = 5; id < 10 && target < 0; ++id)
                if (s->players[id].alive) target = id;
            const Vec2 at = target >= 0 ? s->players[target].pos : useful_obstacle(*s, sel, true);
            game_.field_click(json::array({at.x, at.y}), Qt::LeftButton, target);
            mark_field(at);
        }
        break;
    case 8:
        if (live) {
            mark(centre_of(screen->button("dump")));
            // A refused order changes nothing the user could see, so the refusal is told in a
            // toast.
            if (!game_.give_order(sel, "dump")) game_.toast("Dump indisponible : aucun adversaire accessible.");
            game_.refresh_ui();
        }
        break;
    case 9:
        if (live) {
            mark(centre_of(screen->button("power")));
            game_.activate_power(sel);
        }
        break;
    default:
        break;
    }
    // The action may have ended the match's page or started a new step.
    if (started == generation_ && current()) demo_busy = false;
}

void Tutorial::run_variants(double dt) {
    if (variants_.empty()) return;
    Simulation* s = sim();
    // Dropped when the page, the tutorial or the step changed, or the point left preparation.
    if (!s || game_.scene_ui != variant_page_ || variant_generation_ != generation_ || s->phase != "prep") {
        variants_.clear();
        // If the generation has moved on, the busy flag belongs to a newer step or demonstration
        // and must be left alone.
        if (variant_generation_ == generation_) demo_busy = false;
        return;
    }
    variant_wait_ -= dt;
    if (variant_wait_ > 0) return;
    const int index = variants_.front();
    // Removed before the order is issued, so each plan is applied once.
    variants_.erase(variants_.begin());
    game_.issue("tactic", 0, index);
    game_.build_sidebar();
    game_.refresh_ui();
    // Checked again because the calls above may have replaced the screen that the cast relies on.
    if (current()) mark(centre_of(static_cast<TouchMatchScreen*>(game_.touch_ui.get())->button("plan")));
    // The pause leaves frames between two plans, in which check() can record each one as seen.
    // After the last plan the demonstration is released without waiting.
    variant_wait_ = VARIANT_PAUSE;
    if (variants_.empty()) demo_busy = false;
}

} // namespace velkora
