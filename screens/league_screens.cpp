// The league screen, the results of one round and the XP header.
#include <QCheckBox>
#include <QLabel>
#include <algorithm>

#include "platform/qt/logical.h"
#include "ravu/ai_teams.h"
#include "ravu/json_rules.h"
#include "ravu/league_layouts.h"
#include "ravu/progression.h"
#include "screens/career_path.h"
#include "screens/experience_ui.h"
#include "screens/screen_cards.h"
#include "shell/action_tag.h"
#include "shell/career_shell.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/match/ammo_ui.h"
#include "shell/menu_button.h"
#include "shell/menu_palette.h"
#include "shell/scroll_list.h"

namespace velkora {

using nlohmann::json;
using C = ScreenCards;

namespace {

// The kit button that runs a callback belongs to the modal it replaces: build one step later.
void later(Main& game, std::function<void()> fn) {
    game.defer(std::move(fn));
}

// Formats a score with a leading space, so callers can append it straight to a team name: [4, 2]
// gives " 4–2". Anything but a two-element array, such as a missing score, reads as 0–0.
QString score_text(const json& score) {
    // The conditional yields a temporary, and binding it to the const reference keeps it alive
    // until the function returns.
    const json& s = score.is_array() && score.size() == 2 ? score : json::array({0, 0});
    return QStringLiteral(" %1–%2").arg(jr::int_part(s[0])).arg(jr::int_part(s[1]));
}

} // namespace

// Draws the level line, a grey track with the gold fill on top, and the progress text, all placed
// relative to y. The block takes 77 units of height.
void ExperienceUi::xp_header(Main& game, QWidget* panel, double y) {
    // A missing or negative XP value counts as 0 before the level is worked out.
    const long long xp = std::max<long long>(0, jr::int_part(jr::at(game.ravu.state, "xp"), 0));
    const json progress = Achievements::level_progress(xp);
    const long long current = jr::int_part(progress["current"]), next = jr::int_part(progress["next"], 1);
    QLabel* level =
        game.label(panel, QStringLiteral("NIVEAU %1 · %2 XP").arg(jr::int_part(progress["level"])).arg(xp),
                   QRectF(18, y, 390, 30), 20, Main::TEXT, true);
    level->setObjectName(QStringLiteral("XpLevel"));
    C::card(game, panel, QRectF(18, y + 38, 390, 10), QColor(0xdc, 0xe8, 0xee), QColor(0xbd, 0xd0, 0xda), 0,
            5);
    // The fill is the share of the 390-wide track: 150 of 400 XP gives 146.25. The inner max
    // avoids a division by zero, the outer one keeps a sliver of 2 visible at no progress, and the
    // min below stops the bar at the end of the track.
    const double filled = std::max(2.0, 390.0 * static_cast<double>(current) / std::max<long long>(1, next));
    KitPanel* bar = C::card(game, panel, QRectF(18, y + 38, std::min(390.0, filled), 10),
                            QColor(0xff, 0xb9, 0x2e), QColor(0xff, 0xb9, 0x2e), 0, 5);
    bar->setObjectName(QStringLiteral("XpBar"));
    game.label(panel, QStringLiteral("%1 / %2 XP avant le prochain niveau").arg(current).arg(next),
               QRectF(18, y + 55, 390, 22), 14, Main::MUTED);
}

// Rebuilds the whole league modal from the career record on every call. Everything shown about
// rounds comes from two numbers, the results recorded and the matches per round, so nothing here
// needs a separate round counter.
void ExperienceUi::league(Main& game) {
    json& state = game.ravu.state;
    json& c = state["career"];
    const bool finished = Progression::finished(c);
    // 1. A finished season whose notice is still pending is shown first.
    if (finished && jr::is_true(jr::at(state, "season_notice_pending"))) {
        // Returns before any league modal is made, so the league stays out of reach for as long as
        // the notice is pending on a finished season.
        season_end(game);
        return;
    }
    const int per = Progression::per_round(c);
    const int results = Progression::results_of(c);
    // Integer division counts full rounds. With 3 matches a round and 7 results, completed is 2,
    // current is 2 (shown as ROUND 3) and one match of that round is played. With 15 results
    // completed is 5, and the clamp keeps current on the last round, index 4.
    const int completed = results / per;
    const int current = std::min(4, completed);

    // 2.
    QWidget* p = game.mobile_modal(QStringLiteral("LIGUE · ") + C::league_label(Progression::league_of(c)));
    p->setObjectName(QStringLiteral("LeagueModal"));
    game.modal->setProperty("music_context", QStringLiteral("league"));
    // The callbacks outlive this call, so they copy a pointer instead of referring to the
    // parameter.
    Main* g = &game;
    ActionTag::set(game.modal, QStringLiteral("back_action"), [g] { g->return_to_home_page("modes"); });
    xp_header(game, p);

    // 3-4.
    game.label(p, QStringLiteral("SAISON %1 · ROUND %2 / 5").arg(Progression::season_of(c)).arg(current + 1),
               QRectF(18, 158, 390, 28), 20, Main::TEXT, true);
    // All five rounds can be clicked, including those to come, for which round_results() shows a
    // notice. Buttons 70 wide on a step of 80 end at 408, the right edge of the panel's content.
    for (int i = 0; i < 5; ++i) {
        const QString text =
            (i < completed ? QStringLiteral("✓ ") : QString()) + QStringLiteral("R%1").arg(i + 1);
        MenuButton* b = game.button(p, text, QRectF(18 + 80 * i, 192, 70, 46),
                                    [g, i] { later(*g, [g, i] { round_results(*g, i); }); });
        Logical::set_font_size(b, 15);
        // A finished season highlights no round, although current still points at the fifth.
        const bool highlighted = i == current && !finished;
        const auto [fill, ink] = MenuPalette::colours("", highlighted);
        MenuPalette::apply_button(b, fill, ink);
        game.compact_card_button(b, QSizeF(70, 46));
        b->setProperty("highlighted", highlighted);
    }

    // 5-7.
    const int played = finished ? per : results % per;
    // For a finished season played is the full round: the remainder used otherwise would be 0
    // after the last match and read as if nothing had been played.
    game.label(
        p,
        QStringLiteral("%1 / %2 MATCHS JOUÉS · RACE TO %3").arg(played).arg(per).arg(Progression::race_to(c)),
        QRectF(18, 248, 390, 22), 16, Main::TEXT, true);
    const int remaining = per - played;
    // The same suffix fills both %2 marks: 1 gives "1 MATCH RESTANT" and 2 gives "2 MATCHS
    // RESTANTS".
    const QString plural = remaining == 1 ? QString() : QStringLiteral("S");
    game.label(p,
               finished ? QStringLiteral("SAISON TERMINÉE")
                        : QStringLiteral("%1 MATCH%2 RESTANT%2 DANS LA MANCHE").arg(remaining).arg(plural),
               QRectF(18, 272, 390, 22), 15, Main::MUTED, true);
    CareerShell services(game);
    C::inked(game.label(p, C::text(LeagueLayouts::title(services, current)), QRectF(18, 296, 390, 24), 16,
                        Main::TEXT, true),
             C::TEAL_EDGE)
        ->setObjectName(QStringLiteral("LeagueLayout"));

    // 8. The AI results are completed in memory; the next commit saves them.
    Progression::ensure_rounds(c, &game.ravu.catalogue);
    // The table is computed after ensure_rounds(), so that it works on the completed career
    // record.
    const std::string name = jr::text(jr::at(state, "name"), "MON RAVU");
    const json table = Progression::standings(c, name, &game.ravu.catalogue);
    ScrollList* list = scroll_list(game, p, 328, 236);
    list->setObjectName(QStringLiteral("Standings"));
    // The rows are shown in the order standings() returns them, and the rank printed is just the
    // position plus one.
    for (std::size_t k = 0; k < table.size(); ++k) {
        const json& row = table[k];
        const bool user = jr::is_true(jr::at(row, "user"));
        KitPanel* card = C::card(game, list, QRectF(0, 0, ScrollList::WIDTH, 56),
                                 user ? C::GOLD_FACE : Qt::white, user ? C::GOLD_EDGE : C::CARD_BORDER);
        card->setObjectName(user ? QStringLiteral("StandingUser") : QStringLiteral("Standing"));
        // Plain text keeps a team name that contains markup from being rendered as rich text. The
        // name is also the last argument filled in, so a percent mark in it is not taken for a
        // placeholder.
        game.label(card, QStringLiteral("%1 · %2").arg(k + 1).arg(C::text(jr::text(jr::at(row, "name")))),
                   QRectF(14, 6, 362, 24), 17, Main::TEXT, true)
            ->setTextFormat(Qt::PlainText);
        const QString tag =
            user ? QStringLiteral("TON ÉQUIPE")
                 : C::text(AiTeams::tier_name(static_cast<int>(jr::int_part(jr::at(row, "tier")))));
        // The difference is printed with its sign in every case: +3, -2 and +0.
        game.label(
            card,
            QStringLiteral("%1 pts · %2 matchs · %3 · %4")
                .arg(jr::int_part(jr::at(row, "points")))
                .arg(jr::int_part(jr::at(row, "played")))
                .arg(QString::asprintf("%+lld", static_cast<long long>(jr::int_part(jr::at(row, "diff")))))
                .arg(tag),
            QRectF(14, 30, 362, 20), 13, Main::MUTED);
        // The height given to the list repeats the card's own 56; change both together.
        list->add(card, 56);
    }

    // 9-10.
    QCheckBox* paint = AmmoUi::option(game, p, QRectF(18, 574, 390, 54));
    Logical::set_font_size(paint, 18);
    MenuButton* main = nullptr;
    if (finished) {
        main = game.button(
            p, QStringLiteral("BILAN DE SAISON"), QRectF(18, 638, 390, 76),
            [g] { later(*g, [g] { season_end(*g); }); }, true);
    } else {
        // With 3 matches a round and 7 results the label reads "JOUER R3 · MATCH 2", the next
        // match to play.
        main = game.button(
            p, QStringLiteral("JOUER R%1 · MATCH %2").arg(current + 1).arg(results % per + 1),
            QRectF(18, 638, 390, 76), [g] { g->load_screen([g] { g->launch_career_match(); }); }, true);
    }
    main->setObjectName(QStringLiteral("LeagueMain"));
    Logical::set_font_size(main, 21);

    // 11.
    MenuButton* path = game.button(p, QStringLiteral("PARCOURS"), QRectF(18, 724, 122, 58),
                                   [g] { later(*g, [g] { CareerPath::show(*g); }); });
    MenuButton* cups = game.button(p, QStringLiteral("TROPHÉES"), QRectF(152, 724, 122, 58),
                                   [g] { later(*g, [g] { trophies(*g); }); });
    // The online page comes with its own screens.
    MenuButton* friends = game.button(p, QStringLiteral("XP / AMIS"), QRectF(286, 724, 122, 58), [g] {
        later(*g, [g] {
            g->close_modal();
            // The rankings action is read from online_ui, hence after this call. If there is none,
            // the page simply stays on its first view.
            g->show_online("friends", "league");
            // Shown as soon as the page's first view is in.
            if (const auto rankings = ActionTag::get(g->online_ui, QStringLiteral("rankings"))) rankings();
        });
    });
    // The button follows whether something is registered under "online".
    C::available(friends, g->has_opener("online"));
    for (MenuButton* b : {path, cups, friends})
        Logical::set_font_size(b, 15);
    MenuButton* back = game.button(p, QStringLiteral("RETOUR"), QRectF(18, 792, 390, 64),
                                   [g] { later(*g, [g] { g->navigate_back(); }); });
    Logical::set_font_size(back, 18);
}

// Shows the user's matches of one round first, then the AI matches. An empty back means the way
// back is the league screen; a caller that passes its own also gets a different label on the
// bottom button.
void ExperienceUi::round_results(Main& game, int index, std::function<void()> back) {
    // An index out of range falls on the first or last round instead of reading outside the
    // season.
    index = std::clamp(index, 0, 4);
    json& state = game.ravu.state;
    json& c = state["career"];
    QWidget* p = game.mobile_modal(QStringLiteral("ROUND %1 · RÉSULTATS").arg(index + 1));
    p->setObjectName(QStringLiteral("RoundResults"));
    Main* g = &game;
    const bool custom = static_cast<bool>(back);
    std::function<void()> way_back = custom ? back : std::function<void()>([g] { league(*g); });
    ActionTag::set(game.modal, QStringLiteral("back_action"), way_back);

    const int per = Progression::per_round(c);
    // The user's results lie in one flat list, and a round is the half-open range from first to
    // last. With 3 matches a round and 5 results, index 1 gives 3 to 5, two cards; index 2 gives
    // first 6 and last 5, so the round has not begun.
    const int first = index * per;
    const int last = std::min(Progression::results_of(c), first + per);
    const QString name = C::club_name(game);
    ScrollList* list = scroll_list(game, p, 82, 694);
    // Captures by reference, which holds because it is called only before this function returns.
    // Each card has room for two lines of text: team and score, then the other team.
    auto add = [&](const QString& text, bool user) {
        KitPanel* card = C::card(game, list, QRectF(0, 0, ScrollList::WIDTH, 66),
                                 user ? C::GOLD_FACE : Qt::white, user ? C::GOLD_EDGE : C::CARD_BORDER);
        QLabel* l = game.label(card, text, QRectF(14, 8, 362, 52), 17, Main::TEXT, true);
        l->setTextFormat(Qt::PlainText);
        l->setObjectName(user ? QStringLiteral("UserResult") : QStringLiteral("AiResult"));
        list->add(card, 66);
    };
    // AI results of the round are left out too until the user has played a match in it.
    if (last <= first) {
        QLabel* l = game.label(p, QStringLiteral("Ce round n’a pas encore commencé."),
                               QRectF(18, 120, 390, 30), 18, Main::MUTED, true);
        C::centred(l);
    } else {
        // At least 1, since it is the divisor of the remainder below.
        const int n = std::max<int>(1, static_cast<int>(Progression::OPPONENTS.size()));
        const int season = Progression::season_of(c);
        for (int k = first; k < last; ++k) {
            const int i = k - first;
            const json& r = c["results"][static_cast<std::size_t>(k)];
            // The opponent list is rotated by one place each season: the first match of season 1
            // takes position 0, that of season 2 position 1, wrapping round at n.
            const std::string opponent = Progression::opponent_name(
                c, static_cast<int>((i + static_cast<long long>(season) - 1) % n), &game.ravu.catalogue);
            add(name + score_text(jr::at(r, "score")) + QLatin1Char('\n') + C::text(opponent), true);
        }
        // AI results name their teams by position in this list. A missing, negative or too large
        // position gives an empty name rather than an access outside the array.
        const json teams = Progression::league_teams(c, &game.ravu.catalogue);
        auto team_name = [&](const json& position) {
            const std::int64_t a = jr::int_part(position, -1);
            return a >= 0 && a < static_cast<std::int64_t>(teams.size())
                       ? C::text(jr::text(jr::at(teams[static_cast<std::size_t>(a)], "name")))
                       : QString();
        };
        const json& ai = jr::at(c, "ai_results");
        if (ai.is_array())
            for (const json& r : ai) {
                // A result without a round reads as -1, which never equals the clamped index, so
                // it is skipped.
                if (jr::int_part(jr::at(r, "round"), -1) != index) continue;
                add(team_name(jr::at(r, "a")) + score_text(jr::at(r, "score")) + QLatin1Char('\n') +
                        team_name(jr::at(r, "b")),
                    false);
            }
    }
    // Only the label depends on the caller; the click goes through navigate_back() in both cases.
    MenuButton* b =
        game.button(p, custom ? QStringLiteral("RETOUR AU PARCOURS") : QStringLiteral("RETOUR À LA LIGUE"),
                    QRectF(18, 792, 390, 64), [g] { later(*g, [g] { g->navigate_back(); }); });
    Logical::set_font_size(b, 18);
}

} // namespace velkora
