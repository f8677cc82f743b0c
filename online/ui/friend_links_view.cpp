// Sharing the account's friend link, pasting a received one, and the public-name editor.
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

#include "online/game_social.h"
#include "online/online.h"
#include "online/ui/online_ui.h"
#include "shell/main.h"

namespace velkora {

// Asks the server for a link and hands it to GameSocial::share(), whose result picks the status
// text. busy stays set from the request until its answer, and is released before message() is
// tested so that a refused request does not leave the screen locked.
void OnlineUi::share_link() {
    busy = true;
    call("/friends/link", json::object(), [this](const json& r) {
        busy = false;
        if (!message(r)) return;
        // An answer without a string "url" stores an empty last_link, so a link from an earlier
        // call is not kept by mistake.
        last_link = r.contains("url") && r["url"].is_string() ? r["url"].get<std::string>() : std::string();
        GameSocial* social = game_.online ? game_.online->social.data() : nullptr;
        const bool shared = social && social->share(last_link);
        set_status(shared ? QStringLiteral("Choisis ton application pour partager le lien. Valable 7 jours.")
                          : QStringLiteral("Lien copié : colle-le dans la messagerie de ton choix. Valable 7 jours."));
    });
}

void OnlineUi::paste_link() {
    clear();
    heading(QStringLiteral("AJOUTER MON AMI"));
    QLineEdit* link = field(QStringLiteral("Lien reçu"));
    if (auto* clip = QGuiApplication::clipboard()) {
        const QString text = clip->text();
        // The field is prefilled only when link_code() finds a code in the clipboard, so unrelated
        // copied text stays out of the form.
        if (!GameSocial::link_code(text.toStdString()).empty()) link->setText(text);
    }
    // The button's lambda can outlive the field. QPointer turns null when the widget is deleted,
    // and the lambda then takes the same path as for an invalid link.
    QPointer<QLineEdit> lf(link);
    action(QStringLiteral("AJOUTER MON AMI"), [this, lf] {
        const std::string code = lf ? GameSocial::link_code(lf->text().toStdString()) : std::string();
        if (code.empty()) {
            set_status(QStringLiteral("Ce lien d’ami n’est pas valide."));
            return;
        }
        if (GameSocial* social = game_.online ? game_.online->social.data() : nullptr) social->receive(code);
        refresh();
    }, true);
    action(QStringLiteral("RETOUR"), [this] { refresh(); });
}

void OnlineUi::name_editor() {
    clear();
    heading(QStringLiteral("MON PSEUDO PUBLIC"));
    paragraph(QStringLiteral("Le nom que tes amis voient. Ton compte et ton e-mail restent les mêmes."));
    QLineEdit* name = field(QStringLiteral("Nouveau pseudo"), false, 24);
    const std::string current = account.is_object() && account.contains("displayName") && account["displayName"].is_string()
                                    ? account["displayName"].get<std::string>()
                                    : std::string();
    // rfind with position 0 is a prefix test: "velkora-12" leaves the field blank, while
    // "ana-velkora-" is offered for editing.
    if (current.rfind("velkora-", 0) != 0) name->setText(QString::fromStdString(current));
    QPointer<QLineEdit> nf(name);
    action(QStringLiteral("VALIDER"), [this, nf] {
        if (!nf) return;
        busy = true;
        call("/profile/public", {{"displayName", nf->text().toStdString()}}, [this](const json& r) {
            // Must come before refresh(), which returns at once while busy is set.
            busy = false;
            if (!message(r)) return;
            if (client_ && r.contains("displayName") && r["displayName"].is_string()) {
                // The name is taken from the answer, not from the field, then saved with the
                // session and copied to account, where the hub heading reads it.
                client_->user["displayName"] = r["displayName"];
                client_->save_session();
                account = client_->user;
            }
            refresh();
        });
    }, true);
    action(QStringLiteral("RETOUR"), [this] { refresh(); });
}

} // namespace velkora
