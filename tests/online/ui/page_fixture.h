/*
 * Drives the online page against a separate API server, without a mouse. Setup starts the server
 * and seeds its accounts; signed_in then writes a session file, builds the main object and
 * installs the page, and must come before open or any helper that reads the game. Requests run
 * asynchronously, so a test acts through press or a field, waits with settle, then reads texts,
 * status or the server's log. The log is cleared at the end of signed_in, so counts cover only
 * what the test caused afterwards.
 */
#pragma once
// The online page of a main object signed in as alice on the local test game API, with bob as a
// friend, a request received from carla and one sent to dan.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>

#include "api_process.h"
#include "online/net_settings.h"
#include "platform/qt/canvas.h"
#include "online/ui/online_ui.h"
#include "shell/menu_button.h"
#include "shell_fixture.h"

namespace velkora::test {

class OnlinePage : public ShellTest {
protected:
    using json = nlohmann::json;
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(server.start());
        const json r = server.control(
            "seed", {{"accounts",
                      {{{"handle", "alice"}, {"password", "mot-de-passe-a"}, {"displayName", "Alice"}, {"xp", 2500}},
                       {{"handle", "bob"}, {"password", "mot-de-passe-b"}, {"displayName", "Bob"}, {"xp", 1200}},
                       {{"handle", "carla"}, {"password", "mot-de-passe-c"}, {"displayName", "velkora-8812"}},
                       {{"handle", "dan"}, {"password", "mot-de-passe-d"}, {"displayName", "Dan"}},
                       {{"handle", "erin"}, {"password", "mot-de-passe-e"}, {"displayName", "Erin"}}}},
                     {"friends",
                      {{{"a", "bob"}, {"b", "alice"}, {"status", "accepted"}},
                       {{"a", "carla"}, {"b", "alice"}, {"status", "pending"}},
                       {{"a", "alice"}, {"b", "dan"}, {"status", "pending"}}}}});
        // signed_in needs the id the server gave each handle to write the session's user.
        for (const json& a : r["accounts"])
            ids[a["handle"]] = a["id"];
    }
    void TearDown() override {
        ShellTest::TearDown();
        // The origin is set through a static call and would outlast this fixture, so it is reset
        // for the next test.
        NetSettings::set_game_api_origin("");
    }
    // A main object signed in as `handle` (none: signed out) with the online page installed.
    Main& signed_in(const std::string& handle = "alice", const std::string& password = "mot-de-passe-a") {
        if (!handle.empty()) {
            token = server.login(handle, password);
            // The temporary stream closes at the end of this statement, so the session is on disk
            // before make builds the main object. The default password is alice's; another handle
            // needs its own.
            std::ofstream(folder / "online-session.json")
                << json{{"token", token}, {"user", {{"id", ids[handle]}, {"handle", handle}}},
                        {"origin", server.origin()}}
                       .dump();
        }
        Main& g = make({"--api-origin=" + server.origin()});
        OnlineUi::install(g);
        frame(0);
        settle();
        server.control("log/clear");
        return g;
    }
    OnlineUi* page() { return qobject_cast<OnlineUi*>(game->online_ui.data()); }
    OnlineUi* open(const std::string& section = "friends") {
        game->show_online(section);
        settle();
        return page();
    }
    // Frames and events until the page and the client are idle (or `ms` went by).
    bool settle(int ms = 10000) {
        QElapsedTimer t;
        t.start();
        int quiet = 0;
        while (t.elapsed() < ms) {
            frame(1.0 / 60);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const bool idle = (!page() || !page()->busy) && game->online->api_busy() == 0;
            // Six idle frames in a row are needed and a busy one restarts the count, so a short
            // gap between two chained requests does not end the wait.
            quiet = idle ? quiet + 1 : 0;
            if (quiet > 5) return true;
        }
        return false;
    }
    void pump_ms(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            frame(1.0 / 60);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    MenuButton* button(const QString& text) {
        // isVisibleTo ignores whether the window itself is shown, so this works without one on
        // screen. The first match wins when two share a text.
        for (MenuButton* b : game->canvas()->findChildren<MenuButton*>())
            if (b->text() == text && b->isVisibleTo(b->window())) return b;
        return nullptr;
    }
    bool press(const QString& text) {
        MenuButton* b = button(text);
        if (!b) {
            ADD_FAILURE() << "no button " << text.toStdString();
            return false;
        }
        // Emitting the signal skips the enabled state: it fires even on a disabled button, so a
        // test that cares checks isEnabled first.
        emit b->activated();
        return true;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        if (!page()) return out;
        for (QLabel* l : page()->column()->findChildren<QLabel*>())
            if (l->isVisibleTo(page())) out.push_back(l->text().toStdString());
        return out;
    }
    bool shows(const std::string& text) {
        for (const std::string& t : texts())
            if (t == text) return true;
        return false;
    }
    std::string status() { return page() ? page()->status().toStdString() : std::string(); }
    // Requests of `path` in the server's log.
    int requests(const std::string& path) {
        int n = 0;
        // The path must match exactly, and each comparison adds 0 or 1.
        for (const json& e : server.log())
            n += e.value("path", "") == path;
        return n;
    }
    QLineEdit* field(const QString& placeholder) {
        for (QLineEdit* e : page()->column()->findChildren<QLineEdit*>())
            if (e->placeholderText() == placeholder && e->isVisibleTo(page())) return e;
        return nullptr;
    }

    ApiProcess server;
    std::string token;
    std::map<std::string, std::string> ids;
};

} // namespace velkora::test
