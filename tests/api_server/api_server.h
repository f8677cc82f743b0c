#pragma once
// The test game API: every path the game calls, answered from an SQLite database and small
// fixtures, with rooms started as real room server processes. With --control it also takes
// seeds, injects faults into the next answer of a path and keeps a request log.
#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "api_store.h"
#include "http_listener.h"

namespace velkora::testapi {

using json = nlohmann::json;

struct Call {
    const HttpIn& in;
    json body;    // the parsed POST body (an object), or null for GET
    qint64 account = 0;
    QMap<QString, QString> query; // URI-decoded
};

struct Reply {
    int status = 200;
    json body = json::object();
    QByteArray raw; // when set, sent as is with `type`
    QByteArray type = "application/json";
};

struct Options {
    QString data_dir;
    QString fixtures_dir;
    QString game_data_dir;
    QString room_program;
    QString room_data_dir; // VELKORA_TEST_DATA of the rooms (loopback sockets)
    QString room_transport; // "enet": every room uses ENet, whatever the invitation asked
    bool control = false;
    bool seed_fixtures = false; // a new database starts with the accounts of "accounts.json"
    QString release_dir; // "release.json", "release.json.sig" and "downloads/" of the game site
};

class ApiServer : public QObject {
public:
    static constexpr const char* PREFIX = "/game-api";

    explicit ApiServer(Options options, QObject* parent = nullptr);
    ~ApiServer() override;
    bool start(quint16 port, const QString& cert, const QString& key, QString& error);
    quint16 port() const;
    ApiStore& store() { return store_; }

private:
    using Route = std::function<Reply(Call&)>;
    struct Entry {
        Route route;
        bool authed = true;
    };
    struct Fault {
        std::string kind;
        json args;
        int times = 1;
    };
    struct RoomRun {
        QProcess* process = nullptr;
        QString tickets[2]; // by team: 0 the host, 1 the guest
        bool ready = false;
        int port = 0;
        bool websocket = false;
        QString file;
    };

    void handle(const HttpIn& in, const std::shared_ptr<Exchange>& exchange);
    bool apply_fault(const HttpIn& in, const QString& path, const std::shared_ptr<Exchange>& exchange, int& status);
    void serve_game_site(const HttpIn& in, const QString& path, const std::shared_ptr<Exchange>& exchange);
    void log(const HttpIn& in, const QString& path, int status);
    Reply control(const QString& path, const json& body);
    Reply seed(const json& body);

    void add_account_routes();
    void add_social_routes();
    void add_room_routes();
    void add_content_routes();
    void route(const char* method, const char* path, Route r, bool authed = true);

    // Helpers shared by the routes.
    json user_json(qint64 account);
    json read_fixture(const QString& name) const;
    int revision_of(qint64 account);
    json save_of(qint64 account);
    bool are_friends(qint64 a, qint64 b);
    json daily_state(qint64 account);
    Reply transaction(qint64 account, const json& body, int added, const json& changes, bool bump = true);
    Reply open_room(const QString& room, const json& row, const json& guest_ravu);
    void end_room(const QString& room, const QString& status);

    Options options_;
    ApiStore store_;
    HttpListener* listener_ = nullptr;
    std::map<std::string, Entry> routes_; // "METHOD path"
    std::map<std::string, Fault> faults_; // by path
    json log_ = json::array();
    int open_answers_ = 0; // scripted answers still waiting for their delay
    int slow_ms_ = 0;      // the "slow" fault: the delay of the answer being made
    std::map<QString, RoomRun> runs_;
};

Reply error_reply(int status, const std::string& text);

} // namespace velkora::testapi
