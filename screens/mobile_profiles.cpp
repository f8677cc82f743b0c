/*
 * Turns a player record into eight skill figures from 0 to 100 and builds the modal sheet that
 * shows them. The sheet displays a copy of the record taken on opening, while its buttons act on
 * the live Ravu object through the player's id. The team tab offers training, equipment, line-up
 * and release; any other tab offers hiring. After a successful line-up change, release or hire, a
 * deferred step closes the modal and rebuilds the RavuUi if it still exists.
 */
#include "screens/mobile_profiles.h"

#include <QLabel>
#include <algorithm>
#include <cmath>

#include "engine/powers.h"
#include "platform/qt/logical.h"
#include "ravu/json_rules.h"
#include "ravu/progression.h"
#include "ravu/ravu.h"
#include "screens/captain_ui.h"
#include "screens/ravu_ui.h"
#include "screens/screen_cards.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/match/player_card.h"
#include "shell/menu_button.h"

namespace velkora {

using nlohmann::json;
using C = ScreenCards;

// The order is that of the cards on the sheet, left to right and then down. average() divides by a
// literal 8, so the two must change together.
const std::array<const char*, 8> MobileProfiles::METRICS = {
    "vitesse", "communication", "precision", "coordination",
    "vision",  "sang_froid",    "poteyage",  "condition_physique"};

// player() reads these texts with at(), which throws for a missing key, so each entry of METRICS
// needs one here.
const std::map<std::string, QString> MobileProfiles::HELP = {
    {"vitesse", QStringLiteral("Court plus vite entre les obstacles.")},
    {"communication", QStringLiteral("Compétence collective de communication.")},
    {"precision", QStringLiteral("Resserre la dispersion des billes.")},
    {"coordination", QStringLiteral("Garde un tir plus stable pendant la course.")},
    {"vision", QStringLiteral("Repère et engage une cible plus vite.")},
    {"sang_froid", QStringLiteral("Garde un tir plus stable sous pression.")},
    {"poteyage", QStringLiteral("Réduit la durée de la recharge.")},
    {"condition_physique", QStringLiteral("Endurance physique du joueur.")},
};

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QLabel* plain(QLabel* l) {
    l->setTextFormat(Qt::PlainText);
    return l;
}

int rounded(double v) {
    return static_cast<int>(std::round(v)); // halves away from zero
}

} // namespace

// Reads one skill as a whole number from 0 to 100; a missing one counts as 0. condition_physique
// is multiplied by 20 first, so 3.5 becomes 70 and 5 already reaches 100.
int MobileProfiles::score(const json& player, const std::string& key) {
    double v = jr::number(jr::at(player, key), 0.0);
    if (key == "condition_physique") v *= 20;
    return std::clamp(rounded(v), 0, 100);
}

// Averages the rounded and clamped scores, so the figure agrees with the numbers on the cards. The
// division is in floating point: a sum of 500 gives 62.5, shown as 63.
int MobileProfiles::average(const json& player) {
    int sum = 0;
    for (const char* key : METRICS)
        sum += score(player, key);
    return rounded(sum / 8.0);
}

// A key that Progression::SKILLS does not hold gets the label "Endurance".
QString MobileProfiles::metric_label(const std::string& key) {
    for (const auto& s : Progression::SKILLS)
        if (key == s.key) return QString::fromUtf8(s.label);
    return QStringLiteral("Endurance");
}

std::string MobileProfiles::power_text(const json& player, bool brief) {
    return Powers::description(player, brief);
}

