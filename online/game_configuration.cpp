/*
 * Checks a remote configuration and puts it into force on the club, first from the local cache
 * during setup, then from the downloaded reply. Both routes end in apply, which merges the
 * catalogue with the packed seed, grants free cosmetics, updates the market players and calls the
 * host's callbacks. The host and the seed must be stored before either route runs, because the
 * checks and the cache path read them.
 */
#include "online/game_configuration.h"

#include <QString>
#include <QUrl>
#include <algorithm>

#include "online/fetch_once.h"
#include "platform/files/json_text.h"
#include "platform/files/save_file.h"
#include "platform/net/http_client.h"
#include "ravu/catalogue.h"
#include "ravu/cosmetic_store.h"
#include "ravu/progression.h"
#include "ravu/ravu.h"
#include "ravu/remote_catalogue.h"

namespace velkora {

using json = nlohmann::json;

GameConfiguration::GameConfiguration(QObject* parent) : QObject(parent), http_(new HttpClient(this)) {}

int GameConfiguration::in_flight() const {
    return http_->in_flight();
}

std::filesystem::path GameConfiguration::cache_path() const {
    // An empty path means there is no place for a cache: setup and handle then skip the file and
    // work from the download alone.
    if (!host_.club || host_.club->path.empty()) return {};
    return std::filesystem::path(host_.club->path).parent_path() / RemoteCatalogue::CACHE;
}

bool GameConfiguration::acceptable(const json& configuration, const json& seed) {
    // This check has to come first, since operator[] on a const json requires the key to exist.
    if (!RemoteCatalogue::valid(configuration)) return false;
    return Catalogue::check(RemoteCatalogue::catalogue_defaults(configuration["catalogue"], seed)).empty();
}

bool GameConfiguration::apply(const json& configuration) {
    if (!host_.club || !acceptable(configuration, seed_)) return false;
    Ravu& club = *host_.club;
    // 1. The merged catalogue.
    club.catalogue = RemoteCatalogue::catalogue_defaults(configuration["catalogue"], seed_);
    club.catalogue_in_force = club.catalogue;
    // 2. Free cosmetics up to the club's XP (in memory; the next save keeps them).
    const json& xp_value = club.state.contains("xp") ? club.state["xp"] : json();
    // A missing or non-numeric XP counts as 0, which leaves just the free items without an XP
    // requirement.
    const double xp = xp_value.is_number() ? xp_value.get<double>() : 0;
    json& owned = club.state["cosmetics_owned"];
    if (!owned.is_array()) owned = json::array();
    for (const auto& [category, group] : CosmeticStore::GROUPS) {
        for (const json& item : Catalogue::group(club.catalogue, group)) {
            if (!item.is_object() || !item.contains("id") || !item["id"].is_string()) continue;
            const double price =
                item.contains("prix") && item["prix"].is_number() ? item["prix"].get<double>() : 0;
            const double need = item.contains("xp_required") && item["xp_required"].is_number()
                                    ? item["xp_required"].get<double>()
                                    : 0;
            // With 120 XP, a free item that needs 100 is granted and one that needs 150 is not; an
            // item with a price is skipped at any XP.
            if (price != 0 || need > xp) continue;
            const std::string key = CosmeticStore::key(category, item["id"].get<std::string>());
            // The search keeps each key single when apply runs twice in a run, for the cache and
            // then for the download.
            if (std::find(owned.begin(), owned.end(), json(key)) == owned.end()) owned.push_back(key);
        }
    }
    // 3. Market players follow the new catalogue; the effective players are rebuilt.
    club.update_market_definitions();
    // 4.
    if (host_.refresh_portraits) host_.refresh_portraits(club.catalogue["players"]);
    // 5.
    if (host_.league_layout_order)
        *host_.league_layout_order =
            configuration.contains("layouts") ? configuration["layouts"] : json::array();
    // 6. Exactly eight names of at most 24 characters.
    if (configuration.contains("opponents")) {
        const json& names = configuration["opponents"];
        // The whole list is checked before the old names are cleared, so a bad list leaves them in
        // place and apply still succeeds. Length is counted in code points: 24 accented letters
        // pass although they take 48 bytes in UTF-8.
        bool fits = names.size() == 8;
        for (const json& n : names)
            fits = fits && n.is_string() &&
                   QString::fromStdString(n.get<std::string>()).toStdU32String().size() <= 24;
        if (fits) {
            Progression::OPPONENTS.clear();
            for (const json& n : names)
                Progression::OPPONENTS.push_back(n.get<std::string>());
        }
    }
    // 7.
    if (host_.club_changed) host_.club_changed();
    return true;
}

void GameConfiguration::setup(Host host, const std::string& origin) {
    host_ = std::move(host);
    seed_ = Catalogue::read_packed();
    const auto cache = cache_path();
    std::string text;
    if (!cache.empty() && files::read_text(cache, text, MAX_BYTES)) {
        const json cached = files::parse_json(text);
        if (!cached.is_discarded()) apply(cached);
    }
    fetch_once(*http_, origin + PATH, TIMEOUT_MS, MAX_BYTES, answered,
               [this](int status, const QByteArray& body) { handle(status, body); });
}

void GameConfiguration::handle(int status, const QByteArray& body) {
    if (status != 200) return;
    const json value = json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    // Parsing without exceptions yields a discarded value for malformed text, which ends here like
    // a refused configuration.
    if (value.is_discarded() || !acceptable(value, seed_)) return;
    // Neither applied nor cached while a match runs or the workshop is open.
    if (host_.busy && host_.busy()) return;
    if (!apply(value)) return;
    const auto cache = cache_path();
    // The cache receives the body as downloaded, not the merged catalogue, so the next start
    // checks and merges it again with its own packed seed.
    if (!cache.empty())
        files::replace_file(cache, std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
}

} // namespace velkora
