// A cloud save installed in a running program: everything that reads the four files reads the
// new ones, and the automatic synchronisation waits for an idle menu page.
#include <QLabel>
#include <fstream>

#include "api_process.h"
#include "engine/layout_store.h"
#include "engine/strategies.h"
#include "online/net_settings.h"
#include "ravu/catalogue.h"
#include "ravu/remote_catalogue.h"
#include "shell/layout_library.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

// Builds a save as the server would send it and installs it over a game that is already running,
// so stale copies held in memory show up as failures.
class CloudRestore : public ShellTest {
protected:
    // The values are picked to be recognisable afterwards: 345 credits, a club name, volume 0.25.
    // The plan is stored under the id of the layout sent with it, and its key "0" is the index
    // passed to get_plan later.
    json server_set() {
        json layout = game->data.layouts[0];
        layout["id"] = "custom-serveur";
        layout["nom"] = "Terrain serveur";
        // The copy comes from a built-in layout, so its official mark and its plans are taken off
        // before it goes out as a personal one.
        layout.erase("official");
        layout.erase("plans");
        Ravu club;
        club.setup("");
        club.state["name"] = "SERVEUR FC";
        club.state["credits"] = 345;
        club.save();
        plan = StrategyPlan::blank();
        plan["points"][1] = {12.0, 28.0};
        return {{"ravu.json", club.state},
                {"profil.json", {{"volume", 0.25}, {"level", 2}, {"match_format", 2}}},
                {"strategies.json", {{"custom-serveur", {{"0", plan}}}}},
                {"layouts-personnels.json", json::array({layout})}};
    }
    // Filled by server_set, so it holds nothing to compare with until that has run.
    json plan;
};

TEST_F(CloudRestore, TheRunningProgramReadsTheInstalledSet) {
    Main& g = make();
    ASSERT_TRUE(g.online->client);
    // The values below are read from the same Main without a restart, so the install has to
    // replace what is in memory as well as the files.
    ASSERT_TRUE(g.online->client->restore_save(server_set()));
    EXPECT_EQ(g.ravu.state["credits"], 345);
    EXPECT_EQ(g.ravu.state["name"], "SERVEUR FC");
    EXPECT_EQ(g.strategies.get_plan("custom-serveur", 0), plan);
    EXPECT_DOUBLE_EQ(g.volume, 0.25);
    EXPECT_EQ(g.level, 2);
    EXPECT_EQ(g.match_format, 2);
    g.show_layout_library();
    QWidget* library = g.scene_ui->findChild<QWidget*>("LayoutLibrary");
    ASSERT_NE(library, nullptr);
    bool listed = false;
    // The card may break the title at its space, so both spellings count.
    for (QLabel* l : library->findChildren<QLabel*>())
        listed = listed || l->text().contains("Terrain serveur") || l->text().contains("Terrain\nserveur");
    EXPECT_TRUE(listed);
    // The home page shows the installed club.
    g.show_menu();
    // Installed again while the menu is showing, with no show_menu after it: the open page has to
    // end up with the new credits by itself.
    g.online->client->restore_save(server_set());
    bool credits = false;
    for (QLabel* l : g.scene_ui->findChildren<QLabel*>())
        credits = credits || l->text() == "345 CRÉDITS";
    EXPECT_TRUE(credits);
}

