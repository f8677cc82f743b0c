// The login form, the registration form and the club-account form, and account recovery.
#include <QCheckBox>
#include <QLineEdit>

#include "online/game_social.h"
#include "online/game_terms.h"
#include "online/online.h"
#include "online/ui/online_ui.h"
#include "shell/main.h"

namespace velkora {

// One builder for three forms: registration, club account and plain sign-in. register_form is
// tested first, so it wins if both flags are set. The submit button checks the fields, sends one
// request and passes a success on to after_login().
void OnlineUi::login(bool register_form, bool ravu_account) {
    // 1.
    clear();
    set_status(QString());
    heading(register_form  ? QStringLiteral("CRÉER MON COMPTE")
            : ravu_account ? QStringLiteral("MON COMPTE VELKORA TEAM")
                           : QStringLiteral("RETROUVER MES AMIS"));
    // 2.
    GameSocial* social = game_.online ? game_.online->social.data() : nullptr;
    // The code is only announced here. It stays pending until the refresh() that follows a
    // successful login hands it to accept_pending().
    if (social && !social->pending.empty())
        paragraph(QStringLiteral("Ton invitation est conservée. Connecte-toi pour retrouver automatiquement ton ami."));
    // 3.
    paragraph(ravu_account ? QStringLiteral("Connecte-toi ici avec l’e-mail et le mot de passe de ton compte Velkora "
                                            "Team. Tu restes dans le jeu, sans créer un deuxième compte.")
                           : QStringLiteral("Un compte de jeu gratuit pour Windows et Android. Tu peux aussi utiliser ton "
                                            "compte Velkora Ravu."));
    // 4.
    QLineEdit* identifier = register_form  ? field(QStringLiteral("Pseudo public"), false, 24)
                            : ravu_account ? field(QStringLiteral("E-mail de mon compte Velkora Team"), false, 200)
                                           : field(QStringLiteral("E-mail ou pseudo"), false, 200);
    if (ravu_account) identifier->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // 5.
    QLineEdit* name = nullptr;
    // This and name stay null outside registration. The pointers made from them below are then
    // null too, and the submit code tests for that.
    QLineEdit* email = nullptr;
    if (register_form) {
        name = field(QStringLiteral("Ton nom dans le jeu"));
        email = field(QStringLiteral("E-mail (privé)"));
        email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    }
    // 6.
    QLineEdit* password =
        field(register_form ? QStringLiteral("Mot de passe · 10 caractères minimum")
                            : QStringLiteral("Mot de passe de mon compte Velkora"),
              true, 200);
    // These hints ask the on-screen keyboard not to store the text or suggest words from it, which
    // the password echo mode alone does not guarantee on a touch device.
    password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    password->setObjectName(QStringLiteral("Password"));
    QCheckBox* reveal = check(QStringLiteral("Voir le mot de passe"));
    QPointer<QLineEdit> pw(password);
    // Changes how the text is drawn, not the text itself, so it can be switched while typing.
    connect(reveal, &QCheckBox::toggled, this, [pw](bool on) {
        if (pw) pw->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    // 7.
    paragraph(QStringLiteral("Ta connexion reste enregistrée sur cet appareil. Utilise le mot de passe Velkora Ravu, "
                             "pas celui de ta messagerie."));
    // 8.
    QCheckBox* terms = nullptr;
    QCheckBox* news = nullptr;
    if (register_form) {
        action(QStringLiteral("LIRE LES CONDITIONS DU JEU"), [this] { show_document(); });
        terms = check(QStringLiteral("J’accepte les conditions du jeu"));
        news = check(QStringLiteral("Recevoir les actualités (facultatif)"));
    }
    // 9.
    QPointer<QLineEdit> idf(identifier), nf(name), ef(email);
    QPointer<QCheckBox> tf(terms), newsf(news);
    action(register_form ? QStringLiteral("CRÉER MON COMPTE") : QStringLiteral("ME CONNECTER"),
           [this, register_form, ravu_account, idf, nf, ef, pw, tf, newsf] {
               if (!idf || !pw) return;
               // The identifier is trimmed here and lowered in the request: " Ana " is sent as
               // "ana". The password is taken exactly as typed, since a space may belong to it.
               const QString id = idf->text().trimmed();
               const std::string pass = pw->text().toStdString();
               // 9.1
               if (id.isEmpty() || pass.empty()) {
                   set_status(QStringLiteral("Renseigne ton e-mail ou pseudo et ton mot de passe."));
                   return;
               }
               // A plain test for "@" that stops a nickname before any request goes out; the
               // ordinary form takes both kinds of identifier.
               if (ravu_account && !id.contains(QLatin1Char('@'))) {
                   set_status(QStringLiteral("Utilise l’adresse e-mail de ton compte Velkora Team."));
                   return;
               }
               // An absent box counts as not ticked, so registration cannot pass this point
               // without consent.
               if (register_form && !(tf && tf->isChecked())) {
                   set_status(QStringLiteral("Coche l’acceptation des conditions du jeu."));
                   return;
               }
               // 9.2
               busy = true;
               set_status(register_form ? QStringLiteral("Création du compte en cours…")
                                        : QStringLiteral("Connexion en cours…"));
               // 9.3 The password goes only into this request.
               json body = {{"handle", id.toLower().toStdString()}, {"password", pass}};
               if (register_form) {
                   body["name"] = nf ? nf->text().toStdString() : std::string();
                   body["email"] = ef ? ef->text().toStdString() : std::string();
                   // A constant is correct because the ticked box was required above. The version
                   // sent beside it tells the server which text was accepted.
                   body["terms"] = true;
                   body["termsVersion"] = GameTerms::VERSION;
                   // Optional: a box left empty, or no longer there, means false and does not hold
                   // up the registration.
                   body["newsletter"] = newsf && newsf->isChecked();
               }
               call(register_form ? "/register" : "/login", body, [this, pw](const json& r) {
                   busy = false;
                   // 9.4
                   if (!message(r)) return;
                   // The request succeeded but there is no session yet. The server's message is
                   // shown, the form stays, and after_login() is not run.
                   if (r.value("pending", false) == true) {
                       set_status(QString::fromStdString(r.value("message", std::string())));
                       return;
                   }
                   // 9.5
                   if (pw) pw->clear();
                   after_login();
               });
           },
           true);
    // 10.
    if (register_form)
        action(QStringLiteral("J’AI DÉJÀ UN COMPTE"), [this] { login(); });
    else
        action(QStringLiteral("CRÉER UN COMPTE GRATUIT"), [this] { login(true); });
    // 11.
    if (ravu_account)
        action(QStringLiteral("RETOUR À LA CONNEXION DU JEU"), [this] { login(); });
    else
        action(QStringLiteral("UTILISER MON COMPTE VELKORA RAVU"), [this] { login(false, true); });
    // 12.
    action(QStringLiteral("MOT DE PASSE OUBLIÉ / CONFIRMATION"), [this] { recover_account(); });
}

// Brings the cloud save in step after a sign-in, then opens the page the player was heading for.
// busy is held during the synchronisation, while the form is still shown.
void OnlineUi::after_login() {
    if (client_) account = client_->user;
    busy = true;
    set_status(QStringLiteral("Connexion réussie · synchronisation…"));
    if (!client_) return;
    QPointer<OnlineUi> self(this);
    client_->ensure_cloud(false, [self](const json& sync) {
        if (!self) return;
        // Has to precede the page change, because refresh() does nothing while busy is set.
        self->busy = false;
        // Copied again, since the user record may have changed during the synchronisation.
        self->account = self->client_ ? self->client_->user : json::object();
        GameSocial* social = self->game_.online ? self->game_.online->social.data() : nullptr;
        const bool pending = social && !social->pending.empty();
        // A failed synchronisation does not undo the login. Its text waits in hub_note until a
        // page is there to show it.
        if (Online::failed(sync))
            self->hub_note = sync.value("error", std::string(Online::INVALID));
        // A pending invitation beats the chosen section: with "teams" open and a code waiting, the
        // hub comes first because refresh() is what accepts the code. Without one, "account" and
        // "teams" open their own pages and everything else leads to the hub.
        if (pending || self->section == "friends" || (self->section != "account" && self->section != "teams"))
            self->refresh();
        else if (self->section == "account")
            self->account_screen();
        else
            self->game_catalog();
        // In the friends section, or with an invitation waiting, show_hub() displays the note once
        // its lists have arrived. For the account and teams pages it is written here, after the
        // page is built, and cleared so that it appears once.
        if (Online::failed(sync) && !self->hub_note.empty() && !(pending || self->section == "friends")) {
            self->set_status(QString::fromStdString(self->hub_note));
            self->hub_note.clear();
        }
    });
}

void OnlineUi::recover_account() {
    clear();
    heading(QStringLiteral("RETROUVER MON COMPTE"));
    QLineEdit* email = field(QStringLiteral("Adresse e-mail"));
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    QPointer<QLineEdit> ef(email);
    // Shared by both buttons, which differ only in the path. Each holds its own copy, so it
    // outlives this method.
    auto send = [this, ef](const std::string& path) {
        if (!ef) return;
        busy = true;
        call(path, {{"email", ef->text().toStdString()}}, [this](const json& r) {
            busy = false;
            // On success the server's own wording is shown; if it sends none, the status becomes
            // empty. The form stays open, so the other request can still be made.
            if (message(r)) set_status(QString::fromStdString(r.value("message", std::string())));
        });
    };
    action(QStringLiteral("NOUVEAU MOT DE PASSE"), [send] { send("/account/forgot"); }, true);
    action(QStringLiteral("RENVOYER LA CONFIRMATION"), [send] { send("/account/resend"); });
    action(QStringLiteral("RETOUR"), [this] { login(); });
}

} // namespace velkora
