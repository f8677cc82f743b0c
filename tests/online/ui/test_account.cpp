// The login forms, the account view, the synchronisation view and the team catalogue with its
// player choice and photos, against the test API.
#include <QCheckBox>

#include "page_fixture.h"
#include "shell/action_tag.h"
#include "shell/picture_view.h"

namespace velkora::test {
namespace {

TEST_F(OnlinePage, LoginFormsRefuseIncompleteEntriesBeforeAnyRequest) {
    signed_in("");
    OnlineUi* p = open("teams"); // signed out: the club-account form
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(shows("MON COMPTE VELKORA TEAM"));
    const struct {
        const char* id;
        const char* password;
        const char* status;
    } rows[] = {{"", "secret", "Renseigne ton e-mail ou pseudo et ton mot de passe."},
                {"alice", "", "Renseigne ton e-mail ou pseudo et ton mot de passe."},
                {"alice", "mot-de-passe-a", "Utilise l’adresse e-mail de ton compte Velkora Team."}};
    // The third row has valid credentials but a handle where this form wants an e-mail. No settle
    // follows the press, so the refusal must be set within the press itself.
    for (const auto& r : rows) {
        field(QStringLiteral("E-mail de mon compte Velkora Team"))->setText(QString::fromUtf8(r.id));
        field(QStringLiteral("Mot de passe de mon compte Velkora"))->setText(QString::fromUtf8(r.password));
        ASSERT_TRUE(press(QStringLiteral("ME CONNECTER")));
        EXPECT_EQ(status(), r.status) << r.id;
    }
    // The registration form wants the terms ticked.
    ASSERT_TRUE(press(QStringLiteral("RETOUR À LA CONNEXION DU JEU")));
    ASSERT_TRUE(press(QStringLiteral("CRÉER UN COMPTE GRATUIT")));
    field(QStringLiteral("Pseudo public"))->setText(QStringLiteral("zoe"));
    // 14 characters pass the minimum of 10, so the unticked terms are all that is left to refuse.
    field(QStringLiteral("Mot de passe · 10 caractères minimum"))->setText(QStringLiteral("mot-de-passe-z"));
    ASSERT_TRUE(press(QStringLiteral("CRÉER MON COMPTE")));
    EXPECT_EQ(status(), "Coche l’acceptation des conditions du jeu.");
    // The log was cleared by signed_in, so zero covers the four refused submissions above.
    EXPECT_EQ(requests("/login") + requests("/register"), 0);
}

TEST_F(OnlinePage, APendingRegistrationKeepsTheFormAndStartsNoSync) {
    signed_in("");
    open();
    ASSERT_TRUE(press(QStringLiteral("CRÉER UN COMPTE GRATUIT")));
    // The answer holds only a pending flag and a message, no token, so there is no session to sync
    // with. It has to be in place before the form is sent.
    server.fault("/register", "json",
                 {{"body", {{"pending", true}, {"message", "Confirme ton e-mail pour activer ton compte."}}}});
    field(QStringLiteral("Pseudo public"))->setText(QStringLiteral("zoe"));
    field(QStringLiteral("Mot de passe · 10 caractères minimum"))->setText(QStringLiteral("mot-de-passe-z"));
    // Only the terms box is ticked, picked by its label; other boxes on the form stay as they are.
    for (QCheckBox* c : page()->column()->findChildren<QCheckBox*>())
        if (c->text() == QStringLiteral("J’accepte les conditions du jeu")) c->setChecked(true);
    ASSERT_TRUE(press(QStringLiteral("CRÉER MON COMPTE")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(status(), "Confirme ton e-mail pour activer ton compte.");
    EXPECT_TRUE(shows("CRÉER MON COMPTE"));
    EXPECT_EQ(requests("/account/save"), 0);
    // Index 0 is the first request since signed_in cleared the log, so nothing was asked before
    // the registration.
    const json body = server.log()[0];
    EXPECT_EQ(body.value("path", ""), "/register");
}

TEST_F(OnlinePage, SigningInFromTheAccountViewSyncsAndComesBackToIt) {
    signed_in("");
    open("account");
    EXPECT_TRUE(shows("MODE INVITÉ · Joue librement. Connecte-toi pour retrouver tes sauvegardes et tes amis sur "
                      "plusieurs appareils."));
    // The same label serves twice: here it opens the form from the guest view, and below it
    // submits that form.
    ASSERT_TRUE(press(QStringLiteral("ME CONNECTER")));
    // The spaces and the capital must not matter: the sign-in still has to find the account alice.
    field(QStringLiteral("E-mail ou pseudo"))->setText(QStringLiteral("  Alice "));
    QLineEdit* pw = field(QStringLiteral("Mot de passe de mon compte Velkora"));
    pw->setText(QStringLiteral("mot-de-passe-a"));
    ASSERT_TRUE(press(QStringLiteral("ME CONNECTER")));
    ASSERT_TRUE(settle(20000));
    EXPECT_FALSE(game->online->client->token.empty());
    EXPECT_TRUE(shows("MON COMPTE"));
    EXPECT_NE(button(QStringLiteral("SAUVEGARDE ET SYNCHRONISATION")), nullptr);
    EXPECT_GE(requests("/account/save"), 1);
    // The password is nowhere but in the login request.
    EXPECT_EQ(read_all(folder / "online-session.json").find("mot-de-passe-a"), std::string::npos);
    // Settings belong to the club screen: disabled until it registers its action, then they open.
    EXPECT_FALSE(button(QStringLiteral("PARAMÈTRES · SON ET AFFICHAGE"))->isEnabled());
    int opened = 0;
    ActionTag::set(game.get(), QStringLiteral("show_settings"), [&opened] { ++opened; });
    // The view is opened again because the button was disabled when drawn before the action
    // existed.
    open("account");
    ASSERT_TRUE(button(QStringLiteral("PARAMÈTRES · SON ET AFFICHAGE"))->isEnabled());
    ASSERT_TRUE(press(QStringLiteral("PARAMÈTRES · SON ET AFFICHAGE")));
    EXPECT_EQ(opened, 1);
}

TEST_F(OnlinePage, TheConsentStepShowsOnlyWhenTheServerAsksForIt) {
    signed_in();
    open("account");
    // times 1 makes only the first save fail with 428, so the save that follows consent gets the
    // server's real answer and the status can end on up to date.
    server.fault("/account/save", "answer",
                 {{"status", 428}, {"body", R"({"error":"Accepte les conditions du jeu."})"},
                  {"type", "application/json"}, {"times", 1}});
    ASSERT_TRUE(press(QStringLiteral("SAUVEGARDE ET SYNCHRONISATION")));
    ASSERT_TRUE(settle(20000));
    // Terms not accepted on this device: the consent step.
    ASSERT_NE(button(QStringLiteral("ACCEPTER ET CONTINUER")), nullptr);
    // Pressing with the box unticked is refused on the page. The single consent request counted
    // below shows that this press sent none.
    ASSERT_TRUE(press(QStringLiteral("ACCEPTER ET CONTINUER")));
    EXPECT_EQ(status(), "Coche l’acceptation des conditions.");
    for (QCheckBox* c : page()->column()->findChildren<QCheckBox*>()) c->setChecked(true);
    ASSERT_TRUE(press(QStringLiteral("ACCEPTER ET CONTINUER")));
    ASSERT_TRUE(settle(20000));
    EXPECT_EQ(requests("/account/consent"), 1);
    EXPECT_EQ(status(), "Tout est à jour.");
}

TEST_F(OnlinePage, UntickingEveryPlayerImportsFiveFillers) {
    signed_in();
    open("teams");
    EXPECT_TRUE(shows("ÉQUIPES VELKORA"));
    EXPECT_TRUE(shows("Les Vagues de Rodu"));
    ASSERT_TRUE(press(QStringLiteral("VOIR CETTE ÉQUIPE")));
    ASSERT_TRUE(settle());
    const QList<QCheckBox*> boxes = page()->column()->findChildren<QCheckBox*>();
    // A choice starts with every box ticked, so leaving players out takes an explicit untick.
    ASSERT_EQ(boxes.size(), 4u);
    for (QCheckBox* c : boxes)
        EXPECT_TRUE(c->isChecked());
    for (QCheckBox* c : boxes)
        c->setChecked(false);
    ASSERT_TRUE(press(QStringLiteral("AJOUTER À MES ÉQUIPES")));
    ASSERT_TRUE(settle());
    ASSERT_FALSE(game->feed.empty());
    EXPECT_EQ(game->feed[0], "Équipe ajoutée. Ton autre équipe est conservée dans Mes équipes.");
    // The source team is recorded even though none of its players was kept.
    EXPECT_EQ(game->ravu.state["game_source"], json({{"slug", "les-vagues"}, {"id", "t1"}}));
    // Five game players, none linked to a real one.
    EXPECT_EQ(game->ravu.state["ravu_player_ids"], json::array({"", "", "", "", ""}));
}

TEST_F(OnlinePage, AWithdrawnAuthorisationReopensTheChoice) {
    signed_in();
    open("teams");
    ASSERT_TRUE(press(QStringLiteral("VOIR CETTE ÉQUIPE")));
    ASSERT_TRUE(settle());
    // Ilia Voss withdraws before the press.
    json changed = json::parse(R"({"teams":[{"id":"t1","slug":"les-vagues","name":"Les Vagues de Rodu","code":"VAG",
        "players":[{"id":"v2","name":"Maro Kell","position":"Dorito avant","photo":""}]}]})");
    // Set after the choice was drawn with more players, so the page can learn of the change only
    // by reading the catalogue again at the press. Only one player is left in it, hence the single
    // box below.
    server.fault("/ravu/catalog", "json", {{"body", changed}, {"times", 2}});
    ASSERT_TRUE(press(QStringLiteral("AJOUTER À MES ÉQUIPES")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(status(), "Une autorisation a changé. Revois ta sélection.");
    EXPECT_EQ(page()->column()->findChildren<QCheckBox*>().size(), 1u);
    // Holds both when the key is absent and when it is null: nothing was imported.
    EXPECT_TRUE(game->ravu.state.value("game_source", json()).is_null());
}

TEST_F(OnlinePage, PhotosLoadTwoAtATimeAndALeftChoiceDropsTheRest) {
    signed_in();
    open("teams");
    for (const char* name : {"ilia-voss.png", "maro-kell.png", "sena-drau.jpg"})
        server.fault(std::string("/ravu/photo/") + name, "answer",
                     {{"status", 200}, {"hex", ""}, {"delay_ms", 500}});
    ASSERT_TRUE(press(QStringLiteral("VOIR CETTE ÉQUIPE")));
    // 250 ms plus at most about 100 ms stays under the 500 ms delay of each photo, so the first
    // two are still running and the third has not been asked for. A longer wait here would let it
    // start.
    pump_ms(250);
    settle(100);
    EXPECT_LE(page()->photo_running, 2);
    EXPECT_EQ(page()->photo_requests, 2);
    // Leaving the choice: the third is never asked for.
    page()->faq();
    // Long enough for both delayed answers to arrive, so a third request would have had its chance
    // to show.
    pump_ms(1500);
    EXPECT_EQ(page()->photo_requests, 2);
    EXPECT_EQ(page()->photo_running, 0);
    server.api("GET", "/ravu/photo/sena-drau.jpg", nullptr, token); // uses up the unasked photo's fault
    // Without faults every photo, PNG or JPEG, arrives and is shown at 128 x 128.
    game.reset();
    signed_in();
    open("teams");
    ASSERT_TRUE(press(QStringLiteral("VOIR CETTE ÉQUIPE")));
    ASSERT_TRUE(settle());
    // settle watches the page's busy flag and the client's requests, not photo_running, so photos
    // get extra time.
    pump_ms(800);
    int shown = 0;
    for (PictureView* v : page()->column()->findChildren<PictureView*>())
        shown += v->imported() && v->image().size() == QSize(128, 128);
    EXPECT_EQ(shown, 3);
}

} // namespace
} // namespace velkora::test
