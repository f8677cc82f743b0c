/*
 * Builds the home screen as one tall scrolling page and keeps its texts current. Construction only
 * places the widget; setup then creates the scroller and its content, adds the buttons from top to
 * bottom and styles them once they all exist. Buttons that depend on an optional screen are
 * recorded with that screen's opener name, and a frame handler keeps enabling or disabling them
 * accordingly. The same handler calls refresh at intervals, which copies the profile, the wallet
 * and the daily state into the labels. Taps go to the main object, which opens the other screens.
 */
#include "screens/home_menu.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

#include "engine/data.h"
#include "platform/qt/frame_driver.h"
#include "platform/qt/logical.h"
#include "ravu/achievements.h"
#include "ravu/progression.h"
#include "shell/action_tag.h"
#include "shell/captain_avatar.h"
#include "shell/gradient_backdrop.h"
#include "shell/kit_label.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/menu_icon.h"
#include "shell/menu_palette.h"
#include "shell/picture_view.h"
#include "shell/touch_scroller.h"

namespace velkora {

namespace {
// Gives 0 for a record that is not an object and for a key that is absent, not a number or not
// finite, so callers need no checks of their own.
long long whole(const json& record, const char* key) {
    if (!record.is_object() || !record.contains(key) || !record[key].is_number()) return 0;
    // Reading through double accepts whole and fractional JSON numbers alike; the cast drops the
    // fraction, so 12.7 becomes 12.
    const double v = record[key].get<double>();
    return std::isfinite(v) ? static_cast<long long>(v) : 0;
}

// The fallback covers a missing key and a value of another type, but an empty string in the record
// is returned as it is.
QString text_of(const json& record, const char* key, const QString& fallback = {}) {
    if (!record.is_object() || !record.contains(key) || !record[key].is_string()) return fallback;
    return QString::fromStdString(record[key].get<std::string>());
}

// The silhouette shown until the captain has a picture of his own.
void draw_silhouette(QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x24, 0x77, 0xa5));
    p.drawEllipse(r);
    // Saving the painter keeps the shift for the icon from moving whatever is drawn afterwards.
    p.save();
    p.translate(r.topLeft() + QPointF(r.width() * 0.1, r.height() * 0.14));
    MenuIcon::draw(p, QStringLiteral("team"), QColor(0xff, 0xf4, 0xd1), r.width() * 0.8 / 40.0);
    p.restore();
}
} // namespace

// The page belongs to scene_ui through Qt's parent link, so the returned pointer must not be
// deleted separately while that parent owns it.
QWidget* HomeMenu::create(Main& game, QWidget* scene_ui) {
    auto* home = new HomeMenu(game, scene_ui);
    home->setup();
    return home;
}

HomeMenu::HomeMenu(Main& g, QWidget* scene_ui) : QWidget(scene_ui), game(g) {
    setObjectName(QStringLiteral("HomeMenu"));
    Logical::place(this, QRectF(0, 0, 450, 900));
    show();
}

// Only a real boolean true counts as claimed. A null record, as refresh passes when there is no
// online object, therefore shows the offer.
QString HomeMenu::gift_text(const json& daily) {
    const bool claimed = daily.is_object() && daily.contains("daily_claimed") &&
                         daily["daily_claimed"].is_boolean() && daily["daily_claimed"].get<bool>();
    return claimed ? QStringLiteral("CADEAU RÉCUPÉRÉ\nÀ demain")
                   : QStringLiteral("CADEAU QUOTIDIEN\n+5 crédits gratuits");
}

QString HomeMenu::challenge_text(const json& daily) {
    // Only the first challenge is shown. A missing, empty or malformed list gives the general text
    // instead.
    const json list = daily.is_object() && daily.contains("challenges") ? daily["challenges"] : json();
    if (!list.is_array() || list.empty() || !list[0].is_object())
        return QStringLiteral("DÉFI DU JOUR\nVoir mes objectifs");
    const json& first = list[0];
    // The target is raised to at least 0 because std::clamp needs its lower bound not to exceed
    // the upper one. A count of 7 for a target of 5 is shown as 5 / 5.
    const long long target = std::max(0LL, whole(first, "target"));
    const long long count = std::clamp(whole(first, "count"), 0LL, target);
    // The name is cut to 20 characters to fit the card, and it is inserted last, so a percent sign
    // in it cannot be taken for a placeholder.
    return QStringLiteral("DÉFI · %1 / %2\n%3").arg(count).arg(target).arg(text_of(first, "name").left(20));
}

