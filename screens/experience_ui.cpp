/*
 * Builds the modals around a match (result, pause and help) and pays the reward when a match has
 * ended. install() registers them on the game under action names, which is how the rest of the
 * shell reaches them. result() reads the running Simulation, pays first when the match is over,
 * and only then builds the report and the buttons that lead on. Buttons that would replace their
 * own modal mostly go through later(), so the click handler finishes before its button can
 * disappear.
 */
#include "screens/experience_ui.h"

#include <QFontMetricsF>
#include <QLabel>
#include <algorithm>
#include <cmath>

#include "engine/simulation.h"
#include "platform/qt/canvas.h"
#include "platform/qt/logical.h"
#include "ravu/json_rules.h"
#include "ravu/progression.h"
#include "screens/progression_ui.h"
#include "screens/screen_cards.h"
#include "shell/action_tag.h"
#include "shell/kit_label.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/match/match_report.h"
#include "shell/menu_button.h"
#include "shell/scroll_list.h"

namespace velkora {

using nlohmann::json;

namespace {

const QColor DARK_ORANGE(0xc4, 0x5f, 0x12);

// One card of the help page; the strings are UTF-8 literals and are converted with fromUtf8 when
// the card is built.
struct HelpSection {
    const char* title;
    const char* text;
};

constexpr HelpSection HELP[6] = {
    {"PRÉPARER LE DÉPART", "Choisis une carte, puis OBSTACLE et une destination. PRÉ-BUNK définit la zone de "
                           "tir pendant la course. "
                           "Enregistre tes stratégies dans Plan 1, 2 et 3."},
    {"BOOST AU BUZZER", "Une tentative par point : +10 % de vitesse pendant 2 secondes si tu appuies au bon "
                        "moment. Raté : −10 %. Beaucoup trop tôt : un joueur OUT."},
    {"DÉPLACER OU TIRER",
     "Sélectionne ta carte, choisis DÉPLACER ou TIRER, puis touche une zone. L’IA vise l’adversaire le plus "
     "proche de la zone et reprend le tir après l’arrivée à l’obstacle. En solo, tu diriges le dernier "
     "joueur."},
    {"DUMP ET POUVOIR", "DUMP charge l’adversaire le plus proche. S active le pouvoir spécial, une seule "
                        "fois par joueur et par match."},
    {"RECHARGER", "Quand une carte clignote, maintiens-la au bon moment pour accélérer la recharge. Sans "
                  "intervention, elle se recharge normalement."},
    {"PROGRESSER",
     "Un match gagné rapporte un crédit Ravu. Recrute, entraîne ou personnalise dans les menus. Termine dans "
     "le "
     "top 2 après cinq rounds pour monter en ligue. Le champion reçoit une coupe et de l’XP supplémentaire."},
};

// Reads a counter from the saved profile without trusting its type: missing or non-numeric gives
// 0, -3 gives 0, and 2.9 gives 2.
int counter(const json& profile, const char* key) {
    const json& v = jr::at(profile, key);
    return v.is_number() ? std::max(0, static_cast<int>(v.get<double>())) : 0;
}

// Height in logical units of a word-wrapped text at a logical font size.
double text_height(const QFont& base, double size, const QString& text, double width) {
    // Measures with the same font family the label uses, at a whole pixel size: 16 + 0.5 is cut to
    // 16, and the minimum of 1 is there because Qt rejects a pixel size of 0. The 10000 high
    // rectangle only leaves room for the text to wrap.
    QFont f(base);
    f.setPixelSize(std::max(1, static_cast<int>(size + 0.5)));
    const QFontMetricsF m(f);
    return m.boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap | Qt::AlignLeft, text).height();
}

// Runs `fn` one idle step later: the kit button that runs it belongs to the modal being replaced.
void later(Main& game, std::function<void()> fn) {
    game.defer(std::move(fn));
}

} // namespace

