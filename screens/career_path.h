#pragma once
// The career path: the five leagues with the current one marked, the five rounds of the season
// with their layout, matches played and the club's rank after each, and the finished seasons,
// each of which opens a page with its rank chart and final table.
#include <string>

#include <nlohmann/json.hpp>

class QWidget;

namespace velkora {

class Main;
class RankChart;

class CareerPath {
public:
    // "MON PARCOURS"; its way back opens the league screen.
    static void show(Main& game);
    // The page of one finished season (a SeasonRecord); its way back opens "MON PARCOURS".
    static void history(Main& game, const nlohmann::json& record);
    // A RankChart 350 x 186 at x 32 and height y of the panel.
    static RankChart* chart(Main& game, QWidget* panel, const nlohmann::json& ranks, int total, double y);
    static nlohmann::json round_ranks(const nlohmann::json& career, const std::string& name,
                                      const nlohmann::json* catalogue = nullptr);
};

} // namespace velkora
