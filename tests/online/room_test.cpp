// The room server's connection in-process, over a fake transport and a fake clock: seats,
// refusals, the ninth client, time limits, stepping and frame cadence, and no allocation per tick.
#include <gtest/gtest.h>

#include "alloc_counter.h"
#include "engine/simulation.h"
#include "fake_transport.h"
#include "match_records.h"
#include "online/net_fingerprint.h"
#include "online/net_mirror.h"
#include "online/room_server.h"

using namespace velkora;
using namespace velkora::test;

namespace {

// Team t takes starters 2t to 2t + 4, that is 0 to 4 and 2 to 6, so three are shared and the
// catalogue needs at least seven. Seats store only the SHA-256 of each ticket; a hello carries the
// plain text.
RoomConfig room_config(const std::string& t0, const std::string& t1) {
    MatchData d = test_data();
    const json file = d.read_json("data/catalogue.json");
    RoomConfig c;
    c.layout = d.layouts[0];
    for (int t = 0; t < 2; ++t) {
        json ids = json::array();
        for (int i = 0; i < 5; ++i)
            ids.push_back(file["starter"][static_cast<std::size_t>(i + 2 * t)]);
        c.seats[static_cast<std::size_t>(t)] = {
            t,
            {{"ids", ids},
             {"name", t == 0 ? "Bleus" : "Rouges"},
             {"outfit", {{"kit", "21b9ab"}, {"mask", "243d50"}, {"marker", "243d50"}}}},
            NetFingerprint::sha256_hex(t == 0 ? t0 : t1)};
        c.seated[static_cast<std::size_t>(t)] = true;
    }
    c.race_to = 2;
    return c;
}

struct Room {
    RoomServer server;
    // Not owned: the server receives the transport itself, so this pointer is usable only while
    // the server keeps it.
    FakeTransport* link = nullptr;
    std::int64_t seq = 0;
    const std::string tickets[2] = {"ticket-de-la-premiere-equipe-0123456789",
                                    "ticket-de-la-seconde-equipe-9876543210"};

    Room() {
        auto t = std::make_unique<FakeTransport>();
        link = t.get();
        EXPECT_EQ(server.serve(room_config(tickets[0], tickets[1]), std::move(t)), 0) << server.failure;
    }
    // Only queues the message, which the server reads at its next tick. An empty fp stands for the
    // server's own fingerprint.
    void hello(int id, const std::string& code, const std::string& fp = "") {
        link->message(id,
                      {{"type", "hello"},
                       {"version", Network::VERSION},
                       {"fingerprint", fp.empty() ? server.fingerprint : fp},
                       {"code", code},
                       {"ravu", json::object()}},
                      ++seq);
    }
    void join(int id, int team) {
        link->connect(id);
        hello(id, tickets[team]);
        server.tick(0.25);
    }
    void heartbeat(int id) { link->message(id, {{"type", "heartbeat"}}, ++seq); }
    void run(double seconds, double dt, int beating = -1) {
        // The 1e-9 absorbs rounding in t: ten additions of 0.1 give just under 1.0, so without it
        // run(1.0, 0.1) would tick eleven times.
        for (double t = 0; t < seconds - 1e-9 && server.active; t += dt) {
            if (beating >= 0) heartbeat(beating);
            server.tick(dt);
        }
    }
};

} // namespace

TEST(RoomServer, SeatsCoachesByTicketAndSendsTheirInit) {
    Room r;
    r.join(7, 1);
    ASSERT_EQ(r.server.seats[1], 7);
    const auto inits = r.link->of_type(7, "init");
    ASSERT_EQ(inits.size(), 1u);
    const json& init = inits[0];
    EXPECT_EQ(init["race_to"], 2);
    EXPECT_EQ(init["billes_comptees"], false);
    EXPECT_EQ(init["layout_is_local"], true);
    // Team 1 sees the field mirrored and its own club first, hence Rouges at index 0; team 0 gets
    // room_layout unchanged.
    EXPECT_EQ(init["layout"], NetMirror::mirror_layout(r.server.room_layout));
    EXPECT_EQ(init["frame"]["clubs"][0]["name"], "Rouges");
    EXPECT_FALSE(r.server.started_match);
    // Seated but alone: no frames, no steps.
    r.run(2.0, 0.25, 7);
    EXPECT_EQ(r.server.steps_done, 0);
    EXPECT_TRUE(r.link->of_type(7, "frame").empty());
    EXPECT_EQ(r.link->of_type(7, "heartbeat").size(), 2u);
    r.join(8, 0);
    EXPECT_TRUE(r.server.started_match);
    EXPECT_EQ(r.link->of_type(8, "init")[0]["layout"], r.server.room_layout);
}

