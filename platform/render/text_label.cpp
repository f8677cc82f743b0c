/*
 * Draws a string once per text and font size as white glyphs, keeps only their coverage as alpha,
 * and lets the material's albedo supply the colour. A label node combines that material with a
 * shared unit quad scaled to the texture's size. The texture and material caches are function
 * statics whose entries are never removed, so they hold their objects until the program ends.
 */
#include "platform/render/text_label.h"

#include <map>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace velkora::render {

namespace {
QFont label_font(int font_px) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // Qt needs a pixel size above zero, so zero and negative requests become 1.
    font.setPixelSize(std::max(1, font_px));
    font.setBold(true);
    return font;
}

struct TextEntry {
    std::shared_ptr<Texture> texture;
    QSize size;
};
} // namespace

QSize TextLabel::measure(const std::string& text, int font_px) {
    const QFontMetrics fm(label_font(font_px));
    const QString s = QString::fromStdString(text);
    // Empty text has no advance; the minimum of 1 still gives an image that can be painted and
    // uploaded.
    return {std::max(1, fm.horizontalAdvance(s)), std::max(1, fm.height())};
}

std::shared_ptr<Texture> TextLabel::texture(const std::string& text, int font_px, QSize* pixels) {
    static std::map<std::pair<std::string, int>, TextEntry> cache;
    const auto key = std::make_pair(text, font_px);
    auto it = cache.find(key);
    if (it == cache.end()) {
        const QSize size = measure(text, font_px);
        // The transparent border stops glyph edges from touching the texture's edge. A text
        // measured at 40 × 20 gives a 44 × 24 image.
        const int pad = 2;
        QImage img(size.width() + 2 * pad, size.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image's pixels are read below.
            QPainter p(&img);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setFont(label_font(font_px));
            p.setPen(Qt::white);
            const QFontMetrics fm(p.font());
            // drawText takes the baseline as its y, so the ascent is added to keep the glyph tops
            // inside the image.
            p.drawText(pad, pad + fm.ascent(), QString::fromStdString(text));
        }
        // Straight alpha with white everywhere, so mipmaps keep the glyph colour at the edges.
        QImage straight(img.size(), QImage::Format_RGBA8888);
        for (int y = 0; y < img.height(); ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            auto* dst = straight.scanLine(y);
            for (int x = 0; x < img.width(); ++x) {
                // Half-covered premultiplied pixels, stored as grey, become 255, 255, 255 with
                // alpha 128.
                dst[4 * x] = dst[4 * x + 1] = dst[4 * x + 2] = 255;
                dst[4 * x + 3] = uchar(qAlpha(src[x]));
            }
        }
        it = cache.emplace(key, TextEntry{std::make_shared<Texture>(straight, true), straight.size()}).first;
    }
    if (pixels) *pixels = it->second.size;
    return it->second.texture;
}

// Labels with the same key share one material object, so changing it on one label changes them
// all. Different colours get separate materials but the same texture.
std::shared_ptr<Material> TextLabel::material(const std::string& text, int font_px, const QVector4D& color) {
    using Key = std::tuple<std::string, int, float, float, float, float>;
    static std::map<Key, std::shared_ptr<Material>> cache;
    const Key key{text, font_px, color.x(), color.y(), color.z(), color.w()};
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto m = std::make_shared<Material>();
    m->albedo = color;
    m->albedo_texture = texture(text, font_px);
    m->unlit = true;
    m->double_sided = true;
    m->blend = BlendMode::Alpha;
    m->depth_write = false;
    m->sort_by_depth = false;
    cache.emplace(key, m);
    return m;
}

std::unique_ptr<Node> TextLabel::make(const std::string& text, int font_px, const QVector4D& color,
                                      float pixel_size) {
    QSize px;
    // Called for the padded size; the call inside `material` then hits the cache. At 0.009 metres
    // per pixel, 44 × 24 pixels make a quad of 0.396 × 0.216 metres.
    texture(text, font_px, &px);
    auto node = std::make_unique<Node>("label");
    node->mesh = Mesh::cached("label-quad", [] { return shapes::quad(1, 1); });
    node->material = material(text, font_px, color);
    node->cast_shadow = false;
    // The quad is scaled rather than resized so every label shares one mesh.
    node->scale = QVector3D(float(px.width()) * pixel_size, float(px.height()) * pixel_size, 1);
    return node;
}

} // namespace velkora::render
