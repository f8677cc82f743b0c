// The shell's side of an online match with a scripted connection: the join and its checks, the
// waiting modal, the per-frame tick, the failure modal and its diagnostic, and the room's close.
#include <QLabel>
#include <fstream>
#include <sstream>

#include "api_process.h"
#include "online/net_settings.h"
#include "platform/qt/canvas.h"
#include "shell/menu_button.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

// A connection whose answers are plain fields: a test sets them between frames and the next tick
// of the game reads them through the overrides.
class ScriptedNet : public FakeNet {
public:
    // Records its arguments whether or not the join succeeds. The port is stored as text so that
    // all three fit in one vector of strings.
    bool join(const MatchData&, const std::string& address, const std::string& ticket, int port) override {
        joined = {address, ticket, std::to_string(port)};
        if (!join_ok) failure_ = "Le serveur ne répond pas.";
        return join_ok;
    }
    std::string failure() const override { return failure_; }
    std::string status() const override { return status_; }
    bool started() const override { return started_; }
    void clear_started() override { started_ = false; }
    // Swapping hands the notices over and leaves the list empty, so each one is delivered once.
    std::vector<std::string> take_notices() override {
        std::vector<std::string> out;
        out.swap(notices);
        return out;
    }
    std::string transport() const override { return transport_; }
    bool handshake_done() const override { return connected; }
    std::string phase() const override { return phase_; }

    bool join_ok = true;
    std::vector<std::string> joined;
    std::string failure_, status_ = "Connexion sécurisée au terrain…", transport_ = "wss", phase_;
    bool started_ = false;
    bool connected = false;
    std::vector<std::string> notices;
};

// A complete, valid room. Tests that need a bad one copy it and change a single field.
const json ROOM = {{"room", "salle-7"},
                   {"address", "ws://127.0.0.1:27850/game-socket/27850"},
                   {"port", 27850},
                   {"ticket", "ticket-secret-0123456789abcdef"},
                   {"status", "running"}};

class NetworkGlue : public ShellTest {
protected:
    // The factory has to be in place before join_online_room(), which asks it for the connection.
    // The room is taken by value, so a caller's altered copy never touches ROOM.
    Main& joined_game(json room = ROOM) {
        Main& g = make();
        g.net_factory = [this] {
            // The game owns the connection through the returned unique_ptr; `last` merely points
            // at it and dangles once the game drops its net.
            auto n = std::make_unique<ScriptedNet>();
            last = n.get();
            ++made;
            return n;
        };
        g.join_online_room(room);
        return g;
    }
    // Joins the text of all labels under the widget, one per line, so a test can search for a
    // phrase without knowing which label holds it.
    std::string text_of(QWidget* w) {
        std::string all;
        for (QLabel* l : w->findChildren<QLabel*>())
            all += l->text().toStdString() + "\n";
        return all;
    }
    ScriptedNet* last = nullptr;
    int made = 0;
};

TEST_F(NetworkGlue, JoinOpensTheWaitingModalAndTicksItsStatusAndNotices) {
    Main& g = joined_game();
    ASSERT_EQ(made, 1);
    EXPECT_EQ(last->joined, (std::vector<std::string>{ROOM["address"], ROOM["ticket"], "27850"}));
    EXPECT_EQ(g.network_room_id, "salle-7");
    ASSERT_NE(g.modal, nullptr);
    EXPECT_TRUE(g.network_lobby);
    EXPECT_NE(text_of(g.modal).find("PARTIE PRIVÉE"), std::string::npos);
    EXPECT_NE(text_of(g.modal).find("Connexion sécurisée au terrain…"), std::string::npos);
    last->status_ = "Connecté. Prépare ton équipe.";
    last->notices = {"Premier avis", "Second avis"};
    // One frame carries both the new status and the waiting notices to the shell.
    frame(1.0 / 60);
    EXPECT_EQ(g.labels["network_status"]->text(), QStringLiteral("Connecté. Prépare ton équipe."));
    // ASSERT rather than EXPECT, because the next lines index the first two entries.
    ASSERT_GE(g.feed.size(), 2u);
    EXPECT_EQ(g.feed[0], "Second avis"); // newest first: toasted in order
    EXPECT_EQ(g.feed[1], "Premier avis");
    EXPECT_TRUE(last->notices.empty());
}

