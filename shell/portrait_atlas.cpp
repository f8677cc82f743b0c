#include "shell/portrait_atlas.h"

#include <QColor>

namespace velkora {

QImage PortraitAtlas::tile(const nlohmann::json&) {
    static QImage blank = [] {
        QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(0x22, 0x3d, 0x47));
        return img;
    }();
    return blank;
}

std::map<std::string, QImage>& PortraitAtlas::photos() {
    static std::map<std::string, QImage> table;
    return table;
}

std::set<std::string>& PortraitAtlas::team_allowed() {
    static std::set<std::string> table;
    return table;
}

} // namespace velkora
