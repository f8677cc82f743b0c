// The friends hub, its cards and tabs, rooms, the search and the leaderboard against the test API.
#include "page_fixture.h"
#include "screens/experience_ui.h"

namespace velkora::test {
namespace {

// Plain rules called as static functions, so there is no fixture, server or page here.
TEST(OnlinePageRules, PublicNamesAndCups) {
    using json = nlohmann::json;
    // In order: spaces around the name are trimmed, an empty display name gives way to the handle,
    // two generated-looking names count as no name, and so does a player without either field. The
    // dump printed on failure tells which row broke.
    const std::pair<json, std::string> names[] = {
        {{{"displayName", "  Zoé  "}}, "Zoé"},
        {{{"displayName", ""}, {"handle", "zoe"}}, "zoe"},
        {{{"displayName", "velkora-1234"}}, "Pseudo non renseigné"},
        {{{"displayName", "ravu-77"}}, "Pseudo non renseigné"},
        {json::object(), "Pseudo non renseigné"},
    };
    for (const auto& [player, shown] : names)
        EXPECT_EQ(OnlineUi::public_name(player), shown) << player.dump();
    // Of these three values only 1 takes the singular; 0 is written like 2.
    EXPECT_EQ(OnlineUi::cups_text(0), "0 coupes");
    EXPECT_EQ(OnlineUi::cups_text(1), "1 coupe");
    EXPECT_EQ(OnlineUi::cups_text(2), "2 coupes");
}

TEST_F(OnlinePage, HubSortsFriendsAndRequestsIntoItsTabs) {
    signed_in();
    OnlineUi* p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(shows("Alice"));
    // A request sent by the account itself counts too.
    ASSERT_NE(button(QStringLiteral("Demandes · 2")), nullptr);
    ASSERT_NE(button(QStringLiteral("INVITER À JOUER")), nullptr);
    EXPECT_TRUE(shows("Bob"));
    // Dan must not appear on the tab that opens first, which holds Bob with the button to invite
    // him.
    EXPECT_FALSE(shows("Dan"));
    ASSERT_TRUE(press(QStringLiteral("Demandes · 2")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(p->friend_tab, "requests");
    EXPECT_TRUE(shows("Pseudo non renseigné")); // carla's placeholder name
    EXPECT_TRUE(shows("Demande reçue"));
    EXPECT_TRUE(shows("Invitation envoyée"));
    ASSERT_NE(button(QStringLiteral("EN ATTENTE")), nullptr);
    // The account cannot answer a request that it sent itself, so that row has a button that does
    // nothing.
    EXPECT_FALSE(button(QStringLiteral("EN ATTENTE"))->isEnabled());
    // Accepting carla moves her to the friends.
    ASSERT_TRUE(press(QStringLiteral("ACCEPTER")));
    ASSERT_TRUE(settle());
    // One of the two requests was accepted, and the one the account sent is still waiting: 2 - 1 =
    // 1.
    EXPECT_NE(button(QStringLiteral("Demandes · 1")), nullptr);
}

TEST_F(OnlinePage, AnAccountWithoutFriendsIsInvitedToAddSome) {
    signed_in("erin", "mot-de-passe-e");
    open();
    EXPECT_TRUE(shows("Ajoute un ami avec son pseudo ou partage ton lien pour jouer ensemble."));
    // The tab keeps its counter at zero instead of dropping it.
    EXPECT_NE(button(QStringLiteral("Demandes · 0")), nullptr);
}

TEST_F(OnlinePage, SignedOutTheFriendsSectionOpensTheLoginForm) {
    signed_in("");
    open();
    EXPECT_TRUE(shows("RETROUVER MES AMIS"));
    EXPECT_NE(button(QStringLiteral("ME CONNECTER")), nullptr);
}

TEST_F(OnlinePage, RoomsOfferAcceptOnlyToTheirGuest) {
    // Bob needs a token of his own, since the first invitation below is sent in his name. The
    // second one uses `token`, which belongs to the account signed in on the page.
    const std::string bob = server.login("bob", "mot-de-passe-b");
    signed_in();
    const json layout = game->selected_layout_record();
    const json ravu = {{"ids", json::array()}, {"name", "B"}, {"outfit", json::object()}};
    // bob invites alice; alice invites bob.
    ASSERT_EQ(server.api("POST", "/rooms/invite", {{"friend", ids["alice"]}, {"layout", layout}, {"ravu", ravu}}, bob)
                  .status,
              200);
    ASSERT_EQ(
        server.api("POST", "/rooms/invite",
                   {{"friend", ids["bob"]}, {"layout", layout}, {"ravu", ravu}, {"billes_comptees", true}}, token)
            .status,
        200);
    open();
    const std::vector<std::string> shown = texts();
    // A room is titled with the other player's name whoever sent the invitation, so both read the
    // same. What tells them apart is the button: accept where Alice is the guest, join or wait
    // where she is the host.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "PARTIE AVEC Bob"), 2);
    EXPECT_NE(button(QStringLiteral("ACCEPTER LA PARTIE")), nullptr);
    EXPECT_NE(button(QStringLiteral("REJOINDRE / ATTENDRE MON AMI")), nullptr);
    // Only the second invitation carries "billes_comptees". The one that leaves it out shows as
    // unlimited.
    EXPECT_TRUE(shows("Billes comptées · 760 par joueur"));
    EXPECT_TRUE(shows("Billes illimitées"));
}

TEST_F(OnlinePage, AnInvitationSendsAPlayableLayoutOrNothing) {
    signed_in();
    open();
    // A layout the room cannot check: nothing goes out.
    game->data.layouts[game->selected_layout]["plans"] = json::array();
    // The layout was spoilt in the game's own data after the page opened, so the refusal has to
    // come when the button is pressed. The request count of 0 shows that it happens before
    // anything is sent.
    ASSERT_TRUE(press(QStringLiteral("INVITER À JOUER")));
    settle();
    EXPECT_EQ(status(), "Ce terrain ne peut pas être joué en ligne. Choisis un autre terrain.");
    EXPECT_EQ(requests("/rooms/invite"), 0);
    // The spoilt layout lives in the memory of this game object, so a new one is started to get a
    // playable layout back.
    game.reset();
    signed_in();
    open();
    ASSERT_TRUE(press(QStringLiteral("INVITER À JOUER")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(requests("/rooms/invite"), 1);
    EXPECT_EQ(status(), "Invitation envoyée. Ton ami la retrouve ici.");
    EXPECT_NE(button(QStringLiteral("REJOINDRE / ATTENDRE MON AMI")), nullptr);
    // An incomplete lineup sends nothing.
    game->ravu.state["squad"] = json::array();
    ASSERT_TRUE(press(QStringLiteral("INVITER À JOUER")));
    // Checked without settle(), as the refusal is given on the spot and there is no answer to wait
    // for.
    EXPECT_EQ(status(), "Choisis cinq titulaires dans Mon équipe.");
}

TEST_F(OnlinePage, CancellingDuringTheConnectDropsItsAnswerAndClosesTheRoomOnce) {
    const std::string bob = server.login("bob", "mot-de-passe-b");
    signed_in();
    const json layout = game->selected_layout_record();
    const json ravu = {{"ids", json::array()}, {"name", "B"}, {"outfit", json::object()}};
    ASSERT_EQ(server.api("POST", "/rooms/invite", {{"friend", ids["alice"]}, {"layout", layout}, {"ravu", ravu}}, bob)
                  .status,
              200);
    open();
    // The ticket is held back for 800 ms, which leaves time to cancel while the connect is still
    // out.
    server.fault("/rooms/connect", "answer",
                 {{"status", 200}, {"body", R"({"ticket":"late-ticket-0123456789abcdef"})"}, {"type", "application/json"},
                  {"delay_ms", 800}});
    server.fault("/rooms/accept", "json", {{"body", json::object()}});
    // Clears the request log so that the counts below start from this press.
    server.control("log/clear");
    ASSERT_TRUE(press(QStringLiteral("ACCEPTER LA PARTIE")));
    // The connect goes out, then the cancel comes before its answer.
    QElapsedTimer t;
    t.start();
    // Waits for the server to have logged the connect. A cancel sent earlier would test another
    // case, with no late answer to drop.
    while (requests("/rooms/connect") == 0 && t.elapsed() < 5000)
        pump_ms(30);
    ASSERT_EQ(requests("/rooms/connect"), 1);
    // The page is busy at this point, and the cancel button must work all the same.
    ASSERT_TRUE(page()->busy);
    ASSERT_TRUE(press(QStringLiteral("ANNULER LA PARTIE")));
    // 1200 ms is longer than the 800 ms delay, so the late ticket has come in by the time the page
    // is checked.
    pump_ms(1200);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(page()->room_ticket.empty());
    EXPECT_FALSE(page()->connecting);
    // Exactly one close: the cancel and the late answer must not each send their own.
    EXPECT_EQ(requests("/rooms/close"), 1);
    EXPECT_TRUE(shows("Alice")); // the hub again
    EXPECT_NE(button(QStringLiteral("ACTUALISER MES AMIS")), nullptr);
}

TEST_F(OnlinePage, ARoomThatNeverStartsEndsTheWait) {
    signed_in();
    open();
    OnlineUi* p = page();
    server.fault("/rooms/connect", "json", {{"body", {{"ticket", "t-0123456789abcdefghij"}}}});
    // The answer is repeated up to 1000 times, so that poll after poll finds the room still
    // starting.
    server.fault("/rooms/status", "json", {{"body", {{"status", "starting"}}}, {"times", 1000}});
    p->start_room("salle-inconnue");
    ASSERT_TRUE(p->connecting);
    // Each round is one second of game time, 4 frames of 0.25 s, so the wait has at most 125 s to
    // give up. The short settle() lets the answers to the polls arrive between the rounds. The
    // loop stops as soon as the page does.
    for (int i = 0; i < 125 && p->connecting; ++i) {
        for (int k = 0; k < 4; ++k)
            frame(0.25);
        settle(200);
    }
    EXPECT_FALSE(p->connecting);
    EXPECT_EQ(status(), "La partie n’a pas démarré. Réessaie depuis Mes amis.");
}

TEST_F(OnlinePage, AFailedSearchActionGivesItsButtonBack) {
    signed_in();
    open();
    ASSERT_TRUE(press(QStringLiteral("RECHERCHER UN AMI")));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(shows("RECHERCHER UN AMI"));
    ASSERT_NE(button(QStringLiteral("AJOUTER · @Erin")), nullptr);
    server.fault("/friends/request", "error200");
    ASSERT_TRUE(press(QStringLiteral("AJOUTER · @Erin")));
    // Looked up before settle(): the label changes at the press, while the request is still on its
    // way.
    EXPECT_NE(button(QStringLiteral("ENVOI · @Erin")), nullptr);
    ASSERT_TRUE(settle());
    // Buttons are found by their text, so the search is made again after each change of label.
    MenuButton* b = button(QStringLiteral("AJOUTER · @Erin"));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(status(), "Refusé par le serveur.");
    // Then a success: the row's button shows the new relation and stays disabled.
    ASSERT_TRUE(press(QStringLiteral("AJOUTER · @Erin")));
    ASSERT_TRUE(settle());
    b = button(QStringLiteral("DEMANDE ENVOYÉE · @Erin"));
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(status(), "Demande envoyée uniquement à @Erin.");
}

TEST_F(OnlinePage, LeaderboardShowsRowsAndSwitchesScope) {
    signed_in();
    open();
    ASSERT_TRUE(press(QStringLiteral("CLASSEMENTS XP · AMIS ET MONDE")));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(shows("CLASSEMENT XP · MONDE"));
    EXPECT_TRUE(shows("1 · @alice"));
    EXPECT_TRUE(shows("Niveau 3 · 2500 XP\nLigue D4 · 0 coupes"));
    ASSERT_TRUE(press(QStringLiteral("MES AMIS")));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(shows("CLASSEMENT XP · MES AMIS"));
    EXPECT_TRUE(shows("2 · @bob"));
    // Erin is not among Alice's friends, so her row must be gone once the scope is changed.
    EXPECT_FALSE(shows("3 · @erin"));
}

TEST_F(OnlinePage, TheLeaguesFriendsButtonEndsOnTheLeaderboard) {
    // Signed out: the login form. Signed in: the hub loads first, then the world leaderboard
    // shows; RETOUR leads back to the league.
    for (const std::string who : {"", "alice"}) {
        // Names the account in any failure of this pass, as both passes run the same lines.
        SCOPED_TRACE(who);
        signed_in(who, "mot-de-passe-a");
        ExperienceUi::install(*game);
        game->open("league");
        frame(0);
        ASSERT_TRUE(press(QStringLiteral("XP / AMIS")));
        ASSERT_TRUE(settle());
        ASSERT_NE(page(), nullptr);
        if (who.empty()) {
            EXPECT_TRUE(shows("RETROUVER MES AMIS"));
            // No leaderboard is asked for without a session, even though the button was meant to
            // lead there.
            EXPECT_EQ(requests("/leaderboards"), 0);
        } else {
            EXPECT_TRUE(shows("CLASSEMENT XP · MONDE"));
            EXPECT_TRUE(shows("1 · @alice"));
            EXPECT_EQ(requests("/friends"), 1);
            // One call each: going on to the leaderboard must not load the hub a second time.
            EXPECT_EQ(requests("/leaderboards"), 1);
            ASSERT_TRUE(press(QStringLiteral("RETOUR")));
            frame(0);
            EXPECT_NE(button(QStringLiteral("XP / AMIS")), nullptr);
        }
        game.reset();
    }
}

TEST_F(OnlinePage, ALateAnswerAfterAViewChangeChangesNothing) {
    signed_in();
    open();
    // The answer is valid but comes 600 ms late, so only the change of view can be the reason for
    // it to be ignored.
    server.fault("/leaderboards", "answer",
                 {{"status", 200}, {"body", R"({"players":[],"next":null})"}, {"type", "application/json"},
                  {"delay_ms", 600}});
    ASSERT_TRUE(press(QStringLiteral("CLASSEMENTS XP · AMIS ET MONDE")));
    pump_ms(50);
    page()->paste_link(); // the user moved on
    // Read after the change of view. If the late answer drew its own view, the number would be
    // expected to move on, and the 900 ms wait is long enough for that answer to arrive.
    const int gen = page()->generation;
    pump_ms(900);
    settle();
    EXPECT_EQ(page()->generation, gen);
    EXPECT_TRUE(shows("AJOUTER MON AMI"));
    EXPECT_FALSE(shows("CLASSEMENT XP · MONDE"));
}

} // namespace
} // namespace velkora::test