TEST_F(NetworkGlue, AnIncompleteLineupToastsAndOpensNothing) {
    Main& g = make();
    g.net_factory = [this] {
        ++made;
        return std::make_unique<ScriptedNet>();
    };
    // An empty squad makes ready() false. It must be set before the join, so this test cannot use
    // joined_game(), which joins at once.
    g.ravu.state["squad"] = json::array();
    ASSERT_FALSE(g.ravu.ready());
    g.join_online_room(ROOM);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(g.modal, nullptr);
    ASSERT_FALSE(g.feed.empty());
    EXPECT_EQ(g.feed[0], "Choisis cinq titulaires avant de jouer.");
}

TEST_F(NetworkGlue, AMalformedRoomIsRefusedBeforeAnyConnection) {
    // Each row spoils one field, and null stands for removing the key. The ports cover a wrong
    // type with the right digits, both ends of the range (0, and 70000 above the limit of 65535)
    // and a number that is not whole.
    const std::vector<std::pair<const char*, json>> rows = {
        {"port as text", {{"port", "27850"}}},
        {"port zero", {{"port", 0}}},
        {"port too large", {{"port", 70000}}},
        {"port with a fraction", {{"port", 27850.5}}},
        {"address missing", {{"address", nullptr}}},
        {"ticket as a number", {{"ticket", 12}}},
        {"room as a list", {{"room", json::array()}}},
    };
    for (const auto& [name, change] : rows) {
        json room = ROOM;
        for (const auto& [k, v] : change.items()) {
            if (v.is_null())
                room.erase(k);
            else
                room[k] = v;
        }
        // The counter belongs to the fixture and outlives each row's game, so it is cleared before
        // the join that must leave it at 0.
        made = 0;
        Main& g = joined_game(room);
        EXPECT_EQ(made, 0) << name;
        ASSERT_NE(g.modal, nullptr) << name;
        EXPECT_NE(text_of(g.modal).find("CONNEXION INTERROMPUE"), std::string::npos) << name;
        EXPECT_NE(text_of(g.modal).find("Invitation de partie invalide."), std::string::npos) << name;
        // Drops this row's game and its modal, so the next row starts from a fresh one.
        game.reset();
    }
}

TEST_F(NetworkGlue, FailureWritesTheDiagnosticAndOffersTheWayBack) {
    // A connection that fails before it has any phase is reported as "connection"; a known phase
    // is passed on unchanged.
    const struct {
        const char* phase;
        const char* transport;
        bool connected;
        const char* expected_phase;
    } rows[] = {{"", "wss", false, "connection"}, {"live", "enet", true, "live"}, {"prep", "wss", true, "prep"}};
    for (const auto& r : rows) {
        Main& g = joined_game();
        // The script changes after the join succeeded, so the failure is found by the frame's tick
        // and not by join() itself.
        last->phase_ = r.phase;
        last->transport_ = r.transport;
        last->connected = r.connected;
        last->failure_ = "Connexion perdue : le match est arrêté.";
        frame(1.0 / 60);
        // The game has released its connection, so `last` must not be read again until the next
        // row's join sets it.
        EXPECT_FALSE(g.net) << r.phase;
        EXPECT_FALSE(g.network_lobby);
        std::ifstream in(folder / "network-last-error.json");
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        const json d = json::parse(text);
        std::vector<std::string> keys;
        for (const auto& [k, v] : d.items())
            keys.push_back(k);
        // Five keys are checked by value below. The exact count makes a newly added field fail
        // here, which prompts a look at what it would disclose.
        EXPECT_EQ(keys.size(), 6u);
        EXPECT_EQ(d["transport"], r.transport);
        EXPECT_EQ(d["connected"], r.connected);
        EXPECT_EQ(d["phase"], r.expected_phase);
        EXPECT_EQ(d["message"], "Connexion perdue : le match est arrêté.");
        EXPECT_EQ(d["version"], Main::VERSION);
        // These searches run on the raw text rather than on the parsed keys, so a ticket, address
        // or room name buried inside another value would be found too.
        EXPECT_EQ(text.find("ticket-secret"), std::string::npos);
        EXPECT_EQ(text.find("127.0.0.1"), std::string::npos);
        EXPECT_EQ(text.find("salle-7"), std::string::npos);
        // The file and the copy kept in memory are the same text, character for character.
        EXPECT_EQ(text, g.last_diagnostic);
        ASSERT_NE(g.modal, nullptr);
        for (const char* b : {"MES AMIS", "RETOUR", "COPIER LE DIAGNOSTIC"})
            EXPECT_NE(Main::find_button(g.modal, QString::fromUtf8(b)), nullptr) << b;
        static_cast<MenuButton*>(Main::find_button(g.modal, QStringLiteral("COPIER LE DIAGNOSTIC")))->activated();
        EXPECT_EQ(g.feed[0], "Diagnostic copié, sans identifiant ni mot de passe.");
        static_cast<MenuButton*>(Main::find_button(g.modal, QStringLiteral("RETOUR")))->activated();
        EXPECT_EQ(g.modal, nullptr);
        game.reset();
    }
}

