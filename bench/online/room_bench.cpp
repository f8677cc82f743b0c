// The room server's costs on one core, over an in-memory transport: CPU time per simulated
// second of play (60 steps, 40 frames, heartbeats), per frame sent (writing, deflate, pieces),
// per simulation step alone, and the largest frames of whole seeded matches.
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>

#include "engine/headless_match.h"
#include "engine/simulation.h"
#include "fake_transport.h"
#include "online/frame_packer.h"
#include "online/frame_writer.h"
#include "online/net_fingerprint.h"
#include "online/room_server.h"

using namespace velkora;
using namespace velkora::test;

namespace {

RoomConfig room_config() {
    set_packed_dir(VELKORA_SOURCE_DIR);
    MatchData d;
    d.load_all();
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
             {"name", "Club"},
             {"outfit", {{"kit", "21b9ab"}, {"mask", "243d50"}, {"marker", "243d50"}}}},
            NetFingerprint::sha256_hex("ticket-" + std::to_string(t) + "-0123456789abcdef")};
        c.seated[static_cast<std::size_t>(t)] = true;
    }
    c.race_to = 4;
    return c;
}

// A room with both coaches seated, kept in live play: both ready up at every preparation and
// ask for the next point at every end.
struct LiveRoom {
    RoomServer server;
    FakeTransport* link = nullptr;
    std::int64_t seq = 0, command_seq = 0;
    std::string beats[2];

    LiveRoom() {
        auto t = std::make_unique<FakeTransport>();
        link = t.get();
        server.serve(room_config(), std::move(t));
        for (int team = 0; team < 2; ++team) {
            link->connect(team + 1);
            link->message(team + 1,
                          {{"type", "hello"},
                           {"version", Network::VERSION},
                           {"fingerprint", server.fingerprint},
                           {"code", "ticket-" + std::to_string(team) + "-0123456789abcdef"}},
                          ++seq);
            FakeTransport prep;
            prep.message(team + 1, {{"type", "heartbeat"}}, 100000 + team);
            NetPacket p;
            prep.receive(p);
            beats[team] = p.data;
        }
        server.tick(0.01);
        link->keep_sent = false;
    }
    void keep_playing() {
        Simulation& s = *server.sim;
        for (int team = 0; team < 2; ++team) {
            const char* kind = nullptr;
            if (s.phase == "prep" && !server.ready[static_cast<std::size_t>(team)]) kind = "ready";
            if ((s.phase == "point_end" || s.phase == "match_end") &&
                !server.next_ready[static_cast<std::size_t>(team)])
                kind = "next";
            if (!kind) continue;
            server.apply_command({{"type", "command"},
                                  {"seq", ++command_seq},
                                  {"kind", kind},
                                  {"slot", 0},
                                  {"point", s.point_number},
                                  {"phase", s.phase}},
                                 team);
        }
    }
    // One simulated second: 120 turns of the room's loop, a heartbeat from each coach.
    void second() {
        for (int i = 0; i < 120; ++i) {
            if (i == 0) {
                link->replay(1, &beats[0]);
                link->replay(2, &beats[1]);
            }
            server.tick(1.0 / 120.0);
            if (i % 30 == 0) keep_playing();
        }
    }
};

void BM_RoomSimulatedSecond(benchmark::State& state) {
    // A room ends at an hour of age: a fresh one takes over before, outside the timing.
    auto room = std::make_unique<LiveRoom>();
    auto warm = [&] {
        for (int i = 0; i < 10; ++i)
            room->second();
    };
    warm();
    std::int64_t frames = -room->server.frames_sent, steps = -room->server.steps_done;
    double bytes = -static_cast<double>(room->link->sent_bytes), packets = -static_cast<double>(room->link->sent_packets);
    int live = 0;
    for (auto _ : state) {
        if (room->server.room_age > RoomServer::MAX_AGE_S - 60.0) {
            state.PauseTiming();
            frames += room->server.frames_sent;
            steps += room->server.steps_done;
            bytes += static_cast<double>(room->link->sent_bytes);
            packets += static_cast<double>(room->link->sent_packets);
            room = std::make_unique<LiveRoom>();
            warm();
            frames -= room->server.frames_sent;
            steps -= room->server.steps_done;
            bytes -= static_cast<double>(room->link->sent_bytes);
            packets -= static_cast<double>(room->link->sent_packets);
            state.ResumeTiming();
        }
        room->second();
        live += room->server.sim->phase == "live" ? 1 : 0;
    }
    frames += room->server.frames_sent;
    steps += room->server.steps_done;
    bytes += static_cast<double>(room->link->sent_bytes);
    packets += static_cast<double>(room->link->sent_packets);
    const double n = static_cast<double>(state.iterations());
    state.counters["frames_per_s"] = static_cast<double>(frames) / n;
    state.counters["steps_per_s"] = static_cast<double>(steps) / n;
    state.counters["bytes_out_per_s"] = bytes / n;
    state.counters["packets_out_per_s"] = packets / n;
    state.counters["live_share"] = live / n;
    state.counters["largest_frame"] = static_cast<double>(room->server.frame_bytes_max);
}
BENCHMARK(BM_RoomSimulatedSecond)->Unit(benchmark::kMillisecond)->MinTime(5.0);
// The same with a fixed count, so that instruction counts of two runs compare exactly.
BENCHMARK(BM_RoomSimulatedSecond)->Name("BM_RoomSimulatedSecondFixed")->Iterations(60)->Unit(benchmark::kMillisecond);

