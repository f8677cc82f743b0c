// The per-player report and the tactical challenges list opened from the result.
#include <QLabel>
#include <algorithm>

#include "engine/simulation.h"
#include "platform/qt/logical.h"
#include "ravu/json_rules.h"
#include "ravu/tactical_challenges.h"
#include "shell/action_tag.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/match/match_report.h"
#include "shell/menu_button.h"
#include "shell/scroll_list.h"

namespace velkora {

using nlohmann::json;

namespace {

KitPanel* list_card(Main& game, QWidget* parent, QColor fill) {
    KitPanel* p = game.panel(parent, QRectF(0, 0, ScrollList::WIDTH, 10), fill, QColor(0xb1, 0xcb, 0xd8));
    StyleBox b = p->box();
    b.fill = fill;
    b.border = QColor(0xb1, 0xcb, 0xd8);
    b.border_width = QMarginsF(2, 2, 2, 2);
    b.radius = 18;
    p->set_box(b);
    return p;
}

// A 5 px bar on a 362-wide track, filled in proportion `share` (a sliver of 2 px at least).
void bar(Main& game, QWidget* parent, double y, double share) {
    KitPanel* track = game.panel(parent, QRectF(14, y, 362, 5), QColor(0xe1, 0xec, 0xf2), Qt::transparent);
    StyleBox t = track->box();
    t.fill = QColor(0xe1, 0xec, 0xf2);
    t.border = Qt::transparent;
    t.radius = 2.5;
    track->set_box(t);
    const double w = std::max(2.0, 362.0 * std::clamp(share, 0.0, 1.0));
    KitPanel* fill = game.panel(track, QRectF(0, 0, w, 5), QColor(0xef, 0x8b, 0x46), Qt::transparent);
    StyleBox f = fill->box();
    f.fill = QColor(0xef, 0x8b, 0x46);
    f.border = Qt::transparent;
    f.radius = 2.5;
    fill->set_box(f);
}

} // namespace

void MatchReport::details(Main& game, bool over) {
    Simulation* s = game.engine_sim();
    if (!s) return;
    QWidget* p =
        game.mobile_modal(over ? QStringLiteral("BILAN DU MATCH") : QStringLiteral("BILAN DU POINT"));
    p->setObjectName(QStringLiteral("ReportDetails"));
    Main* g = &game;
    ActionTag::set(game.modal, QStringLiteral("back_action"), [g] { g->show_result(); });
    ScrollList* list = ScrollList::create(game, p, 92, 660);
    std::vector<PointPlayerRow> rows = MatchReport::rows(*s, over);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PointPlayerRow& a, const PointPlayerRow& b) { return a.hits > b.hits; });
    const double most = std::max(1, s->score[0] * 5);
    for (const PointPlayerRow& r : rows) {
        KitPanel* c = list_card(game, list, Qt::white);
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
        bar(game, c, 124, r.hits / most);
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
    if (game.open("tactical_challenges")) {
        if (game.modal) ActionTag::set(game.modal, QStringLiteral("back_action"), [g] { g->show_result(); });
        return;
    }
    // The club's challenge screen is not there: the list of milestones with their progress.
    QWidget* p = game.mobile_modal(QStringLiteral("DÉFIS TACTIQUES"));
    p->setObjectName(QStringLiteral("ChallengeList"));
    ActionTag::set(game.modal, QStringLiteral("back_action"), [g] { g->show_result(); });
    const std::string club = jr::text(jr::at(game.ravu.state, "name"), "MON RAVU");
    game.paragraph(p,
                   QStringLiteral("Des points réussis, des crédits gagnés.\nProgression propre à %1.")
                       .arg(QString::fromStdString(club)),
                   QRectF(18, 76, 390, 48), 16, Main::MUTED)
        ->setTextFormat(Qt::PlainText);
    json progress = jr::at(game.ravu.state, "challenges");
    if (!TacticalChallenges::valid(progress)) progress = TacticalChallenges::blank();
    ScrollList* list = ScrollList::create(game, p, 132, 646);
    for (const auto& family : TacticalChallenges::FAMILIES) {
        const std::string key = family.key;
        const int count = static_cast<int>(jr::int_part(jr::at(progress["counts"], family.key), 0));
        std::size_t n = 0;
        const auto& targets = TacticalChallenges::targets(key, n);
        for (std::size_t i = 0; i < n; ++i) {
            const int target = targets[i];
            const int reward = TacticalChallenges::reward_of(target);
            const bool claimed = jr::list_has(progress["claimed"], key + ":" + std::to_string(target));
            KitPanel* c = list_card(game, list, claimed ? QColor(0xdf, 0xf5, 0xe3) : QColor(Qt::white));
            game.label(c, QStringLiteral("%1 · %2").arg(QString::fromUtf8(family.name)).arg(target),
                       QRectF(14, 10, 362, 28), 21, Main::TEXT, true);
            const QString what =
                key == "intact" ? QStringLiteral("Gagner des points avec les cinq joueurs en vie.")
                                : QStringLiteral("Terminer des points avec deux éliminations\ndepuis le ") +
                                      (key == "snake" ? QStringLiteral("Snake.")
                                                      : QStringLiteral("côté Dorito / voile."));
            game.paragraph(c, what, QRectF(14, 40, 362, 44), 15, Main::MUTED);
            const QString status = claimed ? QStringLiteral("VALIDÉ · +%1 CRÉDITS").arg(reward)
                                           : QStringLiteral("%1 / %2 · +%3 CRÉDITS")
                                                 .arg(std::min(count, target))
                                                 .arg(target)
                                                 .arg(reward);
            game.label(c, status, QRectF(14, 88, 362, 24), 17, Main::TEAL, true);
            bar(game, c, 120, static_cast<double>(std::min(count, target)) / target);
            list->add(c, 138);
        }
    }
    game.button(p, QStringLiteral("RETOUR"), QRectF(18, 792, 390, 64),
                [g] { g->defer([g] { g->navigate_back(); }); });
}

} // namespace velkora
