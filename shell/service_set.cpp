/*
 * Creates the online services on first use and runs their setup on each call. The objects are held
 * through QPointer, so a later call reuses one or makes a new one if it was destroyed.
 * setup_online has to come before the playtime, social, live-ops and configuration setups if they
 * are to get a client, because they pass on the pointer as it is at that moment. Each setup
 * appends its name to started, repeats included.
 */
#include "shell/service_set.h"

#include <QClipboard>
#include <QGuiApplication>

#include "online/game_terms.h"
#include "online/net_settings.h"

namespace velkora {

void ServiceSet::setup_online(const std::filesystem::path& folder) {
    if (!client) client = new Online(owner);
    client->setup(folder);
    if (!guard) guard = new GameCatalogGuard(client);
    started.push_back("online");
}

bool ServiceSet::terms_accepted() const {
    return GameTerms::accepted();
}

void ServiceSet::refresh_layout_access(std::function<void()> done) {
    // Without a client, done runs at once, before this call returns.
    if (!client) {
        if (done) done();
        return;
    }
    client->refresh_layout_access(std::move(done));
}

void ServiceSet::setup_playtime(const std::filesystem::path& folder, bool measure) {
    playtime_measure = measure;
    if (!playtime) {
        playtime = new Playtime(owner);
        // Losing the focus or going to the background, and coming back.
        if (qGuiApp)
            QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, playtime,
                             [counter = playtime.data()](Qt::ApplicationState state) {
                                 // The counter is also the connection's context object, so the
                                 // connection ends with it and the captured pointer is not used
                                 // afterwards.
                                 counter->focus_changed(state == Qt::ApplicationActive);
                             });
    }
    // The signal reports only changes, so the starting state is read here; without a GUI
    // application the counter starts as focused.
    const bool focused = !qGuiApp || QGuiApplication::applicationState() == Qt::ApplicationActive;
    playtime->setup(client, folder, measure, focused);
    started.push_back("playtime");
}

void ServiceSet::setup_social(const std::vector<std::string>& friend_links) {
    if (!social) social = new GameSocial(owner);
    social->host = social_host;
#if defined(__ANDROID__)
    if (!social->bridge) social->bridge = make_game_social_bridge();
#endif
    social->clipboard = [](const std::string& text) {
        // The clipboard is looked up at each copy rather than held.
        if (auto* clip = QGuiApplication::clipboard()) clip->setText(QString::fromStdString(text));
    };
    social->setup(client, friend_links);
    started.push_back("social");
}

void ServiceSet::setup_liveops(const std::filesystem::path& folder, bool enabled) {
    liveops_enabled = enabled;
    if (!liveops) liveops = new LiveopsController(owner);
    liveops->host = liveops_host;
    liveops->setup(client, client ? client->host.club : nullptr, folder, enabled);
    started.push_back("liveops");
}

void ServiceSet::setup_configuration() {
    if (!configuration) configuration = new GameConfiguration(owner);
    // The market photos start first: the cached configuration already refreshes them.
    if (!market) {
        market = new MarketPortraits(configuration);
        market->setup(client, portraits);
    }
    configuration->setup(configuration_host, NetSettings::game_api_origin());
    started.push_back("game_configuration");
}
void ServiceSet::setup_official_layouts() {
    if (!official_layouts) official_layouts = new OfficialLayouts(owner);
    official_layouts->setup(layouts_host, NetSettings::game_api_origin());
    started.push_back("official_layouts");
}

} // namespace velkora
