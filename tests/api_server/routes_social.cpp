// Friends, the player directory, leaderboards, presence, the club catalogue and the downloads
// without an account (remote configuration, official layouts).
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "api_server.h"

namespace velkora::testapi {

namespace {

// Entries on one page of /players and /leaderboards.
constexpr int PAGE = 20;
constexpr int ONLINE_WINDOW_S = 120;

// Accepts 42 and "42". Trailing text as in "42x", fractions, other types and a missing field give
// 0, which the callers pass on as an ordinary id to look up.
qint64 id_of(const json& v) {
    if (v.is_number_integer()) return v.get<qint64>();
    if (v.is_string()) {
        bool ok = false;
        const qint64 id = QString::fromStdString(v.get<std::string>()).toLongLong(&ok);
        return ok ? id : 0;
    }
    return 0;
}

// A missing or unreadable offset counts as 0, and a negative one is raised to 0, so page() can use
// it as an index.
int offset_of(const QMap<QString, QString>& query) {
    return std::max(0, query.value(QStringLiteral("offset")).toInt());
}

// The limit itself is outside: an account seen 119 seconds ago is online, one seen 120 seconds ago
// is not.
bool online_now(const QVariant& seen_at) {
    return QDateTime::currentSecsSinceEpoch() - seen_at.toLongLong() < ONLINE_WINDOW_S;
}

// Cuts one page out of the complete list; `next` is the offset to ask for next, or null at the
// end. With 45 entries, offset 0 gives next 20, offset 20 gives 40, and offset 40 returns the last
// five with null. An offset past the end gives an empty page and null.
json page(const json& all, int offset) {
    json out = json::array();
    for (int i = offset; i < static_cast<int>(all.size()) && i < offset + PAGE; ++i)
        out.push_back(all[static_cast<std::size_t>(i)]);
    const int next = offset + PAGE;
    return json{{"players", out}, {"next", next < static_cast<int>(all.size()) ? json(next) : json(nullptr)}};
}

} // namespace

void ApiServer::add_social_routes() {
    route("GET", "/friends", [this](Call& c) {
        json list = json::array();
        for (const QVariantMap& f : store_.rows("SELECT a, b, status, sender FROM friends WHERE a = ? OR b = ?",
                                                {c.account, c.account})) {
            // A friendship is one row with the smaller id in `a` and the larger in `b`, so the
            // caller may be on either side. Accounts 7 and 3 are stored as a = 3, b = 7. The
            // writes and exact lookups below use min and max for the same reason; a swapped pair
            // would not find its row.
            const qint64 other = f.value("a").toLongLong() == c.account ? f.value("b").toLongLong()
                                                                        : f.value("a").toLongLong();
            auto o = store_.row("SELECT handle, display_name, seen_at FROM accounts WHERE id = ?", {other});
            // A row whose other account no longer exists is left out of the list.
            if (!o) continue;
            // Pending requests are listed as well: status and sender together tell the client
            // whether a request is incoming or outgoing. Ids go out as text, because a reader that
            // holds numbers as doubles loses digits beyond 2^53.
            list.push_back({{"id", std::to_string(other)},
                            {"status", f.value("status").toString().toStdString()},
                            {"sender", std::to_string(f.value("sender").toLongLong())},
                            {"displayName", o->value("display_name").toString().toStdString()},
                            {"handle", o->value("handle").toString().toStdString()},
                            {"online", online_now(o->value("seen_at"))}});
        }
        Reply r;
        r.body = json{{"friends", list}};
        return r;
    });
    route("POST", "/friends/link", [this](Call& c) {
        const QString code = ApiStore::random_hex(16); // 32 characters of the link alphabet
        store_.exec("INSERT INTO links (code, account) VALUES (?, ?)", {code, c.account});
        // The link repeats the scheme and host of this request, with http when no
        // x-forwarded-proto header names another. The three-argument arg() replaces the markers in
        // one pass, so a percent sign within one value is not taken for a marker.
        const QString scheme = QString::fromLatin1(c.in.headers.value("x-forwarded-proto", ""));
        const QString host = QString::fromLatin1(c.in.headers.value("host"));
        Reply r;
        r.body = json{{"url", (QStringLiteral("%1://%2/game/friend?code=%3")
                                   .arg(scheme.isEmpty() ? QStringLiteral("http") : scheme, host, code))
                                  .toStdString()}};
        return r;
    });
    route("POST", "/friends/link-accept", [this](Call& c) {
        static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]{32}$"));
        const QString code = QString::fromStdString(c.body.value("code", json("")).is_string()
                                                        ? c.body["code"].get<std::string>()
                                                        : std::string());
        if (!form.match(code).hasMatch()) return error_reply(400, "Lien d’ami invalide.");
        auto link = store_.row("SELECT account, used FROM links WHERE code = ?", {code});
        // An unknown code, a used one and the caller's own link get the same answer.
        if (!link || link->value("used").toInt() != 0 || link->value("account").toLongLong() == c.account)
            return error_reply(410, "Ce lien d’ami n’est plus valable.");
        const qint64 owner = link->value("account").toLongLong();
        // A link makes one friendship. Marking it used sends the next caller with this code to the
        // 410 above.
        store_.exec("UPDATE links SET used = 1 WHERE code = ?", {code});
        // Both sides have agreed, one by making the link and the other by opening it, so the row
        // is accepted at once without a pending step. The link's owner counts as sender.
        store_.exec("INSERT OR REPLACE INTO friends (a, b, status, sender) VALUES (?, ?, 'accepted', ?)",
                    {std::min(owner, c.account), std::max(owner, c.account), owner});
        Reply r;
        r.body = json{{"friend", user_json(owner)}};
        return r;
    });
    // The outcome depends on the row already there. None: a pending request is stored, answer
    // "sent". A pending one from the other player: the two requests meet and become a friendship,
    // answer "friend". Already accepted: nothing changes in effect, answer "friend". The caller's
    // own pending request: nothing is written, answer "sent".
    route("POST", "/friends/request", [this](Call& c) {
        const qint64 other = id_of(c.body.value("id", json()));
        // Asking oneself gets the same 404 as an unknown account. It also keeps a row with a = b
        // out of the table.
        if (other == c.account || !store_.row("SELECT 1 FROM accounts WHERE id = ?", {other}))
            return error_reply(404, "Joueur introuvable.");
        const QVariantList key{std::min(other, c.account), std::max(other, c.account)};
        auto f = store_.row("SELECT status, sender FROM friends WHERE a = ? AND b = ?", key);
        std::string relation = "sent";
        if (f && (f->value("status") == "accepted" || f->value("sender").toLongLong() == other)) {
            store_.exec("UPDATE friends SET status = 'accepted' WHERE a = ? AND b = ?", key);
            relation = "friend";
        } else if (!f) {
            store_.exec("INSERT INTO friends (a, b, status, sender) VALUES (?, ?, 'pending', ?)",
                        {key[0], key[1], c.account});
        }
        Reply r;
        r.body = json{{"relation", relation}};
        return r;
    });
    route("POST", "/friends/accept", [this](Call& c) {
        const qint64 other = id_of(c.body.value("id", json()));
        // The third value binds to `sender`. Since it is the other player, a caller cannot accept
        // a request that they sent themselves.
        const QVariantList key{std::min(other, c.account), std::max(other, c.account), other};
        if (!store_.row("SELECT 1 FROM friends WHERE a = ? AND b = ? AND sender = ? AND status = 'pending'", key))
            return error_reply(404, "Aucune demande de ce joueur.");
        store_.exec("UPDATE friends SET status = 'accepted' WHERE a = ? AND b = ? AND sender = ?", key);
        return Reply{};
    });
    route("POST", "/friends/remove", [this](Call& c) {
        const qint64 other = id_of(c.body.value("id", json()));
        // The status is not looked at, so this ends a friendship, withdraws a sent request and
        // declines a received one. Deleting nothing is a success as well.
        store_.exec("DELETE FROM friends WHERE a = ? AND b = ?", {std::min(other, c.account), std::max(other, c.account)});
        return Reply{};
    });
    route("GET", "/players", [this](Call& c) {
        const QString q = c.query.value(QStringLiteral("q")).trimmed().toLower();
        json all = json::array();
        // instr looks for the text as it is, so % and _ in a search are ordinary characters,
        // unlike with LIKE. The caller is left out of the results.
        for (const QVariantMap& a : store_.rows("SELECT id, handle, display_name, seen_at FROM accounts WHERE id != ?"
                                                " AND (instr(lower(handle), ?) > 0 OR instr(lower(display_name), ?)"
                                                " > 0) ORDER BY handle",
                                                {c.account, q, q})) {
            const qint64 other = a.value("id").toLongLong();
            auto f = store_.row("SELECT status, sender FROM friends WHERE a = ? AND b = ?",
                                {std::min(other, c.account), std::max(other, c.account)});
            std::string relation = "none";
            // A pending row reads differently from its two ends: "sent" for the player who asked,
            // "received" for the other.
            if (f) relation = f->value("status") == "accepted" ? "friend"
                              : f->value("sender").toLongLong() == c.account ? "sent"
                                                                              : "received";
            all.push_back({{"id", std::to_string(other)},
                           {"displayName", a.value("display_name").toString().toStdString()},
                           {"handle", a.value("handle").toString().toStdString()},
                           {"online", online_now(a.value("seen_at"))},
                           {"relation", relation}});
        }
        Reply r;
        r.body = page(all, offset_of(c.query));
        return r;
    });
    route("GET", "/leaderboards", [this](Call& c) {
        // Any scope other than "friends" shows the board of all accounts.
        const bool friends = c.query.value(QStringLiteral("scope")) == QLatin1String("friends");
        json all = json::array();
        int rank = 0;
        for (const QVariantMap& a : store_.rows("SELECT id, handle, xp FROM accounts ORDER BY xp DESC, handle")) {
            const qint64 id = a.value("id").toLongLong();
            // Skipped before ++rank, so the friends board counts 1, 2, 3 among the caller and
            // friends and not their places on the full board. It also avoids reading the saves of
            // accounts that are not shown.
            if (friends && id != c.account && !are_friends(id, c.account)) continue;
            const json save = save_of(id);
            // The league comes from the player's save, whose shape is not assumed: a missing file,
            // a career that is not an object or a league that is not an integer leaves 0. A value
            // of 9 is cut to 4, a negative one to 0.
            int league = 0;
            if (save.is_object() && save.contains("ravu.json") && save["ravu.json"].is_object()) {
                const json career = save["ravu.json"].value("career", json::object());
                if (career.is_object() && career.value("league", json(0)).is_number_integer())
                    league = std::clamp(career.value("league", 0), 0, 4);
            }
            const qint64 xp = a.value("xp").toLongLong();
            // Levels start at 1 and rise every 1000 xp: 999 gives 1, 1000 gives 2, 2500 gives 3.
            // Equal xp still means different ranks, with the handle deciding the order.
            all.push_back({{"rank", ++rank},
                           {"handle", a.value("handle").toString().toStdString()},
                           {"level", 1 + xp / 1000},
                           {"xp", xp},
                           {"league", league},
                           {"cups", 0}});
        }
        Reply r;
        // Ranks are given before the list is cut, so the second page begins at 21.
        r.body = page(all, offset_of(c.query));
        return r;
    });
    route("POST", "/presence", [](Call&) { return Reply{}; });
}

