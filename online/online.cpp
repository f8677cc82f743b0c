/*
 * Keeps the player's login and carries the calls to the game API. Calls go through request, and
 * their responses through answer, which also updates the login: it stores a new token after
 * sign-in and drops one the server refuses. Since the login can change while a call is under way,
 * the steps remember the token they began with and compare it before touching shared state. The
 * login and the cloud bookkeeping are kept in a session file, which setup reads before anything is
 * resumed. steps_ holds the pending work that busy reports, so each path that raises it must lower
 * it again.
 */
#include "online/online.h"

#include <QTimer>
#include <QUrl>
#include <cmath>

#include "engine/data.h"
#include "online/net_settings.h"
#include "platform/files/json_text.h"
#include "platform/files/private_file.h"
#include "platform/files/save_file.h"
#include "platform/net/http_client.h"
#include "ravu/progression.h"
#include "ravu/ravu.h"

namespace velkora {

namespace {

using json = nlohmann::json;

std::string path_only(const std::string& path) {
    // Without a '?', find returns npos and substr keeps the whole path.
    return path.substr(0, path.find('?'));
}

// Only the sign-in calls may hand out a token; anywhere else `token` is an ordinary key.
bool signs_in(const std::string& path) {
    // The query is cut off first, so "/login?x=1" still counts as a sign-in.
    const std::string p = path_only(path);
    return p == "/login" || p == "/register";
}

json failure(const char* text) {
    return json{{"error", text}};
}

std::int64_t whole(const json& v, std::int64_t fallback) {
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Whole floats are accepted: 12.0 gives 12, while 12.5 gives the fallback. The limit of
        // 9e15 stays below 2^53, up to which a double holds every integer exactly.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) return static_cast<std::int64_t>(d);
    }
    return fallback;
}

} // namespace

Online::Online(QObject* parent) : QObject(parent), http_(new HttpClient(this)) {
    origin = NetSettings::game_api_origin();
    endpoint = origin + "/game-api";
}

Online::~Online() = default;

// Brings the forms an id may take to one text, so they can be compared: "42", 42 and 42.0 all give
// "42". Types other than text and numbers give an empty string, which callers treat as no id.
std::string Online::id_text(const json& id) {
    if (id.is_string()) return id.get<std::string>();
    if (id.is_number_integer()) return std::to_string(id.get<std::int64_t>());
    if (id.is_number_float()) {
        // INT64_MIN can serve as the "not whole" mark because whole accepts no float of that size.
        const std::int64_t w = whole(id, INT64_MIN);
        return w == INT64_MIN ? id.dump() : std::to_string(w);
    }
    return "";
}

int Online::busy() const {
    // The sum shows whether work is pending; it is not a number of requests, as steps_ also counts
    // deferred and chained steps.
    return http_->in_flight() + steps_;
}

void Online::later(Callback fn) {
    // A deferred step counts as work under way until it has run.
    ++steps_;
    // Runs from the event loop, after the current caller has returned. With this object as
    // context, the step is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this, fn = std::move(fn)] {
        --steps_;
        fn();
    });
}

void Online::setup(const std::filesystem::path& folder) {
    origin = NetSettings::game_api_origin();
    endpoint = origin + "/game-api";
    // The file path and the origin must both be set before read_session, which opens the one and
    // compares the stored login with the other.
    file = (folder / SESSION_FILE).string();
    read_session();
    if (!token.empty()) start_session_later();
}

