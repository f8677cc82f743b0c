#include "online/dedicated.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "online/room_config.h"
#include "online/room_server.h"

namespace velkora {

namespace {

std::int64_t now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A reliable-UDP room needs no event loop: its one socket is read at each turn. The thread sleeps
// to each turn's deadline, so a turn costs one wake-up and no timer bookkeeping.
int run_turns(RoomServer& server) {
    constexpr std::int64_t TURN_NS = static_cast<std::int64_t>(Dedicated::TURN_MS) * 1000000;
    std::int64_t last = now_ns(), deadline = last;
    while (server.active) {
        deadline += TURN_NS;
        const timespec at{static_cast<time_t>(deadline / 1000000000), static_cast<long>(deadline % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
        const std::int64_t now = now_ns();
        // Late by more than a turn (the machine was busy): the next deadline counts from now.
        if (now - deadline > TURN_NS) deadline = now;
        const double dt = std::min(Dedicated::MAX_DT, static_cast<double>(now - last) / 1e9);
        last = now;
        server.tick(dt);
    }
    server.close();
    return 0;
}

} // namespace

int Dedicated::run(int argc, char** argv, const std::string& room_path) {
    // The plain Unix event loop: lighter per turn than GLib's, and all the room needs (timers and
    // sockets).
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    json room;
    std::string error;
    if (const int code = RoomConfig::read_file(room_path, room, error); code != 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return code;
    }
    RoomServer server;
    if (const int code = server.serve_room(room); code != 0) {
        std::fprintf(stderr, "%s\n", server.failure.c_str());
        return code;
    }
    std::printf("%s\n", RoomServer::READY_LINE);
    std::fflush(stdout);
    if (server.transport_kind == "enet") return run_turns(server);

    // The WebSocket server lives in Qt's event loop. The loop waits between turns instead of
    // spinning: the simulation's fixed steps come from the room's accumulator, so the turn rate
    // only bounds the latency.
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &app, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double dt = std::min(MAX_DT, static_cast<double>(now - last) / 1e9);
        last = now;
        server.tick(dt);
        if (!server.active) {
            server.close();
            timer.stop();
            QCoreApplication::exit(0);
        }
    });
    timer.start(TURN_MS);
    const int code = QCoreApplication::exec();
    return code == 0 ? 0 : code;
}

} // namespace velkora
