/*
 * Builds the home page from the game's current state: title, club panel, chosen field, and the
 * play and quit buttons. The values are read once, while the page is built, so a later change
 * shows only after a new build. Missing or mistyped data gives way to default text, so the page
 * can be built before any of it is loaded.
 */
#include "shell/home_stand_in.h"

#include <QLabel>
#include <QWidget>

#include "shell/action_tag.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/menu_button.h"

namespace velkora {

namespace {
// The key is tested before it is read, because operator[] on a const json object must not be given
// an absent key. An empty string counts as present and is returned as it is.
QString text_of(const json& record, const char* key, const QString& fallback) {
    if (!record.is_object() || !record.contains(key) || !record[key].is_string()) return fallback;
    return QString::fromStdString(record[key].get<std::string>());
}
} // namespace

// The button handlers keep a reference to game, so it must outlive the page. The caller gets the
// page back as a child of scene_ui.
QWidget* HomeStandIn::build(Main& game, QWidget* scene_ui) {
    auto* page = game.panel(scene_ui, QRectF(0, 0, 450, 900), Main::BG, Qt::transparent);
    // The panel's own style is copied and only its corners and border are removed, so the page
    // fills its area edge to edge.
    StyleBox flat = page->box();
    flat.radius = 0;
    flat.border_width = QMarginsF(0, 0, 0, 0);
    page->set_box(flat);
    page->setObjectName(QStringLiteral("HomePage"));

    game.label(page, QStringLiteral("VELKORA RAVU"), QRectF(24, 44, 402, 52), 40, Main::TEXT, true);
    game.label(page, QStringLiteral("THE GAME"), QRectF(26, 96, 402, 26), 18, Main::GOLD, true);
    game.paragraph(
        page,
        QStringLiteral("Paintball à cinq contre cinq : tu coaches ton équipe depuis le bord du terrain."),
        QRectF(24, 130, 402, 56), 17);

    // The club.
    QWidget* club = game.panel(page, QRectF(24, 206, 402, 164));
    const QString team = text_of(game.ravu.state, "name", QStringLiteral("MON RAVU"));
    game.label(club, QStringLiteral("MON CLUB"), QRectF(20, 16, 362, 20), 14, Main::MUTED, true);
    game.label(club, team, QRectF(20, 38, 362, 36), 28, Main::TEXT, true);
    // value() returns a copy, and binding it to a const reference keeps it alive to the end of the
    // function. A fractional amount is cut, so 20.7 shows as 20.
    const json& c = game.ravu.state.is_object() ? game.ravu.state.value("credits", json(0)) : json(0);
    const long long credits = c.is_number() ? c.get<long long>() : 0;
    game.label(club, QStringLiteral("%1 crédits").arg(credits), QRectF(20, 78, 362, 26), 19, Main::GOLD,
               true);
    // The numbered text stays unless the rules hold a named entry at this index: level 1 takes the
    // "nom" of the second entry, or shows "Niveau 1" if there is none.
    QString level = QStringLiteral("Niveau %1").arg(game.level);
    const json& rules = game.data.rules;
    if (rules.is_object() && rules.contains("ia") && rules["ia"].is_object() &&
        rules["ia"].contains("difficultes") && rules["ia"]["difficultes"].is_array() &&
        game.level < static_cast<int>(rules["ia"]["difficultes"].size())) {
        level = text_of(rules["ia"]["difficultes"][game.level], "nom", level);
    }
    game.label(club, QStringLiteral("Adversaire : %1").arg(level), QRectF(20, 110, 362, 22), 16, Main::MUTED);
    game.label(club, QStringLiteral("Match en %1 points gagnants").arg(game.match_format),
               QRectF(20, 134, 362, 22), 16, Main::MUTED);

    // The selected field.
    QWidget* field = game.panel(page, QRectF(24, 386, 402, 126));
    game.label(field, QStringLiteral("TERRAIN CHOISI"), QRectF(20, 16, 362, 20), 14, Main::MUTED, true);
    const json& layouts = game.data.layouts;
    // With no valid selection this stays an empty object, so the lines below show "Aucun terrain"
    // and a blank description.
    json chosen = json::object();
    if (layouts.is_array() && game.selected_layout >= 0 &&
        game.selected_layout < static_cast<int>(layouts.size())) {
        chosen = layouts[game.selected_layout];
    }
    game.label(field, text_of(chosen, "nom", QStringLiteral("Aucun terrain")), QRectF(20, 38, 362, 30), 22,
               Main::TEXT, true);
    game.paragraph(field, text_of(chosen, "description", QString()), QRectF(20, 72, 362, 46), 14);

    QPointer<QWidget> guard(page);
    game.button(
        page, QStringLiteral("JOUER"), QRectF(24, 540, 402, 80),
        [&game] {
            // Play opens a notice with a single button that closes it; no match is started from
            // here.
            QWidget* p = game.mobile_modal(QStringLiteral("À TOI DE JOUER"));
            game.paragraph(
                p,
                QStringLiteral("Le terrain se prépare : les matchs amicaux et la ligue arrivent dans "
                               "une prochaine version du jeu."),
                QRectF(18, 96, 390, 120), 18);
            game.button(p, QStringLiteral("RETOUR"), QRectF(18, 792, 390, 64),
                        [&game] { game.close_modal(); });
        },
        true);
    game.button(page, QStringLiteral("QUITTER"), QRectF(24, 790, 402, 60), [&game] { game.quit(0); });
    game.label(page, QStringLiteral("Version %1").arg(QString::fromLatin1(Main::VERSION)),
               QRectF(24, 860, 402, 20), 13, Main::MUTED);
    return page;
}

} // namespace velkora
