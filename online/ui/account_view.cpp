// The account view, the FAQ, the synchronisation view with its consent step, and the terms document.
#include <QCheckBox>
#include <QLabel>

#include "engine/data.h"
#include "online/game_terms.h"
#include "online/online.h"
#include "online/ui/online_ui.h"
#include "platform/files/json_text.h"
#include "platform/files/save_file.h"
#include "platform/qt/canvas.h"
#include "platform/qt/logical.h"
#include "shell/action_tag.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/touch_scroller.h"

namespace velkora {

// Builds the page for a guest or a signed-in player. The section is set first, because the profile
// reply at the end compares it to decide whether its page is still showing.
void OnlineUi::account_screen() {
    // 1.
    section = "account";
    clear();
    heading(QStringLiteral("MON COMPTE"));
    const std::string club = game_.ravu.state.value("name", std::string());
    paragraph(QStringLiteral("CAPITAINE · ") + QString::fromStdString(club));
    // 2.
    Main* g = &game_;
    MenuButton* photo = action(QStringLiteral("MA PHOTO DE CAPITAINE"), [g] { g->open("captain_image"); });
    photo->setEnabled(game_.has_opener("captain_image"));
    // The settings belong to the club screen, which registers the "show_settings" action: shown
    // disabled until it is installed.
    MenuButton* settings =
        action(QStringLiteral("PARAMÈTRES · SON ET AFFICHAGE"), [g] { g->show_settings(); });
    settings->setEnabled(ActionTag::has(&game_, QStringLiteral("show_settings")));
    action(QStringLiteral("ÉQUIPES TEAM"), [g] { g->show_team_catalog("account"); }, true);
    // 3.
    if (!signed_in()) {
        // The guest page ends here, so the profile request further down is made only for a
        // signed-in player.
        paragraph(QStringLiteral("MODE INVITÉ · Joue librement. Connecte-toi pour retrouver tes sauvegardes et tes amis "
                                 "sur plusieurs appareils."));
        action(QStringLiteral("ME CONNECTER"), [this] { login(); }, true);
        action(QStringLiteral("CRÉER MON COMPTE"), [this] { login(true); });
        action(QStringLiteral("AIDE · QUESTIONS FRÉQUENTES"), [this] { faq(); });
        action(QStringLiteral("CONTACTER L’ÉDITEUR"), [this] { open_site(CONTACT_PATH); });
        return;
    }
    // 4.
    action(QStringLiteral("SAUVEGARDE ET SYNCHRONISATION"), [this] { cloud_menu(); }, true);
    // Changing the section also makes a profile reply still on its way fail its first test, so the
    // address is not added to the friends page.
    action(QStringLiteral("MES AMIS"), [this] {
        section = "friends";
        refresh();
    });
    action(QStringLiteral("CHANGER MON PSEUDO"), [this] { name_editor(); });
    action(QStringLiteral("MODIFIER MON MOT DE PASSE"), [this] { recover_account(); });
    action(QStringLiteral("AIDE · QUESTIONS FRÉQUENTES"), [this] { faq(); });
    action(QStringLiteral("CONTACTER L’ÉDITEUR"), [this] { open_site(CONTACT_PATH); });
    action(QStringLiteral("ME DÉCONNECTER"), [this] { logout(); });
    // 5.
    const int gen = generation;
    // The address arrives after the page is drawn. The section name cannot tell two visits to this
    // page apart, which is what the generation comparison is for. A failed reply, or one whose
    // email is not a string, leaves the page without the line and shows no error.
    call("/account/profile", nullptr, [this, gen](const json& r) {
        if (section != "account" || generation != gen || Online::failed(r)) return;
        if (!r.contains("email") || !r["email"].is_string()) return;
        QLabel* l = game_.paragraph(column(), QString::fromStdString(r["email"].get<std::string>()),
                                    QRectF(0, 0, 410, 22), 15, Main::MUTED);
        // QLabel guesses the text format by default; forcing plain text shows any markup in the
        // server's value literally.
        l->setTextFormat(Qt::PlainText);
        l->setObjectName(QStringLiteral("AccountEmail"));
        add(l, 22, 1);
    });
    first_view_loaded = true;
}

// Leaves section as it was, so when opened from the account page, a late profile reply is told
// apart by its generation and not by its section.
void OnlineUi::faq() {
    clear();
    heading(QStringLiteral("BESOIN D’UN COUP DE MAIN ?"));
    const std::pair<const char*, const char*> entries[] = {
        {"MON COMPTE TEAM",
         "Utilise le même e-mail et le même mot de passe Velkora. Le mot de passe de ta messagerie est différent."},
        {"MES SAUVEGARDES", "Connecte le même compte sur PC et Android : la progression se synchronise "
                            "automatiquement, sans choisir de sauvegarde."},
        {"MON ÉQUIPE", "Cinq joueurs sont alignés. Les joueurs du collectif restent disponibles sur le banc."},
        {"ÉQUIPEMENT",
         "Toucher une pièce permet de l’essayer sans l’acheter. Seul le bouton Acheter dépense tes crédits."},
        {"LA LIGUE", "Cinq manches par saison. Les deux premiers montent et le champion gagne une coupe."},
    };
    for (const auto& [h, p] : entries) {
        heading(QString::fromUtf8(h));
        paragraph(QString::fromUtf8(p));
    }
    action(QStringLiteral("LIRE LA FAQ DU SITE"), [this] { open_site(FAQ_PATH); });
    action(QStringLiteral("RETOUR À MON COMPTE"), [this] { account_screen(); });
}

// Starts a synchronisation and completes the page when the reply comes. The busy test at the top
// stops a second tap from clearing the page and sending another request while one is running.
void OnlineUi::cloud_menu() {
    // 1.
    if (busy) return;
    clear();
    heading(QStringLiteral("SYNCHRONISATION AUTOMATIQUE"));
    paragraph(QStringLiteral("Un compte Velkora, une progression sur PC et Android. Le jeu récupère et sauvegarde tes "
                             "données automatiquement, sans choix de sauvegarde."));
    // 2.
    set_status(QStringLiteral("Synchronisation en cours…"));
    busy = true;
    if (!client_) return;
    QPointer<OnlineUi> self(this);
    const int gen = generation;
    // The view may be destroyed before the reply, so self is tested before anything else. Busy is
    // released before the generation test: a reply for a page the player has left draws nothing,
    // but must still unlock the view.
    client_->ensure_cloud(true, [self, gen](const json& r) {
        if (!self) return;
        self->busy = false;
        if (self->generation != gen) return;
        // 3.
        if (Online::failed(r)) {
            self->message(r);
            // HTTP 428 means a precondition is required, here the player's consent, so the consent
            // controls are added under the error. A reply without a status reads as 0 and gets the
            // error alone.
            if (r.value("http_status", 0) == 428) self->consent_step();
        } else {
            // 4.
            self->set_status(QStringLiteral("Tout est à jour."));
            self->paragraph(QStringLiteral("La synchronisation reprend aussi automatiquement après une coupure "
                                           "Internet. Tes données restent disponibles sur cet appareil."));
        }
        // 5.
        self->action(QStringLiteral("ACTUALISER LA SYNCHRONISATION"), [self] { self->cloud_menu(); }, true);
        self->action(QStringLiteral("RETOUR À MON COMPTE"), [self] { self->account_screen(); });
    });
}

// Adds its controls to the page already showing instead of clearing it, so the error that led here
// stays visible above them.
void OnlineUi::consent_step() {
    action(QStringLiteral("LIRE LES CONDITIONS"), [this] { show_document(); });
    QCheckBox* box = check(QStringLiteral("J’accepte les conditions du jeu"));
    // The button's action can run after the page has been rebuilt, so the box is held by a pointer
    // that turns null on deletion. A vanished box counts as unticked and nothing is sent.
    QPointer<QCheckBox> bf(box);
    action(QStringLiteral("ACCEPTER ET CONTINUER"), [this, bf] {
        if (!bf || !bf->isChecked()) {
            set_status(QStringLiteral("Coche l’acceptation des conditions."));
            return;
        }
        busy = true;
        // The accepted version is sent with the consent, tying it to the terms this program shows.
        // The newsletter is sent as false, so accepting the terms does not subscribe the player.
        call("/account/consent", {{"terms", true}, {"termsVersion", GameTerms::VERSION}, {"newsletter", false}},
             [this](const json& r) {
                 // Busy has to be cleared before cloud_menu, which returns at once while it is
                 // set. The restarted synchronisation can come back to this step if the server
                 // answers 428 again.
                 busy = false;
                 if (message(r)) cloud_menu();
             });
    }, true);
}

void OnlineUi::show_document() {
    GameTerms::show_document(game_);
}

} // namespace velkora