// One frame of a busy live point for one coach: written, deflated (the point history and clubs
// deflated once, as the room does), cut and handed over.
void BM_RoomFrame(benchmark::State& state) {
    LiveRoom room;
    for (int i = 0; i < 60 && !(room.server.sim->phase == "live" && room.server.sim->bullets.size() >= 12);
         ++i)
        room.second();
    Simulation& s = *room.server.sim;
    FrameWriter writer;
    FramePacker packer;
    FramePacker::Prefix prefixes[2];
    FakeTransport sink;
    sink.keep_sent = false;
    sink.connect(1);
    std::int64_t seq = 0;
    for (auto _ : state) {
        ++seq;
        const std::string_view raw =
            writer.write(s, seq, static_cast<int>(seq % 2), {false, false}, {false, false});
        packer.send(sink, 1, seq, raw, false, &prefixes[seq % 2], writer.constant_prefix(),
                    writer.prefix_version());
    }
    state.counters["raw_bytes"] = static_cast<double>(writer.bytes().size());
    state.counters["compressed_bytes"] = static_cast<double>(packer.last_compressed());
    state.counters["pieces"] = static_cast<double>(packer.last_pieces());
    state.counters["prefix_bytes"] = static_cast<double>(prefixes[0].compressed.size());
    state.counters["balls"] = static_cast<double>(s.bullets.size());
}
BENCHMARK(BM_RoomFrame)->Unit(benchmark::kMicrosecond);

// Writing alone, without deflate.
void BM_FrameWrite(benchmark::State& state) {
    LiveRoom room;
    for (int i = 0; i < 20; ++i)
        room.second();
    Simulation& s = *room.server.sim;
    FrameWriter writer;
    std::int64_t seq = 0;
    for (auto _ : state) {
        ++seq;
        benchmark::DoNotOptimize(
            writer.write(s, seq, static_cast<int>(seq % 2), {false, false}, {false, false}).data());
    }
    state.counters["raw_bytes"] = static_cast<double>(writer.bytes().size());
}
BENCHMARK(BM_FrameWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWrite)->Name("BM_FrameWriteFixed")->Iterations(4000)->Unit(benchmark::kMicrosecond);

// The simulation step alone, in live play.
void BM_SimulationStep(benchmark::State& state) {
    LiveRoom room;
    for (int i = 0; i < 10; ++i)
        room.second();
    Simulation& s = *room.server.sim;
    for (auto _ : state) {
        if (s.phase != "live") {
            state.PauseTiming();
            room.second();
            state.ResumeTiming();
        }
        s.step(1.0 / 60.0);
        s.events.clear();
    }
}
BENCHMARK(BM_SimulationStep)->Unit(benchmark::kMicrosecond);

