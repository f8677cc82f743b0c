/*
 * Shows the daily gifts and challenges as a modal page of cards in a scrolling list. The page
 * opens with a loading card, asks the controller to refresh, then replaces the list with one built
 * from the controller's current state. The cards keep no state of their own: claiming the gift,
 * retrying and updating match results all end by opening the page again, provided its modal is
 * still the current one. Replies can arrive after the page has closed, so widgets used in
 * callbacks are held through QPointer.
 */
#include "online/ui/daily_rewards_ui.h"

#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "online/liveops_controller.h"
#include "online/online.h"
#include "platform/qt/logical.h"
#include "ravu/cosmetic_store.h"
#include "ravu/json_rules.h"
#include "shell/action_tag.h"
#include "shell/kit_label.h"
#include "shell/kit_panel.h"
#include "shell/list_card.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/scroll_list.h"

namespace velkora {

namespace {

using json = nlohmann::json;

// The colours carry meaning across the cards: green marks what is claimed or reached, gold marks
// the waiting gift, the current day and a colour coupon, and blue fills progress that is still
// open.
const QColor INK(0x18, 0x35, 0x4b);
const QColor MUTED_INK(0x4e, 0x62, 0x6b);
const QColor GREEN_INK(0x1d, 0x6f, 0x65);
const QColor GREEN_FACE(0xdf, 0xf5, 0xec);
const QColor GREEN_EDGE(0x2a, 0x9d, 0x8f);
const QColor GOLD_FACE(0xff, 0xf0, 0xc2);
const QColor GOLD_EDGE(0xe6, 0xbc, 0x75);
const QColor CARD_EDGE(0xb1, 0xcb, 0xd8);
const QColor BAR_BLUE(0x24, 0x77, 0xa5);

// One SVG badge of the icon resources, drawn at the device's size.
class Badge : public QWidget {
public:
    // The badge lets mouse events through, so a press on the picture reaches the card beneath it.
    Badge(QWidget* parent, const QString& resource) : QWidget(parent), resource_(resource) {
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        setObjectName(QStringLiteral("DailyBadge"));
        setProperty("icon", resource);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The picture is read again only when the widget's size changes, so ordinary repaints
        // reuse the cached image. A failed read leaves an image of size 0 by 0, which differs from
        // the widget's size, so the next paint tries again.
        if (cache_.size() != size()) {
            QImageReader r(resource_);
            r.setScaledSize(size());
            cache_ = r.read();
        }
        QPainter p(this);
        p.drawImage(0, 0, cache_);
    }

private:
    QString resource_;
    QImage cache_;
};

QLabel* text_label(Main& game, QWidget* parent, const QString& text, const QRectF& rect, double size, bool strong,
                   const QColor& ink, bool wrap = false) {
    QLabel* l = wrap ? game.paragraph(parent, text, rect, size) : game.label(parent, text, rect, size, Main::TEXT, strong);
    // setFont replaces the whole font, size included, so the size is applied again on the next
    // line. Swapping the two would lose the requested size on strong wrapped text.
    if (wrap && strong) l->setFont(game.bold);
    if (wrap) Logical::set_font_size(l, size);
    KitLabel::set_label_ink(l, ink);
    l->setTextFormat(Qt::PlainText); // texts of the server stay plain text
    return l;
}

// The card is already in the list when it is returned. Its height is fixed by the caller and has
// to cover the rectangles placed inside: the gift card's 196 leaves 14 under a button that ends at
// 182.
KitPanel* card(Main& game, ScrollList* list, double height, const QColor& fill = Qt::white,
               const QColor& edge = CARD_EDGE) {
    KitPanel* c = ListCard::card(game, list, fill, edge);
    list->add(c, height);
    return c;
}

// A value that cannot be read as a number counts as 0, and a negative one is raised to 0, so the
// cards never show a negative amount.
long long count_of(const json& obj, const char* key) {
    return std::max<long long>(0, jr::int_part(jr::at(obj, key), 0));
}

QString server_text(const json& obj, const char* key) {
    return QString::fromStdString(jr::text(jr::at(obj, key)));
}

// A category without a known label is shown under its raw key, so a new one from the server still
// gets a readable row.
QString category_label(const std::string& category) {
    for (const auto& [key, label] : CosmeticStore::LABELS)
        if (key == category) return QString::fromStdString(label);
    return QString::fromStdString(category);
}

// Expects the hex digits without the leading #, which is added here. The square is inset by 2
// because half of the 2-pixel outline falls outside its rectangle and would otherwise be cut at
// the pixmap's edge.
QIcon chip(const QString& hex) {
    QPixmap pm(44, 44);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(INK, 2));
    p.setBrush(QColor(QStringLiteral("#") + hex));
    p.drawRoundedRect(QRectF(2, 2, 40, 40), 8, 8);
    return QIcon(pm);
}

void build(Main& game, LiveopsController& liveops, QWidget* panel, QPointer<ScrollList> list, bool loaded);

// Reopens the screen later, unless it was closed or replaced meanwhile.
void reopen(Main& game, LiveopsController& liveops, QPointer<QWidget> modal) {
    // Without this test a slow reply would bring the page back over whatever the player has opened
    // since.
    if (!modal || game.modal != modal) return;
    DailyRewardsUi::show(game, liveops);
}

void gift_card(Main& game, LiveopsController& liveops, ScrollList* list, const json& s, QPointer<QWidget> modal) {
    const bool claimed = jr::is_true(jr::at(s, "daily_claimed"));
    const long long credits = count_of(s, "daily_credits");
    KitPanel* c = card(game, list, 196, claimed ? GREEN_FACE : Qt::white, claimed ? GREEN_EDGE : GOLD_EDGE);
    c->setObjectName(QStringLiteral("GiftCard"));
    auto* badge = new Badge(c, claimed ? QStringLiteral(":/velkora/claimed.svg") : QStringLiteral(":/velkora/gift.svg"));
    Logical::place(badge, QRectF(16, 16, 64, 64));
    badge->show();
    text_label(game, c, QStringLiteral("Ton cadeau quotidien"), QRectF(94, 16, 282, 28), 19, true, INK);
    text_label(game, c, QStringLiteral("+%1 crédits").arg(credits), QRectF(94, 44, 282, 34), 26, true,
               QColor(0x9a, 0x62, 0x0c))
        ->setObjectName(QStringLiteral("GiftAmount"));
    text_label(game, c,
               claimed ? QStringLiteral("Bien reçu ! Ton prochain cadeau arrive demain.")
                       : QStringLiteral("Un petit coup de pouce pour ton équipe, chaque jour."),
               QRectF(16, 86, 358, 40), 15, false, MUTED_INK, true);
    // The button's action runs long after this function has returned, so the game and the
    // controller must outlive the page.
    Main* g = &game;
    LiveopsController* live = &liveops;
    MenuButton* b = game.button(
        c, claimed ? QStringLiteral("Cadeau récupéré ✓") : QStringLiteral("Récupérer mes %1 crédits").arg(credits),
        QRectF(16, 128, 358, 54),
        [g, live, modal] {
            // Only a successful claim reopens the page, which then shows the gift as received from
            // fresh state. After a failure the card stays as it is and the button can be pressed
            // again.
            live->claim_daily([g, live, modal](const json& r) {
                if (!Online::failed(r)) reopen(*g, *live, modal);
            });
        },
        true);
    b->setObjectName(QStringLiteral("GiftButton"));
    b->setEnabled(!claimed && jr::is_true(jr::at(s, "enabled")));
}

void week_card(Main& game, ScrollList* list, const json& s) {
    KitPanel* c = card(game, list, 164);
    c->setObjectName(QStringLiteral("WeekCard"));
    text_label(game, c, QStringLiteral("Ta semaine de cadeaux"), QRectF(16, 14, 358, 28), 19, true, INK);
    static const char* DAYS[] = {"Lun", "Mar", "Mer", "Jeu", "Ven", "Sam", "Dim"};
    const json& week = jr::at(s, "week_claims");
    // Day 0 is Monday, matching the first entry of DAYS. The fallback of -1 equals no index of the
    // loop, so without a weekday no cell is marked as today.
    const long long today = jr::int_part(jr::at(s, "weekday"), -1);
    for (int i = 0; i < 7; ++i) {
        // A missing or short list leaves the remaining days unclaimed instead of reading past its
        // end.
        const bool done = week.is_array() && i < static_cast<int>(week.size()) && jr::is_true(week[i]);
        const bool now = i == today;
        // Claimed wins over today for the colours, but the thicker edge still marks the current
        // day, so a gift already taken today shows as green with an edge of 3.
        const QColor fill = done ? GREEN_FACE : (now ? GOLD_FACE : QColor(0xf4, 0xfb, 0xff));
        const QColor edge = done ? GREEN_EDGE : (now ? GOLD_EDGE : CARD_EDGE);
        // Cells are 45 wide at a step of 51, leaving gaps of 6. The seventh starts at 16 + 6 * 51
        // = 322 and ends at 367, inside the 374 where the card's texts end.
        KitPanel* cell = ListCard::styled(game, c, QRectF(16 + i * 51, 50, 45, 62), fill, edge, now ? 3 : 2, 12);
        cell->setObjectName(QStringLiteral("DayCell"));
        cell->setProperty("claimed", done);
        cell->setProperty("today", now);
        text_label(game, cell, QString::fromLatin1(DAYS[i]), QRectF(0, 6, 45, 20), 13, true, INK)
            ->setAlignment(Qt::AlignCenter);
        QLabel* mark = text_label(game, cell, done ? QStringLiteral("✓") : QStringLiteral("·"), QRectF(0, 26, 45, 30),
                                  22, true, done ? GREEN_INK : MUTED_INK);
        mark->setAlignment(Qt::AlignCenter);
        mark->setObjectName(QStringLiteral("DayMark"));
    }
    text_label(game, c, QStringLiteral("7 cadeaux du lundi au dimanche : une couleur offerte au choix."),
               QRectF(16, 118, 358, 40), 14, false, MUTED_INK, true);
}

void challenge_card(Main& game, ScrollList* list, const json& ch) {
    const bool claimed = jr::is_true(jr::at(ch, "claimed"));
    const long long target = count_of(ch, "target");
    const long long count = count_of(ch, "count");
    KitPanel* c = card(game, list, 128, claimed ? GREEN_FACE : Qt::white, claimed ? GREEN_EDGE : CARD_EDGE);
    c->setObjectName(QStringLiteral("ChallengeCard"));
    c->setProperty("claimed", claimed);
    // Any source other than "daily", including a missing one, is titled as an event challenge.
    const bool daily = jr::at(ch, "source") == "daily";
    text_label(game, c, daily ? QStringLiteral("DÉFI DU JOUR") : QStringLiteral("DÉFI ÉVÉNEMENT"),
               QRectF(16, 12, 250, 22), 14, true, claimed ? GREEN_INK : BAR_BLUE);
    text_label(game, c, claimed ? QStringLiteral("Validé ✓") : QStringLiteral("+%1 crédits").arg(count_of(ch, "credits")),
               QRectF(226, 12, 148, 22), 15, true, claimed ? GREEN_INK : QColor(0x9a, 0x62, 0x0c))
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text_label(game, c, server_text(ch, "name"), QRectF(16, 38, 358, 28), 18, true, INK)
        ->setObjectName(QStringLiteral("ChallengeName"));
    DailyRewardsUi::bar(game, c, QRectF(16, 76, 270, 12), count, target, claimed ? GREEN_EDGE : BAR_BLUE);
    // The count is capped as the bar is: 7 out of 5 reads "5 / 5" beside a full bar.
    text_label(game, c, QStringLiteral("%1 / %2").arg(std::min(count, target)).arg(target), QRectF(294, 70, 80, 24), 16,
               true, INK)
        ->setObjectName(QStringLiteral("ChallengeCount"));
}

void matches_card(Main& game, LiveopsController& liveops, ScrollList* list, const json& s, QPointer<QWidget> modal) {
    const long long matches = count_of(s, "matches");
    // Results still waiting for this account add a button and make the card taller: the button
    // ends at 158 + 54 = 212, and 226 keeps a margin of 14 below it.
    const bool queued = liveops.has_pending(liveops.signed_in());
    KitPanel* c = card(game, list, queued ? 226 : 160);
    c->setObjectName(QStringLiteral("MatchesCard"));
    text_label(game, c, QStringLiteral("Tes matchs du jour"), QRectF(16, 14, 358, 28), 19, true, INK);
    text_label(game, c, QStringLiteral("%1 / 5 matchs terminés").arg(std::min(5LL, matches)), QRectF(16, 42, 358, 24),
               16, true, MUTED_INK)
        ->setObjectName(QStringLiteral("MatchesCount"));
    DailyRewardsUi::bar(game, c, QRectF(16, 72, 358, 12), matches, 5, BAR_BLUE);
    // The two bonuses are ticked separately: 3 matches tick the first and leave the fifth open,
    // while 8 tick both and the counter stays at "5 / 5".
    const bool first = matches >= 1, fifth = matches >= 5;
    text_label(game, c,
               QStringLiteral("%1Premier match · +%2 crédits").arg(first ? QStringLiteral("✓ ") : QString()).arg(count_of(s, "first_match")),
               QRectF(16, 94, 358, 24), 15, true, first ? GREEN_INK : INK);
    text_label(game, c,
               QStringLiteral("%1Cinquième match · +%2 crédits").arg(fifth ? QStringLiteral("✓ ") : QString()).arg(count_of(s, "five_matches")),
               QRectF(16, 122, 358, 24), 15, true, fifth ? GREEN_INK : INK);
    if (!queued) return;
    Main* g = &game;
    LiveopsController* live = &liveops;
    game.button(c, QStringLiteral("Actualiser mes résultats"), QRectF(16, 158, 358, 54), [g, live, modal] {
        // The callback receives no result, so the page reopens however the processing went, and
        // the new state decides whether the button is still there.
        live->process_pending([g, live, modal] { reopen(*g, *live, modal); });
    });
}

void coupon_card(Main& game, LiveopsController& liveops, ScrollList* list, const json& s, const std::string& week) {
    const json& colors = jr::at(s, "colors");
    // With no colour to offer, the coupon is still shown, but as a shorter card with a note in
    // place of the selector and button.
    const bool none = !colors.is_array() || colors.empty();
    KitPanel* c = card(game, list, none ? 170 : 206, GOLD_FACE, GOLD_EDGE);
    c->setObjectName(QStringLiteral("CouponCard"));
    text_label(game, c, QStringLiteral("Ta couleur offerte t’attend !"), QRectF(16, 14, 358, 28), 19, true, INK);
    text_label(game, c, QStringLiteral("Récompense de la semaine du ") + QString::fromStdString(week),
               QRectF(16, 44, 358, 24), 15, false, MUTED_INK);
    if (none) {
        text_label(game, c,
                   QStringLiteral("Tu possèdes déjà toutes les couleurs courantes. Ton cadeau reste disponible pour une "
                                  "prochaine couleur."),
                   QRectF(16, 76, 358, 80), 15, false, INK, true)
            ->setObjectName(QStringLiteral("CouponNote"));
        return;
    }
    auto* selector = new QComboBox(c);
    selector->setObjectName(QStringLiteral("ColorSelector"));
    selector->setIconSize(QSize(22, 22));
    // Rows follow the order of the colours in the state, because only the row number is handed to
    // choose_color. Sorting the rows or leaving one out here would make the number point at
    // another colour.
    for (const json& col : colors)
        selector->addItem(chip(QString::fromStdString(jr::text(jr::at(col, "color")))),
                          server_text(col, "name") + QStringLiteral(" · ") +
                              category_label(jr::text(jr::at(col, "category"))));
    selector->setFont(game.font);
    Logical::set_font_size(selector, 18);
    Logical::place(selector, QRectF(16, 76, 358, 50));
    selector->show();
    QPointer<QComboBox> guard(selector);
    LiveopsController* live = &liveops;
    // The week is captured by value, since the state it was read from is gone by the time the
    // button is pressed. The guard covers a selector deleted in the meantime.
    game.button(c, QStringLiteral("Choisir ma couleur offerte"), QRectF(16, 138, 358, 54), [live, guard, week] {
        if (guard) live->choose_color(week, guard->currentIndex());
    }, true);
}

void build(Main& game, LiveopsController& liveops, QWidget* panel, QPointer<ScrollList> list, bool) {
    // Remembers the modal this page belongs to, so that the cards' later callbacks can tell
    // whether it is still the one showing.
    QPointer<QWidget> modal = game.modal;
    // One copy of the state feeds all the cards, so they agree with each other even if the
    // controller's state changes later. A null state gives the retry card alone.
    const json s = liveops.current_state();
    // 6.
    if (s.is_null()) {
        KitPanel* c = card(game, list, 170);
        c->setObjectName(QStringLiteral("TroubleCard"));
        text_label(game, c, QStringLiteral("Un petit contretemps"), QRectF(16, 16, 358, 28), 20, true, INK);
        text_label(game, c, QStringLiteral("Tes cadeaux sont conservés. Vérifie ta connexion et réessaie."),
                   QRectF(16, 48, 358, 48), 15, false, MUTED_INK, true);
        Main* g = &game;
        LiveopsController* live = &liveops;
        game.button(c, QStringLiteral("Réessayer"), QRectF(16, 102, 358, 54), [g, live, modal] { reopen(*g, *live, modal); });
        return;
    }
    (void)panel;
    gift_card(game, liveops, list, s, modal);
    week_card(game, list, s);
    for (const json& ch : jr::at(s, "challenges"))
        challenge_card(game, list, ch);
    matches_card(game, liveops, list, s, modal);
    // Each coupon gets its own card for its own week, and all of them offer the same list of
    // colours.
    for (const json& coupon : jr::at(s, "coupons"))
        coupon_card(game, liveops, list, s, jr::text(coupon));
    QLabel* end = text_label(game, list, QStringLiteral("Nouveaux cadeaux à minuit · heure de Paris"),
                             QRectF(0, 0, ScrollList::WIDTH, 34), 14, true, MUTED_INK);
    end->setAlignment(Qt::AlignCenter);
    list->add(end, 34);
}

} // namespace

