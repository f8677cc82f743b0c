// A coach's connection after the handshake: init, frames, events, notices, heartbeats,
// commands, silence and a room that goes away, over both transports.
#include <cstdlib>
#include <random>
#include <string>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "engine/simulation.h"
#include "match_records.h"
#include "online/net_codec.h"
#include "online/net_fingerprint.h"
#include "online/net_mirror.h"
#include "online/net_settings.h"
#include "online/network.h"
#include "test_room.h"

using namespace velkora;
using namespace velkora::test;

namespace {

const std::string TICKET = "ticket-0123456789abcdef";

// Joins a real coach Network to a TestRoom in the same process, once per transport. room_sim is
// the match the room reports. SetUp stops once the room has the hello and sends no init, so each
// test picks its own init or acts before the handshake.
class Connected : public ::testing::TestWithParam<TestRoom::Kind> {
protected:
    QTemporaryDir folder;
    MatchData data;
    Simulation room_sim;
    TestRoom room{GetParam()};
    Network net;
    int coach = 0;
    // Number of the newest frame built. The init carries 1 and frame() raises it before sending,
    // so a test can wait until net.received_seq equals it.
    std::int64_t frame_seq = 1;

    void SetUp() override {
        // The folder disappears with the fixture, and TearDown unsets the variable so that later
        // tests do not inherit a dead path.
        setenv("VELKORA_TEST_DATA", folder.path().toUtf8().constData(), 1);
        // A local room, as the local game API hands out.
        NetSettings::set_game_api_origin("http://127.0.0.1:9");
        data = test_data();
        setup_match(room_sim, data, 0, 77);
        ASSERT_TRUE(room.ok());
        ASSERT_EQ(net.join(data, room.address(), TICKET, room.port()), Network::JOIN_OK);
        // The coach's peer id is read only after the hello has arrived, when the room is sure to
        // have a peer in its list.
        ASSERT_TRUE(pump(net, room, [&] { return !room.of_type("hello").empty(); })) << net.failure;
        coach = room.peers.front();
    }
    void TearDown() override {
        unsetenv("VELKORA_TEST_DATA");
        NetSettings::set_game_api_origin("");
    }

    // A valid init for the present state of room_sim; tests damage or change single fields of it.
    // For team 1 the layout and the frame are both given from that side.
    json init(int team = 0) {
        return {{"type", "init"},
                {"version", Network::VERSION},
                {"fingerprint", NetFingerprint::compute(data.rules)},
                {"layout", team == 0 ? data.layouts[0] : NetMirror::mirror_layout(data.layouts[0])},
                {"race_to", 2},
                {"billes_comptees", true},
                {"frame", test_frame(room_sim, frame_seq, team)},
                {"layout_is_local", true}};
    }
    void handshake(const json& message) {
        room.send(message, true, coach);
        // Also stops when the connection ends, so a refused init fails at once with its reason
        // instead of waiting for the time limit.
        ASSERT_TRUE(pump(net, room, [&] { return net.connected || !net.active; }));
        ASSERT_TRUE(net.connected) << net.failure;
    }
    // Raises the number first, so each call sends a newer frame than the last. The events travel
    // beside the state, not inside it.
    void frame(json events = json::array(), bool reliable = true) {
        ++frame_seq;
        room.send({{"type", "frame"}, {"state", test_frame(room_sim, frame_seq, 0)}, {"events", events}},
                  reliable, coach);
    }
};

} // namespace

TEST_P(Connected, InitBuildsTheView) {
    handshake(init());
    EXPECT_TRUE(net.started);
    EXPECT_EQ(net.status, "Connecté. Prépare ton équipe.");
    ASSERT_TRUE(net.sim);
    EXPECT_TRUE(net.sim->network_match);
    // The view keeps just the layout the room sent, not the coach's own list.
    EXPECT_EQ(net.view_data.layouts.size(), 1u);
    EXPECT_EQ(net.view_data.layouts[0], data.layouts[0]);
    EXPECT_EQ(net.received_seq, 1);
    EXPECT_EQ(net.sim->match_id, room_sim.match_id);
    EXPECT_EQ(net.sim->phase, "prep");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(net.sim->players[i].pos, room_sim.players[i].pos) << i;
    // The init's race_to replaces the winning score in the coach's rules.
    EXPECT_EQ(net.sim->rules.score_victoire, 2) << "race to 2";

    // A second init after the handshake is ignored.
    json again = init();
    again["race_to"] = 3;
    room.send(again, true, coach);
    // The condition is never true, so this simply runs to its limit and gives the second init time
    // to arrive.
    pump(
        net, room, [] { return false; }, 10);
    EXPECT_TRUE(net.active);
    EXPECT_TRUE(net.failure.empty());
}

