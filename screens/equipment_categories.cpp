/*
 * Keeps the fixed table that sorts equipment categories into families, answers lookups on it and
 * draws a small icon per category. The lookups scan the table, or ask the cosmetic store about
 * groups and labels, and return a usable default for an unknown name instead of failing. icon()
 * serves pictures from a cache; on a miss, build_icon() resolves the family, takes its accent
 * colour and lets draw_object() trace the symbol. The table, the accent map and the branches of
 * draw_object() are tied together by the family ids, so a new family needs an entry in all three.
 */
#include "screens/equipment_categories.h"

#include <QPainter>
#include <QPainterPath>
#include <map>

#include "ravu/cosmetic_store.h"

namespace velkora {

// Each row holds the id, the label, the category opened first and the picker entries. The category
// opened first must also be among the entries, or the category picker could not select it.
const std::vector<EquipmentCategories::Family> EquipmentCategories::FAMILIES = {
    {"jersey", "Jersey", "kit", {{"kit", "Couleur"}, {"jersey_pattern", "Motif"}}},
    {"pants", "Pantalon", "pants", {{"pants", "Couleur"}, {"pants_pattern", "Motif"}}},
    {"mask", "Masque", "mask_model", {{"mask_model", "Modèle"}, {"mask_frame", "Coque"}, {"mask", "Écran"}}},
    {"marker",
     "Lanceur",
     "marker_model",
     {{"marker_model", "Modèle"}, {"marker", "Corps"}, {"barrel", "Canon"}}},
    {"loader", "Loader", "loader_model", {{"loader_model", "Modèle"}, {"loader", "Couleur"}}},
    {"accessories",
     "Accessoires",
     "headwear",
     {{"headwear", "Bonnet"}, {"headband", "Bandeau"}, {"backpack", "Porte-pots"}}},
    {"identity", "Nom et numéro", "identity", {{"identity", "Nom et numéro"}}},
};

namespace {
// The pointer leads into the constant table, so it stays valid after the call; null means that the
// id is unknown.
const EquipmentCategories::Family* find_family(const std::string& id) {
    for (const auto& f : EquipmentCategories::FAMILIES)
        if (f.id == id) return &f;
    return nullptr;
}
} // namespace

// Family ids and category names overlap: the family "mask" opens on "mask_model", while the
// category "mask" is its third entry. A category stands in one row at most, so the first match is
// the right one.
std::string EquipmentCategories::family(const std::string& category) {
    for (const auto& f : FAMILIES)
        for (const auto& e : f.categories)
            if (e.category == category) return f.id;
    return "accessories";
}

std::string EquipmentCategories::family_label(const std::string& id) {
    const Family* f = find_family(id);
    return f ? f->label : "Équipement";
}

// An unknown family leads to "kit", so the caller still gets a category it can show.
std::string EquipmentCategories::family_category(const std::string& id) {
    const Family* f = find_family(id);
    return f ? f->category : "kit";
}

std::string EquipmentCategories::label(const std::string& category) {
    if (category == "identity") return "Nom et numéro du maillot";
    for (const auto& [c, l] : CosmeticStore::LABELS)
        if (c == category) return l;
    return "Équipement";
}

// Short names are clear only beside their family: "kit", "pants" and "loader" all give "Couleur".
// Where the family is not visible, label() gives the full name.
std::string EquipmentCategories::short_label(const std::string& category) {
    for (const auto& f : FAMILIES)
        for (const auto& e : f.categories)
            if (e.category == category) return e.short_label;
    return label(category);
}

std::vector<std::string> EquipmentCategories::related(const std::string& category) {
    std::vector<std::string> list;
    // Without this return the table row would yield "identity" itself rather than the empty list
    // that callers expect.
    if (category == "identity") return list;
    // family() answers "accessories" for an unlisted category, so such a name gets the three
    // accessory categories.
    const Family* f = find_family(family(category));
    if (f)
        for (const auto& e : f->categories)
            list.push_back(e.category);
    return list;
}

bool EquipmentCategories::colour(const std::string& category) {
    // These are the categories for which the gallery writes a colour into the outfit; for the
    // store's identity categories it writes the item id instead.
    return !CosmeticStore::group_of(category).empty() && !CosmeticStore::identity_category(category);
}

bool EquipmentCategories::model(const std::string& category) {
    return category == "mask_model" || category == "loader_model" || category == "marker_model";
}

bool EquipmentCategories::known(const std::string& category) {
    return category == "identity" || !CosmeticStore::group_of(category).empty();
}

namespace {

// Goes up once per finished picture; cache hits and failed builds leave it unchanged.
int built_count = 0;

// The objects, drawn on the 40 × 40 grid in white lines.
void draw_object(QPainter& p, const std::string& family) {
    // The shirt and the identity page share one outline. Two short lines across the chest mark the
    // identity page, a V-shaped collar the plain jersey.
    if (family == "jersey" || family == "identity") {
        const QPointF pts[] = {{13, 9},  {17, 11}, {23, 11}, {27, 9},  {33, 15}, {29, 19},
                               {27, 17}, {27, 31}, {13, 31}, {13, 17}, {11, 19}, {7, 15}};
        p.drawPolygon(pts, 12);
        if (family == "identity") {
            p.drawLine(QPointF(17, 21), QPointF(23, 21));
            p.drawLine(QPointF(18, 25), QPointF(22, 25));
        } else {
            p.drawLine(QPointF(17, 11), QPointF(20, 15));
            p.drawLine(QPointF(23, 11), QPointF(20, 15));
        }
    } else if (family == "pants") {
        const QPointF pts[] = {{12, 8}, {28, 8}, {30, 32}, {23, 32}, {20, 18}, {17, 32}, {10, 32}};
        p.drawPolygon(pts, 7);
        p.drawLine(QPointF(12, 12), QPointF(28, 12));
    } else if (family == "mask") {
        QPainterPath shell;
        shell.moveTo(9, 16);
        shell.cubicTo(9, 7, 31, 7, 31, 16);
        shell.lineTo(29, 27);
        shell.cubicTo(26, 33, 14, 33, 11, 27);
        shell.closeSubpath();
        p.drawPath(shell);
        p.drawRoundedRect(QRectF(12, 14, 16, 6), 3, 3);
        p.drawLine(QPointF(17, 26), QPointF(23, 26));
    } else if (family == "marker") {
        QPainterPath gun;
        gun.moveTo(6, 15);
        gun.lineTo(30, 15);
        gun.lineTo(30, 20);
        gun.lineTo(20, 20);
        gun.lineTo(17, 30);
        gun.lineTo(12, 30);
        gun.lineTo(14, 20);
        gun.lineTo(6, 20);
        gun.closeSubpath();
        p.drawPath(gun);
        p.drawLine(QPointF(30, 17.5), QPointF(35, 17.5));
        p.drawRect(QRectF(18, 10, 6, 5));
    } else if (family == "loader") {
        QPainterPath hopper;
        hopper.moveTo(11, 22);
        hopper.cubicTo(9, 9, 31, 9, 29, 22);
        hopper.lineTo(23, 26);
        hopper.lineTo(17, 26);
        hopper.closeSubpath();
        p.drawPath(hopper);
        p.drawLine(QPointF(18, 26), QPointF(18, 32));
        p.drawLine(QPointF(22, 26), QPointF(22, 32));
        p.drawEllipse(QPointF(20, 17), 2.5, 2.5);
    } else if (family == "accessories") {
        QPainterPath cap;
        cap.moveTo(9, 25);
        cap.cubicTo(9, 10, 31, 10, 31, 25);
        cap.closeSubpath();
        p.drawPath(cap);
        p.drawRoundedRect(QRectF(8, 25, 24, 6), 2, 2);
        p.drawEllipse(QPointF(20, 9), 2.5, 2.5);
    }
}

QColor accent(const std::string& family) {
    static const std::map<std::string, QColor> ACCENTS = {
        {"jersey", QColor(0x24, 0x77, 0xa5)},  {"pants", QColor(0x59, 0x6b, 0xc1)},
        {"mask", QColor(0x13, 0x8b, 0x92)},    {"marker", QColor(0x59, 0x6b, 0xc1)},
        {"loader", QColor(0xba, 0x6d, 0x24)},  {"accessories", QColor(0xb2, 0x46, 0x78)},
        {"identity", QColor(0x24, 0x77, 0xa5)}};
    const auto it = ACCENTS.find(family);
    // A default QColor is invalid, which build_icon() takes as "no picture for this family".
    return it == ACCENTS.end() ? QColor() : it->second;
}

QImage build_icon(const std::string& category) {
    if (!EquipmentCategories::known(category)) return {};
    const std::string fam = category == "identity" ? "identity" : EquipmentCategories::family(category);
    const QColor fill = accent(fam);
    if (!fill.isValid()) return {};
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1, 1, 38, 38), 12, 12);
    QPen line(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    draw_object(p, fam);
    // A yellow dot marks the colour categories. Centred on 31 with radius 6 and half of a 1.5 pen,
    // it ends at 37.75, within the 40-pixel image.
    if (EquipmentCategories::colour(category)) {
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(QColor(0xff, 0xcf, 0x48));
        p.drawEllipse(QPointF(31, 31), 6, 6);
    }
    // Painting is ended before the image is returned, so no painter is still active on it when it
    // is handed over.
    p.end();
    ++built_count;
    return image;
}

} // namespace

QImage EquipmentCategories::icon(const std::string& category) {
    static std::map<std::string, QImage> cache;
    const auto it = cache.find(category);
    if (it != cache.end()) return it->second;
    QImage image = build_icon(category);
    // A null image is stored too, so a category that could not be built is not tried again.
    cache.emplace(category, image);
    return image;
}

int EquipmentCategories::icons_built() {
    return built_count;
}

} // namespace velkora
