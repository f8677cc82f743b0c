#pragma once
// The phone modals over a running match: the point and match result (which pays the match's
// reward once), the pause menu and the coach help.
#include <nlohmann/json.hpp>

class QWidget;

namespace velkora {

class Main;
class ScrollList;
class Simulation;

class ExperienceUi {
public:
    // Registers the modals as the main object's "result", "pause_menu" and "show_help" actions,
    // and the "result" test mode.
    static void install(Main& game);

    static void result(Main& game);
    static void pause(Main& game);
    static void help(Main& game);
    // A touch scroller 402 wide at (12, y) of `panel` holding a 390-wide list.
    static ScrollList* scroll_list(Main& game, QWidget* panel, double y, double height);

    // The match's reward and profile counters, once per match id, outside test modes; true when
    // paid now.
    static bool pay_reward(Main& game, const Simulation& sim);
    // Season finished after a career match that has ended.
    static bool season_done(const Main& game, bool over);
    // The result test mode: a match ended 4:2 with eight eliminations by player 0.
    static void result_test_mode(Main& game);
};

} // namespace velkora
