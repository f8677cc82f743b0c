/*
 * Runs the daily gifts, challenges and match reports of the signed-in account against the server.
 * Everything that earns something goes through transact(), which synchronises the cloud save, then
 * attempt(), settle() and finish(), one transaction at a time under `busy`. collect() turns a
 * finished match into a queued report, and process_pending() sends the queue entry by entry
 * through the same path. Callbacks arrive later, so they compare the token, the account or
 * `serial_` with what they started with before touching shared state.
 */
#include "online/liveops_controller.h"

#include <QTimer>
#include <cmath>
#include <memory>

#include "engine/simulation.h"
#include "online/online.h"
#include "platform/files/save_file.h"
#include "ravu/json_rules.h"
#include "ravu/progression.h"
#include "ravu/ravu.h"
#include "ravu/text_integrity.h"

namespace velkora {

namespace {

using json = nlohmann::json;

// Local failures take the form of an object with "error", so finish() and the callers treat them
// like a failed server answer.
json fail(const std::string& text) {
    return json{{"error", text}};
}

// Both bounds are inclusive. The comparison is made in doubles, which hold the limits used here
// exactly, up to 2^52.
bool whole(const json& v, std::int64_t lo, std::int64_t hi) {
    if (!jr::integral(v)) return false;
    const double d = v.get<double>();
    return d >= static_cast<double>(lo) && d <= static_cast<double>(hi);
}

bool text(const json& v, std::size_t max_chars, bool allow_empty = true) {
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    if (!allow_empty && s.empty()) return false;
    return jr::length(s) <= max_chars && TextIntegrity::valid(s);
}

// "ff8800" passes; "#ff8800" has seven characters and does not. The cast matters because isxdigit
// is undefined for negative char values.
bool six_hex(const json& v) {
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    if (s.size() != 6) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Every key of `obj` is one of `keys`, and each of `required` is there.
bool shape(const json& obj, std::initializer_list<const char*> keys) {
    if (!obj.is_object()) return false;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool known = false;
        for (const char* k : keys)
            known = known || it.key() == k;
        if (!known) return false;
    }
    for (const char* k : keys)
        if (!obj.contains(k)) return false;
    return true;
}

constexpr std::int64_t BIG = 1000000000;

} // namespace

// What one transaction carries between its steps. The time limit and the request callbacks share
// it through a shared_ptr, so it outlives whichever of them ends first.
struct LiveopsController::Run {
    std::uint64_t serial = 0;
    std::string path;
    json body;
    std::string token;
    Result done;
    bool holding_cloud = false; // this transaction set the client's cloud_busy
};

LiveopsController::LiveopsController(QObject* parent) : QObject(parent) {}

void LiveopsController::setup(Online* client, Ravu* club, const std::filesystem::path& folder, bool on) {
    client_ = client;
    club_ = club;
    queue_ = folder / QUEUE_FILE;
    enabled = on;
    // The queue is loaded even when the controller is disabled; only the first refresh depends on
    // `enabled`.
    pending = load_queue(queue_);
    if (enabled) {
        QPointer<LiveopsController> self(this);
        // A zero timer runs from the event loop, so the refresh starts after setup() has returned
        // to its caller.
        QTimer::singleShot(0, this, [self] {
            if (self) self->refresh();
        });
    }
}

std::string LiveopsController::signed_in() const {
    if (!client_ || client_->token.empty()) return "";
    return Online::id_text(client_->user.value("id", json()));
}

json LiveopsController::current_state() const {
    const std::string id = signed_in();
    // `account` records whose state is held. After a change of account the old state stays in
    // memory but is not handed out.
    if (id.empty() || account != id || !state.is_object() || state.empty()) return nullptr;
    return state;
}

bool LiveopsController::has_pending(const std::string& user) const {
    for (const json& e : pending)
        if (e.value("user", "") == user) return true;
    return false;
}

// ---- Checks ----

bool LiveopsController::valid_state(const json& s) {
    // Unlike valid_report(), this accepts unknown keys, so extra fields in the server's answer do
    // not invalidate the state. The size limits bound how much the rest of the program has to
    // handle.
    if (!s.is_object()) return false;
    auto is_bool = [&](const char* k) { return s.contains(k) && s[k].is_boolean(); };
    auto count = [&](const char* k) { return s.contains(k) && whole(s[k], 0, BIG); };
    if (!is_bool("daily_claimed") || !is_bool("enabled") || !count("daily_credits") || !count("matches") ||
        !count("first_match") || !count("five_matches"))
        return false;
    if (!s.contains("weekday") || !whole(s["weekday"], 0, 6)) return false;
    const json& week = jr::at(s, "week_claims");
    if (!week.is_array() || week.size() != 7) return false;
    for (const json& d : week)
        if (!d.is_boolean()) return false;
    const json& challenges = jr::at(s, "challenges");
    if (!challenges.is_array() || challenges.size() > 20) return false;
    for (const json& c : challenges) {
        if (!c.is_object() || !text(jr::at(c, "source"), 32) || !text(jr::at(c, "name"), 80) ||
            !whole(jr::at(c, "count"), 0, BIG) || !whole(jr::at(c, "target"), 0, BIG) ||
            !jr::at(c, "claimed").is_boolean() || !whole(jr::at(c, "credits"), 0, BIG))
            return false;
    }
    const json& coupons = jr::at(s, "coupons");
    if (!coupons.is_array() || coupons.size() > 20) return false;
    for (const json& c : coupons)
        if (!text(c, 40, false)) return false;
    const json& colors = jr::at(s, "colors");
    if (!colors.is_array() || colors.size() > 64) return false;
    for (const json& c : colors) {
        if (!c.is_object() || !text(jr::at(c, "token"), 128, false) || !six_hex(jr::at(c, "color")) ||
            !text(jr::at(c, "name"), 40) || !text(jr::at(c, "category"), 40))
            return false;
    }
    if (!text(jr::at(s, "day"), 32)) return false;
    // The name is optional: a missing key and null both pass, but any other value must be valid
    // text.
    if (s.contains("displayName") && !s["displayName"].is_null() && !text(s["displayName"], 64)) return false;
    return true;
}

bool LiveopsController::valid_report(const json& b) {
    // The key set must match exactly, so a new field in collect() has to be added here too, or its
    // reports are not queued. The same check runs on entries read back from the file.
    if (!shape(b, {"match_id", "score", "winner", "points", "counted", "mode", "division", "day"})) return false;
    const json& id = b["match_id"];
    if (!id.is_string() || id.get_ref<const std::string&>().empty() || id.get_ref<const std::string&>().size() > 64)
        return false;
    for (char c : id.get_ref<const std::string&>())
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    const json& score = b["score"];
    if (!score.is_array() || score.size() != 2 || !whole(score[0], 0, 1000) || !whole(score[1], 0, 1000))
        return false;
    if (!whole(b["winner"], -1, 1) || !b["counted"].is_boolean() || !whole(b["division"], 0, 4)) return false;
    const json& mode = b["mode"];
    if (mode != "online" && mode != "friendly" && mode != "league") return false;
    if (!text(b["day"], 32)) return false;
    const json& points = b["points"];
    if (!points.is_array() || points.empty() || points.size() > 64) return false;
    for (const json& p : points) {
        if (!shape(p, {"winner", "eligible", "alive", "duration", "hits", "snake_hits", "dorito_hits", "dump_hits",
                       "buzzers"}))
            return false;
        if (!whole(p["winner"], -1, 1) || !p["eligible"].is_boolean() || !whole(p["alive"], 0, 5) ||
            !whole(p["duration"], 0, 86400))
            return false;
        for (const char* k : {"hits", "snake_hits", "dorito_hits", "dump_hits", "buzzers"})
            if (!whole(p[k], 0, 100000)) return false;
    }
    return true;
}

json LiveopsController::load_queue(const std::filesystem::path& file) {
    json out = json::array();
    std::string text_in;
    if (!files::read_text(file, text_in, 8u << 20)) return out;
    // Parsing without exceptions yields a discarded value for broken JSON. That is not an array,
    // so a damaged file gives an empty queue.
    const json list = json::parse(text_in, nullptr, false);
    if (!list.is_array()) return out;
    for (const json& e : list) {
        if (!e.is_object() || !text(jr::at(e, "user"), 64, false) || !valid_report(jr::at(e, "body"))) continue;
        // Each entry is rebuilt from its two checked keys, which drops anything else the file
        // held.
        out.push_back(json{{"user", e["user"]}, {"body", e["body"]}});
    }
    // New reports are appended, so the front is the oldest: of 103 entries the first 3 go.
    while (out.size() > QUEUE_CAP)
        out.erase(out.begin());
    return out;
}

bool LiveopsController::save_queue() const {
    if (queue_.empty()) return false;
    return files::replace_file(queue_, pending.dump());
}

// ---- Periodic check and refresh ----

void LiveopsController::tick(double dt) {
    if (!enabled) return;
    elapsed += dt;
    // These cases leave `elapsed` alone, so the check runs on the first tick after they clear. The
    // match and screen test below comes after the reset, so it costs another full CHECK_S.
    if (elapsed < CHECK_S || busy || !client_ || client_->cloud_busy || client_->token.empty()) return;
    elapsed = 0;
    if ((host.match_exists && host.match_exists()) || (host.screen_open && host.screen_open())) return;
    // Waiting reports go first. A successful one can bring a new daily state with it, so no
    // separate refresh is made in that round.
    if (has_pending(signed_in()))
        process_pending();
    else
        refresh();
}

void LiveopsController::refresh(Callback done) {
    // `done` runs even when nothing is requested, so a caller waiting for it is not left hanging.
    if (busy || !client_ || client_->token.empty()) {
        if (done) done();
        return;
    }
    const std::string t = client_->token;
    QPointer<LiveopsController> self(this);
    client_->request(
        "/account/daily",
        [self, t, done](const json& r) {
            // The token check drops an answer that belongs to an earlier sign-in. A failed request
            // keeps the state already held, while a malformed one clears it.
            if (self && self->client_ && self->client_->token == t && !Online::failed(r)) {
                if (valid_state(r)) {
                    self->state = r;
                    self->account = self->signed_in();
                    const json& name = jr::at(r, "displayName");
                    if (name.is_string() && self->client_->user.value("displayName", json()) != name) {
                        self->client_->user["displayName"] = name;
                        self->client_->save_session();
                    }
                } else {
                    // A state that fails its checks is not used.
                    self->state = json::object();
                    self->account.clear();
                }
            }
            if (done) done();
        },
        this);
}

// ---- Transactions ----

void LiveopsController::transact(const std::string& path, const json& body, Result done) {
    // These two refusals call `done` directly, before transact() returns, and do not go through
    // finish(): no toast is shown and the blocker is not touched.
    if (busy) {
        if (done) done(fail(BUSY));
        return;
    }
    if (!client_ || client_->token.empty()) {
        if (done) done(fail(SIGNED_OUT));
        return;
    }
    busy = true;
    if (host.blocker) host.blocker(true);
    auto run = std::make_shared<Run>();
    // Each later step compares this number with `serial_`. finish() raises it again, so a timer or
    // answer left over from this run finds a mismatch and stops.
    run->serial = ++serial_;
    run->path = path;
    run->body = body.is_object() ? body : json::object();
    run->token = client_->token;
    run->done = std::move(done);
    QPointer<LiveopsController> self(this);
    // The blocker does not hold for ever: the gift stays on the account, the next sync takes it.
    QTimer::singleShot(limit_ms, this, [self, run] {
        if (!self || self->serial_ != run->serial || !self->busy) return;
        if (self->client_) {
            // The flag is released only when this run set it; otherwise it belongs to another user
            // of the client.
            if (run->holding_cloud) self->client_->cloud_busy = false;
            self->client_->cloud_ready = false;
        }
        run->holding_cloud = false;
        self->finish(run, fail(KEPT));
    });
    // The save is synchronised before the request, so that the revision read in attempt() is the
    // one the server holds.
    client_->ensure_cloud(true, [self, run](const json& r) {
        if (!self || self->serial_ != run->serial || !self->busy) return;
        if (Online::failed(r)) return self->finish(run, r);
        if (!self->client_ || self->client_->token != run->token) return self->finish(run, fail(CHANGED));
        self->attempt(run, 1);
    });
}

// `n` counts the tries from 1. A 409 on the first synchronises and calls attempt() with 2; a 409
// on the second synchronises once more, then ends with that 409 answer.
void LiveopsController::attempt(const std::shared_ptr<Run>& run, int n) {
    json b = run->body;
    // The revision goes into a copy at each try, so the second one carries the number obtained by
    // the new synchronisation, not the one that was refused.
    b["revision"] = client_->cloud_revision;
    client_->cloud_busy = true;
    run->holding_cloud = true;
    QPointer<LiveopsController> self(this);
    client_->request(run->path, b, [self, run, n](const json& answer) {
        // A late answer after the time limit is dropped.
        if (!self || self->serial_ != run->serial || !self->busy) return;
        // The flag is released before any branch below, since a conflict calls ensure_cloud()
        // again and the other paths end the run.
        if (self->client_ && run->holding_cloud) self->client_->cloud_busy = false;
        run->holding_cloud = false;
        if (!self->client_ || self->client_->token != run->token) return self->finish(run, fail(CHANGED));
        if (!Online::failed(answer) || answer.value("http_status", 0) != 409) return self->settle(run, answer);
        // A conflict: synchronise again, then one more try.
        self->client_->ensure_cloud(true, [self, run, n, answer](const json& r) {
            if (!self || self->serial_ != run->serial || !self->busy) return;
            if (Online::failed(r)) return self->finish(run, r);
            if (!self->client_ || self->client_->token != run->token) return self->finish(run, fail(CHANGED));
            if (n < 2) return self->attempt(run, n + 1);
            self->finish(run, answer);
        });
    });
}

// Installs what a successful answer brings. Failures and answers without a "save" object pass to
// finish() unchanged.
void LiveopsController::settle(const std::shared_ptr<Run>& run, const json& answer) {
    json result = answer;
    if (!Online::failed(answer) && answer.contains("save") && answer["save"].is_object()) {
        const json& revision = jr::at(answer, "revision");
        // The limit stays within the whole numbers a double holds exactly. A revision outside it
        // ends the run before the save is installed.
        if (!whole(revision, 0, std::int64_t(1) << 52)) return finish(run, fail(Online::INVALID));
        client_->cloud_revision = jr::int_part(revision);
        // When the save can't be installed, the success becomes KEPT, so no earned credits are
        // announced. The daily state is taken only in the other branch, which keeps it in step
        // with the installed save.
        if (!client_->restore_save(answer["save"], true)) {
            client_->cloud_ready = false;
            result = fail(KEPT);
        } else if (answer.contains("daily") && valid_state(answer["daily"])) {
            state = answer["daily"];
            account = signed_in();
        }
    }
    finish(run, result);
}

// The common end of every transaction that got past the refusals in transact(). A change of token
// turns even a success into CHANGED, because the result belongs to the other sign-in.
void LiveopsController::finish(const std::shared_ptr<Run>& run, json result) {
    if (!client_ || client_->token != run->token) result = fail(CHANGED);
    ++serial_; // nothing of this transaction runs any more
    if (host.blocker) host.blocker(false);
    // `busy` must be cleared before `done` runs: send_queue() starts its next transaction from
    // inside that callback and would otherwise be refused with BUSY.
    busy = false;
    if (Online::failed(result)) {
        const json& e = jr::at(result, "error");
        if (host.toast) host.toast(e.is_string() ? e.get<std::string>() : std::string(Online::INVALID));
    } else {
        // A missing or negative amount counts as 0 and announces nothing.
        const std::int64_t added = std::max<std::int64_t>(0, jr::int_part(jr::at(result, "added"), 0));
        if (added > 0) {
            if (run->path == CLAIM) {
                // The balance is read after settle() has run, so it is not a sum worked out here.
                if (host.earned) host.earned(added, club_ ? jr::int_part(jr::at(club_->state, "credits"), 0) : 0);
            } else if (host.toast) {
                std::string t = EARNED_TOAST;
                // With 50 added the toast reads "+50 crédits · cadeaux et défis".
                t.replace(t.find("%d"), 2, std::to_string(added));
                host.toast(t);
            }
        }
    }
    if (run->done) run->done(result);
}

void LiveopsController::claim_daily(Result done) {
    if (claiming) {
        if (done) done(fail(BUSY));
        return;
    }
    // Set before transact(), which may call back at once with BUSY or SIGNED_OUT; set afterwards,
    // the flag would stay on.
    claiming = true;
    QPointer<LiveopsController> self(this);
    transact(CLAIM, json::object(), [self, done](const json& r) {
        if (self) {
            self->claiming = false;
            if (Online::failed(r)) {
                const json& e = jr::at(r, "error");
                if (self->host.message)
                    self->host.message(e.is_string() ? e.get<std::string>() : std::string(Online::INVALID));
            } else if (jr::int_part(jr::at(r, "added"), 0) <= 0 && self->host.message) {
                // A claim that succeeds but adds nothing is answered with ALREADY, since finish()
                // stays silent for an amount of 0.
                self->host.message(ALREADY);
            }
        }
        if (done) done(r);
    });
}

// ---- Match reports ----

void LiveopsController::collect(const Simulation& sim, const json& career_context) {
    // `sim` is read completely before the request is sent. The callback works on the copied
    // `body`, because the simulation may be gone when the answer arrives.
    if (!enabled || !client_ || client_->token.empty() || sim.match_id.empty()) return;
    json points = json::array();
    for (const PointRecord& p : sim.point_history) {
        json e{{"winner", p.winner}, {"eligible", p.eligible}, {"alive", p.alive[0]}, {"duration", p.duration}};
        int hits = 0, snake = 0, dorito = 0, dump = 0, buzzers = 0;
        for (const PointPlayerRow& row : p.players) {
            // Only team 0 is summed, matching `alive[0]` above. Two such rows with 3 and 4 hits
            // give 7 for the point.
            if (row.team != 0) continue;
            hits += row.hits;
            snake += row.snake_hits;
            dorito += row.dorito_hits;
            dump += row.dump_hits;
            buzzers += row.buzzers;
        }
        e["hits"] = hits;
        e["snake_hits"] = snake;
        e["dorito_hits"] = dorito;
        e["dump_hits"] = dump;
        e["buzzers"] = buzzers;
        points.push_back(e);
    }
    // The last point decides for the whole match: if it is not eligible, no report is made.
    if (points.empty() || !points.back()["eligible"].get<bool>()) return;
    const bool online = host.network_match && host.network_match();
    const bool league = career_context.is_object() && !career_context.empty();
    json body{{"match_id", sim.match_id},
              {"score", json::array({sim.score[0], sim.score[1]})},
              {"winner", sim.winner},
              {"points", points},
              {"counted", host.counted ? host.counted() : false},
              {"mode", online ? "online" : (league ? "league" : "friendly")},
              {"division", club_ ? Progression::league_of(jr::at(club_->state, "career")) : 0}};
    const std::string uid = signed_in();
    const Simulation* who = &sim; // compared by address only, never read again
    QPointer<LiveopsController> self(this);
    client_->request(
        "/account/daily",
        [self, uid, body, who](const json& r) mutable {
            if (!self || self->signed_in() != uid) return;
            // The day comes from the server's answer, or from the state already held when the
            // request fails, never from the device's clock.
            std::string day;
            if (!Online::failed(r) && jr::is_text(jr::at(r, "day")))
                day = r["day"].get<std::string>();
            else if (jr::is_text(jr::at(self->state, "day")))
                day = self->state["day"].get<std::string>();
            if (!Online::failed(r) && valid_state(r)) {
                self->state = r;
                self->account = uid;
            }
            body["day"] = jr::cut(day, 32);
            bool queued = false;
            // A match already queued for this account is not added again, so a second collect() of
            // the same match leaves one entry.
            for (const json& e : self->pending)
                queued = queued || (e.value("user", "") == uid && jr::at(e["body"], "match_id") == body["match_id"]);
            if (!queued && valid_report(body)) {
                self->pending.push_back(json{{"user", uid}, {"body", body}});
                while (self->pending.size() > QUEUE_CAP)
                    self->pending.erase(self->pending.begin());
                self->save_queue(); // a failed write keeps the queue in memory
            }
            // The report is sent at once only while that simulation is still the running one.
            // Otherwise it stays queued, and tick() sends it later.
            if (self->host.current && self->host.current(who)) self->process_pending();
        },
        this);
}

void LiveopsController::process_pending(Callback done) {
    const std::string uid = signed_in();
    if (uid.empty()) {
        if (done) done();
        return;
    }
    // The account's entries are copied, because send_queue() erases from `pending` as it goes and
    // an index into that array would shift.
    std::vector<json> entries;
    for (const json& e : pending)
        if (e.value("user", "") == uid) entries.push_back(e);
    send_queue(std::move(entries), 0, std::move(done));
}

// Sends one entry and calls itself for the next from the callback. The first failure stops the
// chain: if the second of three fails, the first is gone and the other two stay queued for a later
// round. `done` runs in either case, without saying which.
void LiveopsController::send_queue(std::vector<json> entries, std::size_t at, Callback done) {
    if (at >= entries.size()) {
        if (done) done();
        return;
    }
    QPointer<LiveopsController> self(this);
    // A copy, because `entries` is moved into the callback below while the entry is still needed
    // there.
    const json entry = entries[at];
    transact(REPORT, entry["body"], [self, entries = std::move(entries), at, done, entry](const json& r) mutable {
        if (!self || Online::failed(r)) {
            if (done) done();
            return;
        }
        // The entry is searched for by account and match, not by position, since collect() may
        // have added or dropped entries during the request.
        for (auto it = self->pending.begin(); it != self->pending.end(); ++it) {
            if ((*it)["user"] == entry["user"] && (*it)["body"]["match_id"] == entry["body"]["match_id"]) {
                self->pending.erase(it);
                break;
            }
        }
        // Saving after each success keeps a restart from sending reports the server has already
        // taken.
        self->save_queue();
        self->send_queue(std::move(entries), at + 1, done);
    });
}

void LiveopsController::choose_color(const std::string& week, int index) {
    const json& colors = jr::at(state, "colors");
    if (!colors.is_array() || index < 0 || index >= static_cast<int>(colors.size())) return;
    QPointer<LiveopsController> self(this);
    // The token is looked up before the transaction starts, so a new `state` arriving meanwhile
    // can't change which colour is asked for.
    transact(COLOR, json{{"week", week}, {"token", colors[static_cast<std::size_t>(index)]["token"]}},
             [self](const json& r) {
                 // Nothing is shown here on failure; finish() has already shown the error of a
                 // transaction that ran.
                 if (!self || Online::failed(r)) return;
                 if (self->host.toast) self->host.toast(COLOR_ADDED);
                 if (self->host.show) self->host.show();
             });
}

void LiveopsController::show() {
    if (host.show) host.show();
}

} // namespace velkora
