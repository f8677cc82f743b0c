// The season end, which records a finished season once, and the trophy list.
#include <QLabel>
#include <algorithm>

#include "platform/qt/logical.h"
#include "ravu/json_rules.h"
#include "ravu/progression.h"
#include "screens/cup.h"
#include "screens/experience_ui.h"
#include "screens/screen_cards.h"
#include "shell/action_tag.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/match/match_report.h"
#include "shell/menu_button.h"
#include "shell/scroll_list.h"

namespace velkora {

using nlohmann::json;
using C = ScreenCards;

namespace {

// Passes the work to the main object's defer instead of running it inside the button's click
// handler, since these actions replace or leave the modal that holds the button.
void later(Main& game, std::function<void()> fn) {
    game.defer(std::move(fn));
}

// The parent owns the returned cup. Callers choose its size through the rectangle, which lets the
// large season cup and the small trophy cards share this helper.
Cup* cup(QWidget* parent, int rank, const QRectF& rect) {
    auto* c = new Cup(parent, rank);
    c->setObjectName(QStringLiteral("Cup"));
    Logical::place(c, rect);
    c->show();
    return c;
}

} // namespace

// Has three outcomes: an unfinished career goes to the league screen, a failed commit shows only
// the club's message, and otherwise the result modal opens. The modal reads the season's result
// from the record, not from the career.
void ExperienceUi::season_end(Main& game) {
    Ravu& club = game.ravu;
    // 1.
    if (!Progression::finished(jr::at(club.state, "career"))) {
        league(game);
        return;
    }
    // 2. Only a season recorded now is committed: an opening that finds its record changes nothing.
    const json previous = club.state;
    // finish may change the club's state, so the copy above has to be taken before this call; it
    // serves both to detect a change and as the state handed to commit.
    const json record = Achievements::finish(club);
    // The order of the two tests matters: commit is not called when the state is unchanged. On
    // failure the function returns before any modal is opened, so no result is announced that was
    // not saved.
    if (club.state != previous && !club.commit(previous)) {
        game.toast(club.error);
        return;
    }
    // The lower bound keeps the rank usable for the cup and the place text: a stored 0 or -2 is
    // treated as 1.
    const int rank = static_cast<int>(std::max<std::int64_t>(1, jr::int_part(jr::at(record, "rank"), 1)));
    const int league_index = Progression::history_league(record);
    const bool promoted = jr::is_true(jr::at(record, "promoted"));

    // 3.
    QWidget* p = game.mobile_modal(QStringLiteral("SAISON TERMINÉE !"));
    p->setObjectName(QStringLiteral("SeasonEnd"));
    Main* g = &game;
    // Leaving by the back action also clears the pending season notice and saves that, then
    // returns to the home page's league section. The callback captures only the main object, as
    // the local references end with this function.
    ActionTag::set(game.modal, QStringLiteral("back_action"), [g] {
        // A failed save clears the notice for this run only.
        g->ravu.state["season_notice_pending"] = false;
        g->ravu.save();
        g->return_to_home_page("league");
    });

    // 4. The cup and everything under it move up when there is none.
    double y = 84;
    // The choice of y moves the whole text block. With a cup it starts at 84 + 166 = 250 and the
    // advice ends at 250 + 252 = 502; without one it starts at 194 and ends at 446. Both stay
    // above the buttons, which are fixed from 626 down.
    if (rank <= 3) {
        const double scale = rank == 1 ? 1.25 : (rank == 2 ? 1.15 : 1.05);
        const double side = Cup::SIZE * scale;
        // 213 is the middle of the 390-wide column that starts at 18. The cup is also centred in a
        // band 150 high, so its size can vary with the rank while the text below keeps the same
        // position for all three places.
        cup(p, rank, QRectF(213 - side / 2, y + (150 - side) / 2, side, side));
        y += 166;
    } else {
        y += 110; // the text sits in the middle of the free space
    }
    // 5-6.
    const QString headline = rank == 1  ? QStringLiteral("CHAMPIONS !")
                             : promoted ? QStringLiteral("FÉLICITATIONS !")
                                        : QStringLiteral("LA SAISON EST BOUCLÉE");
    QLabel* title = C::centred(
        C::inked(game.label(p, headline, QRectF(18, y, 390, 40), 30, Main::TEXT, true), C::DARK_ORANGE));
    title->setObjectName(QStringLiteral("SeasonHeadline"));
    MatchReport::fit(title, 20);
    // Promotion from league index 2 names the league at index 3. At index 4 the text says the team
    // stays, even if the record is marked promoted, so no label past that index is requested.
    // First place has its own headline, but still gets this line about the league.
    const QString outcome =
        promoted && league_index < 4
            ? QStringLiteral("Montée en ") + C::league_label(league_index + 1) + QStringLiteral(" !")
            : QStringLiteral("Tu restes en ") + C::league_label(league_index) + QStringLiteral(".");
    // Three lines separated by newlines: the club name, the place and season, then the outcome.
    // Rank 2 in season 3 gives "2e place · Saison 3" in the middle.
    const QString paragraph = C::club_name(game) + QLatin1Char('\n') +
                              QStringLiteral("%1%2 place · Saison %3")
                                  .arg(rank)
                                  .arg(C::suffix(rank))
                                  .arg(jr::int_part(jr::at(record, "season"), 1)) +
                              QLatin1Char('\n') + outcome;
    QLabel* text = game.label(p, paragraph, QRectF(18, y + 52, 390, 84), 19, Main::TEXT);
    // The club name is typed by the player. Plain text stops Qt from reading something like "<b>"
    // in it as formatting.
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(QStringLiteral("SeasonParagraph"));
    C::centred(text);
    // 7-8.
    C::centred(
        C::inked(game.label(p, QStringLiteral("+%1 XP DE SAISON").arg(jr::int_part(jr::at(record, "xp"))),
                            QRectF(18, y + 146, 390, 34), 24, Main::TEXT, true),
                 C::TEAL_EDGE))
        ->setObjectName(QStringLiteral("SeasonXp"));
    QLabel* advice =
        game.paragraph(p,
                       rank <= 3 ? QStringLiteral("Une coupe rejoint ton palmarès !")
                                 : QStringLiteral("Termine parmi les deux premiers pour monter. Le prochain "
                                                  "défi t’attend."),
                       QRectF(30, y + 192, 366, 60), 17, Main::MUTED);
    advice->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    advice->setObjectName(QStringLiteral("SeasonAdvice"));

    // 9.
    MenuButton* cups = game.button(p, QStringLiteral("OUVRIR MES TROPHÉES"), QRectF(18, 626, 390, 58),
                                   [g] { later(*g, [g] { trophies(*g); }); });
    Logical::set_font_size(cups, 18);
    // The next season starts only on this button, not when the result is shown. If the club
    // refuses, the message appears over this same modal and the player can try again; on success
    // the league screen takes over.
    MenuButton* next = game.button(
        p, QStringLiteral("SAISON SUIVANTE"), QRectF(18, 702, 390, 78),
        [g] {
            later(*g, [g] {
                if (g->ravu.next_season())
                    league(*g);
                else
                    g->toast(g->ravu.error);
            });
        },
        true);
    Logical::set_font_size(next, 21);
    MenuButton* back = game.button(p, QStringLiteral("RETOUR À LA LIGUE"), QRectF(18, 792, 390, 64),
                                   [g] { later(*g, [g] { g->navigate_back(); }); });
    Logical::set_font_size(back, 18);
}

// Only reads the club's state. Cups and past seasons come from two separate arrays, so a season
// without a cup still has its line, and the empty message concerns cups alone.
void ExperienceUi::trophies(Main& game) {
    const json& state = game.ravu.state;
    // 1.
    QWidget* p = game.mobile_modal(QStringLiteral("PALMARÈS · ") + C::club_name(game));
    p->setObjectName(QStringLiteral("Trophies"));
    Main* g = &game;
    // Here going back opens the league screen directly; unlike the season end, there is no notice
    // to clear and nothing to save.
    ActionTag::set(game.modal, QStringLiteral("back_action"), [g] { league(*g); });
    xp_header(game, p);

    const json& cups = jr::at(state, "trophies");
    const json& seasons = jr::at(state, "season_history");
    ScrollList* list = scroll_list(game, p, 166, 612);
    // 2.
    if (!cups.is_array() || cups.empty()) {
        KitPanel* empty = C::card(game, list, QRectF(0, 0, ScrollList::WIDTH, 84), Qt::white, C::CARD_BORDER);
        C::centred(game.label(empty, QStringLiteral("Ta première coupe t’attend."), QRectF(14, 14, 362, 28),
                              20, Main::TEXT, true));
        C::centred(game.label(empty, QStringLiteral("Termine dans le top 3 d’une saison !"),
                              QRectF(14, 46, 362, 24), 16, Main::MUTED));
        list->add(empty, 84);
    } else {
        // 3. Oldest first, in the order they were won.
        for (const json& t : cups) {
            // Same lower bound as at the season end, so a damaged entry still gives a valid cup
            // and place.
            const int rank = static_cast<int>(std::max<std::int64_t>(1, jr::int_part(jr::at(t, "rank"), 1)));
            KitPanel* card =
                C::card(game, list, QRectF(0, 0, ScrollList::WIDTH, 100), C::GOLD_FACE, C::GOLD_EDGE);
            card->setObjectName(QStringLiteral("TrophyCard"));
            cup(card, rank, QRectF(10, 8, Cup::SIZE * 0.7, Cup::SIZE * 0.7));
            game.label(card, QStringLiteral("COUPE ") + C::league_label(Progression::history_league(t)),
                       QRectF(108, 22, 270, 30), 21, Main::TEXT, true);
            game.label(card,
                       QStringLiteral("Saison %1 · %2%3 place")
                           .arg(jr::int_part(jr::at(t, "season"), 1))
                           .arg(rank)
                           .arg(C::suffix(rank)),
                       QRectF(108, 54, 270, 24), 16, Main::MUTED);
            list->add(card, 100);
        }
    }
    // 4.
    if (seasons.is_array())
        for (const json& r : seasons) {
            // Season lines follow the stored order below the cups. Each reads like "Saison 2 ·
            // league · 4e place"; a history that is not an array adds none.
            const long long rank = std::max<std::int64_t>(1, jr::int_part(jr::at(r, "rank"), 1));
            KitPanel* line =
                C::card(game, list, QRectF(0, 0, ScrollList::WIDTH, 44), Qt::white, C::CARD_BORDER, 1, 14);
            QLabel* l = game.label(line,
                                   QStringLiteral("Saison %1 · %2 · %3%4 place")
                                       .arg(jr::int_part(jr::at(r, "season"), 1))
                                       .arg(C::league_label(Progression::history_league(r)))
                                       .arg(rank)
                                       .arg(C::suffix(rank)),
                                   QRectF(14, 10, 362, 24), 16, Main::TEXT, true);
            l->setObjectName(QStringLiteral("SeasonLine"));
            list->add(line, 44);
        }
    MenuButton* back = game.button(p, QStringLiteral("RETOUR À LA LIGUE"), QRectF(18, 792, 390, 64),
                                   [g] { later(*g, [g] { g->navigate_back(); }); });
    Logical::set_font_size(back, 18);
}

} // namespace velkora