TEST_P(Connected, LayoutNotLocalIsMirrored) {
    json m = init();
    // The layout itself is unchanged; only the flag differs, and the coach then turns the layout
    // on its own.
    m["layout_is_local"] = false;
    handshake(m);
    EXPECT_EQ(net.view_data.layouts[0], NetMirror::mirror_layout(data.layouts[0]));
}

TEST_P(Connected, InitWithABrokenFrame) {
    json m = init();
    // Nine players instead of ten. The handshake helper is not used here because it insists on a
    // connection.
    m["frame"]["players"].erase(3);
    room.send(m, true, coach);
    ASSERT_TRUE(pump(net, room, [&] { return !net.active; }));
    EXPECT_EQ(net.failure, "Le match reçu n’est pas valide.");
}

TEST_P(Connected, FramesEventsAndNotices) {
    handshake(init());
    room_sim.start_countdown();
    step_until(room_sim, "live");
    // Two seconds of live play, so that positions and point time differ from those in the init.
    for (int i = 0; i < 120; ++i)
        room_sim.step(1.0 / 60.0);
    room_sim.events.clear();
    // Emptied so that the count below covers only the events sent with the frame.
    net.sim->events.clear();
    const json order = {{"type", "order"}, {"id", 2}, {"pos", json::array({10.0, 20.0})}, {"kind", "move"}};
    const json bad = {{"type", "countdown"}, {"remaining", 11}};
    frame(json::array({order, bad, {{"type", "shot"}, {"id", 1}, {"pos", json::array({3.0, 4.0})}}}));
    ASSERT_TRUE(pump(net, room, [&] { return net.received_seq == frame_seq; })) << net.failure;
    EXPECT_EQ(net.sim->phase, "live");
    EXPECT_EQ(net.sim->point_time, room_sim.point_time);
    // The bad event sits between two good ones: it is dropped alone and its neighbours keep their
    // order.
    ASSERT_EQ(net.sim->events.size(), 2u) << "the countdown of 11 is dropped";
    EXPECT_EQ(net.sim->events[0].type, EventType::Order);
    // Players glide toward the received positions.
    net.tick(1.0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(net.sim->players[i].pos, room_sim.players[i].pos) << i;

    // An older frame changes nothing, but its events are played.
    net.sim->events.clear();
    // Built by hand because frame() would raise the number. The wait below watches the events,
    // since received_seq must not move.
    room.send({{"type", "frame"},
               {"state", test_frame(room_sim, frame_seq - 1, 0)},
               {"events", json::array({order})}},
              true, coach);
    ASSERT_TRUE(pump(net, room, [&] { return !net.sim->events.empty(); }));
    EXPECT_EQ(net.received_seq, frame_seq);

    // 1,025 events: the state still updates, no event is played.
    net.sim->events.clear();
    json many = json::array();
    for (int i = 0; i < 1025; ++i)
        many.push_back({{"type", "start"}});
    frame(many);
    ASSERT_TRUE(pump(net, room, [&] { return net.received_seq == frame_seq; }));
    // A list that is too long is dropped whole, not cut to its first events.
    EXPECT_TRUE(net.sim->events.empty());

    std::string text(300, 'n');
    room.send({{"type", "notice"}, {"text", text}}, true, coach);
    ASSERT_TRUE(pump(net, room, [&] { return !net.notices.empty(); }));
    // A notice of 300 characters is cut to 200, not refused.
    EXPECT_EQ(net.notices.front(), std::string(200, 'n'));
}

TEST_P(Connected, UnreliableFramesArrive) {
    handshake(init());
    frame(json::array(), false);
    ASSERT_TRUE(pump(net, room, [&] { return net.received_seq == frame_seq; }));
}

TEST_P(Connected, HeartbeatsAndSilence) {
    handshake(init());
    // Heartbeats may already have gone out during the handshake, so only the difference is
    // counted.
    const std::size_t before = room.of_type("heartbeat").size();
    // Eight ticks of 0.25 s make two seconds, hence two heartbeats.
    for (int i = 0; i < 8; ++i) {
        process_events(2);
        net.tick(0.25);
        room.poll(net.elapsed);
    }
    process_events(10);
    room.poll(net.elapsed);
    EXPECT_EQ(room.of_type("heartbeat").size() - before, 2u) << "one a second";

    // A room ticket: 25.0 s of silence keep the connection, anything longer ends it.
    net.last_receive = net.elapsed;
    net.tick(24.0);
    net.tick(1.0);
    EXPECT_TRUE(net.active);
    net.tick(0.001);
    EXPECT_FALSE(net.active);
    EXPECT_EQ(net.failure,
              "Connexion perdue : le match est arrêté. Recréez une partie quand les deux PC sont connectés.");
}

TEST_P(Connected, CommandsGoOutNumbered) {
    // A refused command uses up no number: the first one sent later still has seq 1.
    EXPECT_FALSE(net.command("ready")) << "not before the handshake";
    handshake(init());
    EXPECT_TRUE(net.command("ready"));
    EXPECT_TRUE(net.command("plan", 2, json::array({10.0, 30.0})));
    ASSERT_TRUE(pump(net, room, [&] { return room.of_type("command").size() == 2; }));
    const auto commands = room.of_type("command");
    EXPECT_EQ(commands[0]["seq"], 1);
    EXPECT_EQ(commands[0]["kind"], "ready");
    EXPECT_EQ(commands[0]["slot"], 0);
    EXPECT_TRUE(commands[0]["value"].is_null());
    // The caller gives neither point nor phase; both come from the coach's own view of the match.
    EXPECT_EQ(commands[0]["point"], 1);
    EXPECT_EQ(commands[0]["phase"], "prep");
    EXPECT_EQ(commands[1]["seq"], 2);
    EXPECT_EQ(commands[1]["slot"], 2);
    EXPECT_EQ(commands[1]["value"], json::array({10.0, 30.0}));
}

TEST_P(Connected, MessageSizeLimit) {
    handshake(init());
    // Encodes the message with an empty blob to learn its overhead, then fills the rest. For
    // 262,144 bytes the overhead is 22, so the blob gets 262,144 - 22 - 4 = 262,118 letters. This
    // holds only for sizes that need a blob past 65,535 bytes.
    auto message_of_size = [](std::size_t size) {
        json m = {{"type", "heartbeat"}, {"blob", ""}};
        std::string bytes;
        NetCodec::encode(m, bytes);
        m["blob"] = std::string(size - bytes.size() - 4, 'a'); // a text past 65,535 bytes takes 4 more
        return m;
    };
    const json exact = message_of_size(262144);
    std::string bytes;
    ASSERT_TRUE(NetCodec::encode(exact, bytes));
    // Checks the builder itself, so that the next message is known to be exactly one byte over the
    // limit. Repeated letters compress well, so the number of pieces plays no part here.
    ASSERT_EQ(bytes.size(), 262144u);
    net.send(exact);
    EXPECT_TRUE(net.active);
    net.send(message_of_size(262145));
    EXPECT_FALSE(net.active);
    EXPECT_EQ(net.failure, "Le terrain ou le match dépasse la taille prise en charge.");
}

// A message within the size limit that compresses to more than 128 pieces would always be dropped
// by the receiver: the send fails with the size text instead.
TEST_P(Connected, PoorlyCompressingMessageFailsTheSend) {
    handshake(init());
    // The fixed seed gives the same bytes on every run. Random bytes hardly compress, so the
    // packed size stays close to the raw one.
    std::mt19937 rng(11);
    std::string noise(130000, '\0');
    for (char& c : noise)
        c = static_cast<char>(rng() & 0xFF);
    const std::int64_t before = net.packet_seq;
    net.send({{"type", "heartbeat"}, {"blob", NetCodec::bytes(noise.substr(0, 100000))}});
    EXPECT_TRUE(net.active) << "112 pieces still go";
    // The number rises by one for the whole message, not for each of its 112 pieces.
    EXPECT_EQ(net.packet_seq, before + 1);
    // 100,000 bytes in 112 pieces means about 900 bytes a piece, so 130,000 bytes would need about
    // 145, more than the 128 allowed.
    net.send({{"type", "heartbeat"}, {"blob", NetCodec::bytes(noise)}});
    EXPECT_FALSE(net.active);
    EXPECT_EQ(net.failure, "Le terrain ou le match dépasse la taille prise en charge.");
    EXPECT_EQ(net.packet_seq, before + 1) << "nothing of it was sent";
}

TEST_P(Connected, KilledRoomIsReportedWithinOnePoll) {
    handshake(init());
    room.kill(coach);
    // Lets the closed link reach the coach's side first, so that a single tick is enough to report
    // it.
    process_events(20);
    net.tick(0.016);
    EXPECT_FALSE(net.active);
    EXPECT_FALSE(net.connected);
    EXPECT_FALSE(net.peer);
    EXPECT_EQ(net.failure, "L’autre PC s’est déconnecté. Le match est arrêté.");
    // The transport's name and was_connected outlive the connection, while connected and peer are
    // reset.
    EXPECT_EQ(net.transport_kind, GetParam() == TestRoom::Kind::Enet ? "enet" : "websocket");
    EXPECT_TRUE(net.was_connected);
}

// Runs each test above once per transport. The last argument names the runs, as in
// InitBuildsTheView/Enet, so a failure shows its transport.
INSTANTIATE_TEST_SUITE_P(Transports, Connected,
                         ::testing::Values(TestRoom::Kind::Enet, TestRoom::Kind::WebSocket),
                         [](const auto& info) {
                             return info.param == TestRoom::Kind::Enet ? "Enet" : "WebSocket";
                         });
