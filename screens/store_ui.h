#pragma once
// The shop frame around the equipment gallery: the mode selector "Boutique" / "Inventaire", the
// daily gift button, the gallery and "RETOUR"; in the modal "BOUTIQUE", or on a given panel (the
// club screen's gear tab).
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

class QWidget;

namespace velkora {

class EquipmentGallery;
class Main;

class StoreUi {
public:
    using Back = std::function<void()>;
    static void show(Main& game, const std::string& category = "kit", Back back = {},
                     const std::string& item_id = "");
    static EquipmentGallery* build(Main& game, QWidget* panel, Back back, const std::string& category = "kit",
                                   const std::string& item_id = "");
    // The gift button's text from the live-ops state (null without one).
    static const char* gift_text(const nlohmann::json& daily_state);
    // The openers "shop", "shop_warm_later", "player_style" and the test modes "shop",
    // "shop-identity".
    static void install(Main& game);
};


} // namespace velkora
