/*
 * Fetches the release manifest, holds a newer release and walks the player through download and
 * installation. check() fills `release` from a callback, and tick() later turns it into an offer
 * once no match or modal is in the way. The main button then leads to download() or install(),
 * depending on `downloading`. While that flag is set, tick() polls the bridge and poll() rewrites
 * the shared `offer`, which refresh() shows.
 */
#include "online/game_update.h"

#include "online/net_settings.h"
#include "online/release_fetch.h"
#include "online/update_manifest.h"
#include "platform/net/http_client.h"

namespace velkora {

using json = nlohmann::json;

GameUpdate::GameUpdate(UpdaterShell& shell, GameUpdateBridge* bridge, SystemBrowser* browser, QObject* parent)
    : QObject(parent), origin(NetSettings::game_api_origin()), current_code(update::current_code()), shell_(shell),
      bridge_(bridge), browser_(browser), http_(new HttpClient(this)) {}

GameUpdate::~GameUpdate() = default;

void GameUpdate::setup() {
    check(false);
}

void GameUpdate::check(bool manual) {
    // `checking` stays set until the callback runs, so a second check does nothing and tick()
    // opens no offer meanwhile.
    if (checking || current_code <= 0) return;
    release = json::object();
    checking = true;
    fetch_release(*http_, origin, timeout_ms, this, [this, manual](const ReleaseFetch& f) {
        checking = false;
        switch (f.outcome) {
        case ReleaseFetch::Outcome::NotStarted:
            return report(manual, "Vérification indisponible. Vérifie ta connexion Internet.");
        case ReleaseFetch::Outcome::NoAnswer:
            return report(manual, "Vérification indisponible. Réessaie avec Internet.");
        case ReleaseFetch::Outcome::Invalid:
            return report(manual, "Réponse de mise à jour invalide. Réessaie plus tard.");
        case ReleaseFetch::Outcome::Ok:
            break;
        }
        if (!update::valid_android_release(f.manifest, current_code, origin))
            return report(manual, "Tu utilises la dernière version disponible.");
        release = f.manifest;
        // Only a manual check clears the latch, so the player can see an offer again after having
        // put it off.
        if (manual) offered = false;
    }, public_key);
}

// Automatic checks stay silent. A manual one gets a toast during a match, and nothing when another
// modal is already open.
void GameUpdate::report(bool manual, const std::string& text) {
    if (!manual) return;
    if (shell_.match_running()) return shell_.toast(text);
    if (shell_.modal_open()) return;
    shell_.open_report(text);
}

void GameUpdate::tick(double dt) {
    if (!checking && !release.empty() && !offered && !shell_.match_running() && !shell_.modal_open() &&
        shell_.terms_accepted())
        open_offer();
    if (!downloading) return;
    poll_elapsed_ += dt;
    // The small tolerance absorbs rounding: ten frames of 0.05 s add up to 0.49999999999999994,
    // which would otherwise miss the 0.5 s poll by one frame.
    if (poll_elapsed_ + 1e-9 < STATUS_PERIOD) return;
    poll_elapsed_ = 0;
    poll();
}

void GameUpdate::open_offer() {
    offered = true;
    offer = UpdateOffer{};
    offer.title = "MISE À JOUR DISPONIBLE";
    const json v = release.value("version", json(""));
    offer.paragraph = "Version " + (v.is_string() ? v.get<std::string>() : v.dump()) +
                      ". Tes équipes et tes sauvegardes seront conservées. Android demande une confirmation "
                      "pour installer la nouvelle version.";
    offer.main = {"METTRE À JOUR", !downloading};
    offer.second = {"PLUS TARD", true};
    shell_.open_offer(offer);
}

void GameUpdate::refresh() {
    if (shell_.offer_open()) shell_.refresh_offer(offer);
}

void GameUpdate::press_main() {
    if (downloading) install();
    else download();
}

void GameUpdate::press_later() {
    if (shell_.offer_open()) shell_.close_modal();
}

void GameUpdate::download() {
    if (release.empty()) return;
    const std::string url = release.value("url", "");
    // Without a bridge the browser takes over, and `downloading` stays false because there is no
    // status to poll.
    if (!bridge_) {
        if (browser_) browser_->open_url(url);
        return;
    }
    const std::string answer = bridge_->download(url, release.value("sha256", ""),
                                                 static_cast<long long>(release.value("code", 0.0)));
    if (answer == "error") {
        offer.status = "Téléchargement indisponible. Réessaie avec Internet.";
        return refresh();
    }
    // From here the main button means install(), so it is disabled until poll() sees "ready" or
    // "error".
    downloading = true;
    install_requested = false;
    poll_elapsed_ = 0;
    offer.main.enabled = false;
    refresh();
}

void GameUpdate::poll() {
    const std::string s = bridge_->status();
    if (s == "downloading") {
        offer.status = "Téléchargement de la mise à jour…";
    } else if (s == "checking") {
        offer.status = "Vérification du fichier…";
    } else if (s == "ready") {
        offer.status = "Prête. Android te demandera de confirmer l’installation.";
        offer.main = {"INSTALLER LA MISE À JOUR", true};
    } else if (s == "error") {
        offer.status = "Téléchargement interrompu. Tu peux réessayer.";
        offer.main = {"RÉESSAYER", true};
        // Clearing the flag stops the polling and sends the next press of the main button back to
        // download().
        downloading = false;
    } else {
        offer.status = "Préparation…";
    }
    refresh();
    // "ready" comes back at each poll, so `install_requested` limits the automatic start to one
    // per download. During a match or with the offer closed it waits for a later poll; the button
    // still allows further tries by hand.
    if (s == "ready" && !install_requested && !shell_.match_running() && shell_.offer_open()) {
        install_requested = true;
        install();
    }
}

void GameUpdate::install() {
    if (!bridge_) return;
    const std::string s = bridge_->install();
    if (s == "permission")
        offer.status = "Autorise Velkora à installer ses mises à jour, reviens ici puis touche Installer.";
    else if (s == "error")
        offer.status = "Installation indisponible. Réessaie ou télécharge depuis le site.";
    else if (s == "installing")
        offer.status = "Confirme Mettre à jour dans la fenêtre Android.";
    refresh();
}

} // namespace velkora
