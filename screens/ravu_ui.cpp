/*
 * Builds the club screen from the shared club state and rebuilds it whenever the tab, team or
 * chosen profile changes. Handlers first store the new choice in fields such as the tab, the
 * selected place or the open profile, then usually defer a rebuild that wipes the child widgets
 * and creates them again. The list has a lighter path that refills just its grid, at once for the
 * league filter and after a pause for typed text. A frame callback drives that pause and keeps the
 * credit line current. An identity refresh updates names and faces in place, and falls back to a
 * rebuild when the open record or the owned players changed.
 */
#include "screens/ravu_ui.h"
#include "screens/store_ui.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <algorithm>

#include "platform/qt/frame_driver.h"
#include "platform/qt/logical.h"
#include "ravu/json_rules.h"
#include "ravu/progression.h"
#include "ravu/ravu.h"
#include "ravu/team_duplicates.h"
#include "screens/mobile_profiles.h"
#include "screens/ravu_list.h"
#include "screens/screen_cards.h"
#include "shell/action_tag.h"
#include "shell/kit_palette.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/match/player_card.h"
#include "shell/menu_button.h"
#include "shell/menu_palette.h"
#include "shell/touch_scroller.h"

namespace velkora {

using nlohmann::json;
using C = ScreenCards;

namespace {

const QColor SELECTED_FILL(0xe8, 0xf3, 0x6d), SELECTED_BORDER(0xa8, 0xb5, 0x2e);
const QColor PLACE_FILL(0xfd, 0xfd, 0xf8), PLACE_BORDER(0xd6, 0xd6, 0xcc), PLACE_INK(0x21, 0x33, 0x3b);
const QColor FOCUS_FILL(0xff, 0xf2, 0xc6), FOCUS_BORDER(0xff, 0x79, 0x00);
const QColor CARD_EDGE(0x35, 0x51, 0x5b);
const QColor GOLD_BADGE(0xff, 0xcf, 0x47);
// Two cards and one gap take 426 units, which leaves a margin of 12 on both sides of the 450-wide
// page.
constexpr double CARD_W = 207, CARD_H = 212, GAP = 12;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A QLabel guesses the text format by default, so a name containing tags would be rendered as
// markup without this.
QLabel* plain(QLabel* l) {
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Linear blend per channel: t 0 gives a, t 1 gives b. Alpha isn't carried over, so the result is
// opaque.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Trimming and skipping empty sections keep leading or doubled spaces from yielding an empty first
// word; a blank name still gives an empty string.
QString first_word(const json& record) {
    const QString name = q(jr::text(jr::at(record, "nom"))).trimmed();
    return name.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

// Combo entries: the team slots, a separator, then the three actions.
enum Action { ADD_TEAM = -1, CREATE = -2, RENAME = -3 };

} // namespace

RavuUi::RavuUi(Main& g, QWidget* parent) : QWidget(parent), game(g), ravu(g.ravu) {
    setObjectName(QStringLiteral("RavuUi"));
    Logical::place(this, QRectF(0, 0, 450, 900));
    show();
    // Passing this as the receiver makes Qt drop the connection when the screen is destroyed, so
    // no frame reaches a dead widget.
    connect(game.frames(), &FrameDriver::frame, this, &RavuUi::on_frame);
}

void RavuUi::install(Main& game) {
    // The callbacks outlive this call, so they copy a pointer to the game; it must stay alive as
    // long as they can run.
    Main* g = &game;
    game.openers["ravu"] = [g](const json& args) {
        show_page(*g, jr::text(jr::at(args, "section"), "team"),
                  jr::text(jr::at(args, "return_page"), "menu"));
    };
    ActionTag::set(&game, QStringLiteral("show_settings"), [g] { MobileProfiles::settings(*g); });
    MobileProfiles::install_test_modes(game);
}

// The old scene is cleared before the new screen is parented to scene_ui. The return page and
// game.ravu_ui are set before setup, so they are already in place while the widgets are being
// built.
RavuUi* RavuUi::show_page(Main& game, const std::string& section, const std::string& return_page) {
    game.menu_music_context = "home";
    game.clear_scene();
    game.sim.reset();
    auto* ui = new RavuUi(game, game.scene_ui);
    ui->return_page = return_page;
    game.ravu_ui = ui;
    Main* g = &game;
    // The back action keeps its own copy of the page name, so it doesn't have to reach into the
    // screen object to find where to go.
    const std::string back = return_page;
    ActionTag::set(game.scene_ui, QStringLiteral("back_action"), [g, back] { g->return_to_home_page(back); });
    ui->setup(section);
    return ui;
}

void RavuUi::setup(const std::string& section) {
    // An unknown section name opens the team tab, so the rest of the class can rely on three tab
    // values.
    tab = section == "market" || section == "gear" ? section : "team";
    rebuild();
}

double RavuUi::list_top() const {
    if (tab != "team") return MARKET_TOP;
    // Eleven or more owned players push the list down. It is the same test that makes build_lineup
    // add its warning at y 330 to 388, so the two conditions must change together.
    return jr::at(ravu.state, "owned").size() > 10 ? LIST_TOP_CROWDED : LIST_TOP;
}

bool RavuUi::list_shown() const {
    // The inline profile replaces the list only on the team tab and only while the chosen id is
    // known. If the player disappears from the known records, the next rebuild falls back to the
    // list.
    return !(tab == "team" && !profile_choice.empty() && ravu.known(profile_choice));
}

void RavuUi::rebuild() {
    if (tab != "gear") game.menu_music_context = "home";
    // An empty array means that no owned list has been drawn yet, and refresh_identity_widgets
    // then skips its comparison. populate or build_inline_profile stores the real value later; the
    // gear tab leaves it empty.
    rendered_owned = json::array();
    // These hold pointers to widgets that the wipe below removes, so they are reset first. A null
    // grid_ also makes populate return at once until build_list sets a new one.
    places_.clear();
    cards_.clear();
    scroller_ = nullptr;
    grid_ = nullptr;
    game.wipe_children(this);
    // Created before the other widgets because Qt stacks later siblings on top; created last, this
    // full-page background would cover them.
    KitPanel* page = game.panel(this, QRectF(0, 0, 450, 900), Main::BG, Qt::transparent);
    StyleBox flat = page->box();
    flat.radius = 0;
    flat.border_width = QMarginsF(0, 0, 0, 0);
    page->set_box(flat);
    page->setObjectName(QStringLiteral("RavuPage"));
    if (tab == "gear") {
        build_gear();
        return;
    }
    build_header();
    build_selector(146);
    if (tab == "team") build_lineup();
    const double top = list_top();
    if (list_shown())
        build_list(top);
    else
        build_inline_profile(top);
    // Menu pages have no notice line of their own: the club's refusals show here (names as typed).
    game.notice_line(this, QRectF(30, 822, 390, 44))->setTextFormat(Qt::PlainText);
    // The badges are created hidden, so this has to follow build_lineup. On the market tab places_
    // is empty and the call does nothing.
    refresh_captain_markers();
}

// The gear tab holds only the shop, on the masks, with the club screen's way back.
void RavuUi::build_gear() {
    KitPanel* panel = game.panel(this, QRectF(12, 12, 426, 876), Main::PANEL, QColor(0x48, 0x62, 0x6b));
    panel->setObjectName(QStringLiteral("RavuShop"));
    Main* g = &game;
    // The return callback holds the game pointer and not this widget, so once queued it doesn't
    // depend on the screen still existing.
    StoreUi::build(game, panel, [g] { g->defer([g] { g->return_from_screen(); }); }, "mask_model", "");
}

void RavuUi::build_header() {
    game.label(this, QStringLiteral("MES ÉQUIPES"), QRectF(18, 18, 280, 40), 27, Main::TEAL, true);
    wallet_ = game.label(this, QString(), QRectF(18, 60, 280, 24), 16, Main::GOLD, true);
    wallet_->setObjectName(QStringLiteral("RavuWallet"));
    // Fills the credit line now instead of leaving it blank until the next frame. A step of 0
    // leaves the clock alone. If a delayed refill is already due, its flag is cleared here without
    // filling, since grid_ is null; build_list then fills with the latest query anyway.
    on_frame(0);
    game.button(this, QStringLiteral("RETOUR"), QRectF(304, 20, 128, 54), [this] {
        Main* g = &game;
        g->defer([g] { g->return_from_screen(); });
    });
    const struct {
        const char* section;
        QString text;
    } tabs[] = {{"team", QStringLiteral("MON ÉQUIPE")},
                {"market", QStringLiteral("RECRUTER")},
                {"gear", QStringLiteral("BOUTIQUE")}};
    for (int i = 0; i < 3; ++i) {
        const std::string section = tabs[i].section;
        // Tabs start at x 18, 158 and 298, so the last one ends at 432. The final argument is true
        // for the tab being shown.
        MenuButton* b = game.button(
            this, tabs[i].text, QRectF(18 + 140 * i, 88, 134, 52), [this, section] { change_tab(section); },
            section == tab);
        b->setObjectName(QStringLiteral("RavuTab"));
        Logical::set_font_size(b, 16);
        game.compact_card_button(b, QSizeF(134, 52));
        if (section == "gear") C::available(b, game.has_opener("shop"));
    }
}

// Team rows carry their id as string data and action rows carry an int, and choose_team tells them
// apart by that type alone. With three teams the rows are 0 to 2, the separator 3 and the actions
// 4 to 6, so a row number can't serve as an action code.
void RavuUi::build_selector(double y) {
    selector_ = new QComboBox(this);
    selector_->setObjectName(QStringLiteral("TeamSelector"));
    selector_->setFont(game.bold);
    Logical::place(selector_, QRectF(18, y, 262, 44));
    MenuPalette::selector(selector_);
    // Row 0 stays selected when no team matches the active id.
    int active = 0;
    for (std::size_t i = 0; i < ravu.teams.size(); ++i) {
        const json& t = ravu.teams[i];
        const std::string id = jr::text(jr::at(t, "id"));
        if (id == ravu.active_team) active = static_cast<int>(i);
        selector_->addItem(q(TeamDuplicates::display_name(t)), q(id));
    }
    selector_->insertSeparator(selector_->count());
    const bool catalogue = game.has_opener("online");
    selector_->addItem(QStringLiteral("Ajouter une équipe Team…"), static_cast<int>(ADD_TEAM));
    if (!catalogue)
        if (auto* model = qobject_cast<QStandardItemModel*>(selector_->model()))
            model->item(selector_->count() - 1)->setEnabled(false);
    selector_->addItem(QStringLiteral("Créer une équipe…"), static_cast<int>(CREATE));
    selector_->addItem(QStringLiteral("Renommer cette équipe…"), static_cast<int>(RENAME));
    selector_->setCurrentIndex(active);
    // The activated signal answers to the user's choice and not to setCurrentIndex, so selecting
    // the active row above can't start a team change.
    connect(selector_, &QComboBox::activated, this, &RavuUi::choose_team);
    selector_->show();
    MenuButton* teams = game.button(
        this, QStringLiteral("Équipes Team"), QRectF(288, y, 144, 44),
        [this] { game.show_online("teams", "team"); }, true);
    teams->setObjectName(QStringLiteral("TeamCatalogue"));
    Logical::set_font_size(teams, 16);
    C::available(teams, catalogue);
}

void RavuUi::choose_team(int index) {
    if (!selector_) return;
    const QVariant data = selector_->itemData(index);
    // Looks the active row up again by id. The type test keeps action rows and the separator from
    // being compared as text.
    int active = 0;
    for (int i = 0; i < selector_->count(); ++i)
        if (selector_->itemData(i).typeId() == QMetaType::QString &&
            selector_->itemData(i).toString() == q(ravu.active_team))
            active = i;
    if (data.typeId() != QMetaType::QString) {
        // An action entry: the selection goes back to the active team first.
        {
            const QSignalBlocker quiet(selector_);
            selector_->setCurrentIndex(active);
        }
        const int action = data.toInt();
        // The guarded pointer becomes null if the screen is destroyed before the deferred call
        // runs, and the call then does nothing.
        QPointer<RavuUi> self(this);
        game.defer([self, action] {
            if (!self) return;
            if (action == ADD_TEAM)
                self->game.show_online("teams", "team");
            else if (action == CREATE)
                self->new_team();
            else if (action == RENAME)
                self->edit_name();
        });
        return;
    }
    const std::string id = data.toString().toStdString();
    if (id == ravu.active_team) return;
    // On refusal the combo already displays the refused team, so it is put back on the active row
    // with its signals blocked, and nothing else changes.
    if (!ravu.select_team(id)) {
        const QSignalBlocker quiet(selector_);
        selector_->setCurrentIndex(active);
        return;
    }
    if (game.online && game.online->guard) {
        game.online->guard->reset_display();
        game.online->guard->elapsed = 60;
    }
    // The selected place, open profile and saved scroll belong to the previous team. The search
    // text, league filter and list limit carry over to the new one.
    slot = 0;
    profile_choice.clear();
    collective_scroll = 0;
    QPointer<RavuUi> self(this);
    // Deferred because a rebuild wipes this screen's children, including the combo whose signal is
    // still being handled.
    game.defer([self] {
        if (self) self->rebuild();
    });
}

void RavuUi::build_lineup() {
    const json& squad = jr::at(ravu.state, "squad");
    for (int i = 0; i < 5; ++i) {
        const std::string id =
            squad.is_array() && i < static_cast<int>(squad.size()) ? jr::text(squad[i]) : "";
        const bool filled = !id.empty() && ravu.known(id);
        Place place;
        place.button =
            game.button(this, QString(), QRectF(12 + 86 * i, 204, 82, 91), [this, i] { press_place(i); });
        place.button->setObjectName(QStringLiteral("LineupPlace"));
        place.button->setAccessibleName(filled ? q(jr::text(jr::at(ravu.players[id], "nom")))
                                               : QStringLiteral("PLACE"));
        // The face exists only for a place filled at build time, so refresh_identity_widgets tests
        // the pointer before using it.
        if (filled) {
            place.face = new PlayerCard(ravu.players[id], place.button);
            Logical::place(place.face, QRectF(13, 6, 56, 56));
            place.face->show();
        }
        place.name =
            plain(game.label(place.button, filled ? first_word(ravu.players[id]) : QStringLiteral("PLACE"),
                             QRectF(2, 64, 78, 22), 14, PLACE_INK, true));
        place.name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        place.badge =
            C::card(game, place.button, QRectF(58, 2, 22, 22), GOLD_BADGE, QColor(0x9a, 0x62, 0x0c), 1, 11);
        place.badge->setObjectName(QStringLiteral("CaptainBadge"));
        place.badge->setToolTip(QStringLiteral("Capitaine de l’équipe"));
        C::centred(
            C::inked(game.label(place.badge, QStringLiteral("C"), QRectF(0, 1, 22, 20), 13, PLACE_INK, true),
                     PLACE_INK));
        // Hidden until refresh_captain_markers compares the place's id with the captain.
        place.badge->hide();
        places_.push_back(place);
    }
    refresh_lineup_selection();
    int filled = 0;
    for (const auto& e : squad)
        filled += !jr::text(e).empty();
    const std::size_t owned = jr::at(ravu.state, "owned").size();
    QLabel* count =
        game.label(this, QStringLiteral("%1 / 10 joueurs · %2 / 5 alignés").arg(owned).arg(filled),
                   QRectF(18, 302, 414, 26), 17, Main::TEXT, true);
    count->setObjectName(QStringLiteral("LineupCount"));
    if (owned > 10) {
        QLabel* warn =
            game.paragraph(this,
                           QStringLiteral("Attention : plus de 10 joueurs. Autorisé pour les joueurs Team. "
                                          "Tu peux garder ce collectif ou libérer un joueur."),
                           QRectF(18, 330, 414, 58), 14, Main::CORAL);
        warn->setObjectName(QStringLiteral("CrowdWarning"));
    }
}

// Restyles all places from slot, so callers change slot first and then call this. It touches no
// other state and can run without a rebuild.
void RavuUi::refresh_lineup_selection() {
    for (int i = 0; i < static_cast<int>(places_.size()); ++i) {
        MenuButton* b = places_[i].button;
        if (!b) continue;
        const bool on = i == slot;
        C::flat_button(b, on ? SELECTED_FILL : PLACE_FILL, on ? SELECTED_BORDER : PLACE_BORDER, on ? 3 : 2);
        b->setProperty("selected", on);
        b->update();
    }
}

void RavuUi::refresh_captain_markers() {
    const std::string captain = ravu.captain_id();
    const json& squad = jr::at(ravu.state, "squad");
    for (int i = 0; i < static_cast<int>(places_.size()); ++i) {
        if (!places_[i].badge) continue;
        const std::string id =
            squad.is_array() && i < static_cast<int>(squad.size()) ? jr::text(squad[i]) : "";
        // Without the empty test, a team with no captain would show the badge on its empty places,
        // since both ids would be blank.
        places_[i].badge->setVisible(!captain.empty() && id == captain);
    }
}

void RavuUi::press_place(int index) {
    // The place becomes the selected one even when it is empty. In that case slot remembers where
    // the user pointed and the list stays open for a choice.
    slot = std::clamp(index, 0, 4);
    refresh_lineup_selection();
    const json& squad = jr::at(ravu.state, "squad");
    const std::string id =
        squad.is_array() && slot < static_cast<int>(squad.size()) ? jr::text(squad[slot]) : "";
    if (id.empty() || !ravu.known(id)) {
        game.toast("Choisis une fiche pour remplir cette place.");
        return;
    }
    // This player's profile is already open in place of the list, so a rebuild would change
    // nothing.
    if (profile_choice == id && !list_shown()) return;
    focus_profile(id);
}

void RavuUi::focus_profile(const std::string& id) {
    // Must be read before the rebuild removes the scroller. While an inline profile is open there
    // is no scroller, so stepping from one profile to another keeps the list position saved
    // earlier.
    if (scroller_) collective_scroll = static_cast<int>(scroller_->scroll());
    profile_choice = id;
    QPointer<RavuUi> self(this);
    game.defer([self] {
        if (self) self->rebuild();
    });
}

// Rebuilds immediately, so a button inside this screen has to defer the call, as the one in
// build_inline_profile does. The scroll is restored last, once populate has given the new scroller
// its content size.
void RavuUi::show_collective() {
    profile_choice.clear();
    rebuild();
    if (scroller_) scroller_->set_scroll(collective_scroll);
}

void RavuUi::change_tab(const std::string& section) {
    // The search, filter and page limit start afresh on the new tab. The open profile isn't
    // cleared, so going back to the team tab shows it again.
    query.clear();
    level_filter = -1;
    list_limit = PAGE;
    tab = section;
    QPointer<RavuUi> self(this);
    game.defer([self] {
        if (self) self->rebuild();
    });
}

void RavuUi::build_list(double top) {
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("PlayerSearch"));
    search_->setPlaceholderText(QStringLiteral("Rechercher un joueur"));
    // Setting the stored text doesn't emit textEdited, which reports user edits only, so a rebuild
    // doesn't queue another refill.
    search_->setText(query);
    search_->setFont(game.font);
    Logical::set_font_size(search_, 18);
    Logical::set_style(search_,
                       QStringLiteral("QLineEdit { background: #ffffff; color: #18354b; border: {1}px solid "
                                      "#b1cbd8; border-radius: {14}px; padding-left: {12}px; }"));
    Logical::place(search_, QRectF(18, top, 262, 44));
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        query = text;
        list_limit = PAGE;
        queue_populate();
    });
    search_->show();
    auto* filter = new QComboBox(this);
    filter->setObjectName(QStringLiteral("LeagueFilter"));
    filter->setFont(game.bold);
    Logical::place(filter, QRectF(288, top, 144, 44));
    MenuPalette::selector(filter);
    filter->addItem(QStringLiteral("Tous"));
    for (const char* l : Progression::LEAGUES)
        filter->addItem(QString::fromUtf8(l));
    // Row 0 is "Tous" and stands for -1, so rows sit one above the filter value: row 3 means level
    // 2. The handler below subtracts that one again.
    filter->setCurrentIndex(level_filter + 1);
    connect(filter, &QComboBox::activated, this, [this](int index) {
        level_filter = std::clamp(index - 1, -1, 4);
        list_limit = PAGE;
        // Refilling straight from the handler works here because populate wipes the grid's
        // children and leaves this combo in place.
        populate();
    });
    filter->show();
    // Starts 54 below the search row's top and ends exactly at LIST_BOTTOM, wherever top lies.
    scroller_ = game.touch_scroller(this, QRectF(0, top + 54, 450, LIST_BOTTOM - top - 54));
    scroller_->setObjectName(QStringLiteral("RavuList"));
    grid_ = scroller_->content();
    populate();
}