// Ties the screens to the names the shell calls them by. The handlers hold a plain pointer to the
// game, so they must not run after it is gone.
void ExperienceUi::install(Main& game) {
    Main* g = &game;
    ActionTag::set(&game, QStringLiteral("result"), [g] { result(*g); });
    ActionTag::set(&game, QStringLiteral("pause_menu"), [g] { pause(*g); });
    ActionTag::set(&game, QStringLiteral("show_help"), [g] { help(*g); });
    ActionTag::set(&game, QStringLiteral("qa:result"), [g] { result_test_mode(*g); });
    ActionTag::set(&game, QStringLiteral("qa:result-details"), [g] {
        result_test_mode(*g);
        // The test setup can end without a simulation, so the pointer is asked for again before
        // its phase is read.
        if (g->engine_sim()) MatchReport::details(*g, g->engine_sim()->phase == "match_end");
    });
    game.openers["league"] = [g](const json&) { ProgressionUi::show(*g); };
    game.openers["season_end"] = [g](const json&) { season_end(*g); };
    game.openers["trophies"] = [g](const json&) { trophies(*g); };
}

ScrollList* ExperienceUi::scroll_list(Main& game, QWidget* panel, double y, double height) {
    return ScrollList::create(game, panel, y, height);
}

// Pays a finished match once and updates the profile counters. Returns true only if this call
// paid; test runs, matches without an id, matches already in the rewarded list and failed rewards
// all leave the profile untouched.
bool ExperienceUi::pay_reward(Main& game, const Simulation& sim) {
    if (!game.qa_mode.empty() || sim.match_id.empty()) return false;
    // result() calls this each time the end screen opens, so the list of paid ids is what stops a
    // second payment for the same match.
    if (jr::list_has(jr::at(game.ravu.state, "rewarded"), sim.match_id)) return false;
    int hits = 0;
    // Side 0 is the club's: the hits of all its rows are added up, so rows of 5 and 3 give 8, and
    // winner 0 counts as a win.
    for (const json& row : sim.records(0))
        hits += static_cast<int>(jr::int_part(jr::at(row, "hits"), 0));
    const bool won = sim.winner == 0;
    // Has to be read before reward() changes the balance, since the report shows the difference:
    // 12 before and 13 after is reported as 1 credit.
    const long long credits_before = jr::int_part(jr::at(game.ravu.state, "credits"), 0);
    // The club keeps its previous state on a failed save; the next opening tries again.
    if (!game.ravu.reward(sim.match_id, won, game.career_context, json::array({sim.score[0], sim.score[1]}),
                          sim.winner))
        return false;
    // What was paid, for the report line.
    MatchReport::set_meta(game, MatchReport::PAID_KEY,
                          {{"id", sim.match_id},
                           {"credits", jr::int_part(jr::at(game.ravu.state, "credits"), 0) - credits_before},
                           {"xp", jr::int_part(jr::at(game.ravu.state, "last_match_xp"), 0)}});
    json& p = game.profile;
    // A profile that is not an object would make the assignments by key below throw.
    if (!p.is_object()) p = json::object();
    // With 10 matches, 4 wins and a best of 6, a lost match with 8 hits gives 11, 4 and 8.
    const int matches = counter(p, "matches"), wins = counter(p, "wins"), best = counter(p, "best_hits");
    p["matches"] = matches + 1;
    p["wins"] = wins + (won ? 1 : 0);
    p["best_hits"] = std::max(best, hits);
    game.match_saved = true;
    game.save_preferences();
    // The live-ops controller queues the daily report; with a login it sends it after this frame.
    if (game.online) {
        game.online->collect(sim, game.career_context);
        if (!game.online->token().empty()) {
            Main* g = &game;
            // Online may have been removed by the time the deferred call runs, hence the second
            // test inside it.
            game.defer([g] {
                if (g->online) g->online->process_pending();
            });
        }
    }
    return true;
}

// True only when a career match has just ended and the stored career counts as finished. A
// friendly match has an empty career_context and so never leads to the season summary.
bool ExperienceUi::season_done(const Main& game, bool over) {
    return over && game.career_context.is_object() && !game.career_context.empty() &&
           Progression::finished(jr::at(game.ravu.state, "career"));
}

