/*
 * Runs a match as separate processes on loopback, or with a coach inside the test itself. For the
 * processes, free_port picks a port, make_room writes it to room.json with the hashes of two new
 * tickets, start_room launches the program on that file, and start_coach gives each coach its
 * plain ticket and the same port. Each process is held by a Child, whose log file is how the test
 * follows it. For a coach inside the test, coach_data supplies the match data and connect_coach
 * and pump_coach drive its Network by hand.
 */
#pragma once
// Helpers of the room server's whole-program tests: room files with random tickets, free
// loopback ports, and child processes (the room, test coaches) started and waited for.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data.h"
#include "online/net_fingerprint.h"
#include "online/network.h"
#include "program_run.h"

namespace velkora::test {

// This process's coach: the packed data with the catalogue's first five starters.
inline MatchData coach_data() {
    set_packed_dir(VELKORA_SOURCE_DIR);
    MatchData d;
    d.load_all();
    const nlohmann::json file = d.read_json("data/catalogue.json");
    d.catalog = nlohmann::json::object();
    // Players are keyed by id because the starter list holds ids, which are looked up here just
    // below.
    for (const nlohmann::json& p : file["players"])
        d.catalog[p["id"].get<std::string>()] = p;
    for (const nlohmann::json& id : file["starter"])
        if (d.squad.size() < 5) d.squad.push_back(d.catalog[id.get<std::string>()]);
    return d;
}

// Ticks a coach's connection for `seconds` in 10 ms steps while it stays active.
inline void pump_coach(Network& coach, double seconds) {
    // Time is counted in ticks, not read from a clock, so the real duration is somewhat longer.
    // The loop ends early once the coach is no longer active.
    for (double t = 0; t < seconds && coach.active; t += 0.01) {
        coach.tick(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Ticks until the coach is connected (10 s at most), then one more second for the first frames.
inline bool connect_coach(Network& coach) {
    // Each call makes one 10 ms tick, so 1000 rounds give the 10 s. A refused or closed connection
    // clears `active` and ends the wait at once.
    for (int i = 0; i < 1000 && coach.active && !coach.connected; ++i)
        pump_coach(coach, 0.01);
    if (!coach.connected) return false;
    pump_coach(coach, 1.0);
    return true;
}

using json = nlohmann::json;

// 32 hexadecimal digits. 16 divides the generator's 32-bit range evenly, so no digit is favoured.
inline std::string random_ticket() {
    std::random_device rd;
    std::string t;
    for (int i = 0; i < 32; ++i)
        t += "0123456789abcdef"[rd() % 16];
    return t;
}

// A free port on 127.0.0.1 for UDP or TCP (the room binds it right after).
inline int free_port(bool tcp) {
    // UDP and TCP ports are separate, so `tcp` must match the transport of the room that will use
    // the number.
    const int s = ::socket(AF_INET, tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname then tells which port it took. Closing the socket
    // gives the port back, so the caller holds a number and not a reservation.
    a.sin_port = 0;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    const int port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

inline json read_json_file(const std::filesystem::path& p) {
    std::ifstream in(p);
    // With exceptions off, a missing or malformed file gives a discarded value instead of a throw.
    return json::parse(in, nullptr, false);
}

inline json catalogue_file() {
    return read_json_file(std::filesystem::path(VELKORA_SOURCE_DIR) / "data" / "catalogue.json");
}

inline json first_layout() {
    return read_json_file(std::filesystem::path(VELKORA_SOURCE_DIR) / "data" / "layouts.json")["layouts"][0];
}

// Keeps the plain tickets for the coaches; `record`, which is what goes to disk, holds just their
// hashes.
struct RoomFile {
    std::string tickets[2];
    json record;
    std::filesystem::path path;
};

// `dir` must exist, since opening the file does not create folders.
inline RoomFile make_room(const std::filesystem::path& dir, int port, bool websocket, int race_to = 2) {
    RoomFile r;
    const json cat = catalogue_file();
    json seats = json::array();
    for (int t = 0; t < 2; ++t) {
        r.tickets[t] = random_ticket();
        json ids = json::array();
        // Team 0 gets starters 0 to 4, the same five as coach_data, and team 1 gets 2 to 6. The
        // squads share three players, and the catalogue needs at least seven starters.
        for (int i = 0; i < 5; ++i)
            ids.push_back(cat["starter"][static_cast<std::size_t>(i + 2 * t)]);
        seats.push_back(
            {{"team", t},
             {"ticket_hash", NetFingerprint::sha256_hex(r.tickets[t])},
             {"ravu",
              {{"ids", ids},
               {"name", t == 0 ? "Les Bleus" : "Les Rouges"},
               {"outfit",
                {{"kit", t == 0 ? "21b9ab" : "e35469"}, {"mask", "243d50"}, {"marker", "243d50"}}}}}});
    }
    r.record = {{"layout", first_layout()}, {"players", seats}, {"race_to", race_to}, {"port", port}};
    if (websocket) r.record["transport"] = "wss";
    r.path = dir / "room.json";
    // The temporary stream is closed by the end of the statement, so the file is complete before a
    // room is started on it.
    std::ofstream(r.path) << r.record.dump();
    return r;
}

// A child process with its standard output and error in a file.
struct Child {
    // The destructor kills this process, so a Child is filled in place and passed by reference: a
    // copy going out of scope would kill it too.
    pid_t pid = -1;
    std::filesystem::path log;
    int code = -1;
    // Set once the process has been reaped. From then on the system may reuse the pid, so neither
    // wait() nor stop() touches it again.
    bool exited = false;

    // Reads the whole log afresh and works while the child is still writing. A log that does not
    // exist yet gives an empty string.
    std::string output() const {
        std::ifstream in(log);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Waits up to `seconds` for the exit; false (still running) on time-out.
    bool wait(double seconds) {
        if (exited) return true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                // A death by signal becomes 128 plus its number, as in a shell: SIGKILL, 9, gives
                // 137.
                code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void stop() {
        if (pid > 0 && !exited) {
            ::kill(pid, SIGKILL);
            // Reaps the killed process so that it does not stay behind as a zombie, and records
            // its code.
            wait(5);
        }
    }
    ~Child() { stop(); }
};

// Starts a program; `env` entries are NAME=VALUE, `unset` names are removed (DISPLAY for the room).
inline void spawn(Child& c, const std::vector<std::string>& argv, const std::filesystem::path& log,
                  const std::vector<std::string>& env = {}, const std::vector<std::string>& unset = {}) {
    c.log = log;
    c.pid = ::fork();
    if (c.pid == 0) {
        // A file, unlike a pipe, cannot fill up and block a child that nobody reads. Both outputs
        // share one open file, so their lines follow each other instead of overwriting.
        std::FILE* f = std::fopen(log.c_str(), "w");
        if (f) {
            ::dup2(fileno(f), 1);
            ::dup2(fileno(f), 2);
        }
        // Removal comes first, so a name in both lists ends up set to its value from `env`.
        for (const auto& u : unset)
            ::unsetenv(u.c_str());
        for (const auto& e : env)
            ::putenv(const_cast<char*>(e.c_str()));
        // execv needs a null-terminated array and does not search PATH, so argv[0] must be the
        // program's path.
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        // Reached when execv fails. _Exit skips the exit handlers and static destructors that this
        // forked copy of the test would otherwise run.
        std::_Exit(127);
    }
}

// Waits until the child printed `text` (or `seconds` went by).
inline bool wait_for_output(const Child& c, const std::string& text, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        // Looks through everything printed since the start, so text that came before the call
        // counts too. A child that has exited does not end the wait early.
        if (c.output().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

inline void start_room(Child& room, const RoomFile& file, const std::filesystem::path& dir) {
    spawn(room, {VELKORA_EXE, "--room=" + file.path.string()}, dir / "room.log", {},
          {"DISPLAY", "WAYLAND_DISPLAY"});
}

inline void start_coach(Child& coach, const RoomFile& file, int team, const std::filesystem::path& dir,
                        const std::string& forfeit, bool websocket, const std::filesystem::path& user) {
    // Read back from the record, so the coach dials the port the room was given.
    const int port = file.record["port"].get<int>();
    std::vector<std::string> argv = {VELKORA_TEST_COACH,
                                     "--ticket=" + file.tickets[team],
                                     "--out=" + (dir / ("coach" + std::to_string(team) + ".json")).string(),
                                     "--forfeit=" + forfeit,
                                     "--forfeit-after=3",
                                     "--seconds=90"};
    if (websocket)
        argv.push_back("--address=ws://127.0.0.1:" + std::to_string(port));
    else {
        argv.push_back("--address=127.0.0.1");
        argv.push_back("--port=" + std::to_string(port));
    }
    spawn(coach, argv, dir / ("coach" + std::to_string(team) + ".log"),
          {"VELKORA_TEST_DATA=" + user.string()});
}

} // namespace velkora::test
