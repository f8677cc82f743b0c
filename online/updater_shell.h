#pragma once
// What both updaters need of the application shell, and the offer modal they describe. The shell
// draws the modal from `UpdateOffer` and sends its two buttons back to the updater.
#include <functional>
#include <string>

namespace velkora {

struct UpdateButton {
    std::string text;
    bool enabled = true;
};

struct UpdateOffer {
    std::string title;
    std::string paragraph;
    std::string status;
    UpdateButton main;   // "METTRE À JOUR", "TÉLÉCHARGER LA MISE À JOUR", ...
    UpdateButton second; // "PLUS TARD" / "CONTINUER À JOUER": closes the modal
};

class UpdaterShell {
public:
    virtual ~UpdaterShell() = default;
    virtual bool match_running() const = 0;
    virtual bool modal_open() const = 0;
    virtual bool terms_accepted() const = 0;
    // A network lobby waits or an online room is in use.
    virtual bool network_in_use() const = 0;
    virtual void toast(const std::string& text) = 0;
    // Opens the offer modal (replacing any modal); `refresh_offer` redraws it from the same record.
    virtual void open_offer(const UpdateOffer& offer) = 0;
    virtual void refresh_offer(const UpdateOffer& offer) = 0;
    // True while the modal opened by open_offer is the open one.
    virtual bool offer_open() const = 0;
    virtual void close_modal() = 0;
    // The report modal "MISES À JOUR" with `message` and a "RETOUR" button that closes it.
    virtual void open_report(const std::string& message) = 0;
    virtual void save_preferences() = 0;
};

} // namespace velkora
