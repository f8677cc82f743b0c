// Admission and abuse against a running room process: bad hellos, a ticket used twice, a ninth
// client, malformed and oversized packets, first pieces of many messages, a command flood. The
// legitimate coaches' match goes on and the room never crashes.
#include <chrono>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "engine/data.h"
#include "engine/simulation.h"
#include "online/enet_client.h"
#include "online/net_codec.h"
#include "online/net_deflate.h"
#include "online/net_piece.h"
#include "online/network.h"
#include "online/piece_assembler.h"
#include "room_process.h"

namespace velkora::test {
namespace {

// A raw client link that speaks pieces by hand.
struct RawClient {
    EnetClient link;
    PieceAssembler assembler;
    std::vector<json> received;
    std::int64_t seq = 0;
    double elapsed = 0;

    bool connect(int port) {
        if (!link.open("127.0.0.1", static_cast<std::uint16_t>(port))) return false;
        for (int i = 0; i < 300 && !link.is_connected() && !link.is_disconnected(); ++i)
            pump();
        return link.is_connected();
    }
    void pump() {
        link.poll();
        NetPacket p;
        while (link.receive(p)) {
            const json m = assembler.take(p.sender, p.data, elapsed);
            if (m.is_object()) received.push_back(m);
        }
        link.flush();
        elapsed += 0.01;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    void raw(const std::string& packet, bool reliable = true) {
        link.send(NetTransport::ROOM, packet, reliable);
    }
    void message(const json& m) {
        std::string raw_bytes, packed;
        NetCodec::encode(m, raw_bytes);
        NetDeflate::deflate(raw_bytes, packed);
        ++seq;
        for (const std::string& p : NetPiece::cut(seq, raw_bytes.size(), packed))
            raw(p);
    }
    // Waits for a message of that type; null on time-out.
    json wait_for(const std::string& type, double seconds) {
        for (double t = 0; t < seconds; t += 0.01) {
            for (const json& m : received)
                if (m["type"] == type) return m;
            pump();
        }
        return json();
    }
    bool wait_gone(double seconds) {
        for (double t = 0; t < seconds && !link.is_disconnected(); t += 0.01)
            pump();
        return link.is_disconnected();
    }
};

std::string fingerprint() {
    set_packed_dir(VELKORA_SOURCE_DIR);
    MatchData d;
    d.load_all();
    return NetFingerprint::compute(d.rules);
}

json hello(const std::string& code, const std::string& fp) {
    return {{"type", "hello"},
            {"version", Network::VERSION},
            {"fingerprint", fp},
            {"code", code},
            {"ravu", json::object()}};
}

std::string random_bytes(std::size_t n, std::mt19937& rng) {
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng() & 0xFF);
    return s;
}

TEST(RoomAbuse, AdmissionAndAbuseLeaveTheMatchGoing) {
    const auto dir = fresh_dir("room-abuse");
    const auto user = fresh_dir("room-abuse-user");
    const int port = free_port(false);
    const RoomFile file = make_room(dir, port, false);
    Child room;
    start_room(room, file, dir);
    ASSERT_TRUE(wait_for_output(room, "ready", 20)) << room.output();
    const std::string fp = fingerprint();
    std::mt19937 rng(7);

    // Six clients that never say hello: first pieces of many large messages, and junk.
    std::vector<std::unique_ptr<RawClient>> junk;
    for (int i = 0; i < 6; ++i) {
        junk.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(junk.back()->connect(port)) << i;
    }
    for (auto& c : junk) {
        for (int m = 1; m <= 100; ++m) {
            NetPiece p;
            p.seq = m;
            p.count = 16;
            p.raw_size = 32768;
            p.chunk = random_bytes(900, rng);
            c->raw(p.encode());
        }
        c->pump();
    }
    RawClient& noisy = *junk[0];
    noisy.raw(std::string(1201, 'x'));                                   // over the packet size
    noisy.raw(random_bytes(300, rng));                                   // not a piece
    noisy.raw(NetPiece{1000, 0, 0, 10, "abc"}.encode());                 // count 0
    noisy.raw(NetPiece{1001, 0, 1, 32769, "abc"}.encode());              // raw size past the room's limit
    noisy.raw(NetPiece{1002, 0, 17, 100, "abc"}.encode());               // too many pieces
    noisy.message(json::array({1, 2, 3}));                               // not a record
    noisy.message({{"type", 5}});                                        // type not a text
    noisy.message({{"type", "command"}, {"seq", 1}, {"kind", "ready"}}); // not seated
    noisy.pump();

    // Two more links make eight: a ninth is turned away at once.
    std::vector<std::unique_ptr<RawClient>> extra;
    for (int i = 0; i < 2; ++i) {
        extra.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(extra.back()->connect(port));
    }
    RawClient ninth;
    const bool linked = ninth.connect(port);
    EXPECT_TRUE(!linked || ninth.wait_gone(2.0)) << "ninth client kept";
    extra.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // The coaches still join and play.
    Child c0, c1;
    start_coach(c0, file, 0, dir, "odd", false, user);
    start_coach(c1, file, 1, dir, "even", false, user);
    ASSERT_TRUE(wait_for_output(c0, "connected", 20)) << c0.output();
    ASSERT_TRUE(wait_for_output(c1, "connected", 20)) << c1.output();

    // Two junk clients leave; a hello with another fingerprint, then a used ticket.
    junk.pop_back();
    junk.pop_back();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RawClient outdated;
    ASSERT_TRUE(outdated.connect(port));
    outdated.message(hello(file.tickets[0], std::string(64, '0')));
    const json update = outdated.wait_for("rejected", 3);
    ASSERT_TRUE(update.is_object());
    EXPECT_EQ(update["text"].get<std::string>().rfind("Mise à jour nécessaire : les deux joueurs", 0), 0u)
        << update.dump();
    // A refused client is let go soon after its answer.
    EXPECT_TRUE(outdated.wait_gone(3.0));
    RawClient twice;
    ASSERT_TRUE(twice.connect(port));
    twice.message(hello(file.tickets[0], fp));
    const json used = twice.wait_for("rejected", 3);
    ASSERT_TRUE(used.is_object());
    EXPECT_EQ(used["text"],
              "Cette connexion de partie a expiré ou est déjà utilisée. Reviens dans Mes amis pour "
              "rejoindre la partie.");

    ASSERT_TRUE(c0.wait(100));
    ASSERT_TRUE(c1.wait(100));
    const json s0 = read_json_file(dir / "coach0.json"), s1 = read_json_file(dir / "coach1.json");
    EXPECT_EQ(s0["phase"], "match_end") << c0.output();
    EXPECT_EQ(s1["phase"], "match_end") << c1.output();
    EXPECT_EQ(s0["score"], json::array({1, 2}));
    junk.clear();
    ASSERT_TRUE(room.wait(15)) << room.output();
    EXPECT_EQ(room.code, 0);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(user);
}

TEST(RoomAbuse, ACommandFloodIsRateLimitedAndTheRoomKeepsTicking) {
    const auto dir = fresh_dir("room-flood");
    const auto user = fresh_dir("room-flood-user");
    const int port = free_port(false);
    const RoomFile file = make_room(dir, port, false);
    Child room;
    start_room(room, file, dir);
    ASSERT_TRUE(wait_for_output(room, "ready", 20)) << room.output();
    Child other;
    start_coach(other, file, 1, dir, "none", false, user);

    Network coach;
    ASSERT_EQ(coach.join(coach_data(), "127.0.0.1", file.tickets[0], port), 0);
    ASSERT_TRUE(connect_coach(coach)) << coach.failure;
    auto pump = [&](double seconds) { pump_coach(coach, seconds); };
    ASSERT_EQ(coach.sim->phase, "prep");

    // 200 refused commands at once: the first 60 are admitted and answered, the rest dropped.
    for (int i = 0; i < 200; ++i)
        coach.command("plan", 0, "nulle part");
    coach.peer->flush();
    coach.notices.clear();
    pump(1.5);
    const std::size_t answered = coach.notices.size();
    EXPECT_GE(answered, 60u);
    EXPECT_LE(answered, 62u);
    for (const auto& n : coach.notices)
        EXPECT_EQ(n, "Ordre indisponible.");
    // The room kept ticking: frames still arrive.
    const std::int64_t before = coach.received_seq;
    pump(1.0);
    EXPECT_GT(coach.received_seq, before + 20);

    // The same seq twice: the second is dropped without an answer.
    pump(2.0); // tokens come back
    coach.notices.clear();
    const std::int64_t seq = coach.command_seq + 1;
    auto refused = [&](std::int64_t n, const json& value) {
        coach.send({{"type", "command"},
                    {"seq", n},
                    {"kind", "plan"},
                    {"slot", 0},
                    {"value", value},
                    {"point", coach.sim->point_number},
                    {"phase", coach.sim->phase}});
    };
    refused(seq, "x");
    refused(seq, "x");
    pump(1.0);
    EXPECT_EQ(coach.notices.size(), 1u);
    // A message of two pieces from a seated coach: dropped.
    std::mt19937 rng(3);
    refused(seq + 1, NetCodec::bytes(random_bytes(1500, rng)));
    pump(1.0);
    EXPECT_EQ(coach.notices.size(), 1u);
    coach.command_seq = seq + 1;
    coach.command("plan", 0, "nulle part");
    pump(1.0);
    EXPECT_EQ(coach.notices.size(), 2u);

    // A seated coach that leaves ends the room.
    coach.close();
    ASSERT_TRUE(room.wait(10)) << room.output();
    EXPECT_EQ(room.code, 0);
    other.stop();
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(user);
}

} // namespace
} // namespace velkora::test
