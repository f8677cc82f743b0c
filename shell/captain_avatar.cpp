#include "shell/captain_avatar.h"

#include <QByteArray>
#include <QImage>

namespace velkora {

bool CaptainAvatar::valid_image_text(const std::string& text) {
    if (text.size() > 16000 || text.size() % 4 != 0) return false;
    if (text.rfind("iVBORw0KGgo", 0) != 0 && text.rfind("/9j/", 0) != 0) return false;
    std::size_t pad = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            ++pad;
            continue;
        }
        const bool b64 = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '+' || c == '/';
        if (!b64 || pad > 0) return false;
    }
    if (pad > 2) return false;
    const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(text));
    if (bytes.size() < 8) return false;
    QImage img;
    const bool jpeg =
        static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8;
    if (!img.loadFromData(bytes, jpeg ? "JPEG" : "PNG")) return false;
    return !img.isNull() && img.width() <= 256 && img.height() <= 256;
}

nlohmann::json CaptainAvatar::clean(const nlohmann::json& value) {
    nlohmann::json out = nlohmann::json::object();
    if (!value.is_object()) return out;
    for (const auto& [key, entry] : value.items()) {
        if (!entry.is_object()) continue;
        if (entry.contains("player") && entry["player"].is_string()) {
            out[key] = {{"player", entry["player"]}};
        } else if (entry.contains("image") && entry["image"].is_string() &&
                   valid_image_text(entry["image"].get<std::string>())) {
            out[key] = {{"image", entry["image"]}};
        }
    }
    return out;
}

} // namespace velkora
