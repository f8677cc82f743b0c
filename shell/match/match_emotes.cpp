/*
 * Lets the user send an emote during preparation and shows a short banner for each valid one
 * received. The picker passes the chosen code to Main::issue() and closes only if that accepts it.
 * The receiving side checks the event, removes the older banner and builds a new one that deletes
 * itself after a few seconds. No state is kept here: the banner is found again by its object name.
 */
#include "shell/match/match_emotes.h"

#include <QLabel>
#include <QTimer>

#include "platform/qt/canvas.h"
#include "platform/qt/logical.h"
#include "shell/match/emote_badge.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/menu_button.h"

namespace velkora {

namespace {
bool in_prep(const Main& game) {
    return game.sim && game.sim->phase() == "prep";
}
} // namespace

void MatchEmotes::picker(Main& game) {
    if (!in_prep(game)) return;
    QWidget* p = game.mobile_modal(QStringLiteral("ENTRE DEUX POINTS"));
    game.paragraph(p, QStringLiteral("Un clin d’œil à l’autre équipe."), QRectF(18, 82, 390, 42), 23,
                   Main::MUTED);
    for (std::size_t i = 0; i < EMOTES.size(); ++i) {
        const std::string code = EMOTES[i].code;
        Main* g = &game;
        // Buttons are 92 high in steps of 126, from y 151. Four end at 621, above the note at 695;
        // a fifth would reach 747 and overlap it. The handler runs after this function has
        // returned, so it holds its own copy of the code and a plain pointer to the main object.
        MenuButton* b = game.button(
            p, QString::fromUtf8(EMOTES[i].text), QRectF(18, 151 + 126.0 * i, 390, 92), [g, code] {
                if (g->issue("emote", 0, code))
                    g->close_modal();
                else
                    g->toast("Attends quelques secondes avant un nouveau clin d’œil.");
            });
        Logical::set_font_size(b, 23);
        b->setObjectName(QStringLiteral("Emote_%1").arg(QString::fromUtf8(EMOTES[i].code)));
        auto* badge = new EmoteBadge(QString::fromStdString(code), b);
        Logical::place(badge, QRectF(12, 28, EmoteBadge::SIZE, EmoteBadge::SIZE));
        badge->show();
    }
    game.paragraph(p, QStringLiteral("Pendant la préparation · un message toutes les 8 secondes."),
                   QRectF(18, 695, 390, 70), 20, Main::MUTED);
    Main* g = &game;
    game.button(p, QStringLiteral("RETOUR"), QRectF(18, 812, 390, 56), [g] { g->close_modal(); });
}

void MatchEmotes::receive(Main& game, const nlohmann::json& event) {
    // The event is checked field by field, and a wrong type or an unknown code shows nothing and
    // leaves the current banner in place.
    if (!in_prep(game) || !event.is_object() || !game.scene_ui) return;
    const auto code_it = event.find("code");
    if (code_it == event.end() || !code_it->is_string()) return;
    const EmoteEntry* emote = Emotes::find(code_it->get_ref<const std::string&>());
    if (!emote) return;
    QWidget* page = game.scene_ui;
    for (QWidget* old :
         page->findChildren<QWidget*>(QStringLiteral("MatchEmote"), Qt::FindDirectChildrenOnly))
        delete old;

    const auto team_it = event.find("team");
    // Only the number 1 marks the other team; a missing or non-numeric team reads as the user's
    // own.
    const bool theirs = team_it != event.end() && team_it->is_number() && team_it->get<double>() == 1;
    const double height = game.canvas() ? game.canvas()->logical_size().height() : Canvas::FRAME_H;
    KitPanel* banner = game.panel(page, QRectF(54, height - 239, 342, 36), Main::PANEL, Main::GOLD);
    banner->setObjectName(QStringLiteral("MatchEmote"));
    // Taps pass through the banner to what lies under it.
    banner->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    const QString text =
        (theirs ? QStringLiteral("ADVERSE · ") : QStringLiteral("NOUS · ")) + QString::fromUtf8(emote->text);
    QLabel* line = game.label(banner, text, QRectF(42, 5, 292, 28), 12, Main::GOLD, true);
    line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* badge = new EmoteBadge(QString::fromUtf8(emote->code), banner);
    Logical::place(badge, QRectF(8, 5, EmoteBadge::SIZE, EmoteBadge::SIZE));
    badge->show();
    banner->raise();

    // The banner's own timer: freed with it, so a replaced banner's timer has nothing left to do.
    auto* timer = new QTimer(banner);
    timer->setObjectName(QStringLiteral("MatchEmoteTimer"));
    timer->setSingleShot(true);
    // QTimer counts in milliseconds: 3.0 seconds give 3000.
    timer->setInterval(static_cast<int>(BANNER_SECONDS * 1000));
    QObject::connect(timer, &QTimer::timeout, banner, &QObject::deleteLater);
    timer->start();
}

} // namespace velkora
