// The coach's connection against an in-process room on 127.0.0.1, over both transports.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QWebSocketServer>

#include <gtest/gtest.h>

#include "engine/data.h"
#include "online/net_fingerprint.h"
#include "online/net_settings.h"
#include "online/network.h"
#include "test_room.h"

using namespace velkora;
using namespace velkora::test;

namespace {

const std::string TICKET = "ticket-0123456789abcdef"; // longer than 20 characters

MatchData coach_data() {
    set_packed_dir(VELKORA_SOURCE_DIR);
    MatchData d;
    d.load_all();
    return d;
}

class TestFolder {
public:
    TestFolder() { setenv("VELKORA_TEST_DATA", dir_.path().toUtf8().constData(), 1); }
    ~TestFolder() { unsetenv("VELKORA_TEST_DATA"); }

private:
    QTemporaryDir dir_;
};

const char* const SELF_SIGNED_CERT = R"(-----BEGIN CERTIFICATE-----
MIIBfDCCASOgAwIBAgIUNrikPI6zl/8rkhShn/yeYWlFEfIwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMB4XDTI2MTIzMTAxMjIzNloXDTQ2MTIyNjAx
MjIzNlowFDESMBAGA1UEAwwJMTI3LjAuMC4xMFkwEwYHKoZIzj0CAQYIKoZIzj0D
AQcDQgAEKdOAftl3N1Kh7XGQmyblJmdSDWxU5Y0Sz7txEsZ1MiJU0i+M/YoeEXly
NK4ORXUjfA44fUxS7zVALXqTMTIHyKNTMFEwHQYDVR0OBBYEFKHiJB2YJUDFUm9c
gErmwTMqANuQMB8GA1UdIwQYMBaAFKHiJB2YJUDFUm9cgErmwTMqANuQMA8GA1Ud
EwEB/wQFMAMBAf8wCgYIKoZIzj0EAwIDRwAwRAIgWUGL+t2gCHQO794Y9EeVEukP
hiLGjW/JgdgrDuCIlFYCIAidzKT6vyv2SEEx9L/psoG9Glk7Ig9pCLIKY3PF73be
-----END CERTIFICATE-----
)";
const char* const SELF_SIGNED_KEY = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgwybJ0EI82GDV60OR
qO4m65dje64Lfyo3Y9hk2RmYrAOhRANCAAQp04B+2Xc3UqHtcZCbJuUmZ1INbFTl
jRLPu3ESxnUyIlTSL4z9ih4ReXI0rg5FdSN8Djh9TFLvNUAtepMxMgfI
-----END PRIVATE KEY-----
)";

std::string room_fingerprint(const MatchData& d) {
    return NetFingerprint::compute(d.rules);
}

} // namespace

TEST(JoinAddress, RulesOfTheAddressAndCode) {
    TestFolder folder;
    NetSettings::set_game_api_origin("https://127.0.0.1:9");
    const std::string socket = "wss://127.0.0.1:9/game-socket/";
    const MatchData d = coach_data();
    struct Case {
        std::string address;
        std::string code;
        int result;
        const char* failure;
    };
    const std::string code20(20, '7');
    const std::vector<Case> cases = {
        {socket + "27850", TICKET, Network::JOIN_OK, ""},
        {socket + "27853", TICKET, Network::JOIN_OK, ""},
        {socket + "27854", TICKET, Network::JOIN_INVALID_ADDRESS, Network::TEXT_BAD_SOCKET_ADDRESS},
        {socket + "27849", TICKET, Network::JOIN_INVALID_ADDRESS, Network::TEXT_BAD_SOCKET_ADDRESS},
        {socket + "27850/x", TICKET, Network::JOIN_INVALID_ADDRESS, Network::TEXT_BAD_SOCKET_ADDRESS},
        {"wss://elsewhere.example/game-socket/27850", TICKET, Network::JOIN_INVALID_ADDRESS,
         Network::TEXT_BAD_SOCKET_ADDRESS},
        {socket + "27850", code20, Network::JOIN_INVALID_ADDRESS, Network::TEXT_BAD_SOCKET_ADDRESS},
        {socket + "27850", "123456", Network::JOIN_INVALID_ADDRESS, Network::TEXT_BAD_SOCKET_ADDRESS},
        {"ws://127.0.0.1:4567", TICKET, Network::JOIN_OK, ""},
        {"ws://127.0.0.2:4567", TICKET, Network::JOIN_INVALID_ADDRESS, Network::TEXT_BAD_SOCKET_ADDRESS},
        {"1.2.3.4", "123456", Network::JOIN_OK, ""},
        {"1.2.3.4", TICKET, Network::JOIN_OK, ""},
        {"1.2.3.4", code20, Network::JOIN_INVALID_CODE, Network::TEXT_BAD_INVITATION},
        {"1.2.3.4", "12345", Network::JOIN_INVALID_CODE, Network::TEXT_BAD_INVITATION},
        {"1.2.3.4", "12a456", Network::JOIN_INVALID_CODE, Network::TEXT_BAD_INVITATION},
        {"1.2.3", "123456", Network::JOIN_INVALID_CODE, Network::TEXT_BAD_INVITATION},
        {"1.2.3.4.5", "123456", Network::JOIN_INVALID_CODE, Network::TEXT_BAD_INVITATION},
        {"256.1.1.1", "123456", Network::JOIN_INVALID_CODE, Network::TEXT_BAD_INVITATION},
        {"::1", "123456", Network::JOIN_INVALID_CODE, Network::TEXT_BAD_INVITATION},
        {"1.2.3.4:27850", "123456", Network::JOIN_INVALID_CODE, Network::TEXT_BAD_INVITATION},
        {"localhost", "123456", Network::JOIN_INVALID_CODE, Network::TEXT_BAD_INVITATION},
    };
    for (const auto& c : cases) {
        Network net;
        EXPECT_EQ(net.join(d, c.address, c.code), c.result) << c.address << " " << c.code;
        EXPECT_EQ(net.failure, c.failure) << c.address << " " << c.code;
        EXPECT_EQ(net.active, c.result == Network::JOIN_OK) << c.address;
        if (c.result == Network::JOIN_OK) {
            EXPECT_EQ(net.status,
                      c.address.rfind("ws", 0) == 0 ? Network::STATUS_SOCKET : Network::STATUS_ENET);
            EXPECT_EQ(net.fingerprint.size(), 64u);
        }
    }
    NetSettings::set_game_api_origin("");
}

