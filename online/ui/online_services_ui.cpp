/*
 * Links the services held in `game.online` to their screens by storing lambdas in the services'
 * host structs, in the main object's `openers` and in its action tags. `install` creates the
 * service set when there is none, then fills those slots. The lambdas look up the page or the
 * controller when they run, so one that is absent at that moment turns the call into nothing. The
 * rest is a self-test that plays the daily gift from the home page with simulated clicks and timed
 * waits, reporting each stage through `ui_check`.
 */
#include "online/ui/online_services_ui.h"

#include <QAbstractButton>
#include <QLabel>
#include <QUrl>

#include "online/game_terms.h"
#include "online/liveops_controller.h"
#include "online/net_settings.h"
#include "ravu/json_rules.h"
#include "online/ui/daily_rewards_ui.h"
#include "online/ui/liveops_blocker.h"
#include "online/ui/online_ui.h"
#include "online/ui/reward_feedback.h"
#include "shell/action_tag.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/touch_scroller.h"

namespace velkora {

namespace {

bool loopback_origin() {
    const QUrl url(QString::fromStdString(NetSettings::game_api_origin()));
    const QString host = url.host();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

LiveopsController* liveops(Main& game) {
    // Null without a service set or without a controller, so callers test the result before using
    // it.
    return game.online ? game.online->liveops.data() : nullptr;
}

// The daily test modes run live-ops against a local game API only.
LiveopsController* test_liveops(Main& game) {
    LiveopsController* l = liveops(game);
    // Written in both directions: with another origin this also switches off a controller that was
    // on, and the value stays after the test mode.
    if (l) l->enabled = loopback_origin();
    return l;
}

// "daily-interaction": the gift pressed on the daily screen, the credits popup, then the home tile.
void claim_self_test(Main& game) {
    LiveopsController* l = test_liveops(game);
    if (!l) {
        // Even this early exit goes through `finish_interactions`, as the normal end does.
        game.ui_check("Live-ops présent", false);
        return game.finish_interactions();
    }
    QWidget* window = game.window();
    // From the home page: its "DÉFI DU JOUR" tile, scrolled into view.
    MenuButton* tile = nullptr;
    // There is no break, so the last visible match wins. Both captions of the tile are accepted.
    for (MenuButton* b : window->findChildren<MenuButton*>())
        if (b->isVisibleTo(window) && (b->text().startsWith(QStringLiteral("DÉFI DU JOUR")) || b->text().startsWith(QStringLiteral("DÉFI · "))))
            tile = b;
    if (game.ui_check("Tuile « DÉFI DU JOUR » active", tile && tile->isEnabled())) {
        for (QWidget* w = tile->parentWidget(); w; w = w->parentWidget())
            if (auto* scroller = qobject_cast<TouchScroller*>(w)) {
                const QPoint in = tile->mapTo(scroller, tile->rect().center());
                // Brings the tile's centre to the middle of the scroller: with scroll 100, the
                // centre at y 700 and a height of 600, the new scroll is 100 + 700 - 300 = 500.
                scroller->set_scroll(scroller->scroll() + in.y() - scroller->height() / 2);
            }
        // The click point is mapped only after the scroll and two frames, because the tile has
        // moved in the window by then.
        game.test_frames(2);
        game.test_click(tile->mapTo(window, QPointF(tile->rect().center())));
    }
    game.ui_check("Écran « DÉFIS ET CADEAUX »",
                  game.test_wait([&] { return game.modal && game.modal->findChild<QWidget*>(QStringLiteral("DailyRewards")); }, 10));
    // Looks the button up again at each call, since the modal can change or vanish during a wait;
    // null while there is no modal or no such button.
    auto gift = [&game]() -> MenuButton* {
        return game.modal ? game.modal->findChild<MenuButton*>(QStringLiteral("GiftButton")) : nullptr;
    };
    const bool ready = game.test_wait([&] { return gift() && gift()->isEnabled(); }, 20);
    if (game.ui_check("Cadeau du jour prêt", ready)) {
        MenuButton* b = gift();
        game.test_click(b->mapTo(window, QPointF(b->rect().center())));
        const bool popup = game.test_wait(
            [&] {
                return game.reward_receipt &&
                       game.reward_receipt->findChild<QLabel*>(QStringLiteral("RewardAmount")) != nullptr;
            },
            30);
        game.ui_check("Popup des crédits", popup);
        game.ui_check("Bouton « Cadeau récupéré ✓ »",
                      game.test_wait([&] { return game.find_button(window, QStringLiteral("Cadeau récupéré ✓")); }, 10));
        game.ui_check("Popup fermé après 2,6 s", game.test_wait([&] { return !game.reward_receipt; }, 6));
    }
    // Runs even when the gift steps failed, so the check of the home tile is still reported.
    game.navigate_back();
    game.test_frames(3);
    const bool home = game.test_wait(
        [&] {
            for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
                if (b->isVisibleTo(window) && b->text().startsWith(QStringLiteral("CADEAU RÉCUPÉRÉ"))) return true;
            return false;
        },
        5);
    game.ui_check("Tuile « CADEAU RÉCUPÉRÉ »", home);
    game.finish_interactions();
}

} // namespace

void OnlineServicesUi::install(Main& game) {
    if (!game.online) game.online = std::make_unique<ServiceSet>();
    // The stored lambdas keep this pointer, so the main object has to outlive every slot filled
    // below.
    Main* g = &game;
    game.online->terms_overlay = [g] { GameTerms::show(*g); };

    // The friend links service waits for the online page to be free, then runs its hub.
    GameSocial::Host& s = game.online->social_host;
    s.page_free = [g] {
        // Without an online page the cast gives null and the answer is "not free", so the service
        // goes on waiting.
        auto* page = qobject_cast<OnlineUi*>(g->online_ui.data());
        return page && !page->busy && !page->connecting;
    };
    s.page_refresh = [g] {
        if (auto* page = qobject_cast<OnlineUi*>(g->online_ui.data())) page->refresh();
    };

    LiveopsController::Host& h = game.online->liveops_host;
    h.blocker = [g](bool on) { LiveopsBlocker::set(*g, on); };
    h.earned = [g](std::int64_t added, std::int64_t balance) { RewardFeedback::earned(*g, added, balance); };
    h.message = [g](const std::string& text) { RewardFeedback::message(*g, QString::fromStdString(text)); };
    // The controller asks for its screen through this hook, whereas the "daily" opener below calls
    // the controller's own `show`.
    h.show = [g] {
        if (LiveopsController* l = liveops(*g)) DailyRewardsUi::show(*g, *l);
    };
    game.openers["daily"] = [g](const nlohmann::json&) {
        if (LiveopsController* l = liveops(*g)) l->show();
    };
    game.openers["daily_claim"] = [g](const nlohmann::json&) {
        if (LiveopsController* l = liveops(*g)) l->claim_daily();
    };

    // Test modes.
    ActionTag::set(g, QStringLiteral("qa:welcome"), [g] { GameTerms::welcome(*g); });
    ActionTag::set(g, QStringLiteral("qa:daily"), [g] {
        if (LiveopsController* l = test_liveops(*g)) l->show();
    });
    // Deferred, so the self-test, which runs frames and waits itself, does not start inside the
    // action's own call.
    ActionTag::set(g, QStringLiteral("qa:daily-interaction"), [g] { g->defer([g] { claim_self_test(*g); }); });
    ActionTag::set(g, QStringLiteral("qa:daily-popup"), [g] {
        // Shows the popup without going through a claim: 50 as the amount and the credits of the
        // current state as the balance, or 0 when there are none.
        RewardFeedback::hold(RewardFeedback::earned(*g, 50, jr::int_part(jr::at(g->ravu.state, "credits"), 0)), 0.3);
    });
}

} // namespace velkora