// A file that is missing or not a JSON object leaves the fields as they were. Within a readable
// object, each missing or mistyped field falls back on its own.
void Online::read_session() {
    std::string text;
    if (!files::read_text(file, text, 1u << 20)) return;
    const json f = files::parse_json(text);
    if (!f.is_object()) return;
    // A missing key yields a shared null, so the type tests below need no separate test for
    // presence.
    const auto get = [&f](const char* key) -> const json& {
        static const json none;
        auto it = f.find(key);
        return it == f.end() ? none : *it;
    };
    token = get("token").is_string() ? get("token").get<std::string>() : "";
    user = get("user").is_object() ? get("user") : json::object();
    cloud_revision = whole(get("cloud_revision"), 0);
    cloud_ready = get("cloud_ready").is_boolean() && get("cloud_ready").get<bool>();
    cloud_hash = get("cloud_hash").is_string() ? get("cloud_hash").get<std::string>() : "";
    // Without a stored owner, the stored user's id is taken. This has to happen before the origin
    // check below can clear user.
    cloud_owner = get("cloud_owner").is_string() ? get("cloud_owner").get<std::string>()
                                                 : id_text(user.value("id", json()));
    // A login made with another game API does not hold here. A file from before the origin was
    // stored belongs to the build's own origin.
    const json& written_for = get("origin");
    const bool same_origin = written_for.is_string() ? written_for.get<std::string>() == origin
                                                     : written_for.is_null() && origin == NetSettings::build_origin();
    if (!same_origin) {
        // Only the login is dropped; the cloud fields keep what was read.
        token.clear();
        user = json::object();
    }
}

void Online::save_session() {
    // Before setup has given a path there is nowhere to write.
    if (file.empty()) return;
    const json f{{"token", token},
                 {"user", user},
                 {"cloud_revision", cloud_revision},
                 {"cloud_ready", cloud_ready},
                 {"cloud_hash", cloud_hash},
                 {"cloud_owner", cloud_owner},
                 {"origin", origin}};
    // Compact, keys sorted (nlohmann's object keeps them sorted). A failed write is silent.
    files::replace_private_file(file, f.dump(-1, ' ', false, json::error_handler_t::replace));
}

// Sends one call and hands its result to done as JSON, failures included. A null body sends none
// and leaves the request's default method; any other value, even an empty object, makes it a POST.
void Online::request(const std::string& path, const json& body, Result done, QObject* context) {
    // answer compares this copy with the token at the time of the response, to notice a login that
    // changed on the way.
    const std::string call_token = token;
    QPointer<QObject> ctx(context);
    // Needed because a null QPointer alone cannot tell "no context was given" from "the context
    // was destroyed".
    const bool has_ctx = context != nullptr;
    auto deliver = [done = std::move(done), ctx, has_ctx](const json& result) {
        if (has_ctx && !ctx) return; // the screen that asked is gone
        if (done) done(result);
    };

    HttpRequest req;
    req.url = QUrl(QString::fromStdString(endpoint + path), QUrl::StrictMode);
    req.timeout_ms = timeout_ms;
    req.max_bytes = BODY_CAP;
    req.headers.emplace_back("Content-Type", "application/json");
    if (!token.empty()) req.headers.emplace_back("Authorization", QByteArray("Bearer ") + token.c_str());
    if (!body.is_null()) {
        req.method = "POST";
        req.body = QByteArray::fromStdString(body.dump(-1, ' ', false, json::error_handler_t::replace));
    }
    // Raised before send, so that the count already covers the call when its response lowers it.
    ++steps_;
    const bool started = http_->send(
        req,
        [this, path, call_token, deliver](const HttpResponse& response) {
            --steps_;
            // answer runs even if the asking screen is gone, so a new login or a sign-out is still
            // recorded; only the delivery is skipped.
            deliver(answer(path, call_token, response));
        },
        this);
    if (!started) {
        // The failure is deferred, so done is not called from inside request here. The decrement
        // below releases the step taken before send; later manages its own.
        later([this, deliver] {
            --steps_;
            deliver(failure(NO_START));
        });
    }
}