TEST(JoinAddress, PlainSocketOnlyWithTheTestFolderAndALoopbackApi) {
    {
        TestFolder folder;
        // A remote game API never sends a coach to a plain socket, even a loopback one.
        for (const char* origin : {"https://vorizovizur.com", "https://127.0.0.1.example:443", "http://localhost:80"}) {
            NetSettings::set_game_api_origin(origin);
            Network net;
            EXPECT_EQ(net.join(coach_data(), "ws://127.0.0.1:4567", TICKET), Network::JOIN_INVALID_ADDRESS) << origin;
            EXPECT_EQ(net.failure, Network::TEXT_BAD_SOCKET_ADDRESS) << origin;
        }
        for (const char* origin : {"http://127.0.0.1:8080", "https://[::1]:8443"}) {
            NetSettings::set_game_api_origin(origin);
            Network net;
            EXPECT_EQ(net.join(coach_data(), "ws://127.0.0.1:4567", TICKET), Network::JOIN_OK) << origin;
        }
    }
    NetSettings::set_game_api_origin("http://127.0.0.1:8080");
    unsetenv("VELKORA_TEST_DATA");
    Network net;
    EXPECT_EQ(net.join(coach_data(), "ws://127.0.0.1:4567", TICKET), Network::JOIN_INVALID_ADDRESS);
    EXPECT_EQ(net.failure, Network::TEXT_BAD_SOCKET_ADDRESS);
    NetSettings::set_game_api_origin("");
}

