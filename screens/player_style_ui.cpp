/*
 * Checks that the player is in the state's "owned" list, then fills a modal with an equipment
 * gallery for that player and a button that closes it.
 */
#include "screens/player_style_ui.h"

#include "platform/qt/logical.h"
#include "ravu/json_rules.h"
#include "screens/equipment_gallery.h"
#include "shell/main.h"

namespace velkora {

void PlayerStyleUi::show(Main& game, const std::string& player_id) {
    if (!jr::list_has(jr::at(game.ravu.state, "owned"), player_id)) return;
    Main* g = &game;
    QWidget* p = game.mobile_modal(QStringLiteral("ÉQUIPEMENT DU JOUEUR"));
    p->setObjectName(QStringLiteral("PlayerStyle"));
    auto* gallery = new EquipmentGallery(game, p);
    Logical::place(gallery, QRectF(18, 76, EquipmentGallery::WIDTH, 730));
    gallery->setup("headband", true, 730, player_id);
    game.button(p, QStringLiteral("RETOUR"), QRectF(18, 812, 390, 56),
                [g] { g->defer([g] { g->close_modal(); }); });
}

} // namespace velkora
