#pragma once
// Friend links: the code of one pending invitation from a pasted link, the --friend= switch, the
// Android share target or a file written by a second start, kept in "pending-friend.json" until
// an account accepts it; the friends hub opened for it, the user's own link handed to the system
// (the clipboard outside Android), and the presence ping of a signed-in user.
#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/android/game_social_bridge.h"

namespace velkora {

class Online;

class GameSocial : public QObject {
public:
    using json = nlohmann::json;
    static constexpr const char* PENDING_FILE = "pending-friend.json";
    static constexpr const char* APP_SCHEME = "zavevodevez://friend?";
    static constexpr double INTAKE_S = 0.5;
    static constexpr double PRESENCE_S = 30.0;

    // What the tick reads of the shell and of its online page.
    struct Host {
        std::function<bool()> match_exists;
        std::function<bool()> modal_open;
        std::function<bool()> page_open;      // the online page is the current page
        std::function<bool()> page_free;      // ... and neither busy nor connecting to a room
        std::function<void()> page_refresh;   // its friends hub, which accepts the pending code
        std::function<void()> show_online;    // the online page on its friends section
    };
    Host host;

    explicit GameSocial(QObject* parent = nullptr) : QObject(parent) {}

    // The code held by a bare code or a friend link, "" when there is none.
    static std::string link_code(const std::string& value);
    static bool valid_code(const std::string& code);
    // A start that finds the game already running on `folder`: the last valid code of `links`
    // goes into its pending file for the running game to pick up. False when none was valid or
    // the file could not be written.
    static bool hand_over(const std::filesystem::path& folder, const std::vector<std::string>& links);

    // Reads the pending file of the client's folder, then each --friend= value in order.
    void setup(Online* client, const std::vector<std::string>& friend_links = {});
    void setup(Online* client, const std::string& friend_link) {
        setup(client, friend_link.empty() ? std::vector<std::string>{} : std::vector<std::string>{friend_link});
    }
    // Takes a link or code in; values without a code are ignored.
    void receive(const std::string& value);
    // Offers the user's link; true only when a system share sheet took it.
    bool share(const std::string& url);
    // Accepts the pending code for the signed-in account; `done` gets the ApiResult, or an empty
    // map when there was nothing to do.
    void accept_pending(std::function<void(const json&)> done);
    // The per-frame intake of links, the presence ping and the hub opened for a new code.
    void tick(double dt);

    std::string pending;
    bool busy = false;
    bool notified = false;
    double elapsed = PRESENCE_S;
    double native_elapsed = 0;
    // The Android class (null elsewhere). Without it, the desktop reads the pending file.
    std::unique_ptr<GameSocialBridge> bridge;
    // Puts a text on the system clipboard (set by the program; none in headless runs).
    std::function<void(const std::string&)> clipboard;

private:
    std::filesystem::path pending_path() const;
    void persist();
    void intake();
    bool signed_in() const;
    QPointer<Online> client_;
};

} // namespace velkora
