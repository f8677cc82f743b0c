/*
 * Passes the career entry point straight on to the league screen.
 */
#include "screens/progression_ui.h"

#include "screens/experience_ui.h"

namespace velkora {

void ProgressionUi::show(Main& game) {
    ExperienceUi::league(game);
}

} // namespace velkora
