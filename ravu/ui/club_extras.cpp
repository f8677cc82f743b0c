#include "ravu/ui/club_extras.h"

#include "ravu/ui/challenges_screen.h"
#include "ravu/ui/xp_rewards_screen.h"
#include "shell/action_tag.h"
#include "shell/main.h"

namespace velkora {

void ClubExtras::install(Main& game) {
    Main* g = &game;
    game.openers["tactical_challenges"] = [g](const nlohmann::json&) { ChallengesScreen::show(*g); };
    game.openers["xp_rewards"] = [g](const nlohmann::json&) { XpRewardsScreen::show(*g); };
    // Over the home page, from the club file of the data folder; nothing is settled or saved.
    ActionTag::set(&game, QStringLiteral("qa:challenges"), [g] { ChallengesScreen::show(*g); });
    ActionTag::set(&game, QStringLiteral("qa:xp-rewards"), [g] { XpRewardsScreen::show(*g); });
}

} // namespace velkora