void RavuUi::queue_populate() {
    // Each keystroke moves the deadline, so a burst of typing causes one refill, REFILL_DELAY
    // after the last key.
    refill_at_ = clock_ + REFILL_DELAY;
    populate_queued = true;
}

void RavuUi::on_frame(double dt) {
    clock_ += dt;
    if (tab != "gear" && wallet_)
        wallet_->setText(
            QStringLiteral("%1 CRÉDITS RAVU").arg(jr::int_part(jr::at(ravu.state, "credits"), 0)));
    // The clock is a sum of frame steps, and the small tolerance stops rounding from delaying the
    // refill by another frame.
    if (populate_queued && clock_ + 1e-9 >= refill_at_) {
        populate_queued = false;
        // The refill reads the latest text, and only while this screen still shows its grid.
        if ((tab == "team" || tab == "market") && grid_ && isVisible()) populate();
    }
}

void RavuUi::style_card(MenuButton* card, const std::string& id) {
    const StyleBox base = game.style(Main::PANEL, CARD_EDGE);
    if (jr::list_has(jr::at(ravu.state, "squad"), id)) {
        const QColor kit(QStringLiteral("#") + q(ravu.color("kits", jr::text(jr::at(ravu.state, "kit")))));
        // Cards of aligned players move 36% of the way to the kit colour: a fill channel of 1.0
        // with a kit channel of 0 gives 0.64.
        C::flat_button(card, mix(base.fill, kit, 0.36), kit, 2);
    } else {
        C::flat_button(card, base.fill, base.border, 2);
    }
}