TEST(RoomServer, RefusesOtherVersionsAndUsedTickets) {
    Room r;
    r.link->connect(1);
    // Ticket and version are right and only the fingerprint differs, so the refusal comes from it
    // alone.
    r.hello(1, r.tickets[0], std::string(64, 'f'));
    r.server.tick(0.25);
    auto rejected = r.link->of_type(1, "rejected");
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_EQ(rejected[0]["text"],
              "Mise à jour nécessaire : les deux joueurs doivent installer la dernière version "
              "depuis les réglages ou vorizovizur.com/game/.");
    // Refused once is refused; the link goes a moment later.
    r.hello(1, r.tickets[0]);
    r.server.tick(0.25);
    EXPECT_EQ(r.server.seats[0], -1);
    r.run(1.0, 0.25);
    EXPECT_TRUE(r.link->dropped.count(1));

    // The refused hello did not use up the ticket: another peer can still take seat 0 with it.
    r.join(2, 0);
    EXPECT_EQ(r.server.seats[0], 2);
    // Peer 3 brings the ticket just used, peer 4 an unknown one; the same text answers both.
    for (const std::string& code : {r.tickets[0], std::string("inconnu")}) {
        const int id = code == "inconnu" ? 4 : 3;
        r.link->connect(id);
        r.hello(id, code);
        r.server.tick(0.25);
        rejected = r.link->of_type(id, "rejected");
        ASSERT_EQ(rejected.size(), 1u) << code;
        EXPECT_EQ(rejected[0]["text"], RoomServer::TEXT_TICKET);
    }
    // Anything but a hello from an unseated client is ignored.
    r.link->connect(5);
    r.link->message(5, {{"type", "command"}, {"seq", 1}, {"kind", "ready"}, {"slot", 0}}, ++r.seq);
    r.server.tick(0.25);
    EXPECT_TRUE(r.link->received(5).empty());
    EXPECT_FALSE(r.server.ready[0] || r.server.ready[1]);
}

TEST(RoomServer, TurnsAwayTheNinthClientAndDropsSilentOnes) {
    Room r;
    for (int id = 1; id <= 9; ++id)
        r.link->connect(id);
    r.server.tick(0.25);
    EXPECT_EQ(r.server.pending_peers.size(), 8u);
    EXPECT_TRUE(r.link->dropped.count(9));
    // A client without a hello waits 12 s at most (it came at 0.25 s).
    r.run(12.0, 0.25);
    EXPECT_EQ(r.server.pending_peers.size(), 8u);
    // The 48 ticks above make the wait exactly 12 s, still allowed; this one makes it 12.25 s.
    // Steps of 0.25 add up exactly in binary, so the limit is tested to the tick.
    r.server.tick(0.25);
    EXPECT_TRUE(r.server.pending_peers.empty());
}

TEST(RoomServer, TimeLimits) {
    {
        // One coach seated: the room waits 90 s for the other.
        Room r;
        r.join(1, 0);
        // The joining tick and these reach exactly 90 s, still open; the next gives 90.25 s. The
        // coach keeps beating so that the 30 s silence limit cannot end the room first.
        r.run(89.75, 0.25, 1);
        EXPECT_TRUE(r.server.active);
        r.heartbeat(1);
        r.server.tick(0.25);
        EXPECT_FALSE(r.server.active);
    }
    {
        // Both seated: no 90 s rule; a coach silent for exactly 30 s stays, a moment more ends it.
        Room r;
        r.link->connect(1);
        r.link->connect(2);
        r.hello(1, r.tickets[0]);
        r.hello(2, r.tickets[1]);
        // One tick reads both hellos, so both silences start together. Peer 2 then sends nothing
        // for 120 ticks, exactly 30 s, and one more gives 30.25 s.
        r.server.tick(0.25);
        ASSERT_TRUE(r.server.started_match);
        r.run(30.0, 0.25, 1);
        EXPECT_TRUE(r.server.active);
        r.heartbeat(1);
        r.server.tick(0.25);
        EXPECT_FALSE(r.server.active);
    }
    {
        // A room lives an hour at most (big turns: the match time they carry is capped anyway).
        Room r;
        r.join(1, 0);
        r.join(2, 1);
        // 0.5 s of joins and 719 turns of 5 s make 3595.5 s; one more turn gives 3600.5 s. Beating
        // every turn stays well inside the silence limit.
        for (int i = 0; i < 719 && r.server.active; ++i) {
            r.heartbeat(1);
            r.heartbeat(2);
            r.server.tick(5.0);
        }
        EXPECT_TRUE(r.server.active);
        EXPECT_LE(r.server.room_age, 3600.0);
        r.heartbeat(1);
        r.heartbeat(2);
        r.server.tick(5.0);
        EXPECT_FALSE(r.server.active);
    }
    {
        // A seated coach that leaves ends the room.
        Room r;
        r.join(1, 0);
        r.link->leave(1);
        r.server.tick(0.25);
        EXPECT_FALSE(r.server.active);
    }
}