// Counts downloads of the account save to see when a synchronisation really starts. The timing
// rests on one-second frames, so the number of frames is the number of seconds.
TEST_F(CloudRestore, AutomaticSyncRunsOnlyOnIdleMenuPages) {
    ApiProcess server;
    ASSERT_TRUE(server.start());
    server.seed({{"handle", "ida"}, {"password", "mot-de-passe"}, {"consent", true}});
    const json login = server.api("POST", "/login", {{"handle", "ida"}, {"password", "mot-de-passe"}}).json();
    // The stream is a temporary, so the file is closed at the end of the statement. It has to
    // exist before make, which starts the game already signed in.
    std::ofstream(folder / "online-session.json")
        << json{{"token", login["token"]}, {"user", login["user"]}, {"origin", server.origin()}}.dump();
    Main& g = make({"--api-origin=" + server.origin()});
    // Pumps Qt events until no request is pending, for 10 s at most. Running out of time doesn't
    // fail here; the count checked afterwards does.
    const auto settle = [&] {
        QElapsedTimer t;
        t.start();
        while (g.online->api_busy() > 0 && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    frame(0);
    settle();
    const auto saves = [&] {
        int n = 0;
        // Adds one for a GET of the save path. Uploads use another method and are left out.
        for (const json& e : server.log())
            n += e.value("path", "") == "/account/save" && e.value("method", "") == "GET";
        return n;
    };
    // Requests made while starting have finished by now, and clearing the log keeps them out of
    // the count.
    server.control("log/clear");
    g.ravu.state["credits"] = 99; // a change, so no fast path
    // A modal is open: 20 s pass without a synchronisation.
    g.modal_base("PAUSE");
    for (int i = 0; i < 20; ++i)
        frame(1.0);
    settle();
    EXPECT_EQ(saves(), 0);
    g.close_modal();
    // The attempt at 15 s was held back by the modal, and 5 s have passed since. Nine more make
    // 14, one short of the next attempt, which the single frame further down completes.
    for (int i = 0; i < 9; ++i)
        frame(1.0);
    settle();
    EXPECT_EQ(saves(), 0); // the attempt at 15 s under the modal restarted the count
    frame(1.0);
    settle();
    EXPECT_EQ(saves(), 1);
    // The origin was set for the whole program and not for this game object, so it is set again
    // before other tests run.
    NetSettings::set_game_api_origin("");
}

// The link between local players and the source's ids belongs to this device. An incoming copy of
// the same club without it must not wipe it out.
TEST_F(CloudRestore, AnInstallKeepsThisDevicesLinksAndMakesTheGuardPoll) {
    Main& g = make();
    const json source = {{"id", "42"}, {"slug", "les-ecureuils"}};
    ASSERT_TRUE(g.ravu.import_team(json::array({{{"id", "p1"}, {"name", "Alix"}, {"position", "Arrière"}}}),
                                   "Club lié", source));
    // The same club from the account's copy, without the link this device made.
    json incoming = g.ravu.state;
    incoming["teams"] = g.ravu.teams;
    // The link is stored twice, in the team slots and at the top of the state, and both are
    // emptied. Leaving one filled would let the test pass on incoming data.
    for (json& slot : incoming["teams"]) {
        slot["data"]["ravu_player_ids"] = json::array();
        slot["data"]["custom_names"] = json::object();
    }
    incoming["ravu_player_ids"] = json::array();
    incoming["custom_names"] = json::object();
    ASSERT_TRUE(g.online->guard);
    // Starts from zero with no frame run before the check, so the 60 found afterwards comes from
    // the install itself.
    g.online->guard->elapsed = 0;
    const int generation = g.online->guard->photo_generation;
    ASSERT_TRUE(g.online->client->restore_save({{"ravu.json", incoming}}));
    // The incoming list was empty, so p1 can only have come from the link this device already had.
    EXPECT_EQ(g.ravu.state["ravu_player_ids"][0], "p1");
    EXPECT_EQ(g.ravu.players[g.ravu.aliases()[0].get<std::string>()]["nom"], "Alix");
    EXPECT_EQ(g.online->guard->elapsed, 60);
    EXPECT_GT(g.online->guard->photo_generation, generation);
}

TEST_F(CloudRestore, TheCachedConfigurationStartsTheMarketPhotos) {
    // A copy of a real packed player keeps the new entry complete; the id, the market marks and
    // the photo path are what set it apart.
    json catalogue = Catalogue::read_packed();
    json market = catalogue["players"][0];
    market["id"] = "marche-a";
    market["market_player"] = true;
    market["market_available"] = true;
    market["ravu_photo"] = "/market/photo/a.jpg";
    catalogue["players"].push_back(market);
    // Written before make, because the cached configuration is applied while the game starts.
    std::ofstream(folder / RemoteCatalogue::CACHE) << json{{"catalogue", catalogue}}.dump();
    // Nothing listens there: only the cache is applied.
    Main& g = make({"--api-origin=http://127.0.0.1:1"});
    ASSERT_TRUE(g.online->configuration);
    ASSERT_TRUE(g.online->market);
    // As a QObject child, the market loader is destroyed together with the configuration that
    // started it.
    EXPECT_EQ(g.online->market->parent(), g.online->configuration.data());
    EXPECT_TRUE(g.online->market->allowed.contains("/market/photo/a.jpg"));
    NetSettings::set_game_api_origin("");
}

} // namespace
} // namespace velkora::test
