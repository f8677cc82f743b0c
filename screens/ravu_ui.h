#pragma once
// The club screen "MES ÉQUIPES": the active team's lineup, its collective and the recruitment
// list, the team slot selector with its creation and rename modals, and the inline profile. Every
// change goes through the club object, which commits and saves; the screen writes no file.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "screens/captain_ui.h"
#include "shell/match/player_card.h"
#include "shell/menu_button.h"
#include "shell/touch_scroller.h"

namespace velkora {

class Main;
class Ravu;

class RavuUi : public QWidget, public CaptainHost {
    Q_OBJECT
public:
    static constexpr double LIST_TOP = 339;
    static constexpr double LIST_TOP_CROWDED = 393; // below the more-than-ten warning
    static constexpr double MARKET_TOP = 200;
    static constexpr double LIST_BOTTOM = 870;
    static constexpr int PAGE = 24;
    static constexpr double REFILL_DELAY = 0.12;
    static constexpr int NAME_LIMIT = 24;

    // Registers the "ravu" opener (the club screen) and the "show_settings" action, with the
    // club's test modes.
    static void install(Main& game);
    // The page: clears the scene, builds the screen and gives the page its way back.
    static RavuUi* show_page(Main& game, const std::string& section, const std::string& return_page);

    RavuUi(Main& game, QWidget* parent);

    void setup(const std::string& section);
    void rebuild();
    void refresh_captain_markers() override;
    void refresh_identity_widgets();
    void show_player(const std::string& id);
    Main& captain_game() override { return game; }

    void change_tab(const std::string& section);
    void build_gear();
    void populate();
    void queue_populate();
    void focus_profile(const std::string& id);
    void show_collective();
    void new_team();
    void edit_name();
    // The list's top for the current tab and collective size.
    double list_top() const;
    TouchScroller* list_scroller() const { return scroller_; }

    Main& game;
    Ravu& ravu;
    std::string tab = "team";
    int slot = 0;
    std::string profile_choice;
    int collective_scroll = 0;
    QString query;
    int level_filter = -1;
    int list_limit = PAGE;
    bool populate_queued = false;
    nlohmann::json rendered_owned = nlohmann::json::array();
    std::string inline_identity;
    std::string return_page = "menu";

private:
    void on_frame(double dt);
    void build_header();
    void build_selector(double y);
    void build_lineup();
    void build_list(double top);
    void build_inline_profile(double top);
    void refresh_lineup_selection();
    void highlight_profile();
    void press_place(int index);
    void choose_team(int index);
    void style_card(MenuButton* card, const std::string& id);
    bool list_shown() const;

    struct Place {
        QPointer<MenuButton> button;
        QPointer<PlayerCard> face;
        QPointer<QLabel> name;
        QPointer<QWidget> badge;
    };
    struct Card {
        std::string id;
        QPointer<MenuButton> button;
        QPointer<PlayerCard> face;
        QPointer<QLabel> name, poste;
    };
    QPointer<QLabel> wallet_;
    QPointer<QComboBox> selector_;
    QPointer<QLineEdit> search_;
    QPointer<TouchScroller> scroller_;
    QPointer<QWidget> grid_;
    std::vector<Place> places_;
    std::vector<Card> cards_;
    double refill_at_ = 0;
    double clock_ = 0;
};

} // namespace velkora
