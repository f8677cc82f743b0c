// A full state frame of a busy point (ten players, the paintballs in flight, the point history,
// both clubs with their five player records) through the codec, deflate and the pieces, and
// back through the reassembly. Counters: raw and compressed bytes, pieces per frame.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/data.h"
#include "engine/headless_match.h"
#include "engine/point_report.h"
#include "engine/simulation.h"
#include "online/net_codec.h"
#include "online/net_deflate.h"
#include "online/net_piece.h"
#include "online/piece_assembler.h"

using namespace velkora;

namespace {

// Starting from json::array() makes an empty list come out as [] and not null, so a frame with no
// plans keeps the same shape.
json points(const auto& list) {
    json a = json::array();
    for (const auto& p : list)
        a.push_back(to_json_value(p));
    return a;
}

// Flags go out in index order, so an entry's position in the array is what identifies it.
json flags(const std::array<bool, 5>& v) {
    json a = json::array();
    for (bool b : v)
        a.push_back(b);
    return a;
}

// Entry k of "ids" and entry k of "players" come from the same squad record, as both are filled in
// one pass. A squad of three gives three entries with no padding, a longer one is cut at five, and
// a record without an "id" contributes an empty string.
json club(const Simulation& sim, int team) {
    json ids = json::array(), players = json::array();
    const json& squad = sim.squads[static_cast<std::size_t>(team)];
    for (std::size_t i = 0; i < 5 && i < squad.size(); ++i) {
        ids.push_back(squad[i].value("id", ""));
        players.push_back(squad[i]);
    }
    return {{"ids", ids},
            {"name", sim.team_names[static_cast<std::size_t>(team)]},
            {"outfit", sim.outfits[static_cast<std::size_t>(team)]},
            {"players", players}};
}

// Team 0's frame of the simulation as it stands.
json frame_of(const Simulation& sim, std::int64_t seq) {
    json stats = json::array(), players = json::array(), bullets = json::array(), bench = json::array();
    for (const auto& r : sim.match_stats)
        stats.push_back(to_json(r));
    for (const auto& p : sim.players)
        players.push_back(to_json(p, false));
    for (const auto& b : sim.bullets)
        bullets.push_back(to_json(b));
    // One object per side, keyed by player id. A side without rows still adds {}, so the index in
    // bench_stats keeps matching the team.
    for (const auto& side : sim.bench_stats) {
        json m = json::object();
        for (const auto& [id, row] : side)
            m[id] = to_json(row);
        bench.push_back(m);
    }
    // nlohmann turns a braced list into an object only when each element is a pair led by a
    // string. The outer braces therefore give an object, while {false, false} gives a two-element
    // array.
    return {{"seq", seq},
            {"phase", sim.phase},
            {"score", {sim.score[0], sim.score[1]}},
            {"clock", sim.clock},
            {"point_time", sim.point_time},
            {"total_time", sim.total_time},
            {"phase_time", sim.phase_time},
            {"prep_elapsed", sim.prep_elapsed},
            {"winner", sim.winner},
            {"reason", sim.reason},
            {"point_number", sim.point_number},
            {"match_stats", stats},
            {"match_id", sim.match_id},
            {"start_results", {sim.start_results[0], sim.start_results[1]}},
            {"start_until", {sim.start_until[0], sim.start_until[1]}},
            {"point_history", history_to_json(sim.point_history)},
            {"players", players},
            {"bullets", bullets},
            {"plans", points(sim.plans)},
            {"fire_plans", points(sim.fire_plans)},
            {"start_order", sim.start_order},
            {"custom_start", sim.custom_start},
            {"tactic", sim.tactic},
            {"powers_used", flags(sim.powers_used)},
            {"move_fire", flags(sim.move_fire)},
            {"plan_set", flags(sim.plan_set)},
            {"ready", {false, false}},
            {"next_ready", {false, false}},
            {"clubs", {club(sim, 0), club(sim, 1)}},
            {"bench_stats", bench}};
}

// The frame message at the busiest moment (most paintballs in flight) of the first points
// of a seeded match, later points carrying their history.
const json& busy_frame() {
    // The lambda runs once, on the first call, and later calls return the same object, so the
    // benchmarks here measure an identical frame. They call busy_frame() ahead of their timing
    // loops, which keeps the match simulation out of the results.
    static const json frame = [] {
        set_packed_dir(VELKORA_SOURCE_DIR);
        MatchData data;
        data.load_all();
        Simulation sim;
        sim.network_match = true;
        // Layout 0 with the fixed seed 2024, so that repeated runs pick their frame from the same
        // match.
        sim.setup(data, 0, 1, 2024);
        install_headless_plans(sim);
        sim.start_countdown();
        json best;
        std::size_t most = 0;
        // Upper bound of 36,000 steps of 1/60 s, which is 600 simulated seconds, in case the match
        // has not ended by then.
        for (int step = 0; step < 60 * 600 && sim.phase != "match_end"; ++step) {
            sim.step(1.0 / 60.0);
            // Nothing here reads the events, so they are dropped after each step and do not pile
            // up over the match.
            sim.events.clear();
            // The end of a point repeats the opening sequence: next point, plans, countdown. The
            // loop stops at the end of point 3, and the sampling below starts at point 2, so the
            // chosen frame comes from one of those two and has earlier play behind it.
            if (sim.phase == "point_end") {
                if (sim.point_number >= 3) break;
                sim.next_point();
                install_headless_plans(sim);
                sim.start_countdown();
            }
            // The strict comparison keeps the earliest of equally busy moments. It also means the
            // costly frame_of runs just when the count rises: counts of 4, 7, 7, 9 build three
            // frames, not four.
            if (sim.phase == "live" && sim.point_number >= 2 && sim.bullets.size() > most) {
                most = sim.bullets.size();
                best = frame_of(sim, step);
            }
        }
        std::printf("busy frame: point %d, %zu paintballs in flight\n", best.value("point_number", 0), most);
        return json{{"type", "frame"}, {"state", best}, {"events", json::array()}};
    }();
    return frame;
}

struct Wire {
    std::string raw, compressed;
    std::vector<std::string> pieces;
};

// Runs the sending stages in their required order: deflate needs the encoded bytes, and cut needs
// the compressed bytes plus the size they had before compression. Message number 1 serves wherever
// the number does not matter.
Wire wire_of(const json& m) {
    Wire w;
    NetCodec::encode(m, w.raw);
    NetDeflate::deflate(w.raw, w.compressed);
    w.pieces = NetPiece::cut(1, w.raw.size(), w.compressed);
    return w;
}

// Sizes of a single frame, set once after the loop, so they do not grow with the iteration count.
void counters(benchmark::State& state, const Wire& w) {
    state.counters["raw_bytes"] = static_cast<double>(w.raw.size());
    state.counters["compressed_bytes"] = static_cast<double>(w.compressed.size());
    state.counters["pieces"] = static_cast<double>(w.pieces.size());
}

void BM_Encode(benchmark::State& state) {
    const json& m = busy_frame();
    // Declared outside the loop so the buffer can be reused between rounds. The wire_of call for
    // the counters comes after the loop and is not timed.
    std::string out;
    for (auto _ : state) {
        NetCodec::encode(m, out);
        benchmark::DoNotOptimize(out.data());
    }
    counters(state, wire_of(m));
}

void BM_Deflate(benchmark::State& state) {
    const Wire w = wire_of(busy_frame());
    std::string out;
    for (auto _ : state) {
        NetDeflate::deflate(w.raw, out);
        benchmark::DoNotOptimize(out.data());
    }
    counters(state, w);
}

void BM_Cut(benchmark::State& state) {
    const Wire w = wire_of(busy_frame());
    for (auto _ : state) {
        auto pieces = NetPiece::cut(1, w.raw.size(), w.compressed);
        benchmark::DoNotOptimize(pieces.data());
    }
    counters(state, w);
}

// Times encode, deflate and cut together, with new strings and a new piece list each round.
// Allocation is part of the figure, so it need not equal the sum of the three separate benchmarks,
// two of which reuse their output string.
void BM_SendSide(benchmark::State& state) {
    const json& m = busy_frame();
    for (auto _ : state) {
        Wire w = wire_of(m);
        benchmark::DoNotOptimize(w.pieces.data());
    }
    counters(state, wire_of(m));
}

void BM_Reassemble(benchmark::State& state) {
    const Wire w = wire_of(busy_frame());
    // One assembler lives through all rounds, so whatever it keeps between messages is part of the
    // measurement.
    PieceAssembler assembler;
    std::int64_t seq = 0;
    for (auto _ : state) {
        // Fresh message numbers each round, as a stream of frames would carry.
        ++seq;
        // Cutting belongs to the sender, and is needed here just to get pieces with the new
        // number, so the clock stops for it.
        state.PauseTiming();
        std::vector<std::string> pieces = NetPiece::cut(seq, w.raw.size(), w.compressed);
        state.ResumeTiming();
        json m;
        // Each take overwrites m, so the check below sees the result for the last piece, the point
        // at which the message should be whole.
        for (const auto& p : pieces)
            m = assembler.take(0, p, 0.0);
        if (m.is_discarded()) state.SkipWithError("frame not put back together");
        benchmark::DoNotOptimize(m);
    }
    counters(state, w);
}

void BM_Inflate(benchmark::State& state) {
    const Wire w = wire_of(busy_frame());
    std::string out;
    for (auto _ : state) {
        NetDeflate::inflate(w.compressed, w.raw.size(), NetPiece::MAX_RAW, out);
        benchmark::DoNotOptimize(out.data());
    }
    counters(state, w);
}

// Starts from the uncompressed bytes, so inflating is not included. Building and destroying the
// json tree both fall inside the timed loop.
void BM_Decode(benchmark::State& state) {
    const Wire w = wire_of(busy_frame());
    for (auto _ : state) {
        json m = NetCodec::decode(w.raw);
        benchmark::DoNotOptimize(m);
    }
    counters(state, w);
}

} // namespace

BENCHMARK(BM_Encode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Deflate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SendSide)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Inflate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reassemble)->Unit(benchmark::kMicrosecond);

// Expands to main. The benchmarks registered below it still run, because their registration
// happens during static initialisation, before main starts.
BENCHMARK_MAIN();

// Reference points: nlohmann's own CBOR writer and a plain copy of the frame record.
namespace {
// to_cbor returns a new vector each round, whereas BM_Encode passes in a string it keeps, so the
// comparison includes that allocation.
void BM_PlainCbor(benchmark::State& state) {
    const json& m = busy_frame();
    for (auto _ : state) {
        auto v = json::to_cbor(m);
        benchmark::DoNotOptimize(v.data());
    }
}
// Copying a json value is deep, so this shows the cost of walking and allocating the whole tree
// without any encoding.
void BM_Copy(benchmark::State& state) {
    const json& m = busy_frame();
    for (auto _ : state) {
        json c = m;
        benchmark::DoNotOptimize(c);
    }
}
} // namespace
BENCHMARK(BM_PlainCbor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Copy)->Unit(benchmark::kMicrosecond);
