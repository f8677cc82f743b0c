/*
 * Lists the XP reward entries as tappable cards that lead to the shop, owned and locked ones
 * alike. show opens the modal, gives it a notice line, then makes one button for each entry and
 * lays the chip and labels on it. Ownership picks the card's colours and its status text. A tap
 * asks Main to open the shop on the item; when that returns false, the message goes to a toast and
 * to the modal's notice line.
 */
#include "ravu/ui/xp_rewards_screen.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "platform/qt/logical.h"
#include "ravu/cosmetic_store.h"
#include "ravu/json_rules.h"
#include "ravu/xp_rewards.h"
#include "screens/experience_ui.h"
#include "screens/pattern_swatch.h"
#include "shell/action_tag.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/scroll_list.h"

namespace velkora {

using nlohmann::json;

namespace {

// Serves both as the button's height and as the height given to the list, which have to agree.
constexpr double CARD_H = 92;

const QColor OWNED_FILL(0xd9, 0xf3, 0xdf), OWNED_BORDER(0x1e, 0xa3, 0x96);
const QColor LOCKED_FILL(0xee, 0xe6, 0xfb), LOCKED_BORDER(0xe0, 0xa8, 0x2e);
// Patterns and models carry no colour of their own.
const QColor NEUTRAL_CHIP(0xa7, 0xb1, 0xb8);

// An unknown category gives a null QString, so the card's second line stays blank.
QString label_of(const std::string& category) {
    for (const auto& [c, label] : CosmeticStore::LABELS)
        if (c == category) return QString::fromStdString(label);
    return QString();
}

// Box and font colour are set state by state, so all four are covered here. Only Pressed differs:
// darker(106) divides the brightness by 1.06, taking 243 to about 229.
void card_look(MenuButton* b, const QColor& fill, const QColor& border) {
    for (auto s : {MenuButton::Normal, MenuButton::Hover, MenuButton::Pressed, MenuButton::Focus}) {
        StyleBox box;
        box.fill = s == MenuButton::Pressed ? fill.darker(106) : fill;
        box.border = border;
        box.border_width = QMarginsF(2, 2, 2, 2);
        box.radius = 18;
        b->set_box(s, box);
        b->set_font_color(s, Main::TEXT);
    }
}

// The item's colour chip; a pattern shows on its garment in a neutral grey.
PatternSwatch* chip(QWidget* parent, const std::string& category, const std::string& id,
                    const QColor& colour) {
    auto* c = new PatternSwatch(parent);
    const bool pattern = category == "jersey_pattern" || category == "pants_pattern";
    c->set(colour, pattern ? QString::fromStdString(id) : QStringLiteral("plain"),
           pattern ? QString::fromLatin1(category == "pants_pattern" ? "pants" : "jersey") : QString());
    Logical::place(c, QRectF(14, 16, 60, 60));
    c->setObjectName(QStringLiteral("Chip"));
    // Qt doesn't show a child by itself when it is added to a parent that is already visible.
    c->show();
    return c;
}

} // namespace

// The threshold appears only while the item isn't owned: 1200 reads "1200 XP · ESSAYER ›", without
// digit grouping.
QString XpRewardsScreen::status(bool owned, long long xp_required) {
    return owned ? QStringLiteral("ACQUIS · ESSAYER ›")
                 : QStringLiteral("%1 XP · ESSAYER ›").arg(xp_required);
}

void XpRewardsScreen::show(Main& game) {
    Main* g = &game;
    QWidget* p = game.mobile_modal(QStringLiteral("TES RÉCOMPENSES XP"));
    p->setObjectName(QStringLiteral("XpRewards"));
    ActionTag::set(game.modal, QStringLiteral("back_action"), [g] { g->close_modal(); });
    ExperienceUi::xp_header(game, p, 76);
    // Kept across the notice_line call and put back after it, so game.notice_label still points at
    // the page's line even if the call sets it.
    QPointer<QLabel> page_notice = game.notice_label;

    // The modal covers the page's notice line: its toasts show here too.
    QPointer<QLabel> notice = game.notice_line(p, QRectF(18, 742, 390, 42));
    game.notice_label = page_notice;
    ScrollList* list = ExperienceUi::scroll_list(game, p, 160, 576);
    list->scroller()->setProperty("consume_inertia_tap", true);
    for (const json& row : XpRewards::entries(game.ravu)) {
        // Each row must hold a string "category" and an "item" with a string "id": get throws on
        // another type. A name is optional, as the id stands in for it.
        const std::string category = row["category"].get<std::string>();
        const json& item = row["item"];
        const std::string id = item["id"].get<std::string>();
        const bool owned = CosmeticStore::owned(game.ravu, category, id);
        const long long need = jr::int_part(item["xp_required"]);
        const QString name = QString::fromStdString(jr::text(jr::at(item, "nom"), id)).toUpper();

        // The callback runs long after this loop turn, so it takes its own copies of category and
        // id; item is only a reference into row.
        MenuButton* b =
            game.button(list, QString(), QRectF(0, 0, ScrollList::WIDTH, CARD_H), [g, category, id, notice] {
                g->defer([g, category, id, notice] {
                    // "xp_rewards" is the opener name under which ClubExtras registers this
                    // screen.
                    if (g->open("shop", {{"category", category}, {"item", id}, {"back", "xp_rewards"}}))
                        return;
                    const std::string text = "La boutique arrive bientôt.";
                    g->toast(text);
                    // The modal may be gone by the time the deferred call runs; the QPointer is
                    // then null.
                    if (!notice) return;
                    notice->setText(QString::fromStdString(text));
                    notice->show();
                    // With the label as context, the timer's callback is dropped if the label is
                    // destroyed within the 3.5 seconds.
                    QTimer::singleShot(3500, notice, [notice] {
                        if (notice) notice->hide();
                    });
                });
            });
        b->setObjectName(QStringLiteral("XpReward_%1_%2")
                             .arg(QString::fromStdString(category), QString::fromStdString(id)));
        // The button's own text is empty, as the labels carry it, so assistive tools need the name
        // from here.
        b->setAccessibleName(name);
        b->setProperty("owned", owned);
        b->setProperty("category", QString::fromStdString(category));
        b->setProperty("item", QString::fromStdString(id));
        card_look(b, owned ? OWNED_FILL : LOCKED_FILL, owned ? OWNED_BORDER : LOCKED_BORDER);
        // color_of gives hex digits without the "#", which is added below. Identity categories
        // skip the lookup, and an empty result falls back to the neutral grey.
        const std::string colour = CosmeticStore::identity_category(category)
                                       ? std::string()
                                       : CosmeticStore::color_of(item, std::string());
        chip(b, category, id,
             colour.empty() ? NEUTRAL_CHIP : QColor(QStringLiteral("#") + QString::fromStdString(colour)));
        game.label(b, name, QRectF(88, 10, 290, 28), 19, Main::TEXT, true);
        game.label(b, label_of(category), QRectF(88, 38, 290, 22), 14, Main::MUTED);
        game.label(b, status(owned, need), QRectF(88, 60, 290, 24), 15,
                   owned ? QColor(0x13, 0x7a, 0x70) : QColor(0x6b, 0x3f, 0xa0), true)
            ->setObjectName(QStringLiteral("Status"));
        // Taps on the text have to reach the button underneath. This comes after the labels are
        // made, because findChildren finds only those that exist already.
        for (QLabel* l : b->findChildren<QLabel*>())
            l->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        list->add(b, CARD_H);
    }

    game.button(p, QStringLiteral("RETOUR"), QRectF(18, 792, 390, 64),
                [g] { g->defer([g] { g->navigate_back(); }); });
}

} // namespace velkora
