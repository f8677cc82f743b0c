/*
 * Plays many simulated coaches from one thread against rooms on the local machine and reports how
 * evenly their frames arrive. The load loop gives every coach a tick per pass, which drains its
 * link, joins pieces into messages and passes finished ones on to be timed and, for a share of
 * them, decoded. Decoded states drive the ready and next commands that keep a match moving.
 * Opening the measuring window clears the timing figures but not the session state, so play
 * carries on across it. The report is built when the window ends and written after the links
 * close.
 */
#include "light_coach.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "online/enet_client.h"
#include "online/frame_packer.h"
#include "online/net_codec.h"
#include "online/net_deflate.h"
#include "online/net_fingerprint.h"
#include "online/net_piece.h"
#include "online/network.h"

using namespace velkora;

namespace {

// The last match wins: `--wait=10 --wait=20` gives 20. The `=` in the prefix keeps `start` from
// matching `--start-file`.
std::string arg(int argc, char** argv, const std::string& name, const std::string& fallback = "") {
    std::string value = fallback;
    const std::string prefix = "--" + name + "=";
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind(prefix, 0) == 0) value = std::string(argv[i]).substr(prefix.size());
    return value;
}

// Pieces of one message by index. The ordered map lets them arrive in any order and still be
// joined by a plain walk.
struct Bundle {
    std::int64_t count = 0;
    std::int64_t raw = 0;
    std::map<std::int64_t, std::string> parts;
};

struct LightCoach {
    std::unique_ptr<EnetClient> link;
    std::string ticket;
    std::string fingerprint;
    // `packet_seq` numbers every message and is shared by its pieces, while `command_seq` counts
    // commands alone. A ready sent straight after the hello is packet 2 but command 1.
    std::int64_t packet_seq = 0, command_seq = 0;
    bool hello = false, joined = false, failed = false;
    double failed_at = -1; // when the link went or was refused
    std::map<std::int64_t, Bundle> bundles;
    std::int64_t messages = 0, frames = 0;
    double first_frame = -1, last_frame = -1, max_gap = 0;
    std::int64_t late = 0; // gaps above 100 ms
    std::vector<float> gaps;
    double heartbeat = 0;
    int point = -1;
    std::string phase;
    int readied = -1;
    std::string nexted;
    std::int64_t decode_every = 20; // frames read in full: one in this many
    // Shifts the turn: with `decode_every` 20, offset 0 decodes frames 1, 21, 41 and offset 3
    // decodes 18, 38.
    std::int64_t decode_offset = 0;

