#pragma once
// The online service nodes that start-up creates (API client, play time, friend links, live-ops,
// remote configuration, official layouts, updater, terms). The API client, the play-time counter,
// the remote configuration and the official layouts are the real ones; the other services still
// only record that they ran, with what they were given.
#include <QPointer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "online/game_configuration.h"
#include "online/game_social.h"
#include "online/liveops_controller.h"
#include "online/official_layouts.h"
#include "online/online.h"
#include "online/photos/game_catalog_guard.h"
#include "online/photos/market_portraits.h"
#include "online/playtime.h"

namespace velkora {

class Simulation;

class ServiceSet {
public:
    virtual ~ServiceSet() = default;
    virtual void setup_online(const std::filesystem::path& folder);
    virtual void setup_playtime(const std::filesystem::path& folder, bool measure);
    // The friend links service with every --friend= value, bound to `social_host`.
    virtual void setup_social(const std::vector<std::string>& friend_links);
    // The live-ops controller with its queue in `folder`, bound to `liveops_host`.
    virtual void setup_liveops(const std::filesystem::path& folder, bool enabled);
    virtual void setup_configuration();
    virtual void setup_official_layouts();
    // True when the terms of the current version were accepted ("game-terms.cfg").
    virtual bool terms_accepted() const;
    // The welcome overlay, through `terms_overlay` (set by the online screens).
    virtual void show_terms() {
        if (terms_overlay) terms_overlay();
    }
    std::function<void()> terms_overlay;
    virtual bool can_edit_official_layouts() const { return client && client->can_edit_official_layouts(); }
    // The API client's bearer token, empty when signed out.
    virtual std::string token() const { return client ? client->token : std::string(); }
    // Asks the game API again whether the account may edit official layouts; `done` runs once
    // the answer is in.
    virtual void refresh_layout_access(std::function<void()> done);
    // API calls and login steps under way.
    int api_busy() const { return client ? client->busy() : 0; }

    // The game API client (`online` of the design), made by setup_online as a child of `owner`.
    QPointer<Online> client;
    // The play-time counter (`playtime` of the design), made by setup_playtime as a child of
    // `owner`; it follows the application's state (focus, pause and resume).
    QPointer<Playtime> playtime;
    // The friend links service, made by setup_social as a child of `owner`.
    QPointer<GameSocial> social;
    GameSocial::Host social_host;
    // The linked-club guard, a child of the API client.
    QPointer<GameCatalogGuard> guard;
    // The market photo service, made by setup_configuration as a child of the configuration.
    QPointer<MarketPortraits> market;
    // Redraws the portraits on screen (the shell's hook for the photo services).
    std::function<void()> portraits;
    // The remote configuration and the official layouts, made by their setup with these hosts.
    QPointer<GameConfiguration> configuration;
    QPointer<OfficialLayouts> official_layouts;
    GameConfiguration::Host configuration_host;
    OfficialLayouts::Host layouts_host;
    QObject* owner = nullptr;

    // The live-ops controller (`liveops` of the design), made by setup_liveops as a child of `owner`.
    QPointer<LiveopsController> liveops;
    LiveopsController::Host liveops_host;
    // The live-ops controller's DailyState (daily_claimed, challenges) of the signed-in account,
    // null without one.
    virtual nlohmann::json daily_state() const { return liveops ? liveops->current_state() : nlohmann::json(); }
    // The live-ops controller: a rewarded match (and its career context, empty outside the league)
    // queues its daily report; process_pending sends the queue (it needs a login token).
    virtual void collect(const Simulation& sim, const nlohmann::json& career_context) {
        if (liveops) liveops->collect(sim, career_context);
    }
    virtual void process_pending() {
        if (liveops) liveops->process_pending();
    }

    std::vector<std::string> started; // names of the services set up, in order
    bool playtime_measure = false;
    bool liveops_enabled = false;
};

} // namespace velkora
