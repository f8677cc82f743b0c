// The cloud save of the game API client: the synchronisation that decides which side wins, the
// install of a save set, the automatic synchronisation and the credit grants.
#include <QElapsedTimer>
#include <QTimer>
#include <cmath>

#include "online/cloud_save.h"
#include "online/credit_grants.h"
#include "online/game_terms.h"
#include "online/online.h"
#include "ravu/ravu.h"

namespace velkora {

namespace {

using json = nlohmann::json;

// Builds the same error shape that failed() recognises, so a refusal decided on this device
// reaches `done` just as a server error does.
json fail(const char* text) {
    return json{{"error", text}};
}

// Accepts an integer or a float without a fraction: 7 and 7.0 both give 7, while 7.5, a text or a
// missing field gives 0. The 9e15 bound stays below 2^53, up to which a double holds whole numbers
// exactly.
std::int64_t revision_of(const json& answer) {
    const json& r = answer.contains("revision") ? answer["revision"] : json();
    if (r.is_number_integer()) return r.get<std::int64_t>();
    if (r.is_number_float()) {
        const double d = r.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
            return static_cast<std::int64_t>(d);
    }
    return 0;
}

constexpr int FRAME_MS = 16;

} // namespace

// The clock starts at the first call, so only differences between two values mean anything.
// NEVER_SYNCED lies far below zero for that reason: at 0 ms the age is already 100000 ms, well
// past FAST_PATH_MS.
std::int64_t Online::now_ms() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

std::filesystem::path Online::folder() const {
    return std::filesystem::path(file).parent_path();
}

// A finished match ("match_end") doesn't count as running, so a forced synchronisation may go
// ahead on the result screen. The automatic one in sync_cloud is stricter and refuses any phase
// that isn't empty.
bool Online::match_running() const {
    if (!host.match_phase) return false;
    const std::string phase = host.match_phase();
    return !phase.empty() && phase != "match_end";
}

json Online::local_save() const {
    return CloudSave::local_save(folder(), host.club ? host.club->state : json());
}

// steps_ stays raised until `finish` runs, so each path below must answer exactly once.
void Online::ensure_cloud(bool forced, Result done) {
    ++steps_;
    Result finish = [this, done = std::move(done)](const json& r) {
        --steps_;
        if (done) done(r);
    };
    // This refusal is deferred past the current frame, whereas the fast path of wait_and_sync can
    // call `done` before ensure_cloud returns. Callers must cope with both.
    if (token.empty()) {
        later([finish] { finish(fail(SIGNED_OUT)); });
        return;
    }
    wait_and_sync(forced, token, now_ms() + SYNC_WAIT_MS, std::move(finish));
}

// Lets one synchronisation run at a time: while cloud_busy is set, the call looks again every
// FRAME_MS. `t` is the token at the time of the request, so a login change during the wait ends
// it. The deadline limits only this wait, not the synchronisation that follows.
void Online::wait_and_sync(bool forced, std::string t, std::int64_t deadline, Result done) {
    if (cloud_busy) {
        if (token != t) return done(fail(SYNC_CHANGED));
        if (now_ms() > deadline) return done(fail(SYNC_SLOW));
        QTimer::singleShot(FRAME_MS, this,
                           [this, forced, t, deadline, done] { wait_and_sync(forced, t, deadline, done); });
        return;
    }
    if (token != t) return done(fail(SYNC_CHANGED));
    // An unforced call soon after a success is answered without the server if the save set still
    // has the hash last agreed. With a success at 10000 ms, a call at 11500 takes this path and
    // one at 12000 doesn't. The hash comes last because it needs the whole save set gathered.
    if (!forced && cloud_ready && cloud_owner == id_text(user.value("id", json())) &&
        now_ms() - cloud_synced_at < FAST_PATH_MS && CloudSave::hash(local_save()) == cloud_hash) {
        return done(json{{"ok", true}, {"revision", cloud_revision}});
    }
    // The flag is cleared only in the callback below, so a path that never answered would block
    // later synchronisations. It is cleared before `done` runs, which lets `done` start another
    // one.
    cloud_busy = true;
    attempt(t, 3, [this, done](const json& r) {
        cloud_busy = false;
        if (!failed(r)) {
            cloud_synced_at = now_ms();
            save_session();
        }
        done(r);
    });
}

// Runs up to three rounds, but repeats only for an answer marked "retry", which upload gives on a
// revision conflict. After the third conflict that error goes to the caller.
void Online::attempt(std::string t, int left, Result done) {
    synchronize_once(t, [this, t, left, done](const json& r) {
        const bool retry = r.is_object() && r.value("retry", false) == true;
        if (retry && left > 1) return attempt(t, left - 1, done);
        done(r);
    });
}

void Online::synchronize_once(const std::string& expected, Result done) {
    if (match_running()) {
        later([done] { done(fail(SYNC_MATCH)); });
        return;
    }
    read_save(expected, false, std::move(done));
}

void Online::read_save(const std::string& expected, bool consent_sent, Result done) {
    request("/account/save", [this, expected, consent_sent, done](const json& answer) {
        // An answer that belongs to an earlier login must not touch the save of the present one.
        if (token != expected) return done(fail(SYNC_CHANGED));
        // Consent only on the terms file's word, once per attempt.
        if (!consent_sent && failed(answer) && answer.value("http_status", 0) == 428 && host.terms_accepted &&
            host.terms_accepted()) {
            const json body{{"terms", true}, {"termsVersion", GameTerms::VERSION}, {"newsletter", false}};
            request("/account/consent", body, [this, expected, done](const json& consent) {
                if (token != expected) return done(fail(SYNC_CHANGED));
                // The second read passes consent_sent as true, so another 428 ends as an error
                // instead of looping.
                if (failed(consent)) return done(consent);
                read_save(expected, true, done);
            });
            return;
        }
        if (failed(answer)) return done(answer);
        // A match may have begun while the request was under way, and installing a set now would
        // replace the club state beneath it.
        if (token != expected || match_running()) return done(fail(SYNC_RESUME));
        decide(expected, answer, done);
    });
}

// Picks the winning side. A server set is installed if the account differs, nothing is agreed yet
// or the revision moved: local 7 against server 8 installs. With both at 7, a changed local hash
// is uploaded. Without a server set the local one is uploaded, or a starter set if the files
// belong to another account. An empty cloud_owner counts as the same account.
void Online::decide(const std::string& expected, const json& answer, Result done) {
    const std::string uid = id_text(user.value("id", json()));
    const bool same_account = cloud_owner.empty() || cloud_owner == uid;
    json current = local_save();
    const std::string local_hash = CloudSave::hash(current);
    const std::int64_t revision = revision_of(answer);
    const bool server_has_set = answer.contains("save") && answer["save"].is_object();

    if (server_has_set) {
        if (!same_account || !cloud_ready || revision != cloud_revision) {
            // The server's set wins; unsent local changes are kept aside first.
            const bool local_changes = local_hash != cloud_hash && CloudSave::any_file(folder());
            // A failed copy stops here, before the install could overwrite the only version of
            // that progress.
            if (local_changes && !CloudSave::keep_local_copy(folder())) return done(fail(SYNC_KEPT));
            if (!restore_save(answer["save"], same_account)) return done(fail(SYNC_KEPT));
            cloud_owner = uid;
            cloud_revision = revision;
            // restore_save has already saved the session, but with the old owner and revision, so
            // it is saved again.
            save_session();
            if (local_changes && host.toast) host.toast(LOCAL_KEPT);
            return done(json{{"ok", true}, {"revision", revision}, {"restored", true}});
        }
        if (local_hash == cloud_hash) return done(json{{"ok", true}, {"revision", revision}});
        return upload(expected, revision, current, done);
    }
    // The files on this device belong to the previous owner and must not become the first save of
    // the new account.
    if (!same_account) {
        Ravu fresh;
        fresh.setup("");
        fresh.save(); // fills the slot list of the starter state
        current = json{{"ravu.json", fresh.state},
                       {"profil.json", json::object()},
                       {"strategies.json", json::object()},
                       {"layouts-personnels.json", json::array()}};
        const bool local_changes = local_hash != cloud_hash && CloudSave::any_file(folder());
        if (local_changes && !CloudSave::keep_local_copy(folder())) return done(fail(FRESH_FAILED));
        if (!restore_save(current, false)) return done(fail(FRESH_FAILED));
        if (local_changes && host.toast) host.toast(LOCAL_KEPT);
        // Gathered again after the install, so that the upload and its hash describe what the
        // device now holds.
        current = local_save();
    }
    upload(expected, revision, current, done);
}

// `revision` is the server revision this set builds on. `uid` and `current` are captured at
// sending time.
void Online::upload(const std::string& expected, std::int64_t revision, const json& current, Result done) {
    const std::string uid = id_text(user.value("id", json()));
    const json body{{"revision", revision}, {"files", current}};
    request("/account/save", body, [this, expected, current, uid, done](const json& r) {
        if (token != expected) return done(fail(SYNC_CHANGED));
        if (failed(r)) {
            if (r.value("http_status", 0) == 409) {
                // With cloud_ready false, the next round installs the server's set even if the
                // revisions happen to match.
                cloud_ready = false;
                return done(json{{"error", SYNC_CONFLICT}, {"retry", true}});
            }
            return done(r);
        }
        cloud_owner = uid;
        cloud_revision = revision_of(r);
        // Hashes the set that was sent, not the live one: progress made during the upload then
        // differs from cloud_hash and goes out next time.
        cloud_hash = CloudSave::hash(current);
        cloud_ready = true;
        save_session();
        done(r);
    });
}

bool Online::restore_save(const json& files, bool preserve_links) {
    // 1-2 and each file's own check: a set that fails writes nothing.
    if (!CloudSave::valid_set(files, host.preferences_valid)) return false;
    // A copy, because the club links are written into it.
    json set = files;
    if (preserve_links && set.contains("ravu.json") && host.preserve_team_links)
        host.preserve_team_links(set["ravu.json"]);
    if (!CloudSave::install(folder(), set)) return false;
    // The club reloads before the guard is reset, since the guard reads its linked source from the
    // club state.
    if (host.club) host.club->setup((folder() / "ravu.json").string());
    if (host.guard_reset) host.guard_reset();
    if (host.reload) host.reload();
    // Taken after the reloads, so it matches what local_save returns from now on. Owner and
    // revision are left to the caller.
    cloud_hash = CloudSave::hash(local_save());
    cloud_ready = true;
    save_session();
    return true;
}

void Online::tick(double dt) {
    cloud_elapsed += dt;
    // Time keeps adding up while a synchronisation runs, so the next starts at the first free
    // tick. Once the counter is reset, a refusal in sync_cloud costs another 15 s.
    if (cloud_elapsed < AUTO_SYNC_S || cloud_busy || token.empty()) return;
    cloud_elapsed = 0;
    sync_cloud();
}

void Online::sync_cloud() {
    if (cloud_busy || token.empty()) return;
    if (host.match_phase && !host.match_phase().empty()) return;
    if (host.idle && !host.idle()) return;
    ensure_cloud(false, {});
}

void Online::refresh_credit_grants() {
    if (token.empty() || !host.club) return;
    const std::string t = token;
    request("/account/credit-grants", [this, t](const json& r) {
        if (token != t || failed(r) || !host.club) return;
        const json grants = r.contains("grants") ? r["grants"] : json::array();
        const json outcome = CreditGrants::apply(*host.club, grants, cloud_revision);
        if (outcome.value("ok", false) != true) return;
        const long long added = outcome.value("added", 0LL);
        if (added > 0 && host.toast) {
            std::string text = GRANTS_TOAST;
            text.replace(text.find("%d"), 2, std::to_string(added));
            host.toast(text);
        }
        // Runs even when no credits were added; only the toast depends on the amount.
        if (host.club_changed) host.club_changed();
    });
}

// Reads the server's save only to merge linked players; it installs nothing and leaves the cloud
// bookkeeping alone. The match check is repeated on the answer because a match can start in
// between.
void Online::refresh_roster_links() {
    if (token.empty() || !host.club || (match_exists && match_exists())) return;
    const std::string t = token;
    request("/account/save", [this, t](const json& r) {
        if (token != t || (match_exists && match_exists()) || failed(r) || !host.club) return;
        if (!r.contains("save") || !r["save"].is_object()) return;
        const json& set = r["save"];
        const json club = set.contains("ravu.json") ? set["ravu.json"] : json::object();
        if (!host.club->merge_linked_rosters(club)) return;
        if (host.guard_reset) host.guard_reset();
        if (host.club_changed) host.club_changed();
    });
}

} // namespace velkora