TEST(JoinAddress, CertificatesAreChecked) {
    // A wss:// server with a self-signed certificate: the handshake must fail, never be waved through.
    TestFolder folder;
    QWebSocketServer server(QStringLiteral("tls"), QWebSocketServer::SecureMode);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(QByteArray(SELF_SIGNED_CERT)));
    tls.setPrivateKey(QSslKey(QByteArray(SELF_SIGNED_KEY), QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server.setSslConfiguration(tls);
    bool accepted = false;
    QObject::connect(&server, &QWebSocketServer::newConnection, &server, [&] { accepted = true; });
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const std::string port = std::to_string(server.serverPort());
    NetSettings::set_game_api_origin("https://127.0.0.1:" + port);
    Network net;
    ASSERT_EQ(net.join(coach_data(), "wss://127.0.0.1:" + port + "/game-socket/27850", TICKET),
              Network::JOIN_OK);
    for (int i = 0; i < 500 && net.active; ++i) {
        process_events(2);
        net.tick(0.01);
    }
    EXPECT_FALSE(net.active);
    EXPECT_FALSE(net.sent_hello);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(net.failure, Network::TEXT_NO_ANSWER);
    NetSettings::set_game_api_origin("");
}

class Connection : public ::testing::TestWithParam<TestRoom::Kind> {
protected:
    TestFolder folder;
    MatchData data = coach_data();
    TestRoom room{GetParam()};
    Network net;

    void SetUp() override {
        // A local room, as the local game API hands out.
        NetSettings::set_game_api_origin("http://127.0.0.1:9");
        ASSERT_TRUE(room.ok());
        ASSERT_EQ(net.join(data, room.address(), TICKET, room.port()), Network::JOIN_OK) << net.failure;
        ASSERT_TRUE(pump(net, room, [&] { return !room.of_type("hello").empty(); })) << net.failure;
    }
    void TearDown() override { NetSettings::set_game_api_origin(""); }
};

TEST_P(Connection, SaysHelloOnceConnected) {
    const json hello = room.of_type("hello").front();
    EXPECT_EQ(hello["version"], "0.6.0-beta");
    EXPECT_EQ(hello["fingerprint"], room_fingerprint(data));
    EXPECT_EQ(hello["code"], TICKET);
    EXPECT_TRUE(hello["ravu"].contains("ids"));
    EXPECT_EQ(hello["ravu"]["name"], data.team_name);
    EXPECT_EQ(hello["ravu"]["outfit"], data.outfit);
    EXPECT_FALSE(hello["ravu"].contains("players"));
    EXPECT_TRUE(net.sent_hello);
    EXPECT_FALSE(net.connected);
    pump(
        net, room, [] { return false; }, 20);
    EXPECT_EQ(room.of_type("hello").size(), 1u);
    EXPECT_TRUE(room.of_type("heartbeat").empty()) << "no heartbeat before the handshake";
}

TEST_P(Connection, RejectedEndsTheConnectionWithItsText) {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += (i % 2 ? "é" : "a");
    room.send({{"type", "rejected"}, {"text", text}}, true, room.peers.front());
    ASSERT_TRUE(pump(net, room, [&] { return !net.active; }));
    EXPECT_EQ(net.failure, text.substr(0, 375)); // 250 characters: 125 "a" and 125 "é"
    EXPECT_EQ(net.status, net.failure);
    EXPECT_FALSE(net.peer);
}

TEST_P(Connection, RejectedWithoutText) {
    room.send({{"type", "rejected"}}, true, room.peers.front());
    ASSERT_TRUE(pump(net, room, [&] { return !net.active; }));
    EXPECT_EQ(net.failure, "Connexion refusée.");
}

TEST_P(Connection, NoInitWithinFifteenSeconds) {
    // Traffic before the handshake does not count: only an init connects.
    room.send({{"type", "notice"}, {"text", "Bonjour"}}, true, room.peers.front());
    room.send({{"type", "heartbeat"}}, false, room.peers.front());
    pump(
        net, room, [] { return false; }, 20);
    EXPECT_TRUE(net.notices.empty());
    EXPECT_GT(net.last_receive, 0.0);
    net.elapsed = 14.99;
    net.tick(0.01);
    EXPECT_TRUE(net.active) << "15.0 s still waits";
    net.tick(0.01);
    EXPECT_FALSE(net.active);
    EXPECT_EQ(net.failure, Network::TEXT_NO_ANSWER);
}

TEST_P(Connection, InitChecksInOrder) {
    const json good_layout = data.layouts.at(0);
    struct Case {
        const char* name;
        json init;
        const char* failure;
    };
    const std::string fp = room_fingerprint(data);
    const json base = {
        {"type", "init"}, {"version", "0.6.0-beta"},  {"fingerprint", fp},      {"layout", good_layout},
        {"race_to", 4},   {"billes_comptees", false}, {"layout_is_local", true}};
    auto with = [&](const char* key, const json& v) {
        json m = base;
        m[key] = v;
        return m;
    };
    auto without = [&](const char* key) {
        json m = base;
        m.erase(key);
        return m;
    };
    json bad_layout = good_layout;
    bad_layout["plans"].erase(0);
    const std::vector<Case> cases = {
        {"older version", with("version", "0.5.9"), Network::TEXT_VERSION},
        {"other fingerprint", with("fingerprint", std::string(64, '0')), Network::TEXT_VERSION},
        {"version not text", with("version", 6), Network::TEXT_VERSION},
        {"race to 3", with("race_to", 3), Network::TEXT_FORMAT},
        {"race to text", with("race_to", "4"), Network::TEXT_FORMAT},
        {"billes as text", with("billes_comptees", "oui"), Network::TEXT_BILLES},
        {"no layout", without("layout"), Network::TEXT_LAYOUT},
        {"two plans", with("layout", bad_layout), Network::TEXT_LAYOUT},
        {"version before format",
         [&] {
             json m = with("race_to", 3);
             m["version"] = "x";
             return m;
         }(),
         Network::TEXT_VERSION},
    };
    for (const auto& c : cases) {
        TestRoom r(GetParam());
        Network n;
        ASSERT_EQ(n.join(data, r.address(), TICKET, r.port()), Network::JOIN_OK);
        ASSERT_TRUE(pump(n, r, [&] { return !r.peers.empty() && n.sent_hello; })) << c.name;
        r.send(c.init, true, r.peers.front());
        ASSERT_TRUE(pump(n, r, [&] { return !n.active; })) << c.name;
        EXPECT_EQ(n.failure, c.failure) << c.name;
        EXPECT_FALSE(n.connected) << c.name;
    }
}

TEST_P(Connection, KilledRoomBeforeTheHandshake) {
    room.kill(room.peers.front());
    process_events(20);
    net.tick(0.01);
    EXPECT_FALSE(net.active);
    // ENet learns it while polling, a socket between two ticks.
    EXPECT_EQ(net.failure,
              GetParam() == TestRoom::Kind::Enet ? Network::TEXT_PEER_LEFT : Network::TEXT_NO_ANSWER);
}

INSTANTIATE_TEST_SUITE_P(Transports, Connection,
                         ::testing::Values(TestRoom::Kind::Enet, TestRoom::Kind::WebSocket),
                         [](const auto& info) {
                             return info.param == TestRoom::Kind::Enet ? "Enet" : "WebSocket";
                         });