void RavuUi::populate() {
    if (!grid_) return;
    // Records which owned list this grid was drawn from; refresh_identity_widgets compares it with
    // the state to decide on a rebuild.
    rendered_owned = jr::at(ravu.state, "owned");
    // Emptied before the wipe because the entries point at widgets inside the grid.
    cards_.clear();
    game.wipe_children(grid_);
    const RavuList::Result r = RavuList::entries(ravu, tab, query, level_filter, list_limit);
    double y = 6;
    for (std::size_t k = 0; k < r.shown.size(); ++k) {
        const std::string id = r.shown[k].id;
        const json& p = ravu.players[id];
        // Two columns, filled row by row: index 3 goes to x 231 and y 230.
        const double x = 12 + static_cast<double>(k % 2) * (CARD_W + GAP);
        y = 6 + static_cast<double>(k / 2) * (CARD_H + GAP);
        Card card;
        card.id = id;
        // The id is captured by value, since the result it comes from is gone once this method
        // returns.
        card.button =
            game.button(grid_, QString(), QRectF(x, y, CARD_W, CARD_H), [this, id] { show_player(id); });
        card.button->setObjectName(QStringLiteral("PlayerCardButton"));
        card.button->setProperty("player_id", q(id));
        card.button->setAccessibleName(q(jr::text(jr::at(p, "nom"))));
        style_card(card.button, id);
        card.face = new PlayerCard(p, card.button);
        Logical::place(card.face, QRectF((CARD_W - 104) / 2, 10, 104, 104));
        card.face->show();
        card.name = plain(game.label(card.button, q(jr::text(jr::at(p, "nom"))), QRectF(10, 120, 187, 24), 16,
                                     Main::TEXT, true));
        card.name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        const json& special = jr::at(p, "special");
        if (special.is_object() && !special.empty()) {
            KitPanel* s = C::card(game, card.button, QRectF(CARD_W - 36, 10, 26, 26), GOLD_BADGE,
                                  QColor(0x9a, 0x62, 0x0c), 1, 13);
            s->setObjectName(QStringLiteral("SpecialMark"));
            C::centred(C::inked(game.label(s, QStringLiteral("S"), QRectF(0, 2, 26, 22), 15, PLACE_INK, true),
                                PLACE_INK));
            // Qt shows a tooltip as rich text when it looks like markup, so the names are escaped.
            card.button->setToolTip((q(jr::text(jr::at(special, "nom"))) + QStringLiteral(" · ") +
                                     q(MobileProfiles::power_text(p, false)))
                                        .toHtmlEscaped());
        }
        card.poste = plain(game.label(card.button, q(jr::text(jr::at(p, "poste"))), QRectF(10, 146, 187, 22),
                                      14, Main::MUTED));
        card.poste->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        QLabel* status =
            game.label(card.button, r.shown[k].status, QRectF(10, 174, 187, 24), 14, Main::GOLD, true);
        status->setObjectName(QStringLiteral("CardStatus"));
        status->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        cards_.push_back(card);
    }
    // y still holds the top of the last row: three cards give 230, and so a bottom of 454.
    double bottom = r.shown.empty() ? 6 : y + CARD_H + GAP;
    if (r.counted == 0) {
        QLabel* none = game.label(grid_, QStringLiteral("Aucun joueur pour ce filtre."),
                                  QRectF(12, 16, 426, 30), 17, Main::MUTED, true);
        none->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        bottom = 60;
    } else if (r.counted > static_cast<int>(r.shown.size())) {
        game.button(grid_, QStringLiteral("VOIR PLUS DE JOUEURS"), QRectF(12, bottom, 426, 56), [this] {
            // The refill starts from an empty grid, so the position is saved and put back; the
            // added cards then appear below those already seen.
            const double at = scroller_ ? scroller_->scroll() : 0;
            list_limit += PAGE;
            populate();
            if (scroller_) scroller_->set_scroll(at);
        });
        bottom += 56 + GAP;
    }
    if (scroller_) scroller_->set_content_size(QSizeF(450, bottom + 12));
    // Comes after style_card has coloured the cards, because the focus colours replace that
    // styling.
    highlight_profile();
}