TEST(RoomServer, StepsAt60HzAndSendsFramesEvery50ms) {
    Room r;
    r.join(1, 0);
    r.join(2, 1);
    const std::int64_t steps = r.server.steps_done;
    r.link->sent.clear();
    for (int i = 0; i < 240; ++i) {
        if (i % 60 == 0) {
            r.heartbeat(1);
            r.heartbeat(2);
        }
        r.server.tick(1.0 / 120.0);
    }
    // 240 ticks of 1/120 s are 2 s: 120 steps at 60 Hz and 40 frames. The margin of one covers
    // rounding and time left over from the joins.
    EXPECT_NEAR(static_cast<double>(r.server.steps_done - steps), 120.0, 1.0);
    const auto f0 = r.link->of_type(1, "frame"), f1 = r.link->of_type(2, "frame");
    EXPECT_NEAR(static_cast<double>(f0.size()), 40.0, 1.0);
    EXPECT_EQ(f0.size(), f1.size());
    // One counter for both teams' frames.
    EXPECT_EQ(f1.back()["state"]["seq"].get<int>(), f0.back()["state"]["seq"].get<int>() + 1);
    // A stall is absorbed as at most 0.25 s of match time.
    const std::int64_t before = r.server.steps_done;
    r.server.tick(2.0);
    // 0.25 s at 60 Hz is 15 steps; the other 1.75 s are not stepped in this tick.
    EXPECT_EQ(r.server.steps_done - before, 15);
}

TEST(RoomServer, CommandsAreAdmittedAppliedAndAnswered) {
    Room r;
    r.join(1, 0);
    r.join(2, 1);
    const int point = r.server.sim->point_number;
    // seq numbers one coach's commands, r.seq the messages. The phase is read at each call but
    // point is fixed once, so the helper suits a single point.
    auto command = [&](int id, std::int64_t seq, const char* kind, const json& value = nullptr) {
        r.link->message(id,
                        {{"type", "command"},
                         {"seq", seq},
                         {"kind", kind},
                         {"slot", 0},
                         {"value", value},
                         {"point", point},
                         {"phase", r.server.sim->phase}},
                        ++r.seq);
    };
    command(2, 1, "ready");
    r.server.tick(0.01);
    EXPECT_TRUE(r.server.ready[1]);
    command(2, 1, "ready"); // same seq: ignored
    command(2, 2, "plan", "nulle part");
    r.server.tick(0.01);
    EXPECT_FALSE(r.server.ready[1]); // withdrawn by the refused plan
    const auto notices = r.link->of_type(2, "notice");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]["text"], "Ordre indisponible.");
    // Seq 1 is accepted from coach 1 although coach 2 is past it: numbers are kept per coach.
    // Coach 2 must repeat its ready, withdrawn above, before the countdown can start.
    command(1, 1, "ready");
    command(2, 3, "ready");
    r.server.tick(0.01);
    EXPECT_EQ(r.server.sim->phase, "countdown");
}

#if VELKORA_COUNTS_ALLOCATIONS
// A compiler may remove a new and delete pair whose pointer never escapes. Storing it in a global
// with external linkage keeps the allocations real.
std::string* g_kept = nullptr;

TEST(AllocationCount, CountsWhatIsAllocated) {
    AllocationCount count;
    // 200 characters exceed the string's internal buffer and take a second block; a short string
    // would count once.
    g_kept = new std::string(200, 'x');
    EXPECT_EQ(count.news(), 2u); // the string object and its characters
    delete g_kept;
}

// Steady state: stepping, frames for both coaches, heartbeats in and out, nothing allocated.
TEST(RoomServer, AllocatesNothingPerTickInSteadyState) {
    Room r;
    // Recording sent messages would add the fake link's own allocations to the count, so sending
    // is checked through frames_sent instead.
    r.link->keep_sent = false;
    r.join(1, 0);
    r.join(2, 1);
    // Heartbeat packets, prepared once and replayed.
    std::vector<std::string> beats;
    for (int id : {1, 2}) {
        // Building a packet allocates, so it is done here on a spare transport. beats does not
        // grow after this loop, which keeps the pointers given to replay valid.
        FakeTransport prep;
        prep.message(id, {{"type", "heartbeat"}}, 1000);
        NetPacket p;
        prep.receive(p);
        beats.push_back(p.data);
    }
    auto ticks = [&](int n) {
        for (int i = 0; i < n; ++i) {
            if (i % 120 == 0) {
                r.link->replay(1, &beats[0]);
                r.link->replay(2, &beats[1]);
            }
            r.server.tick(1.0 / 120.0);
        }
    };
    // Both coaches ready: measured during the countdown and a live point, paintballs in flight.
    for (int id : {1, 2})
        r.link->message(id,
                        {{"type", "command"},
                         {"seq", 1},
                         {"kind", "ready"},
                         {"slot", 0},
                         {"value", nullptr},
                         {"point", r.server.sim->point_number},
                         {"phase", "prep"}},
                        ++r.seq);
    ticks(120 * 8); // warm-up: buffers reach their size
    ASSERT_EQ(r.server.sim->phase, "live");
    AllocationCount count;
    ticks(120 * 4);
    // Read before the checks below, so that nothing they allocate is counted.
    const std::size_t news = count.news();
    EXPECT_EQ(r.server.sim->phase, "live");
    EXPECT_EQ(news, 0u);
    EXPECT_TRUE(r.server.active);
    // Guards against a zero that only means idleness: 12 s at one frame per 50 ms give about 240
    // per coach.
    EXPECT_GT(r.server.frames_sent, 100);
}
#endif
