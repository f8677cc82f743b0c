// A test coach (not part of the game): joins a room server with a ticket and plays a scripted
// match through the game's own match connection, or, in load mode, holds many light coach links
// that count the frames they receive.
//
//   velkora_test_coach --address=ws://127.0.0.1:PORT | --address=127.0.0.1 --port=PORT
//                      --ticket=T --out=FILE [--forfeit=odd|even|none] [--seconds=S]
//   velkora_test_coach --load=FILE --seconds=S --out=FILE
//
// Script mode: ready at every preparation, forfeit the points of its parity some seconds after
// they go live (--forfeit-after, 1.5 s), "next" after each point end, until the match ends; then a few more
// ticks and it leaves. The summary file holds the score and every event as this coach saw them.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data.h"
#include "engine/simulation.h"
#include "light_coach.h"
#include "online/net_settings.h"
#include "online/network.h"

using namespace velkora;

namespace {

std::string arg(int argc, char** argv, const std::string& name, const std::string& fallback = "") {
    std::string value = fallback;
    const std::string prefix = "--" + name + "=";
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind(prefix, 0) == 0) value = std::string(argv[i]).substr(prefix.size());
    return value;
}

MatchData coach_data() {
    MatchData d;
    d.load_all();
    const json file = d.read_json("data/catalogue.json");
    json catalogue = json::object();
    for (const json& p : file["players"])
        catalogue[p["id"].get<std::string>()] = p;
    d.catalog = catalogue;
    d.squad = json::array();
    for (const json& id : file["starter"])
        if (d.squad.size() < 5) d.squad.push_back(catalogue[id.get<std::string>()]);
    return d;
}

int run_script(int argc, char** argv) {
    const std::string address = arg(argc, argv, "address", "127.0.0.1");
    const int port = std::stoi(arg(argc, argv, "port", "27850"));
    const std::string ticket = arg(argc, argv, "ticket");
    const std::string out_path = arg(argc, argv, "out");
    const std::string forfeit = arg(argc, argv, "forfeit", "none");
    const double seconds = std::stod(arg(argc, argv, "seconds", "120"));
    const double forfeit_after = std::stod(arg(argc, argv, "forfeit-after", "1.5"));

    // Its rooms are local ones, beside the local game API.
    NetSettings::set_game_api_origin("http://127.0.0.1:9");
    Network net;
    const MatchData data = coach_data();
    if (net.join(data, address, ticket, port) != 0) {
        std::fprintf(stderr, "join: %s\n", net.failure.c_str());
        return 4;
    }
    json events = json::array();
    json notices = json::array();
    int readied_point = -1;
    int nexted_point = -1;
    std::string nexted_phase;
    double live_since = -1.0;
    int forfeited_point = -1;
    bool match_over = false;
    double over_at = 0.0;
    std::int64_t frames = 0;
    std::int64_t last_seq = -1;
    bool said_connected = false;

    QElapsedTimer clock;
    clock.start();
    double last = 0.0;
    while (net.active || !net.failure.empty()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        const double now = clock.nsecsElapsed() / 1e9;
        const double dt = std::min(0.1, now - last);
        last = now;
        net.tick(dt);
        if (!net.failure.empty() || !net.active) break;
        if (net.received_seq != last_seq) {
            last_seq = net.received_seq;
            ++frames;
        }
        for (const std::string& n : net.notices)
            notices.push_back(n);
        net.notices.clear();
        if (net.connected && !said_connected) {
            // Tests wait for this line to know the coach holds its seat.
            std::printf("connected\n");
            std::fflush(stdout);
            said_connected = true;
        }
        if (net.connected && net.sim) {
            Simulation& s = *net.sim;
            for (const SimEvent& e : s.events)
                events.push_back(to_json(e));
            s.events.clear();
            if (s.phase == "prep" && readied_point != s.point_number && !net.ready[0]) {
                if (net.command("ready")) readied_point = s.point_number;
            }
            if (s.phase == "live") {
                if (live_since < 0) live_since = now;
                const bool mine = (forfeit == "odd" && s.point_number % 2 == 1) ||
                                  (forfeit == "even" && s.point_number % 2 == 0) || forfeit == "all";
                if (mine && forfeited_point != s.point_number && now - live_since > forfeit_after) {
                    net.command("forfeit");
                    forfeited_point = s.point_number;
                }
            } else {
                live_since = -1.0;
            }
            if ((s.phase == "point_end" || s.phase == "match_end") &&
                (nexted_point != s.point_number || nexted_phase != s.phase)) {
                if (s.phase == "match_end") {
                    if (!match_over) over_at = now;
                    match_over = true;
                } else if (net.command("next")) {
                    nexted_point = s.point_number;
                    nexted_phase = s.phase;
                }
            }
        }
        // After the end, a moment more to take the last frames, then leave.
        if (match_over && now - over_at > 1.0) break;
        if (now > seconds) break;
        QThread::usleep(2000);
    }

    json summary = {{"failure", net.failure},  {"connected", net.was_connected},
                    {"match_end", match_over}, {"frames", frames},
                    {"events", events},        {"notices", notices}};
    if (net.sim) {
        summary["score"] = {net.sim->score[0], net.sim->score[1]};
        summary["phase"] = net.sim->phase;
        summary["team_names"] = {net.sim->team_names[0], net.sim->team_names[1]};
        summary["match_id"] = net.sim->match_id;
    }
    net.close();
    if (!out_path.empty()) std::ofstream(out_path) << summary.dump(1);
    return match_over ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    set_packed_dir(VELKORA_SOURCE_DIR);
    if (!arg(argc, argv, "load").empty()) return run_load(argc, argv);
    return run_script(argc, argv);
}