// Returns a share from 0 to 1: 3 of 5 gives 0.6 and 7 of 5 gives 1. A total of 0 or less clamps
// the value to 0 and divides by 1, so the bar is empty and there is no division by zero.
double DailyRewardsUi::bar_share(long long count, long long total) {
    const double top = std::max(1.0, static_cast<double>(total));
    const double value = std::clamp(static_cast<double>(count), 0.0, static_cast<double>(std::max(0LL, total)));
    return value / top;
}

KitPanel* DailyRewardsUi::bar(Main& game, QWidget* parent, const QRectF& rect, long long count, long long total,
                              const QColor& fill) {
    KitPanel* track = ListCard::styled(game, parent, rect, QColor(0xe3, 0xee, 0xf3), CARD_EDGE, 1, 6);
    track->setObjectName(QStringLiteral("ProgressBar"));
    const double share = bar_share(count, total);
    track->setProperty("share", share);
    // No progress draws no fill at all, while the smallest progress gets at least 12 units: 1 of
    // 100 on a track 270 wide would be 2.7 and hard to see.
    if (share > 0) {
        KitPanel* f = ListCard::styled(game, track, QRectF(0, 0, std::max(12.0, rect.width() * share), rect.height()),
                                       fill, fill, 1, 6);
        f->setObjectName(QStringLiteral("ProgressFill"));
    }
    return track;
}

