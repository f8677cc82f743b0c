#pragma once
// The club's phone modals: the player sheet, the training modal and the settings "RÉGLAGES", with
// the skill scale the club screens show (eight metrics on 0-100, their average and help lines).
#include <QString>
#include <array>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

class QWidget;

namespace velkora {

class Main;
class RavuUi;
class TouchScroller;

class MobileProfiles {
public:
    static const std::array<const char*, 8> METRICS;
    static const std::map<std::string, QString> HELP;

    // The record's value of `key` (0 when missing), ×20 for condition_physique, rounded (halves
    // away from zero) and clamped to 0-100.
    static int score(const nlohmann::json& player, const std::string& key);
    static int average(const nlohmann::json& player);
    // The label of a metric ("Endurance" for condition_physique).
    static QString metric_label(const std::string& key);
    static std::string power_text(const nlohmann::json& player, bool brief);

    static void player(RavuUi& ui, const std::string& id);
    static void train(Main& game, const std::string& id);
    static void settings(Main& game);

    // The training list: a scroller 402 wide at (12, y) holding a 354-wide column; one row.
    static TouchScroller* list_body(Main& game, QWidget* panel, double y, double height);
    static QWidget* row(Main& game, TouchScroller* list, double height);

    // "qa:ravu-team", "qa:ravu-market", "qa:player-sheet", "qa:training", "qa:settings".
    static void install_test_modes(Main& game);
};

} // namespace velkora
