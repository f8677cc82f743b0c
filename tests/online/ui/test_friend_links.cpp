// A friend link waiting on the device opens the friends hub once, after a match and never over a
// modal, and the hub accepts it; an online page that is busy is left to finish first.
#include <fstream>

#include "online/game_social.h"
#include "online/ui/online_services_ui.h"
#include "page_fixture.h"

namespace velkora::test {
namespace {

class FriendLinkHub : public OnlinePage {
protected:
    // A fresh link of erin's, as the server hands it out.
    std::string erin_code() {
        const std::string erin = server.login("erin", "mot-de-passe-e");
        const std::string url = server.api("POST", "/friends/link", json::object(), erin).json().value("url", "");
        return url.size() >= 32 ? url.substr(url.size() - 32) : std::string();
    }
    // Signed in as alice, started with `args`, with the online page and its services installed.
    Main& start_alice(std::vector<std::string> args) {
        token = server.login("alice", "mot-de-passe-a");
        std::ofstream(folder / "online-session.json")
            << json{{"token", token}, {"user", {{"id", ids["alice"]}, {"handle", "alice"}}}, {"origin", server.origin()}}
                   .dump();
        args.push_back("--api-origin=" + server.origin());
        Main& g = make(args, false);
        OnlineUi::install(g);
        OnlineServicesUi::install(g);
        g.start();
        return g;
    }
    GameSocial* social() { return game->online->social; }
};

TEST_F(FriendLinkHub, ALinkGotInAMatchOpensTheHubAfterItsModalAndIsAccepted) {
    const std::string code = erin_code();
    ASSERT_TRUE(GameSocial::valid_code(code));
    Main& g = start_alice({});
    ASSERT_TRUE(g.start_match(false));
    social()->receive("zavevodevez://friend?code=" + code);
    pump_ms(1200);
    EXPECT_EQ(page(), nullptr);
    g.leave_match();
    g.mobile_modal(QStringLiteral("TEST"));
    pump_ms(1200);
    EXPECT_EQ(page(), nullptr);
    EXPECT_EQ(requests("/friends/link-accept"), 0);
    g.close_modal();
    pump_ms(100);
    ASSERT_NE(page(), nullptr);
    settle();
    EXPECT_EQ(status(), "@erin a rejoint tes amis.");
    EXPECT_TRUE(social()->pending.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / GameSocial::PENDING_FILE));
    // Once per code: leaving the page does not bring it back.
    g.show_menu();
    pump();
    pump_ms(1200);
    pump();
    EXPECT_EQ(page(), nullptr);
    EXPECT_EQ(requests("/friends/link-accept"), 1);
}

TEST_F(FriendLinkHub, TheStartSwitchWaitsForABusyPageThenRunsItsHub) {
    const std::string code = erin_code();
    ASSERT_TRUE(GameSocial::valid_code(code));
    // Every --friend= value is taken in order; an invalid one leaves the code in place.
    Main& g = start_alice({"--friend=" + code, "--friend=pas-un-lien"});
    EXPECT_EQ(social()->pending, code);
    social()->notified = true; // as if the hub had been opened for it
    g.show_online("account");
    settle();
    ASSERT_NE(page(), nullptr);
    social()->receive(code); // received again: the hub is due
    page()->busy = true;
    pump_ms(1200);
    EXPECT_EQ(requests("/friends/link-accept"), 0);
    page()->busy = false;
    settle();
    EXPECT_EQ(requests("/friends/link-accept"), 1);
    EXPECT_EQ(status(), "@erin a rejoint tes amis.");
    EXPECT_TRUE(social()->pending.empty());
}

} // namespace
} // namespace velkora::test
