/*
 * Builds one gallery card from a Look: a button whose children are a picture, a name label and a
 * price label. The category picks between two layouts, a wide one with the model's picture at the
 * left and a small one with a pattern swatch above centred text. A new tile starts unselected and
 * with an empty price. Calling highlight again restyles it in place when the selection changes,
 * and price_line supplies the wording for a price. The children carry fixed object names by which
 * they can be found again.
 */
#include "screens/gallery_tiles.h"

#include <QLabel>
#include <QPainter>

#include "platform/qt/logical.h"
#include "ravu/cosmetic_store.h"
#include "screens/equipment_categories.h"
#include "screens/pattern_swatch.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "view3d/model_swatch.h"

namespace velkora {

namespace {

const QColor CARD(0xf4, 0xfb, 0xff), CARD_BORDER(0xb1, 0xcb, 0xd8);
const QColor CHOSEN(0xff, 0xf4, 0xcf), CHOSEN_BORDER(0xef, 0x8b, 0x46);

// A tint that six_hex refuses becomes teal, so the swatch still gets a valid colour.
QColor colour_of(const std::string& hex) {
    return CosmeticStore::six_hex(hex) ? QColor(QStringLiteral("#") + QString::fromStdString(hex))
                                       : QColor(0x21, 0xb9, 0xab);
}

// A model's picture on a pale rounded ground, scaled to fill the tile's picture box.
class ModelArt : public QWidget {
public:
    ModelArt(QWidget* parent, std::string category, std::string variant)
        : QWidget(parent), category_(std::move(category)), variant_(std::move(variant)) {
        // Mouse events go straight to the button under the picture, so the whole tile acts as one
        // target.
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(PatternSwatch::CHIP_BORDER, 1));
        p.setBrush(QColor(0xe4, 0xf1, 0xf7));
        // The half-pixel inset keeps the one-pixel border inside the widget instead of cutting it
        // at the edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        // The smaller ratio keeps the 36 by 34 drawing in proportion and 0.92 leaves a margin. At
        // 66 by 62 the ratios are 1.83 and 1.82, so k is about 1.68 and the drawing takes about 60
        // by 57, centred by the translation.
        const double k = std::min(width() / 36.0, height() / 34.0) * 0.92;
        p.translate((width() - 36 * k) / 2, (height() - 34 * k) / 2);
        p.scale(k, k);
        ModelSwatch::draw(p, category_, variant_);
    }

private:
    std::string category_, variant_;
};

} // namespace

QString GalleryTiles::garment(const std::string& category) {
    if (category == "kit" || category == "jersey_pattern") return QStringLiteral("jersey");
    if (category == "pants" || category == "pants_pattern") return QStringLiteral("pants");
    return {};
}

// The order decides: owned wins over XP, and XP wins over the price. An item not owned with 300 XP
// and a price of 50 reads "300 XP".
QString GalleryTiles::price_line(bool owned, long long xp_required, long long price) {
    if (owned) return QStringLiteral("Acquis");
    if (xp_required > 0) return QStringLiteral("%1 XP").arg(xp_required);
    return QStringLiteral("Acheter · %1").arg(price);
}

void GalleryTiles::highlight(MenuButton* b, bool chosen) {
    if (!b) return;
    // Each of the four states gets its box, so a chosen tile keeps its colours while it is
    // hovered, pressed or focused.
    for (auto s : {MenuButton::Normal, MenuButton::Hover, MenuButton::Pressed, MenuButton::Focus}) {
        StyleBox box;
        box.fill = chosen ? CHOSEN : CARD;
        if (s == MenuButton::Pressed) box.fill = box.fill.darker(106);
        box.border = chosen ? CHOSEN_BORDER : CARD_BORDER;
        box.border_width = chosen ? QMarginsF(3, 3, 3, 3) : QMarginsF(1, 1, 1, 1);
        box.radius = 16;
        box.margins = QMarginsF(4, 2, 4, 2);
        b->set_box(s, box);
    }
    b->setProperty("chosen", chosen);
    b->update();
}

MenuButton* GalleryTiles::tile(Main& game, QWidget* parent, const QRectF& rect, const Look& look,
                               std::function<void()> tapped) {
    MenuButton* b = game.button(parent, QString(), rect, std::move(tapped));
    b->setObjectName(QStringLiteral("Tile_%1").arg(QString::fromStdString(look.id)));
    b->setAccessibleName(QString::fromStdString(look.name));
    b->setProperty("item", QString::fromStdString(look.id));
    b->setProperty("direct_touch_tap", true);
    b->set_shine(false);
    highlight(b, false);
    const bool model = EquipmentCategories::model(look.category);
    const QColor tint = colour_of(look.tint);
    QWidget* art = nullptr;
    QRectF name_rect, price_rect;
    if (model) {
        art = new ModelArt(b, look.category, look.id);
        Logical::place(art, QRectF(8, 12, 66, 62));
        name_rect = QRectF(82, 10, 104, 54);
        price_rect = QRectF(82, 74, 104, 26);
    } else {
        auto* swatch = new PatternSwatch(b);
        // Only an identity category treats the id as a pattern name; other items show the plain
        // garment in their tint.
        const bool pattern = CosmeticStore::identity_category(look.category);
        swatch->set(tint, pattern ? QString::fromStdString(look.id) : QStringLiteral("plain"),
                    garment(look.category));
        art = swatch;
        Logical::place(art, QRectF(33, 6, 58, 52));
        name_rect = QRectF(3, 58, 118, 20);
        price_rect = QRectF(3, 78, 118, 18);
    }
    art->setObjectName(QStringLiteral("Swatch"));
    art->show();
    QLabel* name =
        game.label(b, QString::fromStdString(look.name), name_rect, model ? 15 : 12, Main::TEXT, true);
    name->setObjectName(QStringLiteral("Name"));
    if (model)
        name->setWordWrap(true);
    else
        name->setAlignment(Qt::AlignCenter);
    // The text is left empty here and has to be set later on the child named "Price".
    QLabel* price = game.label(b, QString(), price_rect, model ? 13 : 12, Main::MUTED, true);
    price->setObjectName(QStringLiteral("Price"));
    if (!model) price->setAlignment(Qt::AlignCenter);
    return b;
}

} // namespace velkora