// Whole seeded matches played by both sides' plans: the largest frame message sent and the most
// paintballs in flight, against the 262,144-byte cap.
void BM_LargestFramesOfMatches(benchmark::State& state) {
    std::size_t largest = 0, balls = 0, left_out = 0;
    for (auto _ : state) {
        for (std::int64_t seed : {1, 2, 3, 4}) {
            set_packed_dir(VELKORA_SOURCE_DIR);
            MatchData data;
            data.load_all();
            for (int layout = 0; layout < 4 && layout < static_cast<int>(data.layouts.size()); ++layout) {
                Simulation sim;
                sim.network_match = true;
                sim.setup(data, layout, 1, seed);
                install_headless_plans(sim);
                sim.start_countdown();
                FrameWriter writer;
                for (int step = 0; step < 60 * 900 && sim.phase != "match_end"; ++step) {
                    if (sim.phase == "prep") sim.phase_time = -1.0;
                    sim.step(1.0 / 60.0);
                    if (step % 3 == 0) {
                        for (int team = 0; team < 2; ++team) {
                            largest = std::max(largest, writer.write(sim, step, team, {}, {}).size());
                            left_out += writer.balls_left_out();
                        }
                        sim.events.clear();
                    }
                    balls = std::max(balls, sim.bullets.size());
                    if (sim.phase == "point_end") {
                        sim.next_point();
                        install_headless_plans(sim);
                        sim.start_countdown();
                    }
                }
            }
        }
    }
    state.counters["largest_frame_bytes"] = static_cast<double>(largest);
    state.counters["most_balls"] = static_cast<double>(balls);
    state.counters["balls_left_out"] = static_cast<double>(left_out);
}
BENCHMARK(BM_LargestFramesOfMatches)->Iterations(1)->Unit(benchmark::kSecond);

// Compression candidates on the same stream format, side by side: CPU time of one pass over the
// frames (divide by `frames` for one frame) against the bytes each frame takes on the wire.

// Real frames of live play for both coaches (one in three ticks, as the room sends them), without
// the constant front the room deflates once: what each frame costs to compress.
const std::vector<std::string>& live_frame_tails() {
    static std::vector<std::string> tails = [] {
        std::vector<std::string> out;
        LiveRoom room;
        FrameWriter writer;
        std::int64_t seq = 0;
        for (int sec = 0; sec < 40 && out.size() < 400; ++sec) {
            for (int i = 0; i < 120; ++i) {
                if (i == 0) {
                    room.link->replay(1, &room.beats[0]);
                    room.link->replay(2, &room.beats[1]);
                }
                room.server.tick(1.0 / 120.0);
                if (i % 30 == 0) room.keep_playing();
                if (i % 6 == 0 && room.server.sim->phase == "live") {
                    for (int team = 0; team < 2; ++team) {
                        const std::string_view raw = writer.write(*room.server.sim, ++seq, team, {}, {});
                        out.emplace_back(raw.substr(writer.constant_prefix()));
                    }
                }
            }
        }
        return out;
    }();
    return tails;
}

void compress_counters(benchmark::State& state, std::size_t raw, std::size_t packed, std::size_t frames) {
    const double n = static_cast<double>(frames);
    state.counters["frames"] = n;
    state.counters["raw_per_frame"] = static_cast<double>(raw) / n;
    state.counters["bytes_per_frame"] = static_cast<double>(packed) / n;
    state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(raw);
}

// zlib at a level, one reused raw stream as the room keeps it (memLevel 9).
void BM_CompressZlib(benchmark::State& state) {
    const auto& frames = live_frame_tails();
    z_stream z{};
    deflateInit2(&z, static_cast<int>(state.range(0)), Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string out(1 << 20, '\0');
    std::size_t raw = 0, packed = 0;
    for (auto _ : state) {
        raw = packed = 0;
        for (const std::string& f : frames) {
            deflateReset(&z);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(f.data()));
            z.avail_in = static_cast<uInt>(f.size());
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, Z_FINISH);
            raw += f.size();
            packed += z.total_out;
        }
        benchmark::DoNotOptimize(out.data());
    }
    deflateEnd(&z);
    compress_counters(state, raw, packed, frames.size());
}
// A fixed count of passes, so that instruction counts of two runs compare exactly.
BENCHMARK(BM_CompressZlib)->Arg(1)->Arg(2)->Arg(3)->Arg(6)->Iterations(20)->Unit(benchmark::kMicrosecond);

// libdeflate at a level: the same raw DEFLATE streams, one reused compressor.
void BM_CompressLibdeflate(benchmark::State& state) {
    const auto& frames = live_frame_tails();
    libdeflate_compressor* c = libdeflate_alloc_compressor(static_cast<int>(state.range(0)));
    std::string out(1 << 20, '\0');
    std::size_t raw = 0, packed = 0;
    for (auto _ : state) {
        raw = packed = 0;
        for (const std::string& f : frames) {
            packed += libdeflate_deflate_compress(c, f.data(), f.size(), out.data(), out.size());
            raw += f.size();
        }
        benchmark::DoNotOptimize(out.data());
    }
    libdeflate_free_compressor(c);
    compress_counters(state, raw, packed, frames.size());
}
BENCHMARK(BM_CompressLibdeflate)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(6)->Iterations(20)->Unit(benchmark::kMicrosecond);

