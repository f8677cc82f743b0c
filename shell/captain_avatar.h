#pragma once
// The captain images kept in the preferences: the table is cleaned of every entry that is not a
// player reference or a small PNG/JPEG picture in base64.
#include <nlohmann/json.hpp>

namespace velkora {

class CaptainAvatar {
public:
    static nlohmann::json clean(const nlohmann::json& value);
    static bool valid_image_text(const std::string& text);
};

} // namespace velkora