void MobileProfiles::player(RavuUi& screen, const std::string& id) {
    Main& game = screen.game;
    Ravu& ravu = game.ravu;
    // Checked before the lookup by id below; an unknown id opens no modal at all.
    if (!ravu.known(id)) return;
    const json p = ravu.players[id];
    QWidget* panel = game.mobile_modal(q(jr::text(jr::at(p, "nom"))));
    panel->setObjectName(QStringLiteral("PlayerSheet"));
    // Must run before the sheet adds its own labels, as it changes every label directly under the
    // panel. Those added later go through plain() where they show text from the record.
    for (QLabel* l : panel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        l->setTextFormat(Qt::PlainText); // the title is the player's name
    Main* g = &game;
    // The screen can be gone by the time a button is clicked, so callbacks test this pointer
    // before using it.
    QPointer<RavuUi> ui(&screen);

    auto* face = new PlayerCard(p, panel);
    Logical::place(face, QRectF(18, 80, 94, 94));
    face->show();
    plain(game.label(panel, q(jr::text(jr::at(p, "poste"))), QRectF(126, 84, 282, 26), 18, Main::TEXT, true));
    // A real_player without a category is shown as "D4"; others without one get an empty text.
    const std::string category =
        jr::text(jr::at(p, "categorie"), jr::is_true(jr::at(p, "real_player")) ? "D4" : "");
    plain(game.label(panel,
                     q(category) + (jr::is_true(jr::at(p, "real_player")) ? QStringLiteral(" · RAVU PARTAGÉ")
                                                                          : QString()),
                     QRectF(126, 114, 282, 24), 15, Main::MUTED))
        ->setObjectName(QStringLiteral("SheetCategory"));
    QLabel* avg = game.label(panel, QStringLiteral("MOYENNE · %1 / 100").arg(average(p)),
                             QRectF(126, 142, 282, 28), 19, Main::GOLD, true);
    avg->setObjectName(QStringLiteral("SheetAverage"));
    avg->setToolTip(QStringLiteral("Moyenne des huit compétences affichées, sur 100."));
    // A label that lets mouse events through would never show its tooltip.
    avg->setAttribute(Qt::WA_TransparentForMouseEvents, false);

    for (std::size_t k = 0; k < METRICS.size(); ++k) {
        const std::string key = METRICS[k];
        const int s = score(p, key);
        // k % 2 is the column and k / 2, divided as integers before the cast, the row. For k = 5
        // that is column 1, row 2, at x 219 and y 320. The last row ends at 446, just above the
        // next block at 454.
        KitPanel* card = C::card(
            game, panel,
            QRectF(18 + static_cast<double>(k % 2) * 201, 188 + static_cast<double>(k / 2) * 66, 189, 60),
            Qt::white, C::CARD_BORDER, 1, 12);
        card->setObjectName(QStringLiteral("MetricCard"));
        card->setToolTip(HELP.at(key));
        game.label(card, metric_label(key), QRectF(10, 6, 130, 22), 14, Main::MUTED, true);
        QLabel* v = game.label(card, QString::number(s), QRectF(130, 4, 49, 24), 17, Main::TEXT, true);
        v->setAlignment(Qt::AlignRight | Qt::AlignTop);
        C::card(game, card, QRectF(10, 38, 169, 10), QColor(0xdc, 0xe8, 0xee), QColor(0xdc, 0xe8, 0xee), 0,
                5);
        // The bar is the score's share of 169, so 40 gives 67.6; a score of 0 still shows a width
        // of 2.
        C::card(game, card, QRectF(10, 38, std::max(2.0, 169.0 * s / 100.0), 10), QColor(0x24, 0x77, 0xa5),
                QColor(0x24, 0x77, 0xa5), 0, 5)
            ->setObjectName(QStringLiteral("MetricBar"));
    }
    const bool team = screen.tab == "team";
    const json& squad = jr::at(ravu.state, "squad");
    const bool in_squad = jr::list_has(squad, id);
    const bool bench_row = team && ravu.owns(id) && !in_squad;
    double power_top = 454;
    if (team) {
        CaptainUi::choice(screen, panel, id, QRectF(18, 454, 390, 48));
        power_top = 510;
    }
    // The buttons are stacked upwards from RETOUR at 806. An owned player outside the squad has
    // three rows, at 620, 682 and 744; a squad member has two, from 682; hiring needs only the one
    // at 744. The power panel takes the height left above, 100, 162 or 280.
    const double actions_top = team ? (bench_row ? 620 : 682) : 744;

    // Power panel.
    KitPanel* power = C::card(game, panel, QRectF(18, power_top, 390, actions_top - power_top - 10),
                              QColor(0xf4, 0xfb, 0xff), C::CARD_BORDER, 1, 14);
    power->setObjectName(QStringLiteral("PowerPanel"));
    const json& special = jr::at(p, "special");
    QString title = QStringLiteral("SUPER-POUVOIR");
    if (special.is_object() && !special.empty())
        title += QStringLiteral(" · ") + q(jr::text(jr::at(special, "nom"))).toUpper();
    plain(game.label(power, title, QRectF(12, 8, 366, 24), 16, Main::TEXT, true));
    const QString brief = q(power_text(p, true));
    QLabel* text = plain(game.paragraph(power, brief, QRectF(12, 36, 366, actions_top - power_top - 56),
                                        brief.size() > 140 ? 15 : 17, Main::MUTED));
    text->setObjectName(QStringLiteral("PowerText"));
    // The tooltip carries the full description. It is escaped because Qt tooltips render text that
    // looks like markup.
    power->setToolTip(q(power_text(p, false)).toHtmlEscaped());

    auto done = [g, ui] {
        g->close_modal();
        if (ui) ui->rebuild();
    };
    if (team) {
        double y = actions_top;
        g->button(
            panel, QStringLiteral("ENTRAÎNER  +"), QRectF(18, y, 191, 54),
            [g, id] {
                // Closing the modal destroys the clicked button, so it waits until the click has
                // been handled. The id is copied into the callback, since the parameter is only a
                // reference.
                g->defer([g, id] {
                    g->close_modal();
                    train(*g, id);
                });
            },
            true);
        MenuButton* gear = g->button(panel, QStringLiteral("ÉQUIPEMENT"), QRectF(217, y, 191, 54), [g, id] {
            g->defer([g, id] {
                g->close_modal();
                g->open("player_style", {{"player", id}});
            });
        });
        C::available(gear, g->has_opener("player_style"));
        y += 62;
        const bool unavailable = jr::is_true(jr::at(p, "team_unavailable"));
        MenuButton* place = g->button(
            panel, in_squad ? QStringLiteral("METTRE SUR LE BANC") : QStringLiteral("ALIGNER DANS L’ÉQUIPE"),
            QRectF(18, y, 390, 54), [g, ui, id, in_squad, done] {
                if (!ui) return;
                // Cleared first so that a message left by an earlier action is not shown for this
                // one; the fixed text covers a refusal without a message.
                g->ravu.error.clear();
                // The slot is read at the click, whereas in_squad dates from the building of the
                // sheet and so matches the button's label.
                const bool ok = in_squad ? g->ravu.bench(id) : g->ravu.assign(ui->slot, id);
                if (!ok) {
                    g->toast(g->ravu.error.empty() ? "Joueur indisponible." : g->ravu.error);
                    return;
                }
                g->defer(done);
            });
        place->setObjectName(QStringLiteral("SheetPlace"));
        // Being unavailable only prevents lining the player up; one already in the squad can still
        // be benched.
        if (unavailable && !in_squad) C::available(place, false);
        if (!in_squad) {
            y += 62;
            g->button(panel, QStringLiteral("LIBÉRER · SANS REMBOURSEMENT"), QRectF(18, y, 390, 54),
                      [g, ui, id, done] {
                          if (!ui) return;
                          g->ravu.error.clear();
                          if (!g->ravu.release(id)) {
                              // Shown, where the sheet used to say nothing.
                              g->toast(g->ravu.error.empty() ? "Ce joueur ne peut pas être libéré."
                                                             : g->ravu.error);
                              return;
                          }
                          g->defer(done);
                      });
        }
    } else {
        const bool recruited = ravu.owns(id) || ravu.owns_identity(p);
        const auto required = jr::int_part(jr::at(p, "league_required"), 0);
        // Locked when the player asks for a higher league than the career has reached; without a
        // requirement the value is 0.
        const bool locked = required > Progression::league_of(jr::at(ravu.state, "career"));
        const auto price = jr::int_part(jr::at(p, "prix"), 0);
        QString text;
        // Already recruited wins over locked, and locked over the price. A player who merely costs
        // too much keeps the price label on a disabled button.
        if (recruited)
            text = QStringLiteral("DÉJÀ RECRUTÉ");
        else if (locked)
            text = QStringLiteral("LIGUE ") + q(Progression::league_name(required));
        else
            text = QStringLiteral("RECRUTER · %1 CRÉDITS").arg(price);
        MenuButton* hire = g->button(
            panel, text, QRectF(18, actions_top, 390, 54),
            [g, ui, id, done] {
                if (!ui) return;
                g->ravu.error.clear();
                // The result is checked even though the button is disabled in the known cases,
                // because a refused hire must leave the sheet open with its reason.
                if (!g->ravu.recruit(id)) {
                    g->toast(g->ravu.error.empty() ? "Crédits insuffisants." : g->ravu.error);
                    return;
                }
                g->defer(done);
            },
            true);
        hire->setObjectName(QStringLiteral("SheetRecruit"));
        const bool dear = price > jr::int_part(jr::at(ravu.state, "credits"), 0);
        // Hiring also stops once recruit_count() reaches 10, whatever the price or league.
        if (recruited || locked || dear || ravu.recruit_count() >= 10) C::available(hire, false);
    }
    g->button(panel, QStringLiteral("RETOUR"), QRectF(18, 806, 390, 54),
              [g] { g->defer([g] { g->close_modal(); }); });
}

} // namespace velkora
