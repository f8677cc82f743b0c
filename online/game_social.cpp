/*
 * Takes friend codes in from links, the Android bridge or the pending file, and holds one at a
 * time until the server has settled it. Every new code passes through link_code, and receive
 * stores it and clears the notified flag. The tick then polls for links, sends the presence ping
 * and brings up the online page once per received code. accept_pending sends the code and removes
 * it from memory and disk when the answer is final.
 */
#include "online/game_social.h"

#include <QUrl>
#include <filesystem>

#include "online/net_settings.h"
#include "online/online.h"
#include "platform/files/save_file.h"

namespace velkora {

namespace {

std::string trimmed(const std::string& s) {
    const char* blanks = " \t\r\n";
    const auto a = s.find_first_not_of(blanks);
    // Blank text has to leave here, because substr throws when its start is npos.
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(blanks) - a + 1);
}

bool starts_with(const std::string& s, const std::string& prefix) {
    return !prefix.empty() && s.rfind(prefix, 0) == 0;
}

} // namespace

bool GameSocial::valid_code(const std::string& code) {
    if (code.size() != 32) return false;
    for (char c : code) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string GameSocial::link_code(const std::string& value) {
    const std::string text = trimmed(value);
    if (valid_code(text)) return text;
    const std::string origin = NetSettings::game_api_origin();
    // Each accepted prefix ends in a question mark, so the search for the query below finds one.
    if (!starts_with(text, origin + "/game/friend?") && !starts_with(text, origin + "/game/?") &&
        !starts_with(text, APP_SCHEME))
        return {};
    const auto q = text.find('?');
    // A second question mark ends the query: "friend?code=X?y=1" leaves "code=X".
    const auto end = text.find('?', q + 1);
    const std::string query = text.substr(q + 1, end == std::string::npos ? std::string::npos : end - q - 1);
    std::size_t at = 0;
    while (at <= query.size()) {
        const auto amp = query.find('&', at);
        const std::string part = query.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        const auto eq = part.find('=');
        const std::string key = part.substr(0, eq);
        if (key == "code" || key == "friend") {
            // The first code or friend key decides the result; when its value is missing or
            // invalid, later keys are not tried.
            if (eq == std::string::npos) return {};
            const auto eq2 = part.find('=', eq + 1);
            const std::string raw = part.substr(eq + 1, eq2 == std::string::npos ? std::string::npos : eq2 - eq - 1);
            // Decoding comes before validation, so "%2D" counts as one "-" among the 32
            // characters.
            const std::string decoded = QUrl::fromPercentEncoding(QByteArray::fromStdString(raw)).toStdString();
            return valid_code(decoded) ? decoded : std::string();
        }
        if (amp == std::string::npos) break;
        at = amp + 1;
    }
    return {};
}

std::filesystem::path GameSocial::pending_path() const {
    if (!client_ || client_->file.empty()) return {};
    return std::filesystem::path(client_->file).parent_path() / PENDING_FILE;
}

void GameSocial::setup(Online* client, const std::vector<std::string>& friend_links) {
    client_ = client;
    const auto path = pending_path();
    std::string text;
    // The stored code is set directly, without a rewrite of the file; the links that follow
    // replace it, and the last valid one wins.
    if (!path.empty() && files::read_text(path, text, 4096)) pending = link_code(text);
    for (const std::string& link : friend_links)
        receive(link);
}

bool GameSocial::hand_over(const std::filesystem::path& folder, const std::vector<std::string>& links) {
    std::string code;
    for (const std::string& link : links)
        if (std::string c = link_code(link); !c.empty()) code = std::move(c);
    // Through a temporary file and a rename: the running game reads it twice a second.
    return !code.empty() && files::replace_file(folder / PENDING_FILE, code);
}

void GameSocial::receive(const std::string& value) {
    const std::string code = link_code(value);
    if (code.empty()) return;
    pending = code;
    // Even a code equal to the pending one is announced again when it arrives through here.
    notified = false;
    persist();
}

void GameSocial::persist() {
    const auto path = pending_path();
    if (path.empty()) return;
    std::error_code ec;
    // A failed write or removal is silent: the code stays pending in memory for the run.
    if (pending.empty())
        std::filesystem::remove(path, ec);
    else
        files::replace_file(path, pending);
}

bool GameSocial::share(const std::string& url) {
    if (link_code(url).empty()) return false;
    // With a bridge the clipboard is not used, even when the share sheet did not take the link.
    if (bridge) return bridge->share(url) == "shared";
    if (clipboard) clipboard(url);
    return false;
}

void GameSocial::accept_pending(std::function<void(const json&)> done) {
    if (pending.empty() || busy || !client_ || client_->token.empty()) {
        if (done) done(json::object());
        return;
    }
    busy = true;
    // The copy is compared with pending when the answer comes: if code B arrives while A is being
    // sent, A's answer leaves B in place.
    const std::string code = pending;
    QPointer<GameSocial> self(this);
    client_->request("/friends/link-accept", {{"code", code}}, [self, code, done](const json& r) {
        if (!self) return;
        // Cleared before done runs, so that the callback may start another accept.
        self->busy = false;
        const int status = r.is_object() ? r.value("http_status", 0) : 0;
        // Success, 400 and 410 settle the code. Other failures, such as a 500, keep it for a later
        // attempt.
        if ((!Online::failed(r) || status == 400 || status == 410) && self->pending == code) {
            self->pending.clear();
            self->persist();
        }
        if (done) done(r);
    }, this);
}

bool GameSocial::signed_in() const {
    return client_ && !client_->token.empty();
}

void GameSocial::intake() {
    if (bridge) {
        const std::string link = bridge->take_link();
        if (!link.empty()) receive(link);
        return;
    }
#if !defined(__ANDROID__)
    // A second start hands its link over through the pending file.
    const auto path = pending_path();
    std::string text;
    if (path.empty() || !files::read_text(path, text, 4096)) return;
    const std::string code = link_code(text);
    // The file also holds what persist wrote. Without the comparison, each poll would receive the
    // same code again, clear notified and reopen the page every half second.
    if (!code.empty() && code != pending) receive(code);
#endif
}

void GameSocial::tick(double dt) {
    // 1.
    native_elapsed += dt;
    if (native_elapsed >= INTAKE_S) {
        // Reset to zero rather than reduced by the interval, so a long frame causes one intake and
        // not a series.
        native_elapsed = 0;
        intake();
    }
    // 2. Signed out, the time keeps adding up: the first ping follows the sign-in at once.
    elapsed += dt;
    // After 45 seconds signed out, the first tick after the sign-in sends a ping, and the next
    // follows 30 seconds later.
    if (elapsed >= PRESENCE_S && signed_in()) {
        elapsed = 0;
        client_->request("/presence", json::object(), [](const json&) {}, this);
    }
    // 3.
    if (pending.empty() || notified) return;
    // Returning with notified still false only postpones the announcement until the match or
    // dialog is gone.
    if ((host.match_exists && host.match_exists()) || (host.modal_open && host.modal_open())) return;
    if (host.page_open && host.page_open()) {
        if (!signed_in() || !host.page_free || !host.page_free()) return;
        // Set before the callback, so a code received during the refresh can clear it again and
        // gets its own announcement.
        notified = true;
        if (host.page_refresh) host.page_refresh();
    } else {
        // No sign-in is required on this branch: the page is shown to a signed-out user too.
        notified = true;
        if (host.show_online) host.show_online();
    }
}

} // namespace velkora