MenuButton* HomeMenu::action(const std::string& role, const QString& text, const QRectF& rect,
                             std::function<void()> fn, QWidget* parent) {
    // Without a parent the button goes into the scrolled content, so this must not be called
    // before setup has created the scroller.
    MenuButton* b = game.button(parent ? parent : content.data(), text, rect, std::move(fn));
    // The role is the key by which the palette later finds the button. An empty role leaves the
    // button out of that map, and a repeated one replaces the earlier entry.
    if (!role.empty()) role_buttons[role] = b;
    return b;
}

void HomeMenu::icon(QWidget* parent, const QString& kind, const QRectF& rect) {
    const bool gold = kind == QLatin1String("coin") || kind == QLatin1String("shop");
    auto* i = new MenuIcon(parent, kind, gold ? QColor(0xbc, 0x69, 0x29) : QColor(0x3f, 0x6b, 0x68));
    Logical::place(i, rect);
    i->show();
}

MenuButton* HomeMenu::tile(const std::string& role, const QString& title, const QString& subtitle,
                           const QString& icon_kind, const QRectF& rect, std::function<void()> fn) {
    // The button's own text stays empty because the title and subtitle are separate labels on it;
    // the accessible name carries the title in its place.
    MenuButton* b = action(role, QString(), rect, std::move(fn));
    b->setAccessibleName(title);
    icon(b, icon_kind, QRectF(16, 14, 38, 38));
    game.label(b, title, QRectF(16, 58, rect.width() - 28, 32), 20, Main::TEXT, true);
    game.paragraph(b, subtitle, QRectF(16, 90, rect.width() - 28, 30), 13, Main::TEXT);
    return b;
}

void HomeMenu::heavy(const std::string& opener, std::function<void()> task) {
    // The test comes before load_screen, so nothing starts loading when there is no page to show.
    if (!game.has_opener(opener)) return; // that page is not part of this version yet
    game.load_screen(std::move(task));
}

void HomeMenu::open_art_lab() {
    if (!game.has_opener("art_lab")) return;
    // The overlay stays until the page has built its field view, one figure per frame.
    Main* g = &game;
    // This task receives a callback and hands it on to show_art_lab, so the end of loading is
    // signalled by that page and not by the return of the function. It captures the main object
    // alone and keeps no pointer to this page.
    game.load_screen(Main::Task([g](Main::Callback done) { g->show_art_lab(std::move(done)); }));
}

