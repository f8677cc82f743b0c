// The home screen's modals: the mode chooser and the friendly match set-up.
#include <QLabel>

#include "platform/qt/logical.h"
#include "screens/home_menu.h"
#include "shell/action_tag.h"
#include "shell/match/ammo_ui.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/menu_icon.h"
#include "shell/menu_palette.h"

namespace velkora {

namespace {
// The row's index, not its text, is what show_friendly() stores in game.level, so reordering the
// rows changes what a stored level selects.
struct Opponent {
    const char* name;
    const char* difficulty;
};
constexpr Opponent OPPONENTS[3] = {
    {"PACIFIC TRESKAL", "Facile"}, {"ATELIER MORVIN", "Normal"}, {"QROV", "Difficile"}};
} // namespace

// Builds one mode card: a game.button with no text of its own, over which the icon, title and
// subtitle are laid as children. The look name picks the fill and ink colours. Cards are 138 high
// and show_modes() puts them at 116, 270 and 424, which leaves 16 between them.
MenuButton* HomeMenu::mode(QWidget* panel, const QString& title, const QString& subtitle,
                           const QString& icon_kind, const std::string& look, double y,
                           std::function<void()> fn) {
    MenuButton* b = game.button(panel, QString(), QRectF(18, y, 390, 138), std::move(fn));
    // The button's own text is empty, so the title has to be given separately for assistive tools
    // to have a name to read.
    b->setAccessibleName(title);
    auto* i = new MenuIcon(b, icon_kind);
    Logical::place(i, QRectF(22, 24, 50, 50));
    i->show();
    game.label(b, title, QRectF(90, 24, 284, 34), 24, Main::TEXT, true);
    game.paragraph(b, subtitle, QRectF(90, 62, 284, 56), 15, Main::TEXT);
    const auto [fill, ink] = MenuPalette::colours(look);
    MenuPalette::apply_button(b, fill, ink);
    return b;
}

void HomeMenu::show_modes() {
    QWidget* p = game.mobile_modal(QStringLiteral("À TOI DE JOUER"));
    game.label(p, QStringLiteral("Quel sera ton prochain défi ?"), QRectF(18, 74, 390, 26), 17, Main::MUTED);
    mode(p, QStringLiteral("LIGUE"), QStringLiteral("Avance dans les divisions contre l’IA."),
         QStringLiteral("cup"), "recruit", 116, [this] { game.open("league"); });
    mode(p, QStringLiteral("MATCH AMICAL"), QStringLiteral("Choisis ton adversaire et ton terrain."),
         QStringLiteral("play"), "team", 270, [this] { show_friendly(); });
    mode(p, QStringLiteral("DÉFIER UN AMI"), QStringLiteral("Retrouve tes amis et joue en ligne."),
         QStringLiteral("friends"), "friends", 424, [this] {
             game.close_modal();
             game.show_online("friends", "modes");
         });
    game.paragraph(
        p, QStringLiteral("Les victoires rapportent des crédits pour faire progresser ton collectif."),
        QRectF(18, 590, 390, 60), 16);
    game.button(p, QStringLiteral("RETOUR"), QRectF(18, 792, 390, 64), [this] { game.close_modal(); });
}

// Opponent, format and paint choices sit on one modal without a confirm step: a click on an
// opponent or a format writes the value to game, saves the preferences and recolours the buttons.
// The modal is built anew on each call, and both maps are refilled with its buttons.
void HomeMenu::show_friendly() {
    QWidget* p = game.mobile_modal(QStringLiteral("MATCH AMICAL"));
    game.modal->setProperty("music_context", QStringLiteral("friendly"));
    // Going back leads to the mode chooser, as the RETOUR button below does, instead of closing to
    // the home screen.
    ActionTag::set(game.modal, QStringLiteral("back_action"), [this] { show_modes(); });
    friendly_buttons.clear();
    friendly_format.clear();

    game.label(p, QStringLiteral("ADVERSAIRE"), QRectF(18, 78, 390, 22), 15, Main::MUTED, true);
    for (int i = 0; i < 3; ++i) {
        const QString text = QStringLiteral("%1 · %2").arg(QString::fromUtf8(OPPONENTS[i].name),
                                                           QString::fromUtf8(OPPONENTS[i].difficulty));
        // Rows are 58 high on a step of 66, so they start at 104, 170 and 236 and the last ends at
        // 294, above the format heading at 312.
        MenuButton* b = game.button(p, text, QRectF(18, 104 + 66 * i, 390, 58), [this, i] {
            game.level = i;
            game.save_preferences();
            refresh_friendly();
        });
        Logical::set_font_size(b, 18);
        friendly_buttons[i] = b;
    }
    game.label(p, QStringLiteral("FORMAT DU MATCH"), QRectF(18, 312, 390, 22), 15, Main::MUTED, true);
    const struct {
        int points;
        const char* text;
        double x;
    } formats[2] = {{2, "2 POINTS · 5 MIN", 18}, {4, "4 POINTS · 10 MIN", 216}};
    for (const auto& f : formats) {
        // A copy for the callback to hold: f refers into a local array that no longer exists when
        // the button is clicked.
        const int points = f.points;
        MenuButton* b = game.button(p, QString::fromUtf8(f.text), QRectF(f.x, 338, 192, 58), [this, points] {
            game.match_format = points;
            game.save_preferences();
            refresh_friendly();
        });
        Logical::set_font_size(b, 15);
        friendly_format[points] = b;
    }
    AmmoUi::option(game, p, QRectF(18, 414, 390, 58));
    game.label(p, QStringLiteral("TERRAIN"), QRectF(18, 492, 390, 22), 15, Main::MUTED, true);
    // Read once while building. A record without a "nom" string, or one that is not an object,
    // shows "Aucun terrain".
    const json layout = game.selected_layout_record();
    const QString name = layout.contains("nom") && layout["nom"].is_string()
                             ? QString::fromStdString(layout["nom"].get<std::string>())
                             : QStringLiteral("Aucun terrain");
    game.label(p, name, QRectF(18, 516, 390, 30), 22, Main::TEXT, true);
    game.button(p, QStringLiteral("CHANGER DE TERRAIN"), QRectF(18, 558, 390, 58),
                [this] { game.open_layout_picker("friendly"); });
    game.button(
        p, QStringLiteral("ENTRER SUR LE TERRAIN"), QRectF(18, 700, 390, 78),
        [this] {
            // The loading task holds the game rather than this, so it does not depend on the home
            // screen still existing when it runs.
            Main& g = game;
            g.load_screen([&g] { g.launch_match(false); });
        },
        true);
    game.button(p, QStringLiteral("RETOUR"), QRectF(18, 792, 390, 64), [this] { show_modes(); });
    // The choice buttons get their selected or unselected colours only here, so this must follow
    // the filling of both maps.
    refresh_friendly();
}

// Recolours both groups from game.level and game.match_format. A value that matches no key leaves
// its group without a highlighted button.
void HomeMenu::refresh_friendly() {
    for (const auto& [index, b] : friendly_buttons) {
        // The pointer turns null once the modal's button is destroyed, while its map entry stays
        // until the next show_friendly().
        if (!b) continue;
        const auto [fill, ink] = MenuPalette::colours("", index == game.level);
        MenuPalette::apply_button(b, fill, ink);
    }
    for (const auto& [points, b] : friendly_format) {
        if (!b) continue;
        const auto [fill, ink] = MenuPalette::colours("", points == game.match_format);
        MenuPalette::apply_button(b, fill, ink);
    }
}

} // namespace velkora
