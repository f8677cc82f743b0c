// velkora-test-api: the local game API for tests and local online play (127.0.0.1 only).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "api_server.h"

// Exits with 2 when --data is missing and with 1 when the server cannot start; otherwise the event
// loop's code is returned.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), "Port on 127.0.0.1 (0: any free port).", "N", "0");
    const QCommandLineOption data(QStringLiteral("data"), "Folder of the database.", "DIR");
    const QCommandLineOption cert(QStringLiteral("tls-cert"), "PEM certificate: serve https.", "FILE");
    const QCommandLineOption key(QStringLiteral("tls-key"), "PEM private key of the certificate.", "FILE");
    const QCommandLineOption control(QStringLiteral("control"), "Accept /control/ calls (seeds, faults, request log).");
    const QCommandLineOption room(QStringLiteral("room-program"), "The game program that serves rooms (--room=FILE).", "FILE");
    const QCommandLineOption room_data(QStringLiteral("room-data"), "VELKORA_TEST_DATA of the room processes.", "DIR");
    const QCommandLineOption room_transport(QStringLiteral("room-transport"), "enet: every room over ENet.", "KIND");
    const QCommandLineOption seed(QStringLiteral("seed-fixtures"), "A new database starts with the fixtures' accounts.");
    const QCommandLineOption fixtures(QStringLiteral("fixtures"), "Folder of the fixtures.", "DIR", VELKORA_API_FIXTURES);
    const QCommandLineOption game_data(QStringLiteral("game-data"), "Folder of the game's data files.", "DIR", VELKORA_GAME_DATA);
    const QCommandLineOption release(QStringLiteral("release"), "Folder of the game site's release files.", "DIR");
    p.addOptions({port, data, cert, key, control, room, room_data, room_transport, seed, fixtures, game_data,
                  release});
    // Handles --help and unknown options by itself and ends the process there, so the lines below
    // see only options that parsed.
    p.process(app);
    if (!p.isSet(data)) {
        std::fprintf(stderr, "velkora-test-api: --data DIR est obligatoire.\n");
        return 2;
    }
    // Options that were not given and have no default come through as empty strings. The server
    // takes the whole set at construction, before start() is called.
    velkora::testapi::Options o;
    o.data_dir = p.value(data);
    o.fixtures_dir = p.value(fixtures);
    o.game_data_dir = p.value(game_data);
    o.room_program = p.value(room);
    o.room_data_dir = p.value(room_data);
    o.room_transport = p.value(room_transport);
    o.control = p.isSet(control);
    o.seed_fixtures = p.isSet(seed);
    o.release_dir = p.value(release);
    velkora::testapi::ApiServer server(o);
    QString error;
    // Port and TLS paths go to start() rather than into the options. Without --port the value is
    // 0, which leaves the choice of port to the system.
    if (!server.start(static_cast<quint16>(p.value(port).toUInt()), p.value(cert), p.value(key), error)) {
        std::fprintf(stderr, "velkora-test-api: %s\n", error.toUtf8().constData());
        return 1;
    }
    // Printed only after a successful start, with the port actually in use, so a launching process
    // can learn it even when 0 was asked for.
    std::printf("VELKORA_TEST_API port=%u\n", static_cast<unsigned>(server.port()));
    // Output to a pipe is buffered, and exec() below does not return while the server runs, so
    // without the flush a reader would wait for this line in vain.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
