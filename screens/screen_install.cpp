/*
 * Fills the main object's hooks so that later navigation can find each screen. The home page is
 * set as a factory and the career path as an opener, both here; the other screens register
 * themselves through their own install functions, called in turn.
 */
#include "screens/screen_install.h"

#include "screens/art_lab.h"
#include "screens/captain_chooser.h"
#include "screens/career_path.h"
#include "screens/career_test_modes.h"
#include "screens/experience_ui.h"
#include "screens/gear_test_page.h"
#include "screens/home_menu.h"
#include "screens/portrait_sheet.h"
#include "screens/store_ui.h"
#include "shell/main.h"
#include "shell/match/touch_match_screen.h"

namespace velkora {

void ScreenInstall::install(Main& game) {
    game.home_page_factory = &HomeMenu::create;
    TouchMatchScreen::install(game);
    ExperienceUi::install(game);
    Main* g = &game;
    game.openers["career_path"] = [g](const nlohmann::json&) { CareerPath::show(*g); };
    CareerTestModes::install(game);
    CaptainChooser::install(game);
    PortraitSheet::install(game);
    GearTestPage::install(game);
    ArtLab::install(game);
    StoreUi::install(game);
}

} // namespace velkora