// After a rebuild of the team tab a known choice hides the list, so the mark is mainly seen on the
// market tab.
void RavuUi::highlight_profile() {
    for (const Card& c : cards_)
        if (c.button && c.id == profile_choice) C::flat_button(c.button, FOCUS_FILL, FOCUS_BORDER, 3);
}

void RavuUi::build_inline_profile(double top) {
    // Requires a known profile_choice, which rebuild ensures by calling this only when list_shown
    // is false.
    const json& p = ravu.players[profile_choice];
    // Keeps the record as text so that refresh_identity_widgets can notice a change in any of its
    // fields.
    inline_identity = p.dump();
    rendered_owned = jr::at(ravu.state, "owned");
    const std::string id = profile_choice;
    // The card ends 62 above LIST_BOTTOM and the button below it starts 54 above, which leaves a
    // gap of 8.
    const double height = LIST_BOTTOM - 62 - top;
    MenuButton* open =
        game.button(this, QString(), QRectF(12, top, 426, height), [this, id] { show_player(id); });
    open->setObjectName(QStringLiteral("InlineProfile"));
    open->setAccessibleName(QStringLiteral("Ouvrir la fiche de ") + q(jr::text(jr::at(p, "nom"))));
    C::flat_button(open, Qt::white, QColor(0xb1, 0xcb, 0xd8), 2);
    auto* face = new PlayerCard(p, open);
    Logical::place(face, QRectF(16, 16, 132, 132));
    face->show();
    plain(game.label(open, q(jr::text(jr::at(p, "nom"))), QRectF(162, 22, 250, 30), 21, Main::TEXT, true));
    plain(game.label(open, q(jr::text(jr::at(p, "poste"))), QRectF(162, 58, 250, 24), 16, Main::MUTED));
    game.label(open, QStringLiteral("MOYENNE · %1 / 100").arg(MobileProfiles::average(p)),
               QRectF(162, 96, 250, 26), 18, Main::GOLD, true)
        ->setObjectName(QStringLiteral("InlineAverage"));
    for (std::size_t k = 0; k < MobileProfiles::METRICS.size(); ++k) {
        const std::string key = MobileProfiles::METRICS[k];
        // Two metrics per row, 30 apart: index 5 goes to x 217, y 220. Four rows end at 274, so a
        // ninth metric would run into the captain choice at 288.
        const double x = 16 + static_cast<double>(k % 2) * 201, y = 160 + static_cast<double>(k / 2) * 30;
        game.label(open, MobileProfiles::metric_label(key), QRectF(x, y, 150, 24), 14, Main::MUTED);
        QLabel* v = game.label(open, QString::number(MobileProfiles::score(p, key)),
                               QRectF(x + 150, y, 36, 24), 15, Main::TEXT, true);
        v->setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    CaptainUi::choice(*this, open, id, QRectF(16, 288, 394, 48));
    game.label(open, QStringLiteral("OUVRIR LA FICHE  ↗"), QRectF(16, height - 42, 394, 28), 17, Main::TEAL,
               true)
        ->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    game.button(this, QStringLiteral("VOIR TOUT LE COLLECTIF"), QRectF(12, LIST_BOTTOM - 54, 426, 50),
                [this] {
                    // Deferred because show_collective rebuilds at once and would wipe this button
                    // during its own click.
                    QPointer<RavuUi> self(this);
                    game.defer([self] {
                        if (self) self->show_collective();
                    });
                });
}

void RavuUi::show_player(const std::string& id) {
    if (!ravu.known(id)) return;
    slot = std::clamp(slot, 0, 4);
    const json& squad = jr::at(ravu.state, "squad");
    // For a team player who isn't aligned, slot moves to the first blank squad entry: with the
    // second and fourth blank, it becomes 1. If none is blank, or the player is already aligned,
    // the current place stays selected.
    if (tab == "team" && !jr::list_has(squad, id)) {
        for (int i = 0; squad.is_array() && i < static_cast<int>(squad.size()) && i < 5; ++i)
            if (jr::text(squad[i]).empty()) {
                slot = i;
                break;
            }
    }
    refresh_lineup_selection();
    QPointer<RavuUi> self(this);
    game.defer([self, id] {
        if (self) MobileProfiles::player(*self, id);
    });
}

void RavuUi::refresh_identity_widgets() {
    // 1-2. A changed profile record or a changed collective: the screen is built again.
    if (!list_shown() && ravu.known(profile_choice) &&
        ravu.players[profile_choice].dump() != inline_identity) {
        // The rebuild stores a fresh copy of the record, so the next refresh finds no difference
        // and doesn't rebuild again.
        rebuild();
        return;
    }
    if (!rendered_owned.empty() && rendered_owned != jr::at(ravu.state, "owned")) {
        // Taken before the rebuild replaces the scroller. With an inline profile open there is
        // none, and both scroll steps are skipped.
        const double at = scroller_ ? scroller_->scroll() : 0;
        rebuild();
        if (scroller_) scroller_->set_scroll(at);
        return;
    }
    if (tab != "team") return;
    // 3. The lineup's faces and first names (an emptied place reads "PLACE").
    const json& squad = jr::at(ravu.state, "squad");
    for (int i = 0; i < static_cast<int>(places_.size()); ++i) {
        const std::string id =
            squad.is_array() && i < static_cast<int>(squad.size()) ? jr::text(squad[i]) : "";
        const bool filled = !id.empty() && ravu.known(id);
        if (places_[i].face) {
            // A place emptied since the build hides its face and keeps the widget, so the face can
            // return when the place is filled again.
            places_[i].face->setVisible(filled);
            if (filled) places_[i].face->set_stats(ravu.players[id]);
        }
        if (places_[i].name)
            places_[i].name->setText(filled ? first_word(ravu.players[id]) : QStringLiteral("PLACE"));
    }
    // 4. The list cards (the status line stays).
    for (Card& c : cards_) {
        // A card whose player is no longer known keeps its last text and face, because there is no
        // record to read.
        if (!ravu.known(c.id)) continue;
        const json& p = ravu.players[c.id];
        if (c.name) c.name->setText(q(jr::text(jr::at(p, "nom"))));
        if (c.poste) c.poste->setText(q(jr::text(jr::at(p, "poste"))));
        if (c.face) c.face->set_stats(p);
    }
}

} // namespace velkora