// The order matters: the content must exist before any button is added, and the buttons and gates
// before the palette pass near the end.
void HomeMenu::setup() {
    // 1. The gradient backdrop, then the scroller holding the content.
    auto* backdrop = new GradientBackdrop(
        this,
        {{0.0, QColor(0xe0, 0xf4, 0xfa)}, {0.48, QColor(0xc3, 0xe3, 0xef)}, {1.0, QColor(0xa1, 0xc9, 0xdc)}});
    Logical::place(backdrop, QRectF(0, 0, 450, 900));
    backdrop->show();
    scroller = game.touch_scroller(this, QRectF(0, 0, 450, 900));
    // The height has to reach at least 1230, where the version line ends (1214 + 16); with less,
    // the last rows could not be scrolled fully into view.
    scroller->set_content_size(QSizeF(450, CONTENT_H));
    content = scroller->content();

    // 2. The content, top to bottom.
    build_profile();
    icon(content, QStringLiteral("coin"), QRectF(16, 92, 28, 28));
    wallet = game.label(content, QString(), QRectF(52, 93, 200, 28), 20, Main::TEXT, true);
    experience = game.label(content, QString(), QRectF(16, 126, 236, 22), 15, Main::TEXT, true);
    MenuButton* rewards = action("rewards", QStringLiteral("RÉCOMPENSES XP  ›"), QRectF(234, 92, 200, 54),
                                 [this] { game.open("xp_rewards"); });
    Logical::set_font_size(rewards, 14);
    game.label(content, QStringLiteral("VELKORA RAVU"), QRectF(16, 158, 418, 52), 42, Main::TEXT, true);
    game.label(content, QStringLiteral("DAV UZUZ"), QRectF(19, 210, 418, 24), 16, Main::TEXT, true);
    build_hero();

    MenuButton* team =
        tile("team", QStringLiteral("MON ÉQUIPE"), QStringLiteral("Les cinq du prochain point"),
             QStringLiteral("team"), QRectF(16, 606, 203, 124),
             [this] { heavy("ravu", [this] { game.show_ravu("team"); }); });
    // Team and recruit share the opener "ravu", so they are enabled and disabled together; only
    // the section passed to show_ravu differs.
    gate(team, "ravu");
    MenuButton* recruit =
        tile("recruit", QStringLiteral("RECRUTER"), QStringLiteral("Renforce ton collectif"),
             QStringLiteral("team"), QRectF(231, 606, 203, 124),
             [this] { heavy("ravu", [this] { game.show_ravu("market"); }); });
    gate(recruit, "ravu");
    MenuButton* shop =
        tile("shop", QStringLiteral("BOUTIQUE"), QStringLiteral("Crée ton style"), QStringLiteral("shop"),
             QRectF(16, 742, 203, 124), [this] { heavy("shop", [this] { show_shop(); }); });
    gate(shop, "shop");
    MenuButton* friends =
        tile("friends", QStringLiteral("MES AMIS"), QStringLiteral("Retrouve ton équipe"),
             QStringLiteral("friends"), QRectF(231, 742, 203, 124), [this] { game.show_online(); });
    gate(friends, "online");

    daily_gift_card = action("daily_gift", QStringLiteral("CADEAU QUOTIDIEN\n+5 crédits"),
                             QRectF(16, 882, 203, 78), [this] { game.open("daily_claim"); });
    Logical::set_font_size(daily_gift_card, 16);
    gate(daily_gift_card, "daily_claim");
    daily_card = action("daily", QStringLiteral("DÉFI DU JOUR"), QRectF(231, 882, 203, 78),
                        [this] { game.open("daily"); });
    Logical::set_font_size(daily_card, 16);
    gate(daily_card, "daily");
    MenuButton* challenges = action("challenges", QStringLiteral("DÉFIS TACTIQUES  ›"),
                                    QRectF(16, 972, 418, 58), [this] { game.open("tactical_challenges"); });
    Logical::set_font_size(challenges, 18);

    game.label(content, QStringLiteral("OUTILS & DÉCOUVERTE  ↓"), QRectF(18, 1048, 414, 24), 15, Main::TEXT,
               true);
    MenuButton* learn = action("learn", QStringLiteral("APPRENDRE À JOUER"), QRectF(16, 1080, 203, 62),
                               [this] { game.load_screen([this] { game.launch_match(true); }); });
    Logical::set_font_size(learn, 15);
    MenuButton* layouts = action("layouts", QStringLiteral("MES TERRAINS"), QRectF(231, 1080, 203, 62),
                                 [this] { game.open_layout_picker(); });
    Logical::set_font_size(layouts, 17);
    MenuButton* workshop = action("workshop", QStringLiteral("ATELIER VISUEL"), QRectF(16, 1154, 418, 56),
                                  [this] { open_art_lab(); });
    Logical::set_font_size(workshop, 17);
    gate(workshop, "art_lab");
    QLabel* version =
        game.label(content, QStringLiteral("VERSION %1").arg(QString::fromLatin1(Main::VERSION)),
                   QRectF(16, 1214, 418, 16), 11, Main::TEXT);
    version->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    // The palette's final look, then the daily gift's flat yellow.
    MenuPalette::home(this, role_buttons, content);
    MenuPalette::smooth_button(daily_gift_card, QColor(0xff, 0xcf, 0x48), QColor(0x18, 0x35, 0x4b));
    // Only buttons already passed to gate get the disabled look, so a new gated button has to be
    // added above this loop.
    for (const auto& entry : gated)
        MenuPalette::disabled_look(entry.first);

    // A notice line over the page for the notices raised on the home screen.
    game.notice_line(this, QRectF(30, 820, 390, 48));

    // The home page's own sub-pages, for the way back from other screens.
    ActionTag::set(this, QStringLiteral("open:friendly"), [this] { show_friendly(); });
    // These tags are set on the page itself, next to the methods they call, so the captured
    // pointer refers to the object that carries them.
    ActionTag::set(this, QStringLiteral("open:modes"), [this] { show_modes(); });
    ActionTag::set(this, QStringLiteral("open:shop"), [this] { show_shop(); });

    // 3. The shop's preview warms up in the background once per run (with the shop's gallery).
    if (game.has_opener("shop_warm_later")) game.open("shop_warm_later");

    // This fills the labels at once instead of leaving them empty until the first interval has
    // passed. The two daily cards are then overwritten on purpose just below.
    refresh();
    // The daily tiles read their short forms until the first refresh.
    daily_gift_card->setText(QStringLiteral("CADEAU QUOTIDIEN\n+5 crédits"));
    daily_card->setText(QStringLiteral("DÉFI DU JOUR"));
    // With this page as the receiver, Qt drops the connection when the page is destroyed, so no
    // frame reaches a deleted object.
    connect(game.frames(), &FrameDriver::frame, this, &HomeMenu::on_frame);
}

