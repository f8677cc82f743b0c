// The gallery's state and tiles: pickers, populate, try, refresh and the action.
#include "screens/equipment_gallery.h"

#include <QComboBox>
#include <cmath>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

#include "platform/qt/display.h"
#include "platform/qt/frame_driver.h"
#include "platform/qt/logical.h"
#include "ravu/catalogue.h"
#include "ravu/cosmetic_store.h"
#include "ravu/json_rules.h"
#include "ravu/player_style.h"
#include "screens/equipment_categories.h"
#include "screens/equipment_stage.h"
#include "screens/gallery_tiles.h"
#include "screens/wardrobe_preview.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/menu_palette.h"
#include "shell/touch_scroller.h"

namespace velkora {

using nlohmann::json;

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

// Builds no widgets: setup() has to run before populate() or the choose and show methods, which
// use the pickers and the scroller without testing them.
EquipmentGallery::EquipmentGallery(Main& g, QWidget* parent) : QWidget(parent), game(g) {
    setObjectName(QStringLiteral("EquipmentGallery"));
}

EquipmentGallery::~EquipmentGallery() {
    // A stage made without a parent, as setup() does on a headless display, is not deleted by Qt's
    // widget tree, so the gallery deletes it. A stage inside the view goes with the view.
    if (stage && !stage->parent()) delete stage.data();
}

// The order of the tests sets their priority. With 300 XP required and 120 held, the button reads
// "À 300 XP" and is disabled, even for an owned item. At a price of 500, a wallet of 500 enables
// the purchase; with 499 the price still shows, but the button is disabled.
EquipmentGallery::Action EquipmentGallery::action_for(bool selected, long long xp_required, long long xp,
                                                      bool equipped, bool owned, long long price,
                                                      long long credits) {
    if (!selected) return {QStringLiteral("Choisir un article"), false};
    if (xp_required > xp) return {QStringLiteral("À %1 XP").arg(xp_required), false};
    if (equipped) return {QStringLiteral("Équipé"), false};
    if (owned) return {QStringLiteral("Équiper"), true};
    return {QStringLiteral("Acheter · %1 crédits").arg(price), credits >= price};
}

// Builds the page from top to bottom, each part placed from the height of the one above.
// populate() closes the method because it fills the pickers, scroller and stage created before it.
void EquipmentGallery::setup(const std::string& initial_category, bool only_owned, double height,
                             const std::string& initial_player) {
    // 1. The club's look for the chosen player.
    height_ = height;
    owned_only = only_owned;
    // An empty player id stands for the whole team; a player the club does not own is treated the
    // same way.
    player_id =
        jr::list_has(jr::at(game.ravu.state, "owned"), initial_player) ? initial_player : std::string();
    category = EquipmentCategories::known(initial_category) ? initial_category : std::string("kit");
    preview_outfit = game.ravu.outfit(player_id);
    preview_outfit.erase("players");
    Logical::place(this, QRectF(Logical::rect(this).topLeft(), QSizeF(WIDTH, height)));

    // 2. The widgets, top to bottom.
    const bool tall = height >= 720;
    const double turn_h = tall ? 248 : 220;
    player_picker = new QComboBox(this);
    player_picker->setObjectName(QStringLiteral("PlayerPicker"));
    Logical::place(player_picker, QRectF(0, 0, 236, 48));
    MenuPalette::selector(player_picker);
    Logical::place(player_picker, QRectF(0, 0, 236, 48));
    fill_players();
    // activated() is emitted for a choice made by the user and not for setCurrentIndex(), so
    // populate() can set the picker without starting another round.
    connect(player_picker, &QComboBox::activated, this,
            [this](int index) { choose_player(player_picker->itemData(index).toString().toStdString()); });
    wallet = game.label(this, QString(), QRectF(246, 0, 144, 48), 19, Main::TEXT, true);
    wallet->setObjectName(QStringLiteral("Wallet"));
    wallet->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // 3. The turntable and its stage.
    view = new WardrobePreview(this);
    Logical::place(view, QRectF(0, 56, WIDTH, turn_h));
    QPointer<Main> g(&game);
    // Turning is allowed when no modal is open or when the gallery sits inside the open one; a
    // modal over the page blocks it. The guarded pointer gives false once the game window is gone.
    view->input_allowed = [this, g] { return g && (!g->modal || g->modal->isAncestorOf(this)); };
    // Without a display (Qt's offscreen platform) there is no OpenGL: the stage is then a hidden
    // widget of its own that keeps the figure and its framing but never draws.
    const bool detached = Display::headless();
    stage = new EquipmentStage(detached ? nullptr : view.data(), tall);
    if (!detached) view->set_view(stage);
    view->show();
    hint = game.label(view, QStringLiteral("Glisse pour tourner"), QRectF(125, turn_h - 32, 140, 24), 13,
                      Main::TEXT, true);
    hint->setAlignment(Qt::AlignCenter);
    Logical::set_style(hint, QStringLiteral("QLabel { color: #18354b; background: rgba(244, 251, 255, 210);"
                                            " border-radius: {12}px; }"));
    hint->raise();
    connect(view, &WardrobePreview::grabbed, this, [this] { manual = true; });
    connect(view, &WardrobePreview::turned, this, [this](double a) {
        if (stage) stage->turn(a);
    });
    stage->dress(preview_outfit);

    build_pickers();
    const double pick_y = 56 + turn_h + 8;
    Logical::place(family_picker, QRectF(0, pick_y, 190, 48));
    Logical::place(category_picker, QRectF(200, pick_y, 190, 48));

    grid_top_ = pick_y + 56;
    // The 92 units kept below the grid hold a gap of 6, the detail line and the action button. At
    // a height of 720 the turntable takes 248, the pickers start at 312, the grid at 368, and the
    // grid gets 260.
    grid_h_ = height - 92 - grid_top_;
    scroll = game.touch_scroller(this, QRectF(0, grid_top_, WIDTH, grid_h_));
    scroll->setObjectName(QStringLiteral("GalleryTiles"));
    scroll->setProperty("consume_inertia_tap", true);
    detail = game.label(this, QString(), QRectF(0, height - 86, WIDTH, 26), 16, Main::TEXT, true);
    detail->setObjectName(QStringLiteral("Detail"));
    detail->setAlignment(Qt::AlignCenter);
    action = game.button(
        this, QStringLiteral("Choisir un article"), QRectF(0, height - 58, WIDTH, 56), [this] { buy(); },
        true);
    action->setObjectName(QStringLiteral("GalleryAction"));
    notice = game.label(this, QString(), QRectF(10, grid_top_ + grid_h_ - 52, WIDTH - 20, 46), 15, Main::TEXT,
                        true);
    Logical::set_style(notice, QStringLiteral("QLabel { color: #fffdf8; background: rgba(24, 53, 75, 235); "
                                              "border-radius: {16}px; padding-left: {14}px; "
                                              "padding-right: {14}px; }"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    notice->setObjectName(QStringLiteral("GalleryNotice"));
    notice->hide();

    connect(game.frames(), &FrameDriver::frame, this, &EquipmentGallery::on_frame);
    show();
    // 6.
    populate();
}

void EquipmentGallery::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The family icons follow the canvas scale like the rest of the page.
    if (family_picker) {
        // The picker is tested first because a resize can arrive before setup() has created it.
        // The side is at least one pixel; a factor of 1.5 gives 36.
        const int side = std::max(1, int(std::lround(24 * Logical::factor_inside(this))));
        family_picker->setIconSize(QSize(side, side));
    }
}

void EquipmentGallery::fill_players() {
    const QSignalBlocker block(player_picker);
    player_picker->clear();
    // The team entry carries an empty id and stays at index 0, which is also the fallback when the
    // current player is not found below.
    player_picker->addItem(QStringLiteral("Équipe entière"), QString());
    const json& owned = jr::at(game.ravu.state, "owned");
    if (owned.is_array())
        for (const json& id : owned) {
            if (!id.is_string()) continue;
            const std::string pid = id.get<std::string>();
            // A player without a name in the club's data is listed under the id.
            const std::string name = jr::text(jr::at(jr::at(game.ravu.players, pid), "nom"), pid);
            player_picker->addItem(q(name), q(pid));
        }
    const int at = player_picker->findData(q(player_id));
    player_picker->setCurrentIndex(at < 0 ? 0 : at);
}

void EquipmentGallery::build_pickers() {
    family_picker = new QComboBox(this);
    family_picker->setObjectName(QStringLiteral("FamilyPicker"));
    category_picker = new QComboBox(this);
    category_picker->setObjectName(QStringLiteral("CategoryPicker"));
    for (QComboBox* box : {family_picker.data(), category_picker.data()}) {
        Logical::place(box, QRectF(0, 0, 190, 48));
        // The replacements below match exact pieces of the style text set here. QString::replace()
        // changes nothing when a piece is not found, so a change to the selector style has to be
        // carried over to these strings.
        MenuPalette::selector(box);
        // Narrower paddings: a half-width picker holds an icon and "Nom et numéro".
        Logical::set_style(box, Logical::style_template(box)
                                    .replace(QStringLiteral("{8}px {16}px {8}px {16}px"),
                                             QStringLiteral("{6}px {4}px {6}px {10}px"))
                                    .replace(QStringLiteral("width: {32}px; padding-right: {16}px;"),
                                             QStringLiteral("width: {22}px; padding-right: {6}px;")));
        Logical::set_font_size(box, 15);
        box->show();
    }
    const int side = std::max(1, int(std::lround(24 * Logical::factor_inside(this))));
    family_picker->setIconSize(QSize(side, side));
    for (const auto& f : EquipmentCategories::FAMILIES) {
        // The family is pictured by the category it opens on; if that has no picture, the entry
        // shows its text alone.
        const QImage icon = EquipmentCategories::icon(f.category);
        if (icon.isNull())
            family_picker->addItem(q(f.label), q(f.id));
        else
            family_picker->addItem(QIcon(QPixmap::fromImage(icon)), q(f.label), q(f.id));
    }
    connect(family_picker, &QComboBox::activated, this,
            [this](int index) { choose_family(family_picker->itemData(index).toString().toStdString()); });
    connect(category_picker, &QComboBox::activated, this,
            [this](int index) { show_category(category_picker->itemData(index).toString().toStdString()); });
}

void EquipmentGallery::fill_categories() {
    const QSignalBlocker block(category_picker);
    category_picker->clear();
    std::vector<std::string> list = EquipmentCategories::related(category);
    // "identity" has no related categories, so it becomes its own single entry, and the picker is
    // disabled below because there is nothing to choose.
    if (list.empty()) list.push_back(category);
    for (const auto& c : list) {
        category_picker->addItem(q(EquipmentCategories::short_label(c)), q(c));
        // The short name fits the half-width picker; the full one goes into the tooltip because
        // "Motif" or "Couleur" alone does not name the piece.
        category_picker->setItemData(category_picker->count() - 1, q(EquipmentCategories::label(c)),
                                     Qt::ToolTipRole);
    }
    category_picker->setCurrentIndex(std::max(0, category_picker->findData(q(category))));
    category_picker->setEnabled(list.size() > 1);
    category_picker->setToolTip(q(EquipmentCategories::label(category)));
}

void EquipmentGallery::choose_player(const std::string& id) {
    player_id = jr::list_has(jr::at(game.ravu.state, "owned"), id) ? id : std::string();
    // Items tried on for the previous player are dropped, so the new one starts from the look the
    // club has saved.
    preview_choices.clear();
    populate();
}

void EquipmentGallery::choose_family(const std::string& family) {
    // A family reopens on the category last shown in it, as noted by populate(). After a visit to
    // "headband", leaving the accessories and coming back shows "headband" again, not the default
    // "headwear".
    const auto it = family_choices.find(family);
    show_category(it != family_choices.end() ? it->second : EquipmentCategories::family_category(family));
}

void EquipmentGallery::show_category(const std::string& c) {
    // An unknown name leaves the current page untouched.
    if (!EquipmentCategories::known(c)) return;
    category = c;
    populate();
}

void EquipmentGallery::set_mode(bool inventory) {
    owned_only = inventory;
    populate();
}

void EquipmentGallery::set_mode_selector(QComboBox* selector) {
    // refresh() then moves the selector to the current mode: index 1 for the inventory, 0 for the
    // shop.
    mode_selector = selector;
    refresh();
}

json EquipmentGallery::item(const std::string& id) const {
    return CosmeticStore::item(game.ravu, category, id);
}

// Catalogue entries of the current category for the current mode. A category without a store
// group, or an entry whose id is not text, gives no tile.
std::vector<json> EquipmentGallery::listed_items() const {
    std::vector<json> list;
    const std::string group = CosmeticStore::group_of(category);
    if (group.empty()) return list;
    for (const json& it : Catalogue::group(game.ravu.catalogue, group)) {
        if (!jr::at(it, "id").is_string()) continue;
        const std::string id = it["id"].get<std::string>();
        // The first item of an id is the one the store knows.
        if (CosmeticStore::item(game.ravu, category, id) != it) continue;
        // The inventory takes owned items and the shop the rest, so a purchased item leaves the
        // shop list at the next populate().
        if (CosmeticStore::owned(game.ravu, category, id) == owned_only) list.push_back(it);
    }
    return list;
}

void EquipmentGallery::apply_choices() {
    // Starts again from the club's outfit each time, so a choice that was dropped leaves no trace
    // on the figure. The tried items are then laid over it, one per category.
    preview_outfit = game.ravu.outfit(player_id);
    preview_outfit.erase("players");
    for (const auto& [c, id] : preview_choices) {
        const json it = CosmeticStore::item(game.ravu, c, id);
        if (it.empty()) continue;
        // The outfit holds an item id for the store's identity categories and a colour for the
        // others.
        preview_outfit[c] = CosmeticStore::identity_category(c) ? id : CosmeticStore::color_of(it, "1c2026");
    }
    if (stage) stage->dress(preview_outfit);
}

// Rebuilds the page for the current category, player and mode. Without `reset_scroll` the grid
// returns to its position; without `auto_preview` the page ends with nothing selected, as buy()
// wants after a purchase.
void EquipmentGallery::populate(bool reset_scroll, bool auto_preview) {
    // 1. Family and category pickers.
    const std::string fam = category == "identity" ? "identity" : EquipmentCategories::family(category);
    // Noted for choose_family(), which returns to this category.
    family_choices[fam] = category;
    {
        const QSignalBlocker block(family_picker);
        family_picker->setCurrentIndex(std::max(0, family_picker->findData(q(fam))));
    }
    fill_categories();
    {
        const QSignalBlocker block(player_picker);
        player_picker->setCurrentIndex(std::max(0, player_picker->findData(q(player_id))));
    }

    // 2. The grid, emptied.
    const double kept = scroll->scroll();
    // The tile list and the field pointers are reset along with the content they refer to, so
    // refresh() cannot reach a button that has been wiped.
    tiles.clear();
    name_field = nullptr;
    number_field = nullptr;
    reset_button = nullptr;
    game.wipe_children(scroll->content());
    if (reset_scroll) scroll->set_scroll(0);

    // 3. The look on the figure: the club's, with the tried items over it.
    apply_choices();

    // 4. The identity page.
    if (category == "identity") {
        // The identity page has fields in place of tiles, so it clears the selection and leaves
        // before the tile steps.
        selected_id.clear();
        build_identity();
        refresh();
        if (stage) stage->frame(category);
        return;
    }

    // 5, 6. Selection, then the tiles.
    const auto tried = preview_choices.find(category);
    const std::string equipped = PlayerStyle::selection(game.ravu, player_id, category);
    // An item tried on in this category goes before the one equipped, so a trial survives a visit
    // to another category.
    selected_id = tried != preview_choices.end() ? tried->second : equipped;
    build_tiles();

    // 7. A selection without its tile: the equipped item's tile, else the first one, shown only.
    auto has_tile = [this](const std::string& id) {
        for (const auto& t : tiles)
            if (t.id == id) return true;
        return false;
    };
    // Typical in the shop: an owned equipped item has no tile there, so the first item on sale is
    // selected and shown on the figure.
    if (!has_tile(selected_id)) {
        if (auto_preview && has_tile(equipped))
            selected_id = equipped;
        else if (auto_preview && !tiles.empty())
            selected_id = tiles.front().id;
        else
            selected_id.clear();
    }
    // Clears the selection even when its tile exists, so the action button waits for a new choice.
    if (!auto_preview) selected_id.clear();

    // 8. Browsing never equips: the automatic pick only dresses the figure.
    if (!selected_id.empty())
        try_item(selected_id, false);
    else
        refresh();

    // 9.
    if (!reset_scroll) scroll->set_scroll(kept);
    if (stage) stage->frame(category);
}

void EquipmentGallery::build_tiles() {
    const bool model = EquipmentCategories::model(category);
    const int columns = model ? 2 : 3;
    const QSizeF size = model ? QSizeF(190, 112) : QSizeF(124, 102);
    // Leftover width is shared between the columns. On a page 390 wide, three tiles of 124 leave
    // gaps of 9 and two of 190 a gap of 10. There are at least two columns, so the divisor is not
    // zero.
    const double gap_x = (WIDTH - columns * size.width()) / (columns - 1);
    const double gap_y = 10;
    const std::vector<json> items = listed_items();
    QWidget* content = scroll->content();
    int index = 0;
    for (const json& it : items) {
        const std::string id = it["id"].get<std::string>();
        // Tiles run left to right, then down. With those same gaps, index 4 in three columns is
        // column 1 of row 1, at x = 133 and y = 112.
        const QPointF at((index % columns) * (size.width() + gap_x),
                         (index / columns) * (size.height() + gap_y));
        GalleryTiles::Look look;
        look.category = category;
        look.id = id;
        look.name = jr::text(jr::at(it, "nom"), id);
        look.tint = swatch_tint(it);
        Tile t;
        t.id = id;
        // The id is captured by value because the tap comes long after this loop. A tap passes
        // true, so an owned item is equipped, unlike the automatic pick in populate().
        t.button =
            GalleryTiles::tile(game, content, QRectF(at, size), look, [this, id] { try_item(id, true); });
        t.price = t.button->findChild<QLabel*>(QStringLiteral("Price"));
        tiles.push_back(t);
        ++index;
    }
    // Rounds up so that a partly filled row counts: 7 tiles in 3 columns give (7 + 2) / 3 = 3
    // rows.
    const int rows = (index + columns - 1) / columns;
    scroll->set_content_size(QSizeF(WIDTH, std::max(grid_h_, rows * (size.height() + gap_y))));
    if (items.empty()) {
        QLabel* empty =
            game.paragraph(content,
                           owned_only ? QStringLiteral("Cette famille est vide dans ton inventaire.")
                                      : QStringLiteral("Tout est acquis dans cette famille !"),
                           QRectF(20, 30, WIDTH - 40, 80), 17, Main::TEXT);
        empty->setObjectName(QStringLiteral("EmptyText"));
        empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
}

std::string EquipmentGallery::swatch_tint(const json& it) const {
    const bool trousers = category == "pants" || category == "pants_pattern";
    // The fallback colour comes from the look being previewed: the trousers' colour for trouser
    // categories, the shirt's for the others. This is why populate() applies the choices before it
    // builds the tiles.
    const std::string fallback =
        jr::text(jr::at(preview_outfit, trousers ? "pants" : "kit"), trousers ? "616c78" : "21b9ab");
    return CosmeticStore::color_of(it, fallback);
}

// Shows an item on the figure and selects it. With `equip` an owned item is also saved to the
// club; one not yet owned stays a preview until buy(). An id the store does not have changes
// nothing.
void EquipmentGallery::try_item(const std::string& id, bool equip) {
    if (category == "identity") return;
    const json it = item(id);
    if (it.empty()) return;
    // 1. Shown on the figure and remembered.
    selected_id = id;
    // One trial is kept per category, so a mask and a jersey can be tried on together.
    preview_choices[category] = id;
    preview_outfit[category] =
        CosmeticStore::identity_category(category) ? id : CosmeticStore::color_of(it, "1c2026");
    if (stage) stage->dress(preview_outfit, category);
    // 2. A tap on an owned tile equips it.
    if (equip && CosmeticStore::owned(game.ravu, category, id)) {
        if (!PlayerStyle::equip(game.ravu, player_id, category, id) && !game.ravu.error.empty())
            say(game.ravu.error);
    }
    // 3.
    refresh();
}

void EquipmentGallery::style_tile(MenuButton* tile, bool chosen) {
    GalleryTiles::highlight(tile, chosen);
}

// Tells the two ways the gallery is shown apart: the modal that contains it, or null when it is on
// a page or under some other modal.
QWidget* EquipmentGallery::open_modal_holding() const {
    return game.modal && game.modal->isAncestorOf(this) ? game.modal.data() : nullptr;
}

// Updates texts, highlights and enabled states on the existing widgets. It does not add or remove
// tiles; a change of ownership needs populate() for that.
void EquipmentGallery::refresh() {
    // 1. Menu music.
    const char* music = owned_only ? "inventory" : "shop";
    // Inside a modal the music context is set on that modal, and the page's own context is left as
    // it was.
    if (QWidget* m = open_modal_holding())
        m->setProperty("music_context", QString::fromLatin1(music));
    else
        game.menu_music_context = music;
    // 2. Wallet.
    shown_credits = jr::int_part(jr::at(game.ravu.state, "credits"), 0);
    // The amount shown is kept and used again for the action below, so the wallet and the button
    // agree on what can be afforded.
    if (wallet) wallet->setText(QStringLiteral("%1 crédits").arg(shown_credits));
    if (category == "identity") {
        if (detail) detail->setText(QStringLiteral("Marquage individuel"));
        if (action) {
            action->setText(QStringLiteral("Enregistrer"));
            // The shirt name and number belong to one player, so saving is disabled while the
            // whole team is chosen.
            action->setEnabled(!player_id.empty());
        }
        return;
    }
    // 3. Tiles, selector, detail line and action.
    for (const auto& t : tiles) {
        if (!t.button) continue;
        style_tile(t.button, t.id == selected_id);
        if (!t.price) continue;
        const json it = item(t.id);
        t.price->setText(GalleryTiles::price_line(CosmeticStore::owned(game.ravu, category, t.id),
                                                  jr::int_part(jr::at(it, "xp_required"), 0),
                                                  jr::int_part(jr::at(it, "prix"), 0)));
    }
    if (mode_selector) {
        // Setting the index here is not a choice by the user; with signals on, it could come back
        // as a mode change and start another rebuild.
        const QSignalBlocker block(mode_selector);
        mode_selector->setCurrentIndex(owned_only ? 1 : 0);
    }
    // With nothing selected an empty object stands in, so the lookups below still have something
    // to read and `chosen` becomes false.
    const json it = selected_id.empty() ? json::object() : item(selected_id);
    const bool chosen = !it.empty();
    const bool owned = chosen && CosmeticStore::owned(game.ravu, category, selected_id);
    // Compared for the chosen player, so the same item can read "Équipé" for one player and "À
    // essayer" for another.
    const bool equipped = chosen && PlayerStyle::selection(game.ravu, player_id, category) == selected_id;
    const Action a = action_for(chosen, jr::int_part(jr::at(it, "xp_required"), 0),
                                jr::int_part(jr::at(game.ravu.state, "xp"), 0), equipped, owned,
                                jr::int_part(jr::at(it, "prix"), 0), shown_credits);
    if (detail)
        detail->setText(chosen ? q(jr::text(jr::at(it, "nom"), selected_id)) + QStringLiteral(" · ") +
                                     (equipped ? QStringLiteral("Équipé") : QStringLiteral("À essayer"))
                               : QStringLiteral("Choisis une pièce pour l’essayer"));
    if (action) {
        action->setText(a.text);
        action->setEnabled(a.enabled);
    }
}

// One button, three tasks: it saves the identity page, buys and then equips an item, or just
// equips one already owned.
void EquipmentGallery::buy() {
    if (category == "identity") {
        save_identity();
        return;
    }
    const json it = selected_id.empty() ? json::object() : item(selected_id);
    if (it.empty()) return;
    const std::string id = selected_id;
    bool bought = false;
    if (!CosmeticStore::owned(game.ravu, category, id)) {
        // Cleared first, so a text found after a refusal belongs to this purchase and not to an
        // earlier action.
        game.ravu.error.clear();
        if (!game.ravu.buy_cosmetic(category, id)) {
            say(game.ravu.error.empty() ? "Achat impossible." : game.ravu.error);
            refresh();
            return;
        }
        bought = true;
    }
    game.ravu.error.clear();
    // A purchase is not undone when equipping fails: the item stays owned, the error is shown and
    // the page is still rebuilt.
    if (!PlayerStyle::equip(game.ravu, player_id, category, id)) {
        say(game.ravu.error.empty() ? "Équipement impossible." : game.ravu.error);
        if (bought)
            populate(false, false);
        else
            refresh();
        return;
    }
    say(bought ? "Équipement ajouté à ton inventaire." : "Équipement appliqué.");
    // After a purchase the lists have changed, so the tiles are rebuilt. Both flags are false to
    // keep the scroll position and to avoid trying on the next item on sale.
    if (bought)
        populate(false, false);
    else
        refresh();
}

void EquipmentGallery::say(const std::string& text) {
    game.toast(text);
    // The toast is shown even without a notice label; the label is tested because setup() creates
    // it.
    if (!notice) return;
    notice->setText(q(text));
    notice->show();
    // The notice lies over the lower edge of the grid, so it is raised above the tiles.
    notice->raise();
    // The end time is counted from the gallery's clock, so a new message restarts the full delay.
    notice_until_ = clock_ + NOTICE_S;
}

bool EquipmentGallery::has_figure() const {
    return stage && stage->has_figure();
}

} // namespace velkora