// Share of the packed frames that inflate back to exactly their frame.
double decoded_same(const std::vector<std::string>& frames, const std::vector<std::string>& packed_frames) {
    std::size_t good = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        std::string back(frames[i].size(), '\0');
        z_stream in{};
        inflateInit2(&in, -15);
        in.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed_frames[i].data()));
        in.avail_in = static_cast<uInt>(packed_frames[i].size());
        in.next_out = reinterpret_cast<Bytef*>(back.data());
        in.avail_out = static_cast<uInt>(back.size());
        const int rc = inflate(&in, Z_FINISH);
        good += rc == Z_STREAM_END && in.avail_out == 0 && back == frames[i] ? 1 : 0;
        inflateEnd(&in);
    }
    return static_cast<double>(good) / static_cast<double>(frames.size());
}

// Deflates every frame one-shot (stateless raw DEFLATE) once per iteration, `configure(z, i)`
// choosing frame i's level and tables; the last counter tells whether every frame inflated back
// to its bytes.
template <typename Configure> void isal_passes(benchmark::State& state, Configure configure) {
    const auto& frames = live_frame_tails();
    std::string out(1 << 20, '\0');
    std::vector<std::string> packed_frames(frames.size());
    isal_zstream z;
    std::size_t raw = 0, packed = 0;
    bool first = true;
    for (auto _ : state) {
        raw = packed = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const std::string& f = frames[i];
            isal_deflate_stateless_init(&z);
            configure(z, i);
            z.end_of_stream = 1;
            z.flush = NO_FLUSH;
            z.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(f.data()));
            z.avail_in = static_cast<std::uint32_t>(f.size());
            z.next_out = reinterpret_cast<std::uint8_t*>(out.data());
            z.avail_out = static_cast<std::uint32_t>(out.size());
            isal_deflate_stateless(&z);
            raw += f.size();
            packed += z.total_out;
            if (first) packed_frames[i].assign(out.data(), z.total_out);
        }
        first = false;
        benchmark::DoNotOptimize(out.data());
    }
    compress_counters(state, raw, packed, frames.size());
    state.counters["decoded_same"] = decoded_same(frames, packed_frames);
}

// ISA-L's igzip at a level, with its level buffer reused.
void BM_CompressIsal(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    static const std::uint32_t sizes[] = {ISAL_DEF_LVL0_DEFAULT, ISAL_DEF_LVL1_DEFAULT, ISAL_DEF_LVL2_DEFAULT,
                                          ISAL_DEF_LVL3_DEFAULT};
    std::vector<std::uint8_t> level_buf(sizes[level] + 1);
    isal_passes(state, [&](isal_zstream& z, std::size_t) {
        z.level = static_cast<std::uint32_t>(level);
        z.level_buf = level_buf.data();
        z.level_buf_size = sizes[level];
    });
}
BENCHMARK(BM_CompressIsal)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Iterations(20)->Unit(benchmark::kMicrosecond);

// ISA-L level 0 with Huffman codes made from our own frames (every symbol keeps a code, so any
// input stays encodable): 0 = made once from the first 16 frames, 1 = made from each frame
// before it is deflated, 2 = made again from the frame at hand every 40 frames.
void BM_CompressIsalTrained(benchmark::State& state) {
    const auto& frames = live_frame_tails();
    const int mode = static_cast<int>(state.range(0));
    auto tables = std::make_unique<isal_hufftables>();
    auto hist = std::make_unique<isal_huff_histogram>();
    auto train = [&](std::size_t from, std::size_t n) {
        *hist = isal_huff_histogram{};
        for (std::size_t i = from; i < from + n && i < frames.size(); ++i)
            isal_update_histogram(reinterpret_cast<std::uint8_t*>(const_cast<char*>(frames[i].data())),
                                  static_cast<int>(frames[i].size()), hist.get());
        isal_create_hufftables(tables.get(), hist.get());
    };
    train(0, 16);
    isal_passes(state, [&](isal_zstream& z, std::size_t i) {
        if (mode == 1 || (mode == 2 && i % 40 == 0)) train(i, 1);
        z.level = 0;
        z.hufftables = tables.get();
    });
}
BENCHMARK(BM_CompressIsalTrained)->Arg(0)->Arg(1)->Arg(2)->Iterations(20)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