    void send(const json& m, bool reliable) {
        std::string raw, packed;
        if (!NetCodec::encode(m, raw) || !NetDeflate::deflate(raw, packed)) return;
        ++packet_seq;
        for (const std::string& p : NetPiece::cut(packet_seq, raw.size(), packed))
            link->send(NetTransport::ROOM, p, reliable);
    }
    void command(const char* kind) {
        send({{"type", "command"},
              {"seq", ++command_seq},
              {"kind", kind},
              {"slot", 0},
              {"value", nullptr},
              {"point", point},
              {"phase", phase}},
             true);
    }
    // Fields absent from a state keep their last value. Only decoded messages get here, so a
    // command may follow the change that calls for it by several frames.
    void read_state(const json& state) {
        if (!state.is_object()) return;
        point = state.value("point_number", point);
        phase = state.value("phase", phase);
        const bool ready = state.contains("ready") && state["ready"][0] == true;
        const bool next = state.contains("next_ready") && state["next_ready"][0] == true;
        // States showing the coach not ready can keep coming after the command is sent; `readied`
        // limits it to one per point.
        if (phase == "prep" && !ready && readied != point) {
            command("ready");
            readied = point;
        }
        // The phase is part of the key, so `point_end` and `match_end` of the same point each get
        // their own next.
        const std::string key = std::to_string(point) + phase;
        if ((phase == "point_end" || phase == "match_end") && !next && nexted != key) {
            command("next");
            nexted = key;
        }
    }
    void message_done(const Bundle& b, double now) {
        ++messages;
        // Judged by size, since most frames are never decoded. A joined coach's message of 1500
        // raw bytes is not counted and is always decoded. The init is not counted either, as
        // `joined` is still false here.
        const bool frame = joined && b.raw > 2000;
        if (frame) {
            ++frames;
            // The first frame only sets the baseline. Frames at 1.00, 1.04 and 1.16 s give gaps of
            // 0.04 and 0.12, one of them late.
            if (last_frame >= 0) {
                const double gap = now - last_frame;
                max_gap = std::max(max_gap, gap);
                if (gap > 0.1) ++late;
                gaps.push_back(static_cast<float>(gap));
            } else {
                first_frame = now;
            }
            last_frame = now;
        }
        // Coaches of one process read their full frames at different turns, so that one turn
        // never decodes for all of them at once.
        if (joined && frame && (frames + decode_offset) % decode_every != 1) return;
        std::string compressed, raw;
        for (const auto& [i, c] : b.parts)
            compressed += c;
        // A message that fails to inflate is dropped, but its arrival has already been timed
        // above.
        if (!NetDeflate::inflate(compressed, static_cast<std::size_t>(b.raw), 262144, raw)) return;
        const json m = NetCodec::decode(raw);
        if (!m.is_object() || !m.contains("type")) return;
        if (m["type"] == "init") {
            joined = true;
            read_state(m["frame"]);
        } else if (m["type"] == "frame") {
            read_state(m["state"]);
        } else if (m["type"] == "rejected") {
            failed = true;
            failed_at = now;
        }
    }
    // `now` is shared by everything read in one tick, so two frames completed together are 0
    // apart. A failed coach does nothing more.
    void tick(double now, double dt) {
        if (failed) return;
        link->poll();
        if (link->is_disconnected()) {
            failed = true;
            failed_at = now;
            return;
        }
        if (link->is_connected() && !hello) {
            hello = true;
            send({{"type", "hello"},
                  {"version", Network::VERSION},
                  {"fingerprint", fingerprint},
                  {"code", ticket},
                  {"ravu", json::object()}},
                 true);
        }
        NetPacket p;
        // The cap keeps one coach's backlog from holding up the others on this thread. It is
        // tested before `receive`, so no packet is taken and then lost.
        for (int n = 0; n < 400 && link->receive(p); ++n) {
            // Read in place, as the room reads its own pieces: the coaches share the machine with
            // the rooms they measure.
            PieceReader::Piece piece;
            if (!PieceReader::read(p.data, piece) || piece.count < 1 || piece.count > 128 || piece.index >= piece.count)
                continue;
            Bundle& b = bundles[piece.seq];
            b.count = piece.count;
            b.raw = piece.raw_size;
            // The bytes are copied because `p` is refilled by the next receive. A repeated index
            // overwrites its entry and so cannot complete the message early.
            b.parts[piece.index].assign(piece.chunk);
            if (static_cast<std::int64_t>(b.parts.size()) == b.count) {
                message_done(b, now);
                // Must follow `message_done`, which still reads `b` from this map.
                bundles.erase(piece.seq);
            }
        }
        // Incomplete messages older than a few newer ones are gone.
        while (bundles.size() > 16)
            bundles.erase(bundles.begin());
        heartbeat += dt;
        if (joined && heartbeat >= 1.0) {
            heartbeat = 0;
            send({{"type", "heartbeat"}}, false);
        }
        link->flush();
    }
};

} // namespace