TEST_F(NetworkGlue, AReplacedWaitingModalNoLongerEndsTheConnection) {
    Main& g = joined_game();
    ASSERT_TRUE(g.network_lobby);
    // Replacing the waiting modal clears network_lobby, so the close that follows is that of an
    // ordinary dialog. `last` can still be read at the end because the game keeps its net.
    g.modal_base(QStringLiteral("AUTRE"));
    EXPECT_FALSE(g.network_lobby);
    g.close_modal();
    EXPECT_TRUE(g.net); // the connection goes on
    EXPECT_FALSE(last->closed);
}

TEST_F(NetworkGlue, AClubPageAfterAMatchIsLetterboxed) {
    Main& g = make();
    g.canvas()->set_full_bleed(true);
    g.show_online("friends"); // no online opener here: nothing changes
    EXPECT_TRUE(g.canvas()->full_bleed());
    // The page itself turns full bleed off; nothing else runs between the two checks.
    g.show_ravu("team");
    EXPECT_FALSE(g.canvas()->full_bleed());
}

// Runs against a real API process, since what counts here is the request that reaches the server
// rather than a call on the scripted connection.
class NetworkClose : public NetworkGlue {
protected:
    void SetUp() override {
        NetworkGlue::SetUp();
        // The order matters: the server must run before the account is seeded, the account must
        // exist before the login, and the session file needs the login's token. All of it happens
        // before the test makes its game.
        ASSERT_TRUE(server.start());
        server.seed({{"handle", "rin"}, {"password", "mot-de-passe"}});
        token = server.login("rin", "mot-de-passe");
        std::ofstream(folder / "online-session.json")
            << json{{"token", token}, {"user", {{"id", "1"}}}, {"origin", server.origin()}}.dump();
    }
    // The origin is set through a static call and so is not tied to one game. It is reset after
    // the base class has torn down, to keep it from reaching later tests.
    void TearDown() override {
        NetworkGlue::TearDown();
        NetSettings::set_game_api_origin("");
    }
    // Keeps pumping events for the whole time, even after a first hit, so that a late second
    // request is counted as well. The count restarts from the full log on each round, so one entry
    // is never added twice.
    size_t closes(int ms) {
        size_t n = 0;
        QElapsedTimer t;
        t.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            n = 0;
            for (const json& e : server.log())
                n += e.value("path", "") == "/rooms/close";
        } while (t.elapsed() < ms);
        return n;
    }
    ApiProcess server;
    std::string token;
};

TEST_F(NetworkClose, CancelAndTheBackStepEachCloseTheRoomOnce) {
    for (const bool by_back : {false, true}) {
        Main::Options o;
        game.reset();
        json room = ROOM;
        Main& g = make({"--api-origin=" + server.origin()});
        frame(0);
        // The server outlives both rounds. Without this, the second round would also find the
        // first one's request and count 2 instead of 1.
        server.control("log/clear");
        g.net_factory = [this] {
            auto n = std::make_unique<ScriptedNet>();
            last = n.get();
            return n;
        };
        g.join_online_room(room);
        ASSERT_TRUE(g.network_lobby);
        ScriptedNet* n = last;
        if (by_back)
            g.navigate_back();
        else
            static_cast<MenuButton*>(Main::find_button(g.modal, QStringLiteral("ANNULER")))->activated();
        EXPECT_EQ(g.modal, nullptr);
        EXPECT_FALSE(g.net);
        (void)n;
        // Waits the full 1500 ms each round, because "once" can only be told when no further
        // request has come in.
        EXPECT_EQ(closes(1500), 1u) << (by_back ? "back" : "ANNULER");
    }
}

} // namespace
} // namespace velkora::test
