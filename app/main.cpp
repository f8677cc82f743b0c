// velkora: the game client, or with --room=FILE the headless room server.
#include <QApplication>
#include <string>
#include <vector>

#include "online/dedicated.h"
#include "online/ui/online_ui.h"
#include "online/ui/online_services_ui.h"
#include "platform/pdf/pdf_reader.h"
#include "platform/render/render_view.h"
#include "ravu/ui/club_extras.h"
#include "screens/ravu_ui.h"
#include "screens/screen_install.h"
#include "shell/command_line.h"
#include "shell/game_audio.h"
#include "shell/main.h"
#include "view3d/arena.h"
#include "workshop/layout_editor.h"

int main(int argc, char** argv) {
    // The PDF reader: this program started by itself to render one page, nothing else.
    if (velkora::PdfReader::requested(argc, argv)) return velkora::PdfReader::child_main(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    const velkora::CommandLine switches = velkora::CommandLine::parse(args);
    // The room server: its own headless main loop, before anything of the game is built.
    if (switches.room_given) return velkora::Dedicated::run(argc, argv, switches.room_path);

    velkora::render::configure_application(2);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkora Ravu"));
    velkora::render::drop_multisampling_on_software_renderer();
    velkora::Main::Options options;
    options.args = args;
    velkora::Main game(options);
    velkora::ScreenInstall::install(game);
    game.audio_factory = &velkora::GameAudio::create;
    velkora::LayoutEditor::install(game);
    velkora::ClubExtras::install(game);
    velkora::RavuUi::install(game);
    velkora::OnlineUi::install(game);
    velkora::OnlineServicesUi::install(game);
    game.start();
    const int code = QApplication::exec();
    velkora::Arena::release_shared_sky();
    return game.quit_requested() ? game.exit_code() : code;
}
