#pragma once
// The body of the phone result modal: headline, scores, reason, team statistics, the player in
// view, the credit and XP line and the tactical challenges reached, with the per-player report.
// The challenge cache lives in properties of the main object, so rebuilding the panel settles
// nothing twice.
#include <QString>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/point_report.h"

class QLabel;
class QWidget;

namespace velkora {

class Main;
class Simulation;

class MatchReport {
public:
    // Settles the current point's tactical challenges once; a ChallengeSettlement.
    static nlohmann::json settle(Main& game);
    // Fills the result modal's 426-wide panel; `over` at the match's end.
    static void summary(Main& game, QWidget* panel, bool over);
    // The per-player report modal.
    static void details(Main& game, bool over);
    // The tactical challenges list, or the club's own screen when one is registered; its way
    // back shows the result again.
    static void challenges(Main& game);

    // The rows of the user's side: the whole match when `over`, else the last point.
    static std::vector<PointPlayerRow> rows(const Simulation& sim, bool over);
    // The winner of the point just played (-1 none); a forfeited point has moved on to the next
    // preparation already, so its record tells.
    static int point_winner(const Simulation& sim);
    static QString headline(const Simulation& sim, bool over);
    // The index of the first row with the most eliminations, -1 without rows.
    static int player_in_view(const std::vector<PointPlayerRow>& rows);
    // The match's challenge labels and credits from the cache ({"unlocked", "credits"}).
    static nlohmann::json match_totals(const Main& game);

    // Lowers a label's font size (not below `min_size`) until its text fits its logical box.
    static void fit(QLabel* label, double min_size);

    // The reward paid for a match ({"id", "credits", "xp"}), set by the result modal.
    static constexpr const char* PAID_KEY = "match_reward_paid";
    // The credit and XP line of a finished match: what the reward recorded for this match paid;
    // unrecorded, a notice outside test modes, else empty (the paint line then shows).
    static QString reward_line(const Main& game, const Simulation& sim);

    static nlohmann::json meta(const Main& game, const char* name);
    static void set_meta(Main& game, const char* name, const nlohmann::json& value);
};

} // namespace velkora
