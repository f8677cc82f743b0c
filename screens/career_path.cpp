/*
 * Shows the career as two pages that lead to each other. show() works out the current season's
 * progress from the number of results and the matches per round, then lists the finished seasons;
 * a click on one passes a copy of its record to history(), which draws its page from that record.
 * Going back from there rebuilds the first page from the club state. Button clicks are deferred,
 * while the back_action tags call their target directly.
 */
#include "screens/career_path.h"

#include <QLabel>
#include <algorithm>
#include <vector>

#include "platform/qt/logical.h"
#include "ravu/career_math.h"
#include "ravu/json_rules.h"
#include "ravu/league_layouts.h"
#include "ravu/progression.h"
#include "screens/experience_ui.h"
#include "screens/rank_chart.h"
#include "screens/screen_cards.h"
#include "shell/action_tag.h"
#include "shell/career_shell.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/scroll_list.h"

namespace velkora {

using nlohmann::json;
using C = ScreenCards;

namespace {

// Lets a click handler return before the modal that holds its button is replaced.
void later(Main& game, std::function<void()> fn) {
    game.defer(std::move(fn));
}

const QColor MUTED_BADGE(0xdc, 0xe8, 0xee);
const QColor TEAL_BADGE(0xc9, 0xee, 0xe4);

} // namespace

json CareerPath::round_ranks(const json& career, const std::string& name, const json* catalogue) {
    return CareerMath::round_ranks(career, name, catalogue);
}

void CareerPath::show(Main& game) {
    json& state = game.ravu.state;
    // A live reference into the club state, not a copy. operator[] on a non-const json adds a null
    // "career" if the key is absent.
    json& c = state["career"];
    // This count divides the results further down, so it must be above zero.
    const int per = Progression::per_round(c);
    const int results = Progression::results_of(c);
    const int league = Progression::league_of(c);
    // 1.
    QWidget* p = game.mobile_modal(QStringLiteral("MON PARCOURS"));
    p->setObjectName(QStringLiteral("CareerPath"));
    Main* g = &game;
    ActionTag::set(game.modal, QStringLiteral("back_action"), [g] { ExperienceUi::league(*g); });
    // 2.
    game.label(
        p, QStringLiteral("SAISON %1 · LIGUE %2").arg(Progression::season_of(c)).arg(C::league_label(league)),
        QRectF(18, 76, 390, 28), 20, Main::TEXT, true);
    game.label(p, QStringLiteral("5 MANCHES · TOP 2 POUR MONTER"), QRectF(18, 104, 390, 22), 15, Main::MUTED,
               true);
    // 3.
    for (int i = 0; i < 5; ++i) {
        // League index 2 gives teal, teal, gold, muted, muted: the leagues below the current one
        // count as passed, and the current one alone gets the thick edge.
        const QColor fill = i == league ? C::GOLD_FACE : (i < league ? TEAL_BADGE : MUTED_BADGE);
        const QColor edge = i == league ? C::GOLD_EDGE : (i < league ? C::TEAL_EDGE : C::CARD_BORDER);
        // Five badges 70 wide at a step of 80 start at 18 and end at 338 + 70 = 408, the same
        // right edge as the 390-wide labels above.
        KitPanel* badge =
            C::card(game, p, QRectF(18 + 80 * i, 136, 70, 40), fill, edge, i == league ? 3 : 1, 20);
        badge->setObjectName(i == league ? QStringLiteral("LeagueBadgeCurrent")
                                         : QStringLiteral("LeagueBadge"));
        QLabel* l = game.label(badge, C::league_label(i), QRectF(0, 9, 70, 22), 16,
                               i > league ? Main::MUTED : Main::TEXT, true);
        C::centred(l);
        if (i > league) C::inked(l, QColor(0x7b, 0x90, 0x9c));
    }
    // 4.
    const std::string name = jr::text(jr::at(state, "name"), "MON RAVU");
    const json ranks = round_ranks(c, name, &game.ravu.catalogue);
    // The current round is the number of full rounds, capped at the last index. With 4 matches per
    // round, 6 results give 1, while 20 results give 5, held at 4.
    const int current = std::min(4, results / per);
    CareerShell services(game);
    ScrollList* list = ExperienceUi::scroll_list(game, p, 190, 590);
    for (int i = 0; i < 5; ++i) {
        // Each round takes its share of the total: with 6 results and 4 per round, the cards show
        // 4, 2, 0, 0 and 0. The clamp turns the negative remainder of later rounds into 0.
        const int played = std::clamp(results - i * per, 0, per);
        const bool done = played == per;
        const bool now = i == current;
        MenuButton* card = game.button(list, QString(), QRectF(0, 0, ScrollList::WIDTH, 92), [g, i] {
            // round_results() receives the way back as a callback, which rebuilds this page.
            later(*g, [g, i] { ExperienceUi::round_results(*g, i, [g] { show(*g); }); });
        });
        card->setObjectName(QStringLiteral("RoundCard%1").arg(i + 1));
        card->setProperty("current", now);
        card->setProperty("done", done);
        C::flat_button(card, now ? C::GOLD_FACE : Qt::white,
                       now ? C::GOLD_EDGE : (done ? C::TEAL_EDGE : C::CARD_BORDER), now || done ? 3 : 1);
        KitPanel* mark = C::card(game, card, QRectF(14, 22, 48, 48), done ? TEAL_BADGE : MUTED_BADGE,
                                 done ? C::TEAL_EDGE : C::CARD_BORDER, 2, 24);
        C::centred(game.label(mark, done ? QStringLiteral("✓") : QString::number(i + 1), QRectF(0, 9, 48, 30),
                              22, Main::TEXT, true))
            ->setObjectName(QStringLiteral("RoundMark"));
        // Once the season's last match is played, the fifth round is both `now` and `done`: it
        // keeps the gold face but no longer says EN COURS.
        const QString title = QStringLiteral("MANCHE %1%2")
                                  .arg(i + 1)
                                  .arg(now && !done ? QStringLiteral(" · EN COURS") : QString());
        game.label(card, title, QRectF(76, 10, 300, 26), 18, Main::TEXT, true)
            ->setObjectName(QStringLiteral("RoundTitle"));
        game.label(card, C::text(LeagueLayouts::title(services, i)), QRectF(76, 36, 300, 22), 15, Main::MUTED)
            ->setTextFormat(Qt::PlainText);
        QString rank;
        // A rank appears for finished rounds only, and only where the array reaches that far; a
        // shorter array or a value of another type leaves the text without a place.
        if (done && ranks.is_array() && i < static_cast<int>(ranks.size()))
            rank = QStringLiteral(" · %1e place").arg(jr::int_part(ranks[static_cast<std::size_t>(i)]));
        card->setAccessibleName(title);
        game.label(card, QStringLiteral("%1 / %2 matchs%3").arg(played).arg(per).arg(rank),
                   QRectF(76, 60, 300, 22), 15, Main::TEXT, true)
            ->setObjectName(QStringLiteral("RoundCount"));
        list->add(card, 92);
    }
    // 5. Newest first.
    const json& history_list = jr::at(state, "season_history");
    if (history_list.is_array() && !history_list.empty()) {
        QLabel* heading = game.label(list, QStringLiteral("MES SAISONS TERMINÉES"),
                                     QRectF(0, 0, ScrollList::WIDTH, 34), 17, Main::MUTED, true);
        heading->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        list->add(heading, 34);
        for (auto it = history_list.rbegin(); it != history_list.rend(); ++it) {
            // A copy, because the closure below keeps the record until a click, long after this
            // loop, and must not hold a reference into the club state.
            const json record = *it;
            // Places count from 1: a missing rank reads as 1, and zero or a negative number is
            // raised to 1. That value also adds the COUPE mark.
            const long long rank = std::max<std::int64_t>(1, jr::int_part(jr::at(record, "rank"), 1));
            const QString text = QStringLiteral("S%1 · %2 · %3%4 place%5")
                                     .arg(jr::int_part(jr::at(record, "season"), 1))
                                     .arg(C::league_label(Progression::history_league(record)))
                                     .arg(rank)
                                     .arg(C::suffix(rank))
                                     .arg(rank == 1 ? QStringLiteral(" · COUPE") : QString());
            MenuButton* b = game.button(list, text, QRectF(0, 0, ScrollList::WIDTH, 58),
                                        [g, record] { later(*g, [g, record] { history(*g, record); }); });
            Logical::set_font_size(b, 17);
            list->add(b, 58);
        }
    }
    // 6.
    MenuButton* back = game.button(p, QStringLiteral("RETOUR À LA LIGUE"), QRectF(18, 792, 390, 64),
                                   [g] { later(*g, [g] { ExperienceUi::league(*g); }); });
    Logical::set_font_size(back, 18);
}

RankChart* CareerPath::chart(Main&, QWidget* panel, const json& ranks, int total, double y) {
    std::vector<int> values;
    // The values are narrowed to int, so they are first held within -1000 to 1000: 5000 becomes
    // 1000, and a number too large for int cannot wrap. Ranks that are not an array give a chart
    // without values.
    if (ranks.is_array())
        for (const json& r : ranks)
            values.push_back(static_cast<int>(std::clamp<std::int64_t>(jr::int_part(r, 1), -1000, 1000)));
    auto* chart = new RankChart(panel, values, total);
    chart->setObjectName(QStringLiteral("RankChart"));
    Logical::place(chart, QRectF(32, y, RankChart::WIDTH, RankChart::HEIGHT));
    chart->show();
    return chart;
}

// The rank gets the same default and the same floor of 1 as in the list of seasons, so the button
// and the page it opens show the same place.
void CareerPath::history(Main& game, const json& record) {
    const long long season = jr::int_part(jr::at(record, "season"), 1);
    const int league = Progression::history_league(record);
    const long long rank = std::max<std::int64_t>(1, jr::int_part(jr::at(record, "rank"), 1));
    // 1.
    QWidget* p = game.mobile_modal(QStringLiteral("SAISON %1 · %2").arg(season).arg(C::league_label(league)));
    p->setObjectName(QStringLiteral("SeasonPage"));
    Main* g = &game;
    ActionTag::set(game.modal, QStringLiteral("back_action"), [g] { show(*g); });
    // 2.
    QLabel* place = game.label(p,
                               QStringLiteral("%1%2 PLACE%3")
                                   .arg(rank)
                                   .arg(C::suffix(rank, true))
                                   .arg(rank == 1 ? QStringLiteral(" · CHAMPION") : QString()),
                               QRectF(18, 92, 390, 40), 28, Main::TEXT, true);
    place->setObjectName(QStringLiteral("SeasonRank"));
    C::centred(C::inked(place, C::DARK_ORANGE));
    // 3.
    KitPanel* frame = C::card(game, p, QRectF(18, 160, 390, 214), Qt::white, C::CARD_BORDER);
    // The chart and the fallback text are children of the modal, not of this card, so the card
    // goes to the back of its siblings. The chart runs from 174 to 174 + 186 = 360, which leaves
    // 14 units inside the card's 160 to 374 at top and bottom.
    frame->lower();
    const json& ranks = jr::at(record, "round_ranks");
    if (ranks.is_array() && !ranks.empty()) {
        // The total handed to the chart depends on the league index: 5 for indexes 0 and 1, 6 from
        // index 2 on.
        chart(game, p, ranks, league <= 1 ? 5 : 6, 174);
    } else {
        QLabel* l = game.paragraph(p,
                                   QStringLiteral("Cette saison a été jouée avant le suivi par round. Son "
                                                  "classement final reste conservé."),
                                   QRectF(36, 220, 354, 90), 17, Main::MUTED);
        l->setObjectName(QStringLiteral("NoRoundRanks"));
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    // 4.
    game.label(p, QStringLiteral("CLASSEMENT FINAL"), QRectF(18, 386, 390, 26), 18, Main::TEXT, true);
    ScrollList* list = ExperienceUi::scroll_list(game, p, 418, 362);
    const json& table = jr::at(record, "table");
    // The place shown is the row's index plus one: the stored order is taken as the final ranking
    // and is not sorted here.
    if (table.is_array())
        for (std::size_t k = 0; k < table.size(); ++k) {
            const json& row = table[k];
            const bool user = jr::is_true(jr::at(row, "user"));
            KitPanel* card = C::card(game, list, QRectF(0, 0, ScrollList::WIDTH, 58),
                                     user ? C::GOLD_FACE : Qt::white, user ? C::GOLD_EDGE : C::CARD_BORDER);
            // The difference is written with its sign, so 3 reads +3 and 0 reads +0; the cast
            // gives asprintf the exact type that %lld expects.
            QLabel* l =
                game.label(card,
                           QStringLiteral("%1 · %2\n%3 pts · différence %4")
                               .arg(k + 1)
                               .arg(C::text(jr::text(jr::at(row, "name"))))
                               .arg(jr::int_part(jr::at(row, "points")))
                               .arg(QString::asprintf(
                                   "%+lld", static_cast<long long>(jr::int_part(jr::at(row, "diff"))))),
                           QRectF(14, 6, 362, 46), 16, Main::TEXT, true);
            // Plain text keeps a club name from being read as markup, while the newline still
            // splits the label into two lines.
            l->setTextFormat(Qt::PlainText);
            l->setObjectName(user ? QStringLiteral("FinalUser") : QStringLiteral("FinalRow"));
            C::inked(l, user ? C::DARK_ORANGE : C::DARK_SLATE);
            list->add(card, 58);
        }
    // 5.
    MenuButton* back = game.button(p, QStringLiteral("RETOUR AU PARCOURS"), QRectF(18, 792, 390, 64),
                                   [g] { later(*g, [g] { show(*g); }); });
    Logical::set_font_size(back, 18);
}

} // namespace velkora
