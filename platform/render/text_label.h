#pragma once
// 3D text labels: the text drawn with QPainter into a texture (cached per text, font size and
// colour) on a quad of `pixel_size` metres per font pixel, facing +z, hidden by nearer geometry.
#include <memory>
#include <string>

#include <QSize>
#include <QVector4D>

#include "platform/render/node.h"

namespace velkora::render {

class TextLabel {
public:
    // White glyphs with coverage in alpha, tightly sized to the text's advance and line height.
    static std::shared_ptr<Texture> texture(const std::string& text, int font_px, QSize* pixels = nullptr);
    // The label material: unlit, double-sided, alpha-blended, no depth writes; cached per key.
    static std::shared_ptr<Material> material(const std::string& text, int font_px, const QVector4D& color);
    // A new node holding the label quad (its scale gives the size in metres).
    static std::unique_ptr<Node> make(const std::string& text, int font_px, const QVector4D& color,
                                      float pixel_size = 0.009f);
    static QSize measure(const std::string& text, int font_px);
};

} // namespace velkora::render
