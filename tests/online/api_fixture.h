#pragma once
// A game API client set up against a fresh local test game API, and a way to wait for answers
// while the Qt event loop runs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

#include <gtest/gtest.h>

#include "api_process.h"
#include "online/net_settings.h"
#include "online/online.h"

namespace velkora::test {

inline bool pump_until(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Lets deferred steps and late answers run for `ms`.
inline void pump_for(int ms) {
    pump_until([] { return false; }, ms);
}

class ApiClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        folder = scratch_dir("api-client");
        NetSettings::set_game_api_origin(server.origin());
        client = std::make_unique<Online>();
        client->timeout_ms = 4000; // a loaded machine still answers in time; a stall costs this much
        client->setup(folder);
    }
    void TearDown() override {
        client.reset();
        NetSettings::set_game_api_origin("");
    }

    nlohmann::json call(const std::string& path, const nlohmann::json& body = nullptr) {
        nlohmann::json out;
        bool got = false;
        client->request(path, body, [&](const nlohmann::json& r) {
            out = r;
            got = true;
        });
        EXPECT_TRUE(pump_until([&] { return got; })) << path;
        return out;
    }
    // Seeds an account and signs the client in with it; waits for the start of the login.
    std::string sign_in(const std::string& handle, nlohmann::json extra = nlohmann::json::object()) {
        extra["handle"] = handle;
        extra["password"] = "mot-de-passe";
        const std::string id = server.seed(extra);
        const nlohmann::json r = call("/login", {{"handle", handle}, {"password", "mot-de-passe"}});
        EXPECT_FALSE(Online::failed(r)) << r.dump();
        pump_until([&] { return client->busy() == 0; });
        return id;
    }
    std::string session_text() const { return read_all(folder / Online::SESSION_FILE); }

    ApiProcess server;
    std::filesystem::path folder;
    std::unique_ptr<Online> client;
};

} // namespace velkora::test
