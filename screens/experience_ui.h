#pragma once
// The phone modals over a running match: the point and match result (which pays the match's
// reward once), the pause menu and the coach help; and the career's league screens: the league,
// the results of a round, the season end and the trophy list.
#include <functional>

#include <nlohmann/json.hpp>

class QWidget;

namespace velkora {

class Main;
class ScrollList;
class Simulation;

class ExperienceUi {
public:
    // Registers the modals as the main object's "result", "pause_menu" and "show_help" actions,
    // the league screens as its "league", "season_end" and "trophies" openers, and the "result"
    // test mode.
    static void install(Main& game);

    // The league screen, or the season end first while a finished season's notice is pending.
    static void league(Main& game);
    // The results of round `index` (0..4); `back` replaces the way back to the league screen.
    static void round_results(Main& game, int index, std::function<void()> back = {});
    // Records the finished season once and shows it; the league screen when the season goes on.
    static void season_end(Main& game);
    static void trophies(Main& game);
    // The level, the XP and the progress toward the next level at height y of a panel.
    static void xp_header(Main& game, QWidget* panel, double y = 76);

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
