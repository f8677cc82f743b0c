#include "online/dedicated.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

#include "online/room_config.h"
#include "online/room_server.h"

namespace velkora {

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

    // The loop waits between turns instead of spinning: the simulation's fixed steps come
    // from the room's accumulator, so the turn rate only bounds the latency.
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
