/*
 * Builds the shop around one equipment gallery and registers the ways to open it. An opener or
 * test mode goes through show, which prepares the modal and calls build; build can also fill a
 * panel supplied by another screen. The mode selector and the back button act on the gallery and
 * the caller's callback, while the daily gift talks to the live-ops controller and gets its answer
 * later.
 */
#include "screens/store_ui.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>

#include "online/liveops_controller.h"
#include "online/online.h"
#include "platform/qt/logical.h"
#include "ravu/json_rules.h"
#include "screens/equipment_gallery.h"
#include "screens/player_style_ui.h"
#include "shell/action_tag.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/menu_palette.h"

namespace velkora {

using nlohmann::json;

// Only a boolean true counts as claimed. Null, a missing key or a value such as 1 or "true" leaves
// the offer text.
const char* StoreUi::gift_text(const json& daily) {
    const bool claimed = daily.is_object() && daily.contains("daily_claimed") &&
                         daily["daily_claimed"].is_boolean() && daily["daily_claimed"].get<bool>();
    return claimed ? "À demain" : "Cadeau +5";
}

// The panel owns every widget made here, including the returned gallery, so the pointer is valid
// only as long as the panel keeps it. An empty back callback makes the return button do nothing.
EquipmentGallery* StoreUi::build(Main& game, QWidget* panel, Back back, const std::string& category,
                                 const std::string& item_id) {
    auto* selector = new QComboBox(panel);
    selector->setObjectName(QStringLiteral("ModeSelector"));
    selector->addItem(QStringLiteral("Boutique"));
    selector->addItem(QStringLiteral("Inventaire"));
    Logical::place(selector, QRectF(18, 14, 250, 48));
    MenuPalette::selector(selector);
    selector->show();

    // The gift claims today's credits; it waits for the answer before it can be pressed again. The
    // controller shows any error itself.
    const json daily = game.online ? game.online->daily_state() : json();
    MenuButton* gift = game.button(panel, QString::fromUtf8(gift_text(daily)), QRectF(278, 14, 130, 48), {});
    gift->setObjectName(QStringLiteral("DailyGift"));
    Logical::set_font_size(gift, 17);
    MenuPalette::smooth_button(gift, QColor(0xff, 0xcf, 0x48), MenuPalette::INK);
    MenuPalette::disabled_look(gift);
    // Without an online object or its live-ops controller the gift stays visible but disabled, and
    // no claim is connected.
    LiveopsController* live = game.online ? game.online->liveops.data() : nullptr;
    gift->setEnabled(live != nullptr);
    if (live) {
        QPointer<QWidget> owner(panel);
        QPointer<LiveopsController> lp(live);
        // The gift is also the connection's context object, so Qt drops the connection with it and
        // the raw pointer is usable here. The controller and panel may go earlier, hence their
        // guarded pointers.
        QObject::connect(gift, &QAbstractButton::clicked, gift, [gift, owner, lp] {
            if (!lp) return;
            gift->setEnabled(false);
            QPointer<MenuButton> self(gift);
            // The answer may arrive after the panel was closed or refilled. A closed panel ends
            // the callback; otherwise the gift buttons now under it are found by name, so a
            // replacement button is updated too. Success changes the text, and both outcomes
            // enable the button again.
            lp->claim_daily([self, owner](const json& r) {
                if (!owner) return;
                const bool ok = !Online::failed(r);
                for (MenuButton* b : owner->findChildren<MenuButton*>(QStringLiteral("DailyGift"))) {
                    if (ok) b->setText(QStringLiteral("À demain"));
                    b->setEnabled(true);
                }
                if (self) self->setEnabled(true);
            });
        });
    }

    auto* gallery = new EquipmentGallery(game, panel);
    Logical::place(gallery, QRectF(18, 70, EquipmentGallery::WIDTH, 730));
    gallery->setup(category, false, 730, "");
    gallery->set_mode_selector(selector);
    // activated fires on a user's choice, not when code changes the index. Index 1, "Inventaire",
    // turns the mode on; index 0 turns it off.
    QObject::connect(selector, &QComboBox::activated, gallery,
                     [gallery](int index) { gallery->set_mode(index == 1); });
    if (!item_id.empty()) gallery->try_item(item_id, true);

    game.button(panel, QStringLiteral("RETOUR"), QRectF(18, 808, 390, 56), [back] {
        if (back) back();
    });
    return gallery;
}

// The caller's way back is stored on the modal rather than given to the return button, which uses
// the general navigate_back, deferred until after the click.
void StoreUi::show(Main& game, const std::string& category, Back back, const std::string& item_id) {
    Main* g = &game;
    QWidget* p = game.mobile_modal(QStringLiteral("BOUTIQUE"));
    p->setObjectName(QStringLiteral("Shop"));
    // The mode selector takes the title's place.
    for (QLabel* l : p->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->text() == QLatin1String("BOUTIQUE")) l->hide();
    if (back) ActionTag::set(game.modal, QStringLiteral("back_action"), back);
    build(
        game, p, [g] { g->defer([g] { g->navigate_back(); }); }, category, item_id);
}


} // namespace velkora

namespace velkora {

namespace {
// Openers receive free-form JSON; a null argument, an absent key or a value that is not a string
// all give an empty string instead of an exception.
std::string text_arg(const json& args, const char* key) {
    return args.is_object() && args.contains(key) && args[key].is_string() ? args[key].get<std::string>()
                                                                           : std::string();
}
} // namespace

void StoreUi::install(Main& game) {
    Main* g = &game;
    game.openers["shop"] = [g](const json& args) {
        // "category" wins over "section", and "kit" is the last resort: {"section": "mask_model"}
        // opens the masks' category "mask_model", while null opens "kit".
        std::string category = text_arg(args, "category");
        if (category.empty()) category = text_arg(args, "section");
        if (category.empty()) category = "kit";
        Back back;
        // The only way back a caller may name: the XP rewards list it came from.
        if (text_arg(args, "back") == "xp_rewards") back = [g] { g->open("xp_rewards"); };
        show(*g, category, back, text_arg(args, "item"));
    };
    game.openers["shop_warm_later"] = [g](const json&) { EquipmentGallery::warm_later(*g); };
    game.openers["player_style"] = [g](const json& args) {
        PlayerStyleUi::show(*g, text_arg(args, "player"));
    };
    // As the home screen's shop tile opens it.
    ActionTag::set(g, QStringLiteral("qa:shop"), [g] { show(*g, "mask_model"); });
    // The identity page of the first owned player, his print toward the camera.
    ActionTag::set(g, QStringLiteral("qa:shop-identity"), [g] {
        g->ravu.path.clear(); // a test mode never writes the user's club
        show(*g, "kit");
        // The gallery exists only once show has built the modal. With no owned player the function
        // stops and leaves the shop on its "kit" category.
        auto* gallery = g->modal ? g->modal->findChild<EquipmentGallery*>() : nullptr;
        const json& owned = jr::at(g->ravu.state, "owned");
        if (!gallery || !owned.is_array() || owned.empty() || !owned[0].is_string()) return;
        gallery->choose_player(owned[0].get<std::string>());
        gallery->show_category("identity");
    });
}

} // namespace velkora
