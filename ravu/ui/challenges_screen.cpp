/*
 * Builds a scrolling list of cards, one for each family and target, from the progress held in the
 * club state. The progress is checked and cleaned before the loops start, and the result stays in
 * a local value. A family's single count serves all its targets, while the claimed list decides
 * which cards look done.
 */
#include "ravu/ui/challenges_screen.h"

#include <QLabel>
#include <algorithm>

#include "ravu/json_rules.h"
#include "ravu/tactical_challenges.h"
#include "screens/experience_ui.h"
#include "shell/action_tag.h"
#include "shell/kit_panel.h"
#include "shell/list_card.h"
#include "shell/main.h"
#include "shell/scroll_list.h"

namespace velkora {

using nlohmann::json;

void ChallengesScreen::show(Main& game) {
    Main* g = &game;
    QWidget* p = game.mobile_modal(QStringLiteral("DÉFIS TACTIQUES"));
    p->setObjectName(QStringLiteral("ChallengeList"));
    ActionTag::set(game.modal, QStringLiteral("back_action"), [g] { g->close_modal(); });
    const std::string club = jr::text(jr::at(game.ravu.state, "name"), "MON RAVU");
    // Plain text keeps a club name that contains something like <b> from being read as markup.
    game.paragraph(p,
                   QStringLiteral("Des points réussis, des crédits gagnés.\nProgression propre à %1.")
                       .arg(QString::fromStdString(club)),
                   QRectF(18, 76, 390, 48), 16, Main::MUTED)
        ->setTextFormat(Qt::PlainText);
    json progress = jr::at(game.ravu.state, "challenges");
    // Progress that fails the check is replaced by a blank one, so the list is still built.
    if (!TacticalChallenges::valid(progress)) progress = TacticalChallenges::blank();
    progress = TacticalChallenges::clean(progress);
    ScrollList* list = ExperienceUi::scroll_list(game, p, 132, 646);
    for (const auto& family : TacticalChallenges::FAMILIES) {
        const std::string key = family.key;
        const int count = static_cast<int>(jr::int_part(jr::at(progress["counts"], family.key), 0));
        std::size_t n = 0;
        const auto& targets = TacticalChallenges::targets(key, n);
        for (std::size_t i = 0; i < n; ++i) {
            const int target = targets[i];
            const int reward = TacticalChallenges::reward_of(target);
            // The claim depends on a "key:target" entry and not on the count. For a snake target
            // of 5 the entry is "snake:5"; a count of 5 without it shows 5 / 5 and the reward on a
            // white card.
            const bool claimed = jr::list_has(progress["claimed"], key + ":" + std::to_string(target));
            KitPanel* c = ListCard::card(game, list, claimed ? QColor(0xdf, 0xf5, 0xe3) : QColor(Qt::white),
                                         QColor(0xb1, 0xcb, 0xd8));
            c->setObjectName(QStringLiteral("Challenge_%1_%2").arg(QString::fromStdString(key)).arg(target));
            c->setProperty("claimed", claimed);
            game.label(c, QStringLiteral("%1 · %2").arg(QString::fromUtf8(family.name)).arg(target),
                       QRectF(14, 10, 362, 28), 21, Main::TEXT, true);
            // Any key other than intact and snake gets the Dorito text, so a new family needs its
            // own branch here.
            const QString what =
                key == "intact" ? QStringLiteral("Gagner des points avec les cinq joueurs en vie.")
                                : QStringLiteral("Terminer des points avec deux éliminations\ndepuis le ") +
                                      (key == "snake" ? QStringLiteral("Snake.")
                                                      : QStringLiteral("côté Dorito / voile."));
            game.paragraph(c, what, QRectF(14, 40, 362, 44), 15, Main::MUTED)->setTextFormat(Qt::PlainText);
            const QString status = claimed ? QStringLiteral("VALIDÉ · +%1 CRÉDITS").arg(reward)
                                           : QStringLiteral("%1 / %2 · +%3 CRÉDITS")
                                                 .arg(std::min(count, target))
                                                 .arg(target)
                                                 .arg(reward);
            game.label(c, status, QRectF(14, 88, 362, 24), 17, Main::TEAL, true)
                ->setObjectName(QStringLiteral("Status"));
            // The cap makes 8 against a target of 5 fill the bar to 1.0 and not 1.6. The cast
            // avoids integer division, which would turn 3 / 5 into 0.
            ListCard::bar(game, c, 120, static_cast<double>(std::min(count, target)) / target);
            list->add(c, 138);
        }
    }
    game.button(p, QStringLiteral("RETOUR"), QRectF(18, 792, 390, 64),
                [g] { g->defer([g] { g->navigate_back(); }); });
}

} // namespace velkora