json Online::answer(const std::string& path, const std::string& call_token, const HttpResponse& response) {
    if (!response.answered()) return failure(NO_ANSWER);
    json obj = json::parse(response.body.constData(), response.body.constData() + response.body.size(), nullptr,
                           false);
    if (!obj.is_object()) return failure(INVALID);
    const int status = response.status;
    const bool ok_status = status >= 200 && status < 300;
    // Outside 2xx an answer is a failure even without `error` (a proxy's page, a crash).
    if (obj.contains("error") || !ok_status) {
        // Gives every failed object a non-empty error text and its status. A 502 with an empty
        // object becomes INVALID with http_status 502.
        if (!obj.contains("error") || !obj["error"].is_string() || obj["error"].get_ref<const std::string&>().empty())
            obj["error"] = INVALID;
        obj["http_status"] = status;
    }
    // A 401 ends the login only if the refused token is still the current one; a late answer to an
    // earlier login must not sign out the new one. On /login, the refusal concerns the attempt and
    // not the login already held.
    if (status == 401 && !call_token.empty() && token == call_token && path_only(path) != "/login") {
        // Local sign-out: the cloud bookkeeping stays for the next account.
        token.clear();
        user = json::object();
        withdraw_permission();
        save_session();
    }
    if (obj.contains("error") || !signs_in(path) || !obj.contains("token")) return obj;

    const json& t = obj["token"];
    // Token and user are both checked before any field changes, so an incomplete answer leaves the
    // present login as it was.
    if (!t.is_string() || t.get_ref<const std::string&>().empty() || !obj.contains("user") ||
        !obj["user"].is_object())
        return failure(INVALID);
    // Another login or a logout happened while this sign-in was under way; its token is not
    // adopted.
    if (token != call_token) return failure(ACCOUNT_CHANGED);
    const std::string id = id_text(obj["user"].value("id", json()));
    // The same account returning with a known hash carries on from its stored revision. Any other
    // account starts again at revision 0, so it does not inherit the bookkeeping of the previous
    // one.
    if (!id.empty() && id == cloud_owner && !cloud_hash.empty()) {
        cloud_ready = true;
    } else {
        cloud_ready = false;
        cloud_revision = 0;
        cloud_hash.clear();
    }
    token = t.get<std::string>();
    user = obj["user"];
    withdraw_permission();
    save_session();
    start_session_later();
    return obj;
}

void Online::start_session_later() {
    // The login the step was scheduled for must still be the current one when it runs.
    later([this, t = token] {
        if (token == t) session_ready();
    });
}

void Online::withdraw_permission() {
    official_access_token.clear();
    official_access_allowed = false;
}

bool Online::can_edit_official_layouts() const {
    // The permission is tied to the token it was granted to, so it lapses when the token changes
    // even before it is withdrawn.
    return !token.empty() && token == official_access_token && official_access_allowed;
}

void Online::upload_save(Result done) {
    ensure_cloud(true, std::move(done));
}

json Online::ravu_packet(Ravu& club, MatchData& data, int level) {
    if (host.guard_poll) host.guard_poll();
    return club_packet(club, data, level);
}

