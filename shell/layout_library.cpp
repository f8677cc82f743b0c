/*
 * Builds the page of layout cards from the game's merged catalogue: a fixed header, then a
 * two-column scroller with a miniature and buttons on each card. Nothing is reloaded here, so the
 * catalogue, the selected index and `scene_ui` must be ready before build() runs. The buttons hand
 * control back to the game object, which is captured by reference and must outlive the page.
 */
#include "shell/layout_library.h"

#include <QLabel>
#include <QString>

#include "engine/layout_store.h"
#include "platform/qt/logical.h"
#include "shell/action_tag.h"
#include "shell/kit_panel.h"
#include "shell/layout_canvas.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/touch_scroller.h"

namespace velkora {

QString LayoutLibrary::card_title(const QString& name) {
    QString t = name;
    // The spaces around the match are replaced too, so "Nord D1 Round 2" becomes "Nord D1" and
    // "Round 2" with no stray blanks.
    t.replace(QStringLiteral(" D1 Round "), QStringLiteral(" D1\nRound "));
    t.replace(QStringLiteral(" — "), QStringLiteral("\n"));
    return t;
}

QWidget* LayoutLibrary::build(Main& game) {
    QWidget* root = game.scene_ui;
    KitPanel* page = game.panel(root, QRectF(0, 0, 450, 900), Main::BG, Qt::transparent);
    // Edits a copy of the box and sets it back, so only the radius and the border widths change.
    StyleBox flat = page->box();
    flat.radius = 0;
    flat.border_width = QMarginsF(0, 0, 0, 0);
    page->set_box(flat);
    page->setObjectName(QStringLiteral("LayoutLibrary"));
    game.label(page, QStringLiteral("MES TERRAINS"), QRectF(18, 22, 414, 40), 27, Main::TEAL, true);
    game.label(page, QStringLiteral("Choisis ton terrain ou crée le prochain."), QRectF(18, 62, 414, 24), 16,
               Main::MUTED);
    game.button(
        page, QStringLiteral("CRÉER UN LAYOUT"), QRectF(18, 96, 230, 58), [&game] { game.show_editor(); },
        true);
    game.button(page, QStringLiteral("RETOUR"), QRectF(260, 96, 172, 58),
                [&game] { game.leave_layout_picker(); });
    // The back action does the same as the RETOUR button.
    ActionTag::set(root, QStringLiteral("back_action"), [&game] { game.leave_layout_picker(); });

    TouchScroller* scroller = game.touch_scroller(page, QRectF(0, 168, 450, 732));
    QWidget* content = scroller->content();
    const json& layouts = game.data.layouts;
    // A catalogue that is not an array counts as empty, and the page still shows its header.
    const int n = layouts.is_array() ? static_cast<int>(layouts.size()) : 0;
    const bool may_edit = game.can_edit_official_layouts();
    // (450 - 414 - 12) / 2 leaves 12 units on each side.
    const double left = (450 - 2 * CARD_W - GAP_X) / 2;
    for (int i = 0; i < n; ++i) {
        const json& layout = layouts[i];
        const std::string id = Main::layout_id_text(layout);
        // Even indices go left and odd ones right. Index 3 lands at x = 12 + 219 = 231 and y = 6 +
        // 344 = 350.
        const double x = left + (i % 2) * (CARD_W + GAP_X), y = 6 + (i / 2) * (CARD_H + GAP_Y);
        KitPanel* card = game.panel(content, QRectF(x, y, CARD_W, CARD_H));
        card->setObjectName(QStringLiteral("LayoutCard"));
        card->setProperty("layout_id", QString::fromStdString(id));
        // A layout without a text name is titled by its id.
        const QString name = layout.is_object() && layout.contains("nom") && layout["nom"].is_string()
                                 ? QString::fromStdString(layout["nom"].get<std::string>())
                                 : QString::fromStdString(id);
        game.paragraph(card, card_title(name), QRectF(12, 10, 183, 48), 17, Main::TEXT);
        const json none = json::array();
        // The named empty array gives the reference something to bind to that lives as long as the
        // card is being built.
        const json& modules = layout.is_object() && layout.contains("modules") ? layout["modules"] : none;
        LayoutCanvas* thumb = LayoutCanvas::miniature(card, modules);
        thumb->setObjectName(QStringLiteral("LayoutMiniature"));
        Logical::place(thumb, QRectF(12, 58, 183, 180));
        thumb->show();
        const bool selected = i == game.selected_layout;
        // Choosing goes by id, not index, because choose_layout() reloads the catalogue before it
        // looks for the layout.
        MenuButton* choose = game.button(
            card, selected ? QStringLiteral("SÉLECTIONNÉ") : QStringLiteral("CHOISIR"),
            QRectF(12, 244, 183, 40), [&game, id] { game.choose_layout(id); }, selected);
        Logical::set_font_size(choose, 17);
        // show_editor() repeats this test, so the rule has to change in both places.
        if (!LayoutStore::is_official(layout) || may_edit) {
            MenuButton* edit = game.button(card, QStringLiteral("MODIFIER"), QRectF(12, 290, 183, 32),
                                           [&game, i] { game.show_editor(i); });
            Logical::set_font_size(edit, 15);
        } else {
            QLabel* note = game.label(card, QStringLiteral("TERRAIN DU CATALOGUE"), QRectF(12, 298, 183, 18),
                                      12, Main::MUTED);
            note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        }
    }
    // Rounds up so that an odd last card gets its own row: 5 layouts make 3 rows and a content
    // height of 6 + 3 * 344 + 24 = 1062.
    const int rows = (n + 1) / 2;
    scroller->set_content_size(QSizeF(450, 6 + rows * (CARD_H + GAP_Y) + 24));
    // The page's notice line (a layout that is no longer there, an official one to edit).
    game.notice_line(page, QRectF(30, 830, 390, 48));
    return page;
}

} // namespace velkora
