// The per-player report, and the tactical challenges screen opened from the result.
#include <QLabel>
#include <algorithm>

#include "engine/simulation.h"
#include "platform/qt/logical.h"
#include "ravu/json_rules.h"
#include "shell/action_tag.h"
#include "shell/kit_panel.h"
#include "shell/list_card.h"
#include "shell/main.h"
#include "shell/match/match_report.h"
#include "shell/menu_button.h"
#include "shell/scroll_list.h"

namespace velkora {

using nlohmann::json;

// Collects the rows again from the simulation instead of taking them from summary, so it can be
// opened by itself. The flag has to match the one the result was built with, or the title and
// figures would cover another span.
void MatchReport::details(Main& game, bool over) {
    Simulation* s = game.engine_sim();
    if (!s) return;
    QWidget* p =
        game.mobile_modal(over ? QStringLiteral("BILAN DU MATCH") : QStringLiteral("BILAN DU POINT"));
    p->setObjectName(QStringLiteral("ReportDetails"));
    Main* g = &game;
    // Going back shows the result again. The tag belongs to the current modal, so it is set after
    // mobile_modal has made the new one.
    ActionTag::set(game.modal, QStringLiteral("back_action"), [g] { g->show_result(); });
    ScrollList* list = ScrollList::create(game, p, 92, 660);
    std::vector<PointPlayerRow> rows = MatchReport::rows(*s, over);
    // The stable sort keeps players with equal eliminations in the order in which the rows came.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PointPlayerRow& a, const PointPlayerRow& b) { return a.hits > b.hits; });
    // The scale of the bars is five eliminations for each point won, and at least 1 so that the
    // division below has no zero divisor. It is a double, so the division keeps its fraction: with
    // a score of 3, a player with 6 eliminations gets 6 / 15 = 0.4.
    const double most = std::max(1, s->score[0] * 5);
    for (const PointPlayerRow& r : rows) {
        KitPanel* c = ListCard::card(game, list, Qt::white, QColor(0xb1, 0xcb, 0xd8));
        QLabel* name =
            game.label(c, QString::fromStdString(r.name), QRectF(14, 10, 362, 30), 24, Main::TEXT, true);
        name->setTextFormat(Qt::PlainText);
        MatchReport::fit(name, 14);
        QLabel* line =
            game.label(c,
                       QStringLiteral("%1 éliminations · %2 m · %3 buzzer")
                           .arg(r.hits)
                           .arg(QString::asprintf("%.0f", static_cast<double>(r.distance_cm) / 100.0))
                           .arg(r.buzzers),
                       QRectF(14, 49, 362, 28), 20, Main::TEAL, true);
        MatchReport::fit(line, 13);
        game.label(c,
                   QStringLiteral("Snake %1 · Dorito %2 · Percées %3")
                       .arg(r.snake_hits)
                       .arg(r.dorito_hits)
                       .arg(r.decisive),
                   QRectF(14, 84, 362, 27), 18, Main::MUTED);
        ListCard::bar(game, c, 124, r.hits / most);
        list->add(c, 143);
    }
    QLabel* note =
        game.paragraph(p,
                       QStringLiteral("Percée : arrivée à couvert, puis élimination dans les 6 secondes. Les "
                                      "compétences évoluent dans l’entraînement."),
                       QRectF(18, 757, 390, 48), 16, Main::MUTED);
    MatchReport::fit(note, 11);
    game.button(p, QStringLiteral("RETOUR AU RÉSULTAT"), QRectF(18, 814, 390, 54),
                [g] { g->defer([g] { g->show_result(); }); });
}

void MatchReport::challenges(Main& game) {
    Main* g = &game;
    // The order matters: the screen must open first, since the tag goes on the modal it leaves
    // behind. If it does not open, or leaves no modal, nothing is tagged.
    if (game.open("tactical_challenges") && game.modal)
        ActionTag::set(game.modal, QStringLiteral("back_action"), [g] { g->show_result(); });
}

} // namespace velkora
