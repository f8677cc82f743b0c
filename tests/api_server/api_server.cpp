/*
 * Answers the game API for tests from a local database, and misbehaves on request. handle sorts
 * each request: control commands first, then the game site's files, then API paths, where a
 * planted fault is tried before the route, the body and the session. The control commands fill
 * faults_ and the database; apply_fault and serve_game_site use the faults up. API and game-site
 * requests are recorded in log_, which a test can read back. Routes are registered on
 * construction, and start opens the database before it listens.
 */
#include "api_server.h"

#include <QTimer>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QUrlQuery>

namespace velkora::testapi {

// The status matters beyond the wire: handle goes on to the next step only while the reply still
// has status 200.
Reply error_reply(int status, const std::string& text) {
    Reply r;
    r.status = status;
    r.body = json{{"error", text}};
    return r;
}

ApiServer::ApiServer(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {
    add_account_routes();
    add_social_routes();
    add_room_routes();
    add_content_routes();
}

ApiServer::~ApiServer() {
    for (auto& [id, run] : runs_) {
        // A run may have no process.
        if (!run.process) continue;
        // Drops the signal connections first, so that the end of the process does not call back
        // into a server being destroyed.
        run.process->disconnect();
        run.process->kill();
        // Waits up to 2 seconds for each process, so that the QProcess is not normally destroyed
        // while its program still runs.
        run.process->waitForFinished(2000);
    }
}

// Opens the database, fills it if needed, then listens. On false, `error` holds the reason.
bool ApiServer::start(quint16 port, const QString& cert, const QString& key, QString& error) {
    if (!store_.open(options_.data_dir, error)) return false;
    // A new database starts with the fixtures' accounts.
    if (options_.seed_fixtures && !store_.row("SELECT 1 FROM accounts LIMIT 1")) {
        const json accounts = read_fixture(QStringLiteral("accounts.json"));
        // A missing file reads as null and broken JSON as a discarded value; neither is an object,
        // so both end here.
        if (!accounts.is_object() || seed(accounts).status != 200) {
            error = QStringLiteral("comptes de démonstration illisibles (accounts.json)");
            return false;
        }
    }
    listener_ = new HttpListener(
        [this](const HttpIn& in, std::shared_ptr<Exchange> ex) { handle(in, ex); }, this);
    // An empty certificate path means plain HTTP. TLS is set up before listening, so no connection
    // comes in ahead of it.
    if (!cert.isEmpty() && !listener_->use_tls(cert, key)) {
        error = QStringLiteral("certificat ou clé illisible");
        return false;
    }
    // Loopback only. With port 0 the system picks a free one, which port() then reports.
    if (!listener_->listen(QHostAddress::LocalHost, port)) {
        error = listener_->errorString();
        return false;
    }
    return true;
}

quint16 ApiServer::port() const {
    return listener_ ? listener_->serverPort() : 0;
}

void ApiServer::route(const char* method, const char* path, Route r, bool authed) {
    // The key is the method, a space and the path, as in "POST /login". Registering the same pair
    // again replaces the first entry.
    routes_[std::string(method) + " " + path] = Entry{std::move(r), authed};
}

void ApiServer::log(const HttpIn& in, const QString& path, int status) {
    // Whether Authorization was sent, never its value.
    log_.push_back({{"method", in.method.toStdString()},
                    {"path", path.toStdString()},
                    {"status", status},
                    {"authorization", in.headers.contains("authorization")},
                    {"if_none_match", in.headers.value("if-none-match").toStdString()},
                    {"in_flight", open_answers_}});
    // The play-time report's device id, so a test can tell which device reported.
    if (path == QLatin1String("/account/playtime")) {
        // Parsed without exceptions; a report whose body is not an object with a text "device" is
        // logged without it.
        const json body = json::parse(in.body.toStdString(), nullptr, false);
        if (body.is_object() && body.contains("device") && body["device"].is_string())
            log_.back()["device"] = body["device"];
    }
}

void ApiServer::handle(const HttpIn& in, const std::shared_ptr<Exchange>& exchange) {
    // Decoded before any comparison, so "/game-api/%6Cogin" and "/game-api/login" are the same
    // path.
    const QString full = QString::fromUtf8(QByteArray::fromPercentEncoding(in.path));
    // Without the control option these paths get no special treatment and go through the tests
    // below like any other. Commands are not written to the log.
    if (options_.control && full.startsWith(QLatin1String("/control/"))) {
        const json body = json::parse(in.body.toStdString(), nullptr, false);
        Reply r;
        // Reading a key of the wrong kind throws in the JSON library; the test gets a 400 instead
        // of a dead server.
        try {
            r = control(full, body);
        } catch (const std::exception&) {
            r = error_reply(400, "Commande invalide.");
        }
        return exchange->reply(r.status, QByteArray::fromStdString(r.body.dump()));
    }
    if (full.startsWith(QLatin1String("/game/"))) {
        serve_game_site(in, full, exchange);
        return;
    }
    if (!full.startsWith(QLatin1String(PREFIX) + "/")) {
        exchange->reply(404, R"({"error":"Adresse inconnue."})");
        return;
    }
    // From here on, routes, faults and log entries use the path without the prefix, as in
    // "/login".
    const QString path = full.mid(static_cast<int>(qstrlen(PREFIX)));
    int status = 0;
    // True means the fault has dealt with the answer. `status` comes back for the log, and is 0
    // where no answer is sent.
    if (apply_fault(in, path, exchange, status)) return log(in, path, status);
    // A "slow" fault lets the request go on and leaves its delay in slow_ms_. Taking it and
    // resetting it to 0 at once keeps the delay to this request.
    const int slow_ms = std::exchange(slow_ms_, 0);

    Call call{in, nullptr, 0, {}};
    for (const auto& [k, v] : QUrlQuery(QString::fromUtf8(in.query)).queryItems(QUrl::FullyDecoded))
        call.query.insert(k, v);
    std::string key = in.method.toStdString() + " " + path.toStdString();
    auto it = routes_.find(key);
    // Photos are served under one route.
    if (it == routes_.end() && path.startsWith(QLatin1String("/ravu/photo/")))
        it = routes_.find(in.method.toStdString() + " /ravu/photo/");
    Reply r;
    if (it == routes_.end()) {
        r = error_reply(404, "Adresse inconnue.");
    } else {
        // Only a POST has its body parsed, and it must be a JSON object.
        if (in.method == "POST") {
            call.body = json::parse(in.body.toStdString(), nullptr, false);
            if (!call.body.is_object()) r = error_reply(400, "Requête invalide.");
        }
        const QByteArray auth = in.headers.value("authorization");
        // Skips the 7 characters of "Bearer ". The account is looked up on open routes too, so
        // those can also know who is calling; 0 means no valid session.
        if (auth.startsWith("Bearer ")) call.account = store_.account_of(QString::fromLatin1(auth.mid(7)));
        // Runs only while the reply is still 200, so a malformed body is reported as 400 even when
        // the session is missing too.
        if (r.status == 200 && it->second.authed && call.account == 0)
            r = error_reply(401, "Session expirée : reconnecte-toi.");
        if (r.status == 200) {
            // Updated before the route runs, so the route already sees the new time.
            if (call.account) store_.exec("UPDATE accounts SET seen_at = strftime('%s','now') WHERE id = ?", {call.account});
            try {
                r = it->second.route(call);
            } catch (const std::exception&) {
                r = error_reply(400, "Requête invalide."); // a key of an unexpected kind
            }
        }
    }
    // Logged before a slow answer is sent, so the log shows the request while its client still
    // waits. "in_flight" counts the other held answers, not this one.
    log(in, path, r.status);
    // Raw bytes win over the JSON body when a route has set them.
    const QByteArray body = r.raw.isEmpty() ? QByteArray::fromStdString(r.body.dump()) : r.raw;
    if (slow_ms > 0) {
        ++open_answers_;
        // The lambda's shared pointer keeps the exchange alive until the reply. With `this` as
        // context, the timer does not fire once the server is gone.
        QTimer::singleShot(slow_ms, this, [this, exchange, r, body] {
            --open_answers_;
            exchange->reply(r.status, body, r.type);
        });
        return;
    }
    exchange->reply(r.status, body, r.type);
}

// The release files of the game site, from the release folder; faults are keyed by the full path.
void ApiServer::serve_game_site(const HttpIn& in, const QString& path, const std::shared_ptr<Exchange>& held) {
    Exchange& exchange = *held;
    QString file;
    if (path == QLatin1String("/game/release.json") || path == QLatin1String("/game/release.json.sig")) {
        // Drops the 6 characters of "/game/", leaving "release.json" or its signature file.
        file = path.mid(6);
    } else if (path.startsWith(QLatin1String("/game/downloads/"))) {
        // Drops the 16 characters of "/game/downloads/": "/game/downloads/a.zip" is read from
        // "downloads/a.zip". A name refused below leaves `file` empty, which ends in a 404.
        const QString name = path.mid(16);
        // One plain file name of the downloads folder.
        if (!name.isEmpty() && !name.contains('/') && !name.contains('\\') && !name.startsWith('.'))
            file = QStringLiteral("downloads/") + name;
    }
    int status = 0;
    auto it = faults_.find(path.toStdString());
    const std::string kind = it == faults_.end() ? std::string() : it->second.kind;
    // The three kinds named here need the file step below and are handled there; the others go
    // through apply_fault. When that returns false, the file is served as usual.
    if (kind != "digest" && kind != "longer" && kind != "status404" && apply_fault(in, path, held, status))
        return log(in, path, status);
    QFile f(QDir(options_.release_dir).filePath(file));
    if (in.method != "GET" || options_.release_dir.isEmpty() || file.isEmpty() || kind == "status404" ||
        !f.open(QIODevice::ReadOnly)) {
        // Only "status404" is used up on this path. A "digest" or "longer" fault stays planted
        // when the file could not be served.
        if (kind == "status404") faults_.erase(path.toStdString());
        log(in, path, 404);
        return exchange.reply(404, "introuvable", "text/plain");
    }
    QByteArray body = f.readAll();
    // Changes one byte in the middle and keeps the length, so only a check of the content can
    // notice it.
    if (kind == "digest" && !body.isEmpty()) body[body.size() / 2] = static_cast<char>(body[body.size() / 2] ^ 0x5a);
    // `it` is still valid here because "longer" did not go through apply_fault, which may erase
    // the entry. The default is 4096 extra bytes.
    if (kind == "longer") body += QByteArray(it->second.args.value("extra", 4096), 'z');
    // These faults last one served file, whatever their "times" says.
    if (!kind.empty()) faults_.erase(path.toStdString());
    log(in, path, 200);
    exchange.reply(200, body, "application/octet-stream");
}

// Returns true when the fault has taken over the answer, whether sent, scheduled, stalled or cut.
// False lets the caller carry on with its own answer.
bool ApiServer::apply_fault(const HttpIn& in, const QString& path, const std::shared_ptr<Exchange>& held,
                            int& status) {
    auto it = faults_.find(path.toStdString());
    if (it == faults_.end()) return false;
    Exchange& exchange = *held;
    // A copy, because the entry may be erased just below while its arguments are still needed. A
    // request with another method returns before the count goes down, so it does not use up the
    // fault.
    const Fault f = it->second;
    // A fault may be kept for one method of the path.
    if (f.args.contains("method") && f.args["method"] != in.method.toStdString()) return false;
    // A fault may last several answers (an HTTP client may retry a cut request once).
    if (--it->second.times <= 0) faults_.erase(it);
    const std::string& k = f.kind;
    // The value logged for kinds that set no status of their own.
    status = 200;
    if (k == "status500") {
        status = 500;
        exchange.reply(500, R"({"detail":"panne du serveur"})");
    } else if (k == "error200") {
        exchange.reply(200, R"({"error":"Refusé par le serveur.","detail":1})");
    } else if (k == "list") {
        exchange.reply(200, R"([{"ok":true}])");
    } else if (k == "text") {
        exchange.reply(200, "Service indisponible", "text/plain");
    } else if (k == "empty") {
        exchange.reply(200, "");
    } else if (k == "size") {
        // A JSON object of exactly `bytes` bytes.
        const int bytes = f.args.value("bytes", 0);
        QByteArray body = R"({"pad":")";
        // The opening text takes 8 bytes and the closing quote and brace 2, so 100 bytes need 90
        // of padding. A request for fewer than 10 still gives 10.
        const int pad = std::max(0, bytes - static_cast<int>(body.size()) - 2);
        body += QByteArray(pad, 'x') + "\"}";
        exchange.reply(200, body);
    } else if (k == "stall") {
        status = 0;
        exchange.stall();
    } else if (k == "cut") {
        status = 0;
        exchange.cut();
    } else if (k == "redirect") {
        status = 302;
        // Sends the client to the same target on another loopback port, given by "port".
        const QByteArray to = "http://127.0.0.1:" + QByteArray::number(f.args.value("port", 1)) + in.target;
        exchange.reply(302, R"({"moved":true})", "application/json", {{"Location", to}});
    } else if (k == "answer") {
        // A scripted answer: status, body (text, or hex bytes), ETag (a matching If-None-Match
        // gets 304), and a delay before it is sent.
        const std::string etag = f.args.value("etag", "");
        status = f.args.value("status", 200);
        // "hex" wins when both "hex" and "body" are given.
        QByteArray body = f.args.contains("hex") ? QByteArray::fromHex(QByteArray::fromStdString(f.args.value("hex", "")))
                                                 : QByteArray::fromStdString(f.args.value("body", ""));
        if (f.args.contains("repeat")) body = body.repeated(f.args.value("repeat", 1));
        QList<QPair<QByteArray, QByteArray>> extra;
        if (!etag.empty()) {
            extra.append({"ETag", QByteArray::fromStdString(etag)});
            // A matching tag replaces the scripted status with 304 and empties the body; the ETag
            // header is still sent.
            if (in.headers.value("if-none-match").toStdString() == etag) {
                status = 304;
                body.clear();
            }
        }
        const QByteArray type = QByteArray::fromStdString(f.args.value("type", "image/png"));
        const int delay = f.args.value("delay_ms", 0);
        // `status` refers to the caller's variable, which is gone when a delayed reply fires, so
        // the lambda takes this copy.
        const int code = status;
        if (delay <= 0) {
            exchange.reply(code, body, type, extra);
        } else {
            // Counted while it is held, so that requests logged meanwhile show it in "in_flight".
            ++open_answers_;
            QTimer::singleShot(delay, this, [this, held, code, body, type, extra] {
                --open_answers_;
                held->reply(code, body, type, extra);
            });
        }
    } else if (k == "slow") {
        // The path's own answer, held back for `delay_ms`.
        slow_ms_ = f.args.value("delay_ms", 0);
        // Not an answer: handle picks up slow_ms_ and delays the route's own reply.
        return false;
    } else if (k == "gone") {
        status = 410;
        exchange.reply(410, R"({"error":"Cette offre n’est plus disponible."})");
    } else if (k == "conflict") {
        status = 409;
        exchange.reply(409, R"({"error":"Ta progression a changé ailleurs. Réessaie."})");
    } else if (k == "json") {
        // A given answer body with status 200.
        exchange.reply(200, QByteArray::fromStdString(f.args.value("body", json()).dump()));
    } else if (k == "token") {
        exchange.reply(200, R"({"token":"injected-token-of-another-path","user":{"id":"999","handle":"intrus"}})");
    } else {
        // An unknown kind changes nothing in the answer, but one of its times has already been
        // spent.
        return false;
    }
    return true;
}

// Accounts with their grants, and friend links or requests between handles.
Reply ApiServer::seed(const json& body) {
    json made = json::array();
    for (const json& a : body.value("accounts", json::array())) {
        const QString handle = QString::fromStdString(a.value("handle", ""));
        // An id of 0 means the account was not made; it is reported as a handle already taken.
        const qint64 id = store_.create_account(
            handle, QString::fromStdString(a.value("email", "")), QString::fromStdString(a.value("password", "")),
            QString::fromStdString(a.value("displayName", a.value("handle", ""))), a.value("confirmed", true));
        if (!id) return error_reply(409, "Ce pseudo est déjà pris.");
        store_.exec("UPDATE accounts SET consent = ?, edit_layouts = ?, xp = ? WHERE id = ?",
                    {a.value("consent", false) ? 1 : 0, a.value("can_edit_layouts", false) ? 1 : 0,
                     a.value("xp", 0), id});
        for (const json& g : a.value("grants", json::array()))
            store_.exec("INSERT INTO grants (account, id, amount, revision) VALUES (?, ?, ?, ?)",
                        {id, QString::fromStdString(g.value("id", "")), g.value("amount", 0),
                         g.value("revision", 1)});
        made.push_back({{"handle", handle.toStdString()}, {"id", std::to_string(id)}});
    }
    // Comes after the accounts, so a link may name handles made by the same call.
    for (const json& f : body.value("friends", json::array())) {
        auto a = store_.row("SELECT id FROM accounts WHERE handle = ?", {QString::fromStdString(f.value("a", ""))});
        auto b = store_.row("SELECT id FROM accounts WHERE handle = ?", {QString::fromStdString(f.value("b", ""))});
        if (!a || !b) return error_reply(404, "Compte inconnu.");
        const qint64 x = a->value("id").toLongLong(), y = b->value("id").toLongLong();
        const QString status = QString::fromStdString(f.value("status", "accepted"));
        // The smaller id goes first, so a pair has the same key whichever way round it is given.
        // If "a" has id 7 and "b" id 3, the row is (3, 7) with sender 7.
        store_.exec("INSERT OR REPLACE INTO friends (a, b, status, sender) VALUES (?, ?, ?, ?)",
                    {std::min(x, y), std::max(x, y), status, x});
    }
    Reply r;
    r.body = json{{"accounts", made}};
    return r;
}

// Commands that need an object as body fall through to the final 404 when they get anything else.
Reply ApiServer::control(const QString& path, const json& body) {
    Reply r;
    if (path == "/control/log") {
        r.body = json{{"log", log_}};
    } else if (path == "/control/rooms") {
        // The running room processes, so that a test can end one by its id.
        json rooms = json::array();
        for (const auto& [id, run] : runs_)
            rooms.push_back({{"room", id.toStdString()},
                             {"pid", run.process ? static_cast<long long>(run.process->processId()) : 0},
                             {"transport", run.websocket ? "wss" : "enet"},
                             {"ready", run.ready}});
        r.body = json{{"rooms", rooms}};
    } else if (path == "/control/log/clear") {
        log_ = json::array();
    } else if (path == "/control/fault" && body.is_object()) {
        // One fault per path: a new one replaces the old. The whole body is kept as arguments, so
        // apply_fault finds keys such as "delay_ms" or "method" there. It lasts one answer unless
        // "times" says more.
        faults_[body.value("path", "")] = Fault{body.value("kind", ""), body, body.value("times", 1)};
    } else if (path == "/control/seed" && body.is_object()) {
        return seed(body);
    } else if (path == "/control/grant" && body.is_object()) {
        auto a = store_.row("SELECT id FROM accounts WHERE handle = ?", {QString::fromStdString(body.value("handle", ""))});
        if (!a) return error_reply(404, "Compte inconnu.");
        store_.exec("INSERT INTO grants (account, id, amount, revision) VALUES (?, ?, ?, ?)",
                    {a->value("id"), QString::fromStdString(body.value("id", "")), body.value("amount", 0),
                     body.value("revision", 1)});
    } else if (path == "/control/confirm" && body.is_object()) {
        // A handle that does not exist changes no row and still gets 200.
        store_.exec("UPDATE accounts SET confirmed = 1 WHERE handle = ?", {QString::fromStdString(body.value("handle", ""))});
    } else {
        return error_reply(404, "Commande inconnue.");
    }
    return r;
}

json ApiServer::user_json(qint64 account) {
    auto a = store_.row("SELECT id, handle, display_name FROM accounts WHERE id = ?", {account});
    // An unknown account gives an empty object, not null.
    if (!a) return json::object();
    return json{{"id", std::to_string(account)},
                {"handle", a->value("handle").toString().toStdString()},
                {"displayName", a->value("display_name").toString().toStdString()}};
}

json ApiServer::read_fixture(const QString& name) const {
    QFile f(QDir(options_.fixtures_dir).filePath(name));
    // A file that cannot be opened gives null, while one that is not valid JSON gives a discarded
    // value. Callers can catch both with is_object().
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    return json::parse(f.readAll().toStdString(), nullptr, false);
}

int ApiServer::revision_of(qint64 account) {
    auto a = store_.row("SELECT revision FROM accounts WHERE id = ?", {account});
    // An unknown account gives 0.
    return a ? a->value("revision").toInt() : 0;
}

json ApiServer::save_of(qint64 account) {
    auto a = store_.row("SELECT save FROM accounts WHERE id = ?", {account});
    // Null stands both for an unknown account and for one that has not saved yet.
    if (!a || a->value("save").isNull()) return nullptr;
    return json::parse(a->value("save").toString().toStdString(), nullptr, false);
}

bool ApiServer::are_friends(qint64 a, qint64 b) {
    // Asks with the smaller id first, the order in which seed writes the pairs, so the arguments
    // can come either way round. A link with another status does not count.
    return store_.row("SELECT 1 FROM friends WHERE a = ? AND b = ? AND status = 'accepted'",
                      {std::min(a, b), std::max(a, b)})
        .has_value();
}

} // namespace velkora::testapi
