/*
 * Keeps clubs linked to the online catalogue, and their player photos, in step with the server.
 * poll asks for the catalogue once a minute and apply_catalog writes names and rows into the club
 * state, suspends players who are gone and queues photos. A photo passes through fetch_photo,
 * start_downloads, download, finish and install, with retry setting the delay after a failure.
 * photo_generation ties the steps together: each reset or suspension raises it, and work begun
 * under an older number is dropped when its answer arrives. The images go into the shared
 * PhotoTable and a disk cache kept per account.
 */
#include "online/photos/game_catalog_guard.h"

#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "online/online.h"
#include "online/photos/photo_table.h"
#include "online/photos/team_photo_cache.h"
#include "platform/net/http_client.h"
#include "ravu/json_rules.h"
#include "ravu/ravu.h"
#include "ravu/sha256.h"
#include "ravu/team_duplicates.h"
#include "ravu/text_integrity.h"

namespace velkora {

namespace {

// Anything that isn't a filled object means "no club": two of those are equal, and one never
// equals a real source.
bool same_club(const nlohmann::json& a, const nlohmann::json& b) {
    const bool ea = !a.is_object() || a.empty(), eb = !b.is_object() || b.empty();
    if (ea || eb) return ea && eb;
    return TeamDuplicates::same_source(a, b);
}

bool starts(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

} // namespace

GameCatalogGuard::GameCatalogGuard(QObject* parent) : QObject(parent) {}

// Either pointer may be null; the methods check before use. The reset also sets `elapsed` to 60,
// so the next poll asks at once.
void GameCatalogGuard::setup(Online* client, Ravu* club, std::function<void()> portraits) {
    client_ = client;
    club_ = club;
    portraits_ = std::move(portraits);
    reset_display();
}

std::string GameCatalogGuard::token() const {
    return client_ ? client_->token : std::string();
}

std::string GameCatalogGuard::account() const {
    if (!client_ || !client_->user.is_object() || !client_->user.contains("id")) return "";
    return Online::id_text(client_->user["id"]);
}

// The photo cache is placed relative to the folder of the club's own save file.
std::string GameCatalogGuard::base() const {
    if (!club_ || club_->path.empty()) return "";
    return std::filesystem::path(club_->path).parent_path().string();
}

// Returns a copy, which lets poll compare the source it asked for with the one in force when the
// answer comes.
json GameCatalogGuard::active_source() const {
    if (!club_) return json::object();
    const auto& s = jr::at(club_->state, "game_source");
    return s.is_object() ? s : json::object();
}

// Looks at the stored team slots too, so the catalogue is still polled when the active club has no
// link but another slot does.
bool GameCatalogGuard::linked_any() const {
    if (!club_) return false;
    const auto& s = jr::at(club_->state, "game_source");
    if (s.is_object() && !s.empty()) return true;
    for (const auto& slot : club_->teams) {
        const auto& gs = jr::at(jr::at(slot, "data"), "game_source");
        if (gs.is_object() && !gs.empty()) return true;
    }
    return false;
}

void GameCatalogGuard::poll(double dt) {
    // Photo retries keep their own clocks.
    std::vector<std::string> due;
    // A negative `left` means no retry is waiting. Due paths are collected first because
    // fetch_photo can reach retry, which writes to this same map.
    for (auto& [path, r] : retries)
        if (r.left >= 0 && (r.left -= dt) < 0) due.push_back(path);
    for (const auto& path : due)
        fetch_photo(path);

    // `elapsed` stands still while a request is out, so the minute counts from its answer.
    if (busy) return;
    elapsed += dt;
    if (elapsed < 60) return;
    elapsed = 0;
    if (!club_ || !linked_any()) return;
    busy = true;
    // Source and generation are noted now and compared when the answer arrives.
    const json source = active_source();
    const int generation = photo_generation;
    if (token().empty()) {
        // This error has no HTTP status and isn't "logout", so apply_catalog leaves the names and
        // photos as they are.
        apply_catalog({{"error", "offline"}});
        busy = false;
        return;
    }
    QPointer<GameCatalogGuard> self(this);
    client_->request(
        "/ravu/catalog",
        [self, source, generation](const json& answer) {
            if (!self || !self->club_) return;
            if (self->active_source() == source && self->photo_generation == generation)
                self->apply_catalog(answer);
            else
                self->elapsed = 60;
            self->busy = false;
        },
        this);
}

void GameCatalogGuard::apply_catalog(const json& answer) {
    if (!club_) return;
    const bool error = !answer.is_object() || answer.contains("error");
    const json& teams = jr::at(answer, "teams");
    // Done before the active source is looked at, so the stored teams are updated even if the
    // active club has no link.
    if (!error && teams.is_array()) club_->sync_shared_teams(teams);
    const json source = active_source();
    if (source.empty()) return;
    // Gathers the linked players of the active club from both places that hold them, the id list
    // and the team members.
    auto linked_ids = [&] {
        std::vector<std::string> ids;
        for (const auto& id : jr::at(club_->state, "ravu_player_ids"))
            if (id.is_string() && !id.get<std::string>().empty()) ids.push_back(id.get<std::string>());
        const auto& members = jr::at(club_->state, "team_members");
        if (members.is_object())
            for (const auto& row : members) {
                const std::string id = jr::text(jr::at(row, "player_id"));
                if (!id.empty()) ids.push_back(id);
            }
        return ids;
    };
    if (error) {
        const auto status = jr::int_part(jr::at(answer, "http_status"), 0);
        // Only a refused login or a sign-out hides the linked players, and without persisting it.
        // Any other error, such as a timeout, keeps the last known display.
        if (status == 401 || status == 403 || jr::at(answer, "error") == "logout") {
            clear_display();
            suspend_players(linked_ids(), false);
        }
        return;
    }
    const json* club = nullptr;
    if (teams.is_array())
        for (const auto& t : teams)
            if (jr::at(t, "slug") == jr::at(source, "slug") && jr::at(t, "id") == jr::at(source, "id")) {
                club = &t;
                break;
            }
    if (!club) {
        // The server can mark a source as unavailable by the SHA-256 of its slug, or of "slug|id".
        // That is treated as passing, so nothing is removed.
        const std::string slug = jr::text(jr::at(source, "slug"));
        const std::string pair = slug + "|" + jr::text(jr::at(source, "id"));
        const bool listed = jr::list_has(jr::at(answer, "unavailable_sources"), sha256_hex(slug)) ||
                            jr::list_has(jr::at(answer, "unavailable_teams"), sha256_hex(pair));
        if (listed) {
            // With unavailable_delay at 5, `elapsed` becomes 55 and the next poll comes after 5 s.
            // The following waits are 10, 20, 40 and then 60 s, until the club is found again or
            // the display is reset.
            elapsed = std::max(elapsed, 60 - unavailable_delay);
            unavailable_delay = unavailable_delay >= 40 ? 60 : unavailable_delay * 2;
            return;
        }
        // The club is neither present nor marked unavailable, so its players are suspended for
        // good, with persist set.
        clear_display();
        suspend_players(linked_ids(), true);
        return;
    }
    unavailable_delay = 5;
    // A snapshot to compare with at the end, so the club is saved only if this refresh changed
    // something.
    const std::string before = club_->state.dump();
    const json& name = jr::at(*club, "name");
    if (name.is_string() && TextIntegrity::valid(name.get<std::string>()))
        club_->state["name"] = jr::cut(name.get<std::string>(), 24);
    // The pointers lead into `answer`, so the map must not outlive this call.
    std::map<std::string, const json*> listed;
    if (jr::at(*club, "players").is_array())
        for (const auto& p : (*club)["players"])
            if (p.is_object() && jr::at(p, "id").is_string()) listed[p["id"].get<std::string>()] = &p;
    const json aliases = club_->aliases();
    std::vector<std::string> missing;
    const json ids = jr::at(club_->state, "ravu_player_ids");
    // Ids and aliases are paired by position: the id at index 2 belongs to the alias at index 2.
    // At most five pairs are read, and an empty id is a slot without a linked player.
    for (std::size_t i = 0; ids.is_array() && i < ids.size() && i < 5 && i < aliases.size(); ++i) {
        const std::string id = jr::text(ids[i]);
        if (id.empty()) continue;
        const std::string alias = aliases[i].get<std::string>();
        const std::string old_photo =
            jr::text(jr::at(jr::at(jr::at(club_->state, "custom_names"), alias), "photo"));
        auto f = listed.find(id);
        if (f == listed.end()) {
            if (!old_photo.empty()) remove_photo(old_photo);
            missing.push_back(id);
            continue;
        }
        // The old photo goes before the row is replaced, because that row is where its path is
        // stored.
        if (!old_photo.empty() && old_photo != jr::text(jr::at(*f->second, "photo"))) remove_photo(old_photo);
        const json row = TeamRoster::row(*f->second);
        if (!row.empty()) club_->state["custom_names"][alias] = row;
    }
    const auto& members = jr::at(club_->state, "team_members");
    if (members.is_object())
        for (const auto& row : members) {
            const std::string id = jr::text(jr::at(row, "player_id"));
            if (!id.empty() && !listed.count(id)) missing.push_back(id);
        }
    club_->apply_custom_names();
    // Must come before the downloads below: the suspension raises photo_generation, which would
    // void jobs queued earlier.
    if (!missing.empty()) suspend_players(missing, true);
    for (const auto& [id, p] : listed) {
        if (TeamDuplicates::player_alias(club_->state, id).empty()) continue;
        const std::string photo = jr::text(jr::at(*p, "photo"));
        if (photo.empty() || !PhotoPaths::safe(photo, PREFIX)) continue;
        // The path is allowed first, since fetch_photo reads the disk cache only for allowed
        // paths.
        PhotoTable::team_allowed().insert(photo);
        fetch_photo(photo);
    }
    // A failed save is only reported; the refreshed state stays in use in memory.
    if (club_->state.dump() != before && !club_->save())
        std::fprintf(stderr, "club: catalogue refresh not saved: %s\n", club_->error.c_str());
    refresh_portraits();
}

// A forced reset that keeps the poll on its regular clock: a refusal or a vanished club is not
// asked again at the very next frame.
void GameCatalogGuard::clear_display() {
    const double kept = elapsed;
    reset_display(true);
    elapsed = kept;
}

void GameCatalogGuard::reset_display(bool force) {
    elapsed = 60;
    // Downloads already under way aren't cancelled. They finish under the old number and current()
    // rejects them. photo_active is left alone for this reason, as each of them still lowers it in
    // finish.
    ++photo_generation;
    jobs_.clear();
    photo_pending.clear();
    const json source = active_source();
    // Photos are dropped only for a forced reset, another login or another club; otherwise they
    // stay on screen while the catalogue is asked again.
    if (force || token() != display_token || !same_club(source, display_source)) {
        photo_digests.clear();
        photo_etags.clear();
        retries.clear();
        PhotoTable::team_allowed().clear();
        auto& table = PhotoTable::photos();
        // The table is shared, so only entries under this guard's prefix are erased.
        for (auto it = table.begin(); it != table.end();)
            it = starts(it->first, PREFIX) ? table.erase(it) : std::next(it);
    }
    display_token = token();
    display_account = account();
    display_source = source;
    unavailable_delay = 5;
    for (auto& [path, r] : retries)
        r = Retry{};
    if (club_) club_->apply_custom_names();
    refresh_portraits();
}

// `persist` is handed on to the club. Photos are removed at once and downloads under way are
// voided, so a late answer can't bring a picture back.
void GameCatalogGuard::suspend_players(const std::vector<std::string>& ids, bool persist) {
    if (!club_) return;
    club_->mark_unavailable(ids, persist);
    ++photo_generation;
    std::set<std::string> wanted(ids.begin(), ids.end());
    auto visit = [&](const std::string& key, const json& row) {
        if (!row.is_object() || !wanted.count(jr::text(jr::at(row, "player_id")))) return;
        const std::string photo = jr::text(jr::at(row, "photo"));
        if (!photo.empty()) remove_photo(photo);
        if (!club_->players.contains(key)) return;
        json& p = club_->players[key];
        // The path is kept here after the picture is gone, and install checks it to refuse that
        // photo while the player is unavailable.
        p["team_photo_reference"] = photo;
        p["ravu_photo"] = "";
        p["team_unavailable"] = true;
    };
    const auto& names = jr::at(club_->state, "custom_names");
    if (names.is_object())
        for (auto it = names.begin(); it != names.end(); ++it)
            visit(it.key(), it.value());
    const auto& members = jr::at(club_->state, "team_members");
    if (members.is_object())
        for (auto it = members.begin(); it != members.end(); ++it)
            if (!jr::has(names, it.key())) visit(it.key(), it.value());
    refresh_portraits();
}

// Everything kept about a path goes together. An ETag left behind would let the server answer 304
// for a photo that is no longer held.
void GameCatalogGuard::remove_photo(const std::string& path) {
    PhotoTable::photos().erase(path);
    PhotoTable::team_allowed().erase(path);
    photo_digests.erase(path);
    photo_etags.erase(path);
    retries.erase(path);
    TeamPhotoCache::remove(TeamPhotoCache::file(base(), display_account, path));
}

void GameCatalogGuard::fetch_photo(const std::string& path) {
    if (!PhotoPaths::safe(path, PREFIX)) return;
    auto& table = PhotoTable::photos();
    if (!table.count(path) && PhotoTable::team_allowed().count(path)) {
        // The disk copy fills the table straight away, and the download is still queued to fetch a
        // newer version.
        const QImage cached = TeamPhotoCache::read(TeamPhotoCache::file(base(), display_account, path));
        if (!cached.isNull()) table[path] = cached;
    }
    Job job{path, token(), "", active_source(), photo_generation};
    // With token and generation in the key, a path can be queued again after a reset although its
    // older download is still running.
    job.key = path + "|" + job.token + "|" + std::to_string(job.generation);
    if (photo_pending.count(job.key)) return;
    photo_pending.insert(job.key);
    jobs_.push_back(job);
    start_downloads();
}

// A job counts only under the same login, generation and club it was queued for.
bool GameCatalogGuard::current(const Job& job) const {
    return club_ && job.token == token() && job.generation == photo_generation &&
           same_club(job.source, active_source());
}

// Keeps at most two downloads running. Outdated jobs are discarded without using a place, and
// finish calls this again to fill the one it frees.
void GameCatalogGuard::start_downloads() {
    while (photo_active < 2 && !jobs_.empty()) {
        const Job job = jobs_.front();
        jobs_.pop_front();
        if (!current(job)) {
            photo_pending.erase(job.key);
            continue;
        }
        download(job);
    }
}

void GameCatalogGuard::download(const Job& job) {
    HttpRequest req = client_
                          ? PhotoPaths::request(client_->endpoint, job.path, PREFIX, TIMEOUT_MS, photo_etags)
                          : HttpRequest();
    req.headers.emplace_back("Authorization", QByteArray::fromStdString("Bearer " + job.token));
    QPointer<GameCatalogGuard> self(this);
    const bool started = !req.url.isEmpty() && client_ &&
                         client_->http().send(
                             req,
                             [self, job](const HttpResponse& r) {
                                 if (self) self->finish(job, r);
                             },
                             this);
    // Nothing was sent, so finish won't run for this job. Its key is released here, or later
    // fetches of the path would be taken for duplicates.
    if (!started) {
        photo_pending.erase(job.key);
        retry(job);
        return;
    }
    ++photo_active;
    ++photo_requests;
}

void GameCatalogGuard::finish(const Job& job, const HttpResponse& r) {
    // The place and the key are released for every answer, outdated ones included; otherwise the
    // queue would stall after two.
    --photo_active;
    photo_pending.erase(job.key);
    if (!r.answered()) {
        retry(job);
    } else if (current(job)) {
        if (r.status == 200) {
            // Above zero the photo is in place, zero means it is no longer wanted, and below zero
            // the body couldn't be decoded. Only the last is tried again.
            const int installed = install(job, r.body);
            if (installed > 0) {
                retries.erase(job.path);
                // The tag is stored only after an install, so it describes a picture that was
                // really decoded.
                const std::string tag = PhotoPaths::etag(r.header("etag"));
                if (!tag.empty()) photo_etags[job.path] = tag;
            } else if (installed < 0) {
                retry(job);
            }
        } else if (r.status == 401 || r.status == 403 || r.status == 404) {
            // Refused or not found: the picture is withdrawn instead of being asked for again.
            remove_photo(job.path);
            refresh_portraits();
        } else if (r.status == 304) {
            // "Not modified" helps only if the picture is still in the table. If not, the tag is
            // dropped so that the next request gets the full image.
            if (!PhotoTable::photos().count(job.path)) {
                photo_etags.erase(job.path);
                retry(job);
            } else {
                retries.erase(job.path);
            }
        } else {
            retry(job);
        }
    }
    start_downloads();
}

// Each path keeps its own delay: 2, 4, 8, 16, 30 s, then only the regular poll.
void GameCatalogGuard::retry(const Job& job) {
    if (job.token != token() || job.generation != photo_generation) return;
    // With a picture already showing, from the disk cache for instance, a failed refresh can wait
    // for the regular poll.
    if (PhotoTable::photos().count(job.path)) return;
    Retry& r = retries[job.path];
    if (r.delay > 30) { // given up: the regular poll asks again
        r.left = -1;
        return;
    }
    r.left = r.delay;
    // After the 30 s wait the delay becomes 31, which marks the path as given up. It stays so
    // until a success, a removal or a reset, so later failed polls start no new series.
    r.delay = r.delay >= 30 ? 31 : std::min(30.0, r.delay * 2);
}

int GameCatalogGuard::install(const Job& job, const QByteArray& body) {
    if (!club_ || !current(job)) return 0;
    // Refuses a photo tied to an unavailable player, whether by the kept reference or by the
    // current path.
    for (auto it = club_->players.begin(); it != club_->players.end(); ++it)
        if (jr::is_true(jr::at(it.value(), "team_unavailable")) &&
            (jr::text(jr::at(it.value(), "team_photo_reference")) == job.path ||
             jr::text(jr::at(it.value(), "ravu_photo")) == job.path))
            return 0;
    // Some row of the club must still name this path; the player may have changed photo during the
    // download.
    bool held = false;
    for (const char* m : {"custom_names", "team_members"}) {
        const auto& rows = jr::at(club_->state, m);
        if (rows.is_object())
            for (const auto& row : rows)
                if (jr::text(jr::at(row, "photo")) == job.path) held = true;
    }
    if (!held) return 0;
    const std::string digest =
        sha256_hex(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
    auto& table = PhotoTable::photos();
    auto d = photo_digests.find(job.path);
    // The same bytes as the picture on display need no decoding, disk write or redraw, yet count
    // as a success.
    if (d != photo_digests.end() && d->second == digest && table.count(job.path)) return 1;
    ++photo_decodes;
    const QImage image = PhotoPaths::decode(body);
    if (image.isNull()) return -1;
    table[job.path] = image;
    PhotoTable::team_allowed().insert(job.path);
    photo_digests[job.path] = digest;
    TeamPhotoCache::write(TeamPhotoCache::file(base(), display_account, job.path), image);
    refresh_portraits();
    return 1;
}

void GameCatalogGuard::refresh_portraits() {
    if (portraits_) portraits_();
}

} // namespace velkora