// Shows the end of a point or of the match. The same modal serves both; over decides the title,
// the payment and where the main button leads.
void ExperienceUi::result(Main& game) {
    Simulation* s = game.engine_sim();
    if (!s) {
        // A match without an engine record to report on: the match screen's own result.
        if (game.touch_ui) game.touch_ui->show_result();
        return;
    }
    const bool over = s->phase == "match_end";
    // Comes before the summary, because the report line uses the amounts that pay_reward() stores,
    // and before season_done(), which reads the career from the same state.
    if (over) pay_reward(game, *s);

    // A negative winner means nobody took the point. At the end of a match the title ignores it.
    const int winner = MatchReport::point_winner(*s);
    const QString title = over ? QStringLiteral("FIN DU MATCH")
                               : (winner < 0 ? QStringLiteral("NO POINT") : QStringLiteral("POINT TERMINÉ"));
    QWidget* p = game.mobile_modal(title);
    p->setObjectName(QStringLiteral("ResultModal"));
    Main* g = &game;
    // Going back from the result leaves the match; it does not return to a point that is already
    // over.
    ActionTag::set(game.modal, QStringLiteral("back_action"), [g] { g->leave_match(); });
    MatchReport::summary(game, p, over);

    const bool career = game.career_context.is_object() && !game.career_context.empty();
    // The order of the tests matters: the last match of a season is also over and career, so done
    // has to be tested first, or the button would offer another match.
    const bool done = season_done(game, over);
    QString next_text = QStringLiteral("AJUSTER · POINT SUIVANT");
    if (done)
        next_text = QStringLiteral("BILAN DE SAISON");
    else if (over && career)
        next_text = QStringLiteral("MATCH SUIVANT");
    else if (over)
        next_text = QStringLiteral("LA REVANCHE");
    // The handler keeps over, career and done as they were when the modal opened, so its action
    // matches its text even if the state changes while the modal is up.
    MenuButton* next = game.button(
        p, next_text, QRectF(18, 704, 390, 78),
        [g, over, career, done] {
            // Tested before the other cases: in a network match this side may only ask for the
            // next step, never restart or advance the simulation itself.
            if (g->network_match()) {
                // The peer or the room decides; the match screen shows the wait.
                g->issue("next");
                g->refresh_ui();
            } else if (done) {
                later(*g, [g] {
                    // Falls back step by step: the season summary, then the league page, then out
                    // of the match if neither opens.
                    if (!g->open("season_end") && !g->open("league")) g->leave_match();
                });
            } else if (over && career) {
                g->load_screen([g] { g->launch_career_match(); });
            } else if (over) {
                g->load_screen([g] { g->launch_match(false); });
            } else {
                // Back to the preparation of the next point.
                if (g->modal) g->canvas()->free_layer(g->modal);
                g->modal = nullptr;
                g->menu_open = false;
                // The point advances only from "point_end", so a simulation that has already moved
                // on is not pushed a second time.
                if (Simulation* sim = g->engine_sim(); sim && sim->phase == "point_end") sim->next_point();
                if (g->arena) g->arena->reset_effects();
                // Rebuilt after next_point(), so that the sidebar is made from the new point's
                // state.
                g->build_sidebar();
                g->refresh_ui();
            }
        },
        true);
    next->setObjectName(QStringLiteral("ResultNext"));
    Logical::set_font_size(next, 21);
    game.network_next_button = next;

    const QString back_text =
        career ? QStringLiteral("RETOUR À LA LIGUE")
               : (game.net ? QStringLiteral("RETOUR AUX AMIS") : QStringLiteral("RETOUR AU MATCH AMICAL"));
    MenuButton* back =
        game.button(p, back_text, QRectF(18, 792, 390, 64), [g] { later(*g, [g] { g->leave_match(); }); });
    back->setObjectName(QStringLiteral("ResultBack"));
    Logical::set_font_size(back, 18);
}

