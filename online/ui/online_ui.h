#pragma once
// The online page: one portrait page whose column shows one view at a time (friends hub, friend
// cards, rooms, leaderboard, search, links, public name, login, recovery, account, FAQ,
// synchronisation, team catalogue and player choice), a status line and a way back. It speaks to
// the game API only through the client; every answer is checked against the view it began in.
#include <QPointer>
#include <QWidget>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "online/online.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace velkora {

class Main;
class MenuButton;

class PictureView;
class TouchScroller;

class OnlineUi : public QWidget {
    Q_OBJECT
public:
    using json = nlohmann::json;
    using Callback = std::function<void()>;

    static constexpr double POLL_S = 2.0;
    // A room that never starts: the rooms themselves wait 90 s.
    static constexpr double ROOM_GIVE_UP_S = 120.0;
    static constexpr int MAX_PHOTO_JOBS = 2;
    static constexpr int MAX_PHOTO_SIDE = 2048;
    static constexpr const char* FAQ_PATH = "/game/faq.html";
    static constexpr const char* CONTACT_PATH = "/game/faq.html#contact";

    // Registers the "online" opener and the online test modes.
    static void install(Main& game);
    // Replaces the page with an online page on `section`; its back leads to `return_page`.
    static OnlineUi* show(Main& game, const std::string& section, const std::string& return_page);

    OnlineUi(Main& game, QWidget* parent);
    void setup(Online* client, const std::string& initial_section = "friends");

    // ---- Views ----
    void refresh();
    void rankings(const std::string& scope = "global", long long offset = 0);
    void directory(bool more = false);
    void share_link();
    void paste_link();
    void name_editor();
    void login(bool register_form = false, bool ravu_account = false);
    void recover_account();
    void account_screen();
    void faq();
    void cloud_menu();
    void game_catalog();
    void catalog_team(const json& team);

    // The room connection: started from the hub, polled every 2 s while the page is free.
    void accept_room(const std::string& room);
    void start_room(const std::string& room);
    void poll_room();

    static std::string public_name(const json& player);
    static std::string cups_text(long long cups);

    // ---- Frame builders ----
    void clear();
    QLabel* heading(const QString& text);
    QLabel* paragraph(const QString& text);
    QLineEdit* field(const QString& placeholder, bool masked = false, int max_length = 200);
    MenuButton* action(const QString& text, Callback callback, bool accent = false);
    QCheckBox* check(const QString& text);
    // False when the page left the screen or `result` is an error (shown in the status line).
    bool message(const json& result);
    void set_status(const QString& text);
    QString status() const;

    // ---- State ----
    std::string section = "friends";
    bool busy = false;
    int generation = 0;
    std::string friend_tab = "friends";
    std::string room_id, room_ticket;
    bool connecting = false;
    double poll_timer = 0;
    double room_elapsed = 0;
    std::string directory_query;
    json directory_rows = json::array();
    json directory_next = nullptr;
    std::map<std::string, QPointer<MenuButton>> directory_buttons;
    std::string last_link;
    std::string hub_note; // shown in the status line once the next hub is built
    json account = json::object(); // the client's user record as the page last read it
    bool first_view_loaded = false;
    bool rankings_waiting = false;
    int photo_running = 0;
    int photo_requests = 0; // photo requests sent (tests)

    QWidget* column() const { return column_; }
    QLabel* status_label() const { return status_; }
    Online* client() const { return client_; }

private:
    struct PhotoJob {
        QPointer<PictureView> target;
        std::string path;
        int generation = 0;
        std::string token;
    };

    void on_frame(double dt);
    void add(QWidget* item, double height, int at = -1);
    void relayout();
    bool signed_in() const;
    bool lineup_ready();
    json room_packet();
    // A GET (null body) or a POST of the page; the answer is dropped once the page is gone.
    void call(const std::string& path, const json& body, std::function<void(const json&)> done);
    void perform(const std::string& path, const json& payload);
    void logout();
    void after_login();
    void friend_card(const json& entry, const std::string& kind);
    void invite(const json& friend_id);
    void room_failed(const QString& text);
    void search_action(const std::string& path, const std::string& id, const std::string& name, bool request);
    void show_hub(const json& friends, const json& rooms, const json& pending_answer);
    void consent_step();
    void choice_view(const json& team);
    void add_to_teams(const json& team, const std::vector<std::pair<QCheckBox*, json>>& rows);
    void queue_photo(PictureView* target, const std::string& path);
    void serve_photos();
    void show_document();
    void open_site(const char* path);

    Main& game_;
    QPointer<Online> client_;
    TouchScroller* scroller_ = nullptr;
    QWidget* column_ = nullptr;
    QLabel* status_ = nullptr;
    std::vector<std::pair<QPointer<QWidget>, double>> items_;
    bool was_busy_ = false;
    std::map<QWidget*, bool> remembered_;
    std::deque<PhotoJob> photo_queue_;
};

} // namespace velkora