void ApiServer::add_content_routes() {
    // The remote configuration and the official layouts are fixtures written by
    // tools/make_api_fixtures.py from the packed data; they are served byte for byte.
    for (const auto& [path, name] : {std::pair<const char*, const char*>{"/configuration", "configuration.json"},
                                     {"/layouts", "layouts.json"}}) {
        const QString file = QString::fromLatin1(name);
        // The handler keeps its own copy of the file name, as the loop variables are gone when a
        // request arrives. It opens the file anew per request, so regenerated fixtures show up
        // without a restart.
        route(
            "GET", path,
            [this, file](Call&) {
                QFile f(QDir(options_.fixtures_dir).filePath(file));
                if (!f.open(QIODevice::ReadOnly)) return error_reply(503, "Contenu indisponible.");
                Reply r;
                r.raw = f.readAll();
                return r;
            },
            false);
    }
    route("GET", "/ravu/catalog", [this](Call&) {
        Reply r;
        r.body = read_fixture(QStringLiteral("catalog.json"));
        // Unlike the two downloads above, this one is parsed and written out again as JSON;
        // anything but an object counts as unavailable.
        if (!r.body.is_object()) return error_reply(503, "Catalogue indisponible.");
        return r;
    });
    route("GET", "/ravu/photo/", [this](Call& c) {
        // The name may hold lower-case letters, digits and hyphens, at most 40, before a single
        // extension. With no slash and no further dot, it cannot point outside the photos folder.
        // The pattern covers the full request path, including the /game-api prefix that the route
        // string omits.
        static const QRegularExpression name(QStringLiteral("^/game-api/ravu/photo/([a-z0-9-]{1,40}\\.(png|jpg))$"));
        const auto m = name.match(QString::fromUtf8(c.in.path));
        QFile f(QDir(options_.fixtures_dir).filePath(QStringLiteral("photos/") + (m.hasMatch() ? m.captured(1) : "")));
        // The match is tested before open: without one, the path above names the photos folder
        // itself.
        if (!m.hasMatch() || !f.open(QIODevice::ReadOnly)) return error_reply(404, "Photo introuvable.");
        Reply r;
        r.raw = f.readAll();
        // Group 2 is the extension, and the pattern allows png and jpg alone, so two types are
        // enough.
        r.type = m.captured(2) == QLatin1String("jpg") ? "image/jpeg" : "image/png";
        return r;
    });
}

} // namespace velkora::testapi
