#pragma once
// The home screen: the hub shown after start-up and after every return to the menu. It shows the
// account and captain, the club's credits and XP level, the league and season, and leads to every
// other part of the game; its modals are the mode chooser "À TOI DE JOUER" and the friendly match
// set-up "MATCH AMICAL".
#include <QPointer>
#include <QWidget>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

class QLabel;

namespace velkora {

class Main;
class MenuButton;
class PictureView;
class TouchScroller;

class HomeMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr double CONTENT_H = 1232;
    static constexpr double REFRESH_S = 0.5;

    // The main object's home page factory.
    static QWidget* create(Main& game, QWidget* scene_ui);

    HomeMenu(Main& game, QWidget* scene_ui);
    void setup();
    void show_modes();
    void show_friendly();
    void show_shop();
    void refresh();
    void refresh_friendly();

    // The texts of the refreshed tiles, from a DailyState (null without the live-ops state).
    static QString gift_text(const nlohmann::json& daily_state);
    static QString challenge_text(const nlohmann::json& daily_state);

    Main& game;
    QPointer<TouchScroller> scroller;
    QPointer<QWidget> content;
    std::map<std::string, MenuButton*> role_buttons;
    QPointer<QLabel> wallet, experience, team_label, league_label;
    QPointer<MenuButton> avatar_view, daily_gift_card, daily_card;
    std::map<int, QPointer<MenuButton>> friendly_buttons;
    std::map<int, QPointer<MenuButton>> friendly_format;
    double refresh_time = 0;

private:
    // Enables `button` only while something is registered under `opener`.
    void gate(MenuButton* button, const std::string& opener);
    std::vector<std::pair<QPointer<MenuButton>, std::string>> gated;
    MenuButton* action(const std::string& role, const QString& text, const QRectF& rect,
                       std::function<void()> fn, QWidget* parent = nullptr);
    MenuButton* tile(const std::string& role, const QString& title, const QString& subtitle,
                     const QString& icon_kind, const QRectF& rect, std::function<void()> fn);
    void icon(QWidget* parent, const QString& kind, const QRectF& rect);
    MenuButton* mode(QWidget* panel, const QString& title, const QString& subtitle, const QString& icon_kind,
                     const std::string& look, double y, std::function<void()> fn);
    void build_profile();
    void build_hero();
    void on_frame(double dt);
    // Runs `task` under the loading overlay when the page it opens exists; else nothing happens.
    void heavy(const std::string& opener, std::function<void()> task);
    // ATELIER VISUEL: the art lab under the loading overlay until its field view is built.
    void open_art_lab();
};

} // namespace velkora
