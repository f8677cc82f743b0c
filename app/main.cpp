// velkora: the game client, or with --room=FILE the headless room server.
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "screens/home_menu.h"
#include "shell/command_line.h"
#include "shell/main.h"

namespace {

// The room server runs on Qt Core only: no display, no GL, no audio.
int run_room_server(int argc, char** argv, const std::string& room_path) {
    QCoreApplication app(argc, argv);
    std::printf("ROOM_SERVER indisponible : le serveur de salle n’est pas encore intégré à cette version "
                "(fichier de salle : %s).\n",
                room_path.c_str());
    std::fflush(stdout);
    return 3;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    const velkora::CommandLine switches = velkora::CommandLine::parse(args);
    if (switches.room_given) return run_room_server(argc, argv, switches.room_path);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkora Ravu"));
    velkora::Main::Options options;
    options.args = args;
    velkora::Main game(options);
    game.home_page_factory = &velkora::HomeMenu::create;
    game.start();
    const int code = QApplication::exec();
    return game.quit_requested() ? game.exit_code() : code;
}
