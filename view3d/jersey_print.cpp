// The print on the back of the jersey.
#include "view3d/jersey_print.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "platform/render/color.h"
#include "view3d/outfit_paint.h"

namespace velkora {

namespace {

const QColor FILL(0xff, 0xf6, 0xdc);
const QColor OUTLINE(0x14, 0x23, 0x2b);

// Characters of a UTF-8 text (continuation bytes do not count).
int characters(const std::string& s) {
    int n = 0;
    // Continuation bytes have 10 as their top two bits, so "É", stored as two bytes, adds 1.
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Text centred both ways in a box, filled over an outline of the given size.
void draw_label(QPainter& p, const QRectF& box, const QString& text, int font_px, int outline) {
    if (text.isEmpty()) return;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(font_px);
    font.setBold(true);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QFontMetricsF fm(font);
    const double x = box.center().x() - fm.horizontalAdvance(text) / 2.0;
    // y is the baseline, not the middle of the text. With ascent 30, descent 10 and a box centre
    // of 37 it is 47, so the text spans 17 to 57.
    const double y = box.center().y() + (fm.ascent() - fm.descent()) / 2.0;
    path.translate(x, y);
    // The pen straddles the contour, so it is twice as wide as the outline wanted; the fill drawn
    // afterwards covers the inner half. It must therefore come second.
    p.setPen(QPen(OUTLINE, 2.0 * outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(FILL);
    p.drawPath(path);
}

} // namespace

std::string JerseyPrint::shirt_name(const nlohmann::json& look) {
    if (!look.is_object()) return {};
    const auto it = look.find("shirt_name");
    if (it == look.end() || !it->is_string()) return {};
    const std::string& s = it->get_ref<const std::string&>();
    // Cut after the 24th character, never inside one.
    int count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The count only advances on a byte that starts a character. The 25th such byte finds it
        // at 24, and the text is cut just before that byte.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && count++ == MAX_NAME) return s.substr(0, i);
    }
    return s;
}

int JerseyPrint::number(const nlohmann::json& look) {
    if (!look.is_object()) return 0;
    const auto it = look.find("number");
    if (it == look.end() || !it->is_number()) return 0;
    const double v = it->get<double>();
    // Fractions and non-finite values become 0 instead of being rounded. Clamping before the cast
    // keeps the value within int range.
    if (!std::isfinite(v) || v != std::floor(v)) return 0;
    return int(std::clamp(v, 0.0, double(MAX_NUMBER)));
}

int JerseyPrint::name_font_px(int chars) {
    // Up to 13 characters get the full 40 pixels; 18 get 30 and 24 get 22. An empty name counts as
    // one, avoiding a division by zero.
    return std::clamp(540 / std::max(1, chars), 20, 40);
}

void JerseyPrint::update(AthleteActor& figure, const nlohmann::json& look) {
    const std::string name = shirt_name(look);
    const int num = number(look);
    const std::string stamp = name + ":" + std::to_string(num);
    // A stamp always contains a colon, so an unset one never matches and the first call draws.
    // Clearing print_stamp forces a redraw and sets the materials again.
    if (figure.print_stamp.value_or("") == stamp) return;
    figure.print_stamp = stamp;
    if (!figure.shirt_print) figure.shirt_print = std::make_shared<ShirtPrint>();
    ShirtPrint& print = *figure.shirt_print;

    const QString upper = QString::fromStdString(name).toUpper();
    print.name = upper.toStdString();
    print.name_font_px = name_font_px(characters(name));
    // Without a name the number is dropped too, which leaves the picture fully transparent.
    print.number = name.empty() ? std::string() : std::to_string(num);
    print.view = QImage(ShirtPrint::WIDTH, ShirtPrint::HEIGHT, QImage::Format_ARGB32);
    print.view.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the texture is made from the image.
        QPainter p(&print.view);
        p.setRenderHint(QPainter::Antialiasing);
        draw_label(p, QRectF(0, 6, 384, 62), upper, print.name_font_px, 5);
        draw_label(p, QRectF(0, 64, 384, 246), QString::fromStdString(print.number), 200, 7);
    }
    ++print.draws;
    // One upload per change: a new texture replaces the old one.
    print.picture = std::make_shared<render::Texture>(print.view, true);

    const auto it = figure.equipment.find(OutfitPaint::JERSEY);
    if (it == figure.equipment.end()) return;
    for (auto& m : it->second) {
        if (!m || !m->shader) continue;
        m->set("shirt_print", print.picture);
        m->set("has_shirt_print", name.empty() ? 0 : 1);
    }
}

} // namespace velkora
