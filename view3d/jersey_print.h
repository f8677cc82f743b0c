#pragma once
// The shirt name and number on a figure's back: drawn with QPainter into a transparent picture
// that the jersey materials lay over the back panel. Drawn again only when the name or the number
// changes.
#include <memory>
#include <string>

#include <QImage>
#include <nlohmann/json.hpp>

#include "platform/render/texture.h"
#include "view3d/athlete_actor.h"

namespace velkora {

struct ShirtPrint {
    static constexpr int WIDTH = 384;
    static constexpr int HEIGHT = 320;
    QImage view;                              // the picture, transparent where nothing is printed
    std::shared_ptr<render::Texture> picture; // the picture as the jersey samples it
    std::string name;                         // upper case, as printed
    int name_font_px = 40;
    std::string number; // empty when no name is printed
    int draws = 0;
};

class JerseyPrint {
public:
    static constexpr int MAX_NAME = 24; // characters
    static constexpr int MAX_NUMBER = 999;

    // The look's shirt name (a non-text is empty; cut at 24 characters) and number (a non-whole
    // number is 0; kept within 0..999).
    static std::string shirt_name(const nlohmann::json& look);
    static int number(const nlohmann::json& look);
    // Name font size for a name of that many characters.
    static int name_font_px(int characters);
    // Draws the print when the stamp "name:number" changed and binds it to the jersey materials.
    static void update(AthleteActor& figure, const nlohmann::json& look);
};

} // namespace velkora