int run_load(int argc, char** argv) {
    // Exceptions are off, so a missing or malformed plan yields a value that is not an array and
    // the run returns 2.
    const json plan = json::parse(std::ifstream(arg(argc, argv, "load")), nullptr, false);
    const double seconds = std::stod(arg(argc, argv, "seconds", "20"));
    const double warmup = std::stod(arg(argc, argv, "warmup", "5"));
    const std::string out_path = arg(argc, argv, "out");
    // With a start file, the window opens when the file appears (every coach process of a run
    // then measures the same seconds), and the coaches give up after `wait` seconds without it.
    const std::string start_file = arg(argc, argv, "start-file");
    const double wait = std::stod(arg(argc, argv, "wait", "300"));
    const double linger = std::stod(arg(argc, argv, "linger", "0"));
    const unsigned long poll_us = static_cast<unsigned long>(1000 * std::stod(arg(argc, argv, "poll-ms", "1")));
    // At least 2, because a remainder by 1 is never 1 and no frame would be decoded.
    const std::int64_t decode_every = std::max<std::int64_t>(2, std::stoll(arg(argc, argv, "decode-every", "20")));
    if (!plan.is_array()) return 2;
    // Links are closed only after every coach of the process has stopped measuring.
    MatchData data;
    data.load_all();
    const std::string fp = NetFingerprint::compute(data.rules);
    std::vector<LightCoach> coaches(plan.size());
    for (std::size_t i = 0; i < plan.size(); ++i) {
        coaches[i].link = std::make_unique<EnetClient>();
        coaches[i].ticket = plan[i]["ticket"].get<std::string>();
        coaches[i].fingerprint = fp;
        coaches[i].decode_every = decode_every;
        coaches[i].decode_offset = static_cast<std::int64_t>(i) % decode_every;
        if (!coaches[i].link->open("127.0.0.1", static_cast<std::uint16_t>(plan[i]["port"].get<int>())))
            coaches[i].failed = true;
    }
    QElapsedTimer clock;
    clock.start();
    // Without a start file the window ends at `warmup + seconds`, 25 s by default. A start file
    // seen at 12.3 s moves that end to 32.3 s.
    double last = 0, opened = warmup, next_look = 0;
    bool measuring = false;
    while (true) {
        const double now = clock.nsecsElapsed() / 1e9;
        const double dt = now - last;
        last = now;
        bool open = false;
        if (!measuring && start_file.empty()) {
            open = now > warmup;
        } else if (!measuring && now >= next_look) {
            next_look = now + 0.1;
            open = std::ifstream(start_file).good();
            if (open) opened = now;
            if (!open && now > wait) break;
        }
        if (open) {
            // The window starts once everyone had time to join.
            measuring = true;
            for (auto& c : coaches) {
                c.frames = 0;
                c.late = 0;
                c.max_gap = 0;
                c.gaps.clear();
                c.first_frame = c.last_frame = -1;
            }
        }
        for (auto& c : coaches)
            c.tick(now, dt);
        if (measuring && now > opened + seconds) break;
        QThread::usleep(poll_us);
    }
    json out = json::array();
    for (auto& c : coaches) {
        std::sort(c.gaps.begin(), c.gaps.end());
        // Needs the sorted gaps. The integer index stays below the size: 200 gaps give index 198,
        // and 100 give 99, the largest.
        const double p99 = c.gaps.empty() ? 0.0 : c.gaps[c.gaps.size() * 99 / 100];
        const double p95 = c.gaps.empty() ? 0.0 : c.gaps[c.gaps.size() * 95 / 100];
        std::size_t over_250 = 0;
        for (float g : c.gaps)
            over_250 += g > 0.25f ? 1 : 0;
        // Failures during the warm-up also count as `failed_in_window`. A link that never opened
        // keeps `failed_at` at -1 but still gets its entry, so entries match the plan's order.
        out.push_back({{"joined", c.joined},
                       {"failed", c.failed},
                       {"failed_at", c.failed_at},
                       {"failed_in_window", c.failed && (!measuring || c.failed_at < opened + seconds)},
                       {"measured", measuring},
                       {"frames", c.frames},
                       {"late", c.late},
                       {"max_gap", c.max_gap},
                       {"p99_gap", p99},
                       {"p95_gap", p95},
                       {"gaps_over_250ms", over_250},
                       {"seconds", seconds},
                       {"phase", c.phase},
                       {"point", c.point}});
    }
    // The links stay up a while after the window, so that a late reader of the rooms' figures
    // still finds them playing.
    const double linger_until = last + linger;
    // Full ticks go on, so commands and heartbeats continue, but `out` is already built and its
    // figures no longer change.
    for (double now = last; now < linger_until; now = clock.nsecsElapsed() / 1e9) {
        for (auto& c : coaches)
            c.tick(now, now - last);
        last = now;
        QThread::usleep(poll_us);
    }
    for (auto& c : coaches)
        c.link->close();
    // Whoever waits for this file also waits through the linger.
    if (!out_path.empty()) std::ofstream(out_path) << out.dump();
    return 0;
}
