#pragma once
// Friend links: the code of one pending invitation from a pasted link or the --friend= switch,
// kept in "pending-friend.json" until an account accepts it, and the user's own link handed to
// the system (the clipboard outside Android).
#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

class Online;

class GameSocial : public QObject {
public:
    using json = nlohmann::json;
    static constexpr const char* PENDING_FILE = "pending-friend.json";
    static constexpr const char* APP_SCHEME = "zavevodevez://friend?";

    explicit GameSocial(QObject* parent = nullptr) : QObject(parent) {}

    // The code held by a bare code or a friend link, "" when there is none.
    static std::string link_code(const std::string& value);
    static bool valid_code(const std::string& code);

    // Reads the pending file of the client's folder, then the --friend= value when given.
    void setup(Online* client, const std::string& friend_link = {});
    // Takes a link or code in; values without a code are ignored.
    void receive(const std::string& value);
    // Offers the user's link; true only when a system share sheet took it.
    bool share(const std::string& url);
    // Accepts the pending code for the signed-in account; `done` gets the ApiResult, or an empty
    // map when there was nothing to do.
    void accept_pending(std::function<void(const json&)> done);

    std::string pending;
    bool busy = false;
    bool notified = false;
    // Puts a text on the system clipboard (set by the program; none in headless runs).
    std::function<void(const std::string&)> clipboard;

private:
    std::filesystem::path pending_path() const;
    void persist();
    QPointer<Online> client_;
};

} // namespace velkora