// Builds the description of a club from what apply leaves in data and from the club's own state.
// If apply fails, the result is an empty object.
json Online::club_packet(Ravu& club, MatchData& data, int level) {
    if (!club.apply(data, level)) return json::object();
    json ids = json::array();
    json names = json::object();
    for (const json& p : data.squad) {
        // Counts the ids accepted, not the entries visited: if the second of seven entries has no
        // id, the five come from entries 1, 3, 4, 5 and 6.
        if (ids.size() >= 5) break;
        if (!p.is_object() || !p.contains("id")) continue;
        const std::string id = id_text(p["id"]);
        ids.push_back(id);
        const auto text = [&p](const char* key) {
            auto it = p.find(key);
            return it != p.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        names[id] = {{"nom", text("nom")}, {"poste", text("poste")}, {"ravu_player_id", text("ravu_player_id")}};
    }
    const json& state = club.state;
    const json source = state.contains("game_source") && state["game_source"].is_object() ? state["game_source"]
                                                                                            : json::object();
    const json none = json::object();
    const json& all_training =
        state.contains("training") && state["training"].is_object() ? state["training"] : none;
    json training = json::object();
    if (state.contains("squad") && state["squad"].is_array()) {
        for (const json& id : state["squad"]) {
            if (!id.is_string()) continue;
            auto it = all_training.find(id.get<std::string>());
            // Each text id in the state's squad gets an entry, empty when it has no training. This
            // list is not cut to the five ids above.
            training[id.get<std::string>()] = it != all_training.end() && it->is_object() ? *it : json::object();
        }
    }
    return {{"ids", ids},
            {"name", data.team_name},
            {"outfit", data.outfit},
            {"names", names},
            {"game_source", source},
            {"training", training},
            {"league", Progression::league_of(state.contains("career") ? state["career"] : json())},
            {"league_schema", 3}};
}

// Runs the steps that follow a login: cloud sync, then roster links and credit grants if that
// succeeded, then the public name in either case. One step is held across the whole chain, so busy
// stays above zero between the calls.
void Online::session_ready() {
    const std::string t = token;
    if (t.empty()) return;
    ++steps_;
    ensure_cloud(false, [this, t](const json& synced) {
        if (token != t || token.empty()) {
            --steps_;
            return;
        }
        if (!failed(synced)) {
            refresh_roster_links();
            refresh_credit_grants();
        }
        request("/profile/public", [this, t](const json& r) {
            --steps_;
            // The step is released before this test, so a changed login or a bad answer cannot
            // leave it counted.
            if (token != t || failed(r) || !r.contains("displayName") || !r["displayName"].is_string()) return;
            user["displayName"] = r["displayName"];
            save_session();
        });
    });
}

// Ends the login in order: cloud sync, the server's /logout, then the local clearing in finish.
// Each stage goes on whether the call before it succeeded or not, so a lost connection does not
// keep the player signed in.
void Online::logout(Callback done) {
    withdraw_permission();
    const std::string t = token;
    ++steps_;
    auto finish = [this, t, done] {
        --steps_;
        // Another login took over meanwhile: it stays.
        if (token == t) {
            token.clear();
            user = json::object();
            save_session();
            // The guard withdraws the linked real players.
            if (host.guard_answer) host.guard_answer(json{{"error", "logout"}});
        }
        if (done) done();
    };
    auto after_sync = [this, t, finish] {
        cloud_ready = false;
        cloud_synced_at = NEVER_SYNCED;
        if (!token.empty() && token == t) {
            // The token is still set here because request puts it in the header; finish clears it
            // afterwards.
            request("/logout", json::object(), [finish](const json&) { finish(); });
        } else {
            finish();
        }
    };
    // The sync is skipped without a login or while a match exists.
    if (!t.empty() && !(match_exists && match_exists())) {
        ensure_cloud(true, [this, t, after_sync, finish](const json&) {
            // Goes straight to finish, so the cloud flags of the login that took over are not
            // reset.
            if (token != t) return finish();
            after_sync();
        });
    } else {
        after_sync();
    }
}

void Online::refresh_layout_access(Callback done) {
    // Withdrawn before asking, so editing stays refused until a positive answer arrives.
    withdraw_permission();
    if (token.empty()) {
        // Deferred, so that without a login done still runs after this method has returned.
        if (done) later(std::move(done));
        return;
    }
    const std::string t = token;
    request("/layouts/permissions", [this, t, done](const json& r) {
        if (token == t && !failed(r)) {
            official_access_token = t;
            // Only the JSON boolean true grants access; the text "true" or the number 1 does not.
            official_access_allowed = r.contains("canEditOfficialLayouts") && r["canEditOfficialLayouts"] == true;
        }
        // Called after a failure or a change of login too; it reports that the check is over, not
        // that access was granted.
        if (done) done();
    });
}

} // namespace velkora