void DailyRewardsUi::show(Main& game, LiveopsController& liveops) {
    // 1.
    QWidget* p = game.mobile_modal(QStringLiteral("DÉFIS ET CADEAUX"));
    p->setObjectName(QStringLiteral("DailyRewards"));
    Main* g = &game;
    // The action is stored on the modal itself, so it applies to this page only and goes away with
    // it.
    ActionTag::set(game.modal, QStringLiteral("back_action"), [g] { g->return_to_home_page(); });
    QPointer<ScrollList> list = ScrollList::create(game, p, 82, 716);
    // The navigation is deferred instead of run inside the click, because leaving can tear down
    // the modal that owns this button.
    MenuButton* back = game.button(p, QStringLiteral("RETOUR À L’ACCUEIL"), QRectF(18, 808, 390, 56),
                                   [g] { g->defer([g] { g->navigate_back(); }); });
    Logical::set_font_size(back, 18);
    // 2.
    KitPanel* first = card(game, list, 100);
    first->setObjectName(QStringLiteral("LoadingCard"));
    text_label(game, first, QStringLiteral("Tes cadeaux du jour"), QRectF(16, 16, 358, 28), 20, true, INK);
    text_label(game, first, QStringLiteral("Chargement de ta progression…"), QRectF(16, 50, 358, 24), 15, false,
               MUTED_INK);
    // 3.
    if (liveops.signed_in().empty()) {
        // Signed-out players get the login prompt in the loading card, and the function returns
        // before any refresh is requested.
        Logical::resize(first, QSizeF(ScrollList::WIDTH, 100));
        text_label(game, first, QStringLiteral("Connecte ton compte pour retrouver tes cadeaux sur PC et Android."),
                   QRectF(16, 76, 358, 48), 15, false, INK, true);
        // The modal is closed before the account page opens, so the two are not stacked.
        MenuButton* login = game.button(first, QStringLiteral("Me connecter"), QRectF(16, 132, 358, 54), [g] {
            g->close_modal();
            g->show_online("account");
        }, true);
        login->setObjectName(QStringLiteral("LoginButton"));
        // The online page may not be part of this build.
        login->setEnabled(game.has_opener("online"));
        // The card was added with a height of 100, but the login button ends at 132 + 54 = 186, so
        // the card is enlarged to 200. This bypasses the list, hence the content size set by hand
        // on the next line; 716 equals the visible height.
        Logical::place(first, QRectF(0, 0, ScrollList::WIDTH, 200));
        list->scroller()->set_content_size(QSizeF(ScrollList::SCROLLER_W, 716));
        return;
    }
    // 4.
    QPointer<QWidget> modal = game.modal;
    LiveopsController* live = &liveops;
    QPointer<QWidget> panel(p);
    // The callback carries no success flag; a failed load shows up in build as a null state.
    liveops.refresh([g, live, modal, panel, list] {
        // The player may have closed the page or opened another while the refresh ran. Comparing
        // with the current modal also matters for build, which takes game.modal as the owner of
        // its cards.
        if (!list || !panel || !modal || g->modal != modal) return;
        // 5. A fresh list in place of the first card.
        TouchScroller* old = list->scroller();
        QPointer<ScrollList> fresh = ScrollList::create(*g, panel, 82, 716);
        if (old) {
            // deleteLater waits for the event loop, so the old list is hidden at once; otherwise
            // it would overlap the new one, which has the same position and size.
            old->hide();
            old->deleteLater();
        }
        build(*g, *live, panel, fresh, true);
    });
}

} // namespace velkora