// Opens the pause menu. Its text depends on game.net, because a network match keeps running behind
// the menu while a local one is suspended.
void ExperienceUi::pause(Main& game) {
    QWidget* p = game.mobile_modal(QStringLiteral("PAUSE"));
    p->setObjectName(QStringLiteral("PauseModal"));
    Main* g = &game;
    const QString text = game.net ? QStringLiteral("Le match continue : ton adversaire joue toujours.")
                                  : QStringLiteral("Le match est suspendu pendant ce menu.");
    game.paragraph(p, text, QRectF(18, 84, 390, 56), 18, Main::MUTED);
    MenuButton* resume = game.button(
        p, QStringLiteral("REPRENDRE LE MATCH"), QRectF(18, 160, 390, 78),
        [g] { later(*g, [g] { g->close_modal(); }); }, true);
    Logical::set_font_size(resume, 21);
    MenuButton* settings = game.button(p, QStringLiteral("RÉGLAGES"), QRectF(18, 254, 390, 64), [g] {
        later(*g, [g] {
            // Remembers the pause modal to tell whether show_settings() really opened another one.
            // Only a new modal without a way back of its own is given one, so the pause menu
            // itself is never tagged to reopen itself.
            const QWidget* before = g->modal;
            g->show_settings();
            // The settings' way back returns here while the match runs.
            if (g->modal && g->modal != before && g->sim &&
                !ActionTag::has(g->modal, QStringLiteral("back_action")))
                ActionTag::set(g->modal, QStringLiteral("back_action"), [g] { g->pause_menu(); });
        });
    });
    // The settings come with their own screen.
    ScreenCards::available(settings, ActionTag::has(&game, QStringLiteral("show_settings")));
    MenuButton* help = game.button(p, QStringLiteral("AIDE"), QRectF(18, 330, 390, 64),
                                   [g] { later(*g, [g] { g->show_help(); }); });
    MenuButton* quit = game.button(p, QStringLiteral("QUITTER CE MATCH"), QRectF(18, 792, 390, 64),
                                   [g] { later(*g, [g] { g->leave_match(); }); });
    for (MenuButton* b : {settings, help, quit})
        Logical::set_font_size(b, 18);
}

// Lists the help sections as cards in a scroller, each as tall as its text needs. During a match
// the way back leads to the pause menu.
void ExperienceUi::help(Main& game) {
    QWidget* p = game.mobile_modal(QStringLiteral("TU ES LE COACH"));
    p->setObjectName(QStringLiteral("HelpModal"));
    Main* g = &game;
    if (game.sim) ActionTag::set(game.modal, QStringLiteral("back_action"), [g] { g->pause_menu(); });
    ScrollList* list = scroll_list(game, p, 82, 694);
    constexpr double TEXT_W = 362, TITLE_H = 30;
    for (const HelpSection& section : HELP) {
        const QString body = QString::fromUtf8(section.text);
        // Measured at the same size and width as the paragraph below; with different values the
        // text would wrap differently and be cut off or leave a gap. Rounding up and adding 4
        // keeps the last line whole.
        const double body_h = std::ceil(text_height(game.font, 16, body, TEXT_W)) + 4;
        // Top margin, title, gap, text and bottom margin: a text of 100.2 units gives a body of
        // 105 and a card of 169.
        const double h = 14 + TITLE_H + 6 + body_h + 14;
        KitPanel* card =
            game.panel(list, QRectF(0, 0, ScrollList::WIDTH, h), Qt::white, QColor(0xb1, 0xcb, 0xd8));
        StyleBox b = card->box();
        // The box is a copy of the card's style, so the changes take effect only through
        // set_box().
        b.fill = Qt::white;
        b.border = QColor(0xb1, 0xcb, 0xd8);
        b.radius = 18;
        card->set_box(b);
        QLabel* t = game.label(card, QString::fromUtf8(section.title), QRectF(14, 14, TEXT_W, TITLE_H), 20,
                               DARK_ORANGE, true);
        KitLabel::set_label_ink(t, DARK_ORANGE);
        game.paragraph(card, body, QRectF(14, 14 + TITLE_H + 6, TEXT_W, body_h), 16, Main::TEXT);
        list->add(card, h);
    }
    MenuButton* go = game.button(
        p, QStringLiteral("C’EST PARTI"), QRectF(18, 792, 390, 64),
        [g] { later(*g, [g] { g->navigate_back(); }); }, true);
    Logical::set_font_size(go, 21);
}

// Plays a made-up point through the real simulation calls, so the result screen can be opened
// without playing. It changes the running match: a new one is started first.
void ExperienceUi::result_test_mode(Main& game) {
    game.start_match(false);
    Simulation* s = game.engine_sim();
    if (!s) return;
    // A fresh match waits in "prep"; the point has to begin before it can be ended.
    if (s->phase == "prep") s->begin_point();
    s->score = {3, 2};
    s->match_stats[0].hits = 8;
    s->end_point(0, "Buzzer adverse atteint");
    // The report reads the point rows.
    if (!s->point_history.empty()) s->point_history.back().players[0].hits = 8;
    // Drops the events queued by this staged point, so that nothing handles them afterwards.
    s->events.clear();
    game.show_result();
}

} // namespace velkora