void HomeMenu::build_profile() {
    MenuButton* profile =
        action("profile", QString(), QRectF(16, 16, 262, 62), [this] { game.show_account(); });
    profile->setToolTip(QStringLiteral("Mon compte · capitaine de l’équipe"));
    profile->setAccessibleName(QStringLiteral("Mon compte"));
    // The captain picture is the profile card's sibling, so that it keeps working while the account
    // page is not there.
    MenuButton* avatar =
        game.button(content, QString(), QRectF(26, 26, 42, 42), [this] { game.open("captain_image"); });
    avatar->setAccessibleName(QStringLiteral("Changer l’image du capitaine"));
    StyleBox ring;
    ring.fill = Qt::transparent;
    ring.border = QColor(0xff, 0xd0, 0x47);
    ring.border_width = QMarginsF(2, 2, 2, 2);
    // A radius of 21 on a 42-wide button makes a full circle. The picture inside is inset by the
    // ring's width of 2, which leaves 38 and hence its radius of 19.
    ring.radius = 21;
    for (auto s : {MenuButton::Normal, MenuButton::Hover, MenuButton::Pressed})
        avatar->set_box(s, ring);
    avatar->set_shine(false);
    auto* picture = new PictureView(avatar);
    picture->setObjectName(QStringLiteral("CaptainPicture"));
    picture->set_radius(19);
    picture->set_fallback(draw_silhouette);
    Logical::place(picture, QRectF(2, 2, 38, 38));
    picture->show();
    // The picture goes to the back of the button's children, so anything else placed on the button
    // stays visible above it.
    picture->lower();
    // This keeps the button, not the picture; refresh looks up the child by the name
    // "CaptainPicture", so that name must stay the same in both places.
    avatar_view = avatar;
    // The avatar lies within the profile card's rectangle. As the upper sibling it receives the
    // taps on its own area, while the rest of the card opens the account.
    avatar->raise();
    team_label = game.label(profile, QString(), QRectF(62, 10, 190, 24), 17, Main::TEXT, true);
    // The gate disables the profile card and its child labels, but not the avatar, which is a
    // separate child of the content.
    gate(profile, "online");
    game.label(profile, QStringLiteral("MON COMPTE  ›"), QRectF(62, 34, 190, 18), 12, Main::TEXT);

    MenuButton* quit = action("quit", QString(), QRectF(372, 16, 62, 62), [this] { game.quit(0); });
    quit->setToolTip(QStringLiteral("Quitter"));
    quit->setAccessibleName(QStringLiteral("Quitter"));
    icon(quit, QStringLiteral("quit"), QRectF(15, 13, 32, 32));
}

