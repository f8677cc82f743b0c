#include "online/ui/online_services_ui.h"

#include <QUrl>

#include "online/game_terms.h"
#include "online/liveops_controller.h"
#include "online/net_settings.h"
#include "online/ui/daily_rewards_ui.h"
#include "online/ui/liveops_blocker.h"
#include "online/ui/reward_feedback.h"
#include "shell/action_tag.h"
#include "shell/main.h"

namespace velkora {

namespace {

bool loopback_origin() {
    const QUrl url(QString::fromStdString(NetSettings::game_api_origin()));
    const QString host = url.host();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

LiveopsController* liveops(Main& game) {
    return game.online ? game.online->liveops.data() : nullptr;
}

// The daily test modes run live-ops against a local game API only.
LiveopsController* test_liveops(Main& game) {
    LiveopsController* l = liveops(game);
    if (l) l->enabled = loopback_origin();
    return l;
}

} // namespace

void OnlineServicesUi::install(Main& game) {
    if (!game.online) game.online = std::make_unique<ServiceSet>();
    Main* g = &game;
    game.online->terms_overlay = [g] { GameTerms::show(*g); };

    LiveopsController::Host& h = game.online->liveops_host;
    h.blocker = [g](bool on) { LiveopsBlocker::set(*g, on); };
    h.earned = [g](std::int64_t added, std::int64_t balance) { RewardFeedback::earned(*g, added, balance); };
    h.message = [g](const std::string& text) { RewardFeedback::message(*g, QString::fromStdString(text)); };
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
    ActionTag::set(g, QStringLiteral("qa:daily-popup"), [g] {
        RewardFeedback::hold(RewardFeedback::earned(*g, 50, 1250), 0.3);
    });
}

} // namespace velkora
