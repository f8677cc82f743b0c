#pragma once
// Colour texts of code and data: "RRGGBB" or "RRGGBBAA" (the last pair the opacity), sRGB.
#include <string_view>

#include <QVector3D>
#include <QVector4D>

namespace velkora::render {

// sRGB components 0..1 and the opacity; an unreadable text gives opaque white.
QVector4D parse_color(std::string_view text);
// True when the text carries an opacity pair (8 digits).
bool color_has_alpha(std::string_view text);

float srgb_to_linear(float c);
QVector3D srgb_to_linear(const QVector3D& c);

} // namespace velkora::render