void HomeMenu::build_hero() {
    KitPanel* hero =
        game.panel(content, QRectF(16, 244, 418, 344), QColor(0x18, 0x35, 0x4b), Qt::transparent);
    hero->setObjectName(QStringLiteral("HomeHero"));
    StyleBox box = hero->box();
    box.radius = 22;
    box.fill = QColor(0x18, 0x35, 0x4b);
    box.border_width = QMarginsF(0, 0, 0, 0);
    hero->set_box(box);
    auto* picture = new PictureView(hero);
    picture->setObjectName(QStringLiteral("HeroPicture"));
    picture->set_radius(22);
    const QImage image(QString::fromStdString(MatchData::resolve("assets/accueil.png").string()));
    // If the image cannot be loaded, the panel's dark fill and the shade over it still give the
    // light text a dark ground.
    if (!image.isNull()) picture->set_image(image);
    Logical::place(picture, QRectF(0, 0, 418, 344));
    picture->show();
    // Being created after the picture, the shade is stacked above it. The alpha falls from 150 at
    // the top to 40 and rises to 225 at the bottom, which darkens the areas behind the headline
    // and the league line while the middle of the picture stays clear.
    auto* shade = new GradientBackdrop(hero,
                                       {{0.0, QColor(8, 22, 36, 150)},
                                        {0.34, QColor(8, 22, 36, 40)},
                                        {0.58, QColor(8, 22, 36, 70)},
                                        {1.0, QColor(8, 22, 36, 225)}},
                                       22);
    Logical::place(shade, QRectF(0, 0, 418, 344));
    shade->show();
    QLabel* line = game.label(hero, QStringLiteral("PRÉPARE TES\nSTRATÉGIES."), QRectF(22, 20, 374, 80), 30,
                              Main::TEXT, true);
    KitLabel::set_label_ink(line, QColor(0xff, 0xfd, 0xf8));
    // The outline exists only on KitLabel, so a label of another class simply goes without it.
    if (auto* k = qobject_cast<KitLabel*>(line)) k->set_outline(QColor(8, 22, 36, 140), 1.5);
    QLabel* sub =
        game.label(hero, QStringLiteral("Gagne le match."), QRectF(22, 98, 374, 26), 17, Main::TEXT, true);
    KitLabel::set_label_ink(sub, QColor(0xff, 0xf4, 0xd1));
    league_label = game.label(hero, QString(), QRectF(22, 204, 374, 24), 15, Main::TEXT, true);
    KitLabel::set_label_ink(league_label, QColor(0xff, 0xd0, 0x47));
    // The play button across the hero's lower part, in the content above the panel.
    MenuButton* play =
        action("play", QStringLiteral("JOUER"), QRectF(34, 482, 382, 88), [this] { show_modes(); });
    auto* mark = new MenuIcon(play, QStringLiteral("play"));
    Logical::place(mark, QRectF(82, 26, 36, 36));
    mark->show();
    play->setAccessibleName(QStringLiteral("JOUER"));
}

// The state is set at once so that the button is right before the first frame; the stored pair
// lets on_frame check it again later.
void HomeMenu::gate(MenuButton* button, const std::string& opener) {
    gated.emplace_back(button, opener);
    button->setEnabled(game.has_opener(opener));
}

void HomeMenu::on_frame(double dt) {
    // An entry whose screen is not installed is shown disabled (screens may register later).
    for (const auto& [button, opener] : gated)
        if (button) button->setEnabled(game.has_opener(opener));
    refresh_time += dt;
    // The wallet label stands for the built page here: without it there is nothing to refresh.
    if (refresh_time < REFRESH_S || !wallet) return;
    // The time is set to zero rather than reduced by the interval, so after a long stall there is
    // one refresh and no series of them to catch up.
    refresh_time = 0;
    refresh();
}

// Each label is tested on its own, so one that is absent does not stop the others from being
// updated. Missing fields in the state turn into 0 or a default text through whole and text_of.
void HomeMenu::refresh() {
    const json& state = game.ravu.state;
    if (wallet) wallet->setText(QStringLiteral("%1 CRÉDITS").arg(whole(state, "credits")));
    // Without an online object the daily state is null, which both text functions accept and
    // answer with their general wording.
    const json daily = game.online ? game.online->daily_state() : json();
    if (daily_gift_card) daily_gift_card->setText(gift_text(daily));
    if (daily_card) daily_card->setText(challenge_text(daily));
    // A negative stored value counts as 0, both for the level and for the number shown.
    const long long xp = std::max(0LL, whole(state, "xp"));
    if (experience)
        experience->setText(QStringLiteral("NIV. %1 · %2 XP").arg(Achievements::level(xp)).arg(xp));
    if (team_label) team_label->setText(text_of(state, "name", QStringLiteral("MON RAVU")));
    if (avatar_view)
        CaptainAvatar::show_on(game, avatar_view->findChild<PictureView*>(QStringLiteral("CaptainPicture")));
    if (league_label) {
        // A profile without a career passes an empty object on, so the league line is still
        // written, from whatever Progression derives from an empty record.
        const json career = state.is_object() && state.contains("career") ? state["career"] : json::object();
        league_label->setText(
            QStringLiteral("LIGUE %1 · SAISON %2")
                .arg(QString::fromLatin1(Progression::league_name(Progression::league_of(career)).c_str()))
                .arg(Progression::season_of(career)));
    }
}

// The shop is opened on the mask models, both from the tile and through the "open:shop" tag.
void HomeMenu::show_shop() {
    game.open("shop", {{"section", "mask_model"}});
}

} // namespace velkora
