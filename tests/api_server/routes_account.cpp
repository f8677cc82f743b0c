// Sign-in, profile, cloud save, consent, grants, play time, layout rights and daily gifts.
#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include "api_server.h"

namespace velkora::testapi {

namespace {

// A missing key, a value that is not a string and a string of blanks all come back empty, so
// callers need a single isEmpty() or size check.
QString text(const json& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed() : QString();
}

// Accepts JSON integers only: 3.0 and "3" are both refused. On false, out keeps its earlier value.
bool integer(const json& body, const char* key, qint64& out) {
    auto it = body.find(key);
    if (it == body.end() || !it->is_number_integer()) return false;
    out = it->get<qint64>();
    return true;
}

// The key of the daily table. The day turns at midnight UTC, whatever the player's time zone.
QString today() {
    return QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
}

// Together these allow at most 110 credits per account and day: 50 for the claim, 20 for the first
// match and 40 for the fifth.
constexpr int DAILY_CREDITS = 50;
constexpr int FIRST_MATCH = 20;
constexpr int FIVE_MATCHES = 40;
constexpr const char* PENDING = "Confirme ton adresse e-mail avec le lien reçu, puis connecte-toi.";

} // namespace

// A day without a row counts as unclaimed with zero matches, so nothing has to be created at
// midnight. The claim and report routes read "daily_claimed" and "matches" back from this object,
// so those keys serve the server as well as the client.
json ApiServer::daily_state(qint64 account) {
    auto d = store_.row("SELECT claimed, matches FROM daily WHERE account = ? AND day = ?", {account, today()});
    const bool claimed = d && d->value("claimed").toInt() != 0;
    const int matches = d ? d->value("matches").toInt() : 0;
    const QDate now = QDateTime::currentDateTimeUtc().date();
    // Qt numbers Monday as 1; here Monday is 0, which matches the index into the week array.
    const int weekday = now.dayOfWeek() - 1;
    json week = json::array();
    for (int i = 0; i < 7; ++i) {
        // On a Wednesday weekday is 2, so i = 0 steps back two days to Monday and i = 6 goes four
        // days ahead to Sunday. Days still to come have no row and read as false.
        const QString day = now.addDays(i - weekday).toString(Qt::ISODate);
        // The test on claimed is needed because a match report alone also creates a row for the
        // day.
        week.push_back(store_.row("SELECT 1 FROM daily WHERE account = ? AND day = ? AND claimed = 1", {account, day})
                           .has_value());
    }
    // Progress is capped at the target, so seven matches show as 1 of 1 and 5 of 5, while
    // "matches" keeps the real number. A challenge's "claimed" is worked out from that number and
    // not stored.
    json s = {{"daily_claimed", claimed},
              {"daily_credits", DAILY_CREDITS},
              {"enabled", true},
              {"week_claims", week},
              {"weekday", weekday},
              {"challenges",
               json::array({{{"source", "daily"},
                             {"name", "Joue un match"},
                             {"count", std::min(matches, 1)},
                             {"target", 1},
                             {"claimed", matches >= 1},
                             {"credits", FIRST_MATCH}},
                            {{"source", "daily"},
                             {"name", "Joue cinq matchs"},
                             {"count", std::min(matches, 5)},
                             {"target", 5},
                             {"claimed", matches >= 5},
                             {"credits", FIVE_MATCHES}}})},
              {"matches", matches},
              {"first_match", FIRST_MATCH},
              {"five_matches", FIVE_MATCHES},
              {"coupons", json::array()},
              {"colors", json::array()},
              {"day", today().toStdString()}};
    const json u = user_json(account);
    if (u.contains("displayName")) s["displayName"] = u["displayName"];
    return s;
}

// A reward changes the account's cloud save: credits go into its club, the revision goes up.
Reply ApiServer::transaction(qint64 account, const json& body, int added, const json& changes, bool bump) {
    // Consent and revision are both checked before anything is written, so a refused request
    // leaves the save, its revision and the day's row untouched.
    auto a = store_.row("SELECT consent FROM accounts WHERE id = ?", {account});
    if (!a || a->value("consent").toInt() == 0)
        return error_reply(428, "Accepte les conditions pour synchroniser ta progression.");
    qint64 revision = 0;
    if (!integer(body, "revision", revision)) return error_reply(400, "Révision absente.");
    // Guards against lost updates: a client still holding revision 7 when 8 is stored would pay
    // credits into a save it has not seen, so it has to reload first.
    if (revision != revision_of(account)) return error_reply(409, "Ta progression a changé ailleurs. Réessaie.");
    json save = save_of(account);
    // An account that has not synchronised yet may have no save object, and the reward then starts
    // one.
    if (!save.is_object()) save = json::object();
    if (!bump) {
        // Nothing to add: the set and its revision as they stand.
        Reply same;
        same.body = json{{"added", 0}, {"revision", revision}, {"save", save}, {"daily", daily_state(account)}};
        return same;
    }
    // operator[] adds a null entry when the key is absent, which the next line turns into an
    // object. It is a reference, so the new credits end up in the save that is dumped below.
    json& club = save["ravu.json"];
    if (!club.is_object()) club = json::object();
    // Absent credits count as 0; 120 in the club plus 50 added gives 170.
    club["credits"] = club.value("credits", 0) + added;
    const int next = revision_of(account) + 1;
    store_.exec("UPDATE accounts SET save = ?, revision = ? WHERE id = ?",
                {QString::fromStdString(save.dump()), next, account});
    // Runs only once the checks have passed. The statement must have exactly two placeholders, the
    // account first and the day second.
    if (changes.is_object() && changes.contains("sql"))
        store_.exec(QString::fromStdString(changes["sql"].get<std::string>()), {account, today()});
    Reply r;
    // The daily state is read again after the write, so the reply already shows the claim or match
    // just recorded.
    r.body = json{{"added", added}, {"revision", next}, {"save", save}, {"daily", daily_state(account)}};
    return r;
}

// Registers the handlers of this group. Register, login, forgot and resend pass a final false, and
// their handlers do not read c.account, since their callers have no token yet. The others work on
// the account in c.account.
void ApiServer::add_account_routes() {
    route(
        "POST", "/register",
        [this](Call& c) {
            // Handle and e-mail are stored in lower case because SQL's = is case-sensitive; login
            // lowers its input in the same way.
            const QString handle = text(c.body, "handle").toLower();
            const QString email = text(c.body, "email").toLower();
            // Read without text() so that blanks around the password are kept, as they are at
            // login.
            const QString password = QString::fromStdString(c.body.value("password", ""));
            if (handle.size() < 3 || !email.contains('@') || password.size() < 6)
                return error_reply(400, "Pseudo, e-mail ou mot de passe invalide.");
            if (c.body.value("terms", false) != true) return error_reply(400, "Accepte les conditions pour créer un compte.");
            // The last argument leaves the account unconfirmed, so login gives it the pending
            // message instead of a token.
            const qint64 id = store_.create_account(handle, email, password, text(c.body, "name"), false);
            if (!id) return error_reply(409, "Ce pseudo ou cet e-mail est déjà utilisé.");
            // create_account() does not take consent and the column defaults to 0, so without this
            // update the save routes would answer 428 to someone who has just accepted the terms.
            store_.exec("UPDATE accounts SET consent = 1 WHERE id = ?", {id});
            Reply r;
            r.body = json{{"pending", true}, {"message", PENDING}};
            return r;
        },
        false);
    route(
        "POST", "/login",
        [this](Call& c) {
            // The handle field also accepts an e-mail address. An unknown name and a wrong
            // password both give 0, and so the same 401.
            const qint64 id = store_.check_password(text(c.body, "handle").toLower(), QString::fromStdString(c.body.value("password", "")));
            if (!id) return error_reply(401, "Identifiant ou mot de passe incorrect.");
            auto a = store_.row("SELECT confirmed FROM accounts WHERE id = ?", {id});
            Reply r;
            // Reached only with the right password, so the pending state is not revealed to
            // someone who merely knows the handle.
            if (a->value("confirmed").toInt() == 0) {
                r.body = json{{"pending", true}, {"message", PENDING}};
                return r;
            }
            r.body = json{{"token", store_.issue_token(id).toStdString()}, {"user", user_json(id)}};
            return r;
        },
        false);
    route("POST", "/logout", [this](Call& c) {
        // Cuts the seven characters of "Bearer " to leave the bare token. Only that token is
        // removed; the account's other sessions stay signed in.
        store_.revoke_token(QString::fromLatin1(c.in.headers.value("authorization").mid(7)));
        return Reply{};
    });
    route("GET", "/profile/public", [this](Call& c) {
        Reply r;
        r.body = json{{"displayName", user_json(c.account).value("displayName", "")}};
        return r;
    });
    route("POST", "/profile/public", [this](Call& c) {
        const QString name = text(c.body, "displayName");
        // The length is taken after trimming and in UTF-16 units, so a character outside the basic
        // plane, such as most emoji, counts for two of the 24.
        if (name.isEmpty() || name.size() > 24) return error_reply(400, "Nom public invalide (1 à 24 caractères).");
        store_.exec("UPDATE accounts SET display_name = ? WHERE id = ?", {name, c.account});
        Reply r;
        r.body = json{{"displayName", name.toStdString()}};
        return r;
    });
    route("GET", "/account/profile", [this](Call& c) {
        auto a = store_.row("SELECT email FROM accounts WHERE id = ?", {c.account});
        Reply r;
        r.body = json{{"email", a ? a->value("email").toString().toStdString() : ""}};
        return r;
    });
    // The answer is the same for any address and the request is not looked at, so it does not tell
    // whether an account exists.
    for (const char* p : {"/account/forgot", "/account/resend"}) {
        route(
            "POST", p,
            [](Call&) {
                Reply r;
                r.body = json{{"message", "Si un compte utilise cette adresse, un e-mail vient de partir."}};
                return r;
            },
            false);
    }
    route("GET", "/account/save", [this](Call& c) {
        auto a = store_.row("SELECT consent FROM accounts WHERE id = ?", {c.account});
        if (a->value("consent").toInt() == 0)
            return error_reply(428, "Accepte les conditions pour synchroniser ta progression.");
        Reply r;
        r.body = json{{"revision", revision_of(c.account)}};
        const json save = save_of(c.account);
        // The key is left out when there is no save object, so a client can tell that apart from a
        // save that is empty.
        if (save.is_object()) r.body["save"] = save;
        return r;
    });
    route("POST", "/account/save", [this](Call& c) {
        auto a = store_.row("SELECT consent FROM accounts WHERE id = ?", {c.account});
        if (a->value("consent").toInt() == 0)
            return error_reply(428, "Accepte les conditions pour synchroniser ta progression.");
        qint64 revision = 0;
        if (!integer(c.body, "revision", revision) || !c.body.contains("files") || !c.body["files"].is_object())
            return error_reply(400, "Sauvegarde invalide.");
        // Two devices both at revision 4: the first to write gets 5 back, the second still sends 4
        // and receives 409 until it has fetched the newer save.
        if (revision != revision_of(c.account)) return error_reply(409, "Ta progression a changé ailleurs. Réessaie.");
        const int next = static_cast<int>(revision) + 1;
        // The files sent replace the stored save as a whole and are not merged, so a file the
        // client leaves out is gone.
        store_.exec("UPDATE accounts SET save = ?, revision = ? WHERE id = ?",
                    {QString::fromStdString(c.body["files"].dump()), next, c.account});
        Reply r;
        r.body = json{{"revision", next}};
        return r;
    });
    route("POST", "/account/consent", [this](Call& c) {
        if (c.body.value("terms", false) != true) return error_reply(400, "Accepte les conditions.");
        store_.exec("UPDATE accounts SET consent = 1 WHERE id = ?", {c.account});
        return Reply{};
    });
    // Lists the grants without marking them as taken, so repeated calls return them again. The ids
    // are text and sort that way: "10" comes before "9".
    route("GET", "/account/credit-grants", [this](Call& c) {
        json grants = json::array();
        for (const QVariantMap& g : store_.rows("SELECT id, amount, revision FROM grants WHERE account = ? ORDER BY id",
                                                {c.account}))
            grants.push_back({{"id", g.value("id").toString().toStdString()},
                              {"amount", g.value("amount").toLongLong()},
                              {"revision", g.value("revision").toLongLong()}});
        Reply r;
        r.body = json{{"grants", grants}};
        return r;
    });
    // Clients send a running total per device, not an increment, so sending the same report twice
    // changes nothing. After 500 seconds, a late report of 300 leaves 500.
    route("POST", "/account/playtime", [this](Call& c) {
        const QString device = text(c.body, "device");
        qint64 seconds = 0;
        if (device.isEmpty() || !integer(c.body, "total_seconds", seconds) || seconds < 0)
            return error_reply(400, "Temps de jeu invalide.");
        // A device's total only grows.
        store_.exec("INSERT INTO playtime (account, device, seconds) VALUES (?, ?, ?) ON CONFLICT (account, device)"
                    " DO UPDATE SET seconds = max(seconds, excluded.seconds)",
                    {c.account, device, seconds});
        // Read back instead of echoing the request, because the stored value may be the larger
        // one. With 500 here and 200 on another device, the total is 700.
        auto d = store_.row("SELECT seconds FROM playtime WHERE account = ? AND device = ?", {c.account, device});
        auto t = store_.row("SELECT sum(seconds) AS total FROM playtime WHERE account = ?", {c.account});
        Reply r;
        r.body = json{{"total_seconds", t->value("total").toLongLong()},
                      {"device_seconds", d->value("seconds").toLongLong()}};
        return r;
    });
    route("GET", "/layouts/permissions", [this](Call& c) {
        auto a = store_.row("SELECT edit_layouts FROM accounts WHERE id = ?", {c.account});
        Reply r;
        r.body = json{{"canEditOfficialLayouts", a->value("edit_layouts").toInt() != 0}};
        return r;
    });
    route("GET", "/account/daily", [this](Call& c) {
        Reply r;
        r.body = daily_state(c.account);
        return r;
    });
    // A repeated claim takes the path without a bump, so the revision stays as it is, but consent
    // and revision are still checked.
    route("POST", "/account/daily/claim", [this](Call& c) {
        // A second claim of the day earns nothing.
        if (daily_state(c.account)["daily_claimed"] == true) return transaction(c.account, c.body, 0, nullptr, false);
        // The row may already exist from a match report; the conflict branch then sets only
        // claimed and keeps the match count.
        return transaction(c.account, c.body, DAILY_CREDITS,
                           {{"sql", "INSERT INTO daily (account, day, claimed) VALUES (?, ?, 1) ON CONFLICT (account,"
                                    " day) DO UPDATE SET claimed = 1"}});
    });
    route("POST", "/account/daily/report", [this](Call& c) {
        if (!c.body.contains("match_id")) return error_reply(400, "Rapport de match invalide.");
        // Counts the match being reported, which the statement below stores only if the
        // transaction goes through.
        const int matches = daily_state(c.account)["matches"].get<int>() + 1;
        // Credits fall due on reaching a target, not after it: match 1 gives 20, match 5 gives 40,
        // and matches 2 to 4 and from 6 on give 0.
        const int added = matches == 1 ? FIRST_MATCH : matches == 5 ? FIVE_MATCHES : 0;
        return transaction(c.account, c.body, added,
                           {{"sql", "INSERT INTO daily (account, day, matches) VALUES (?, ?, 1) ON CONFLICT (account,"
                                    " day) DO UPDATE SET matches = matches + 1"}});
    });
    // Agrees with daily_state(), which lists no coupons and no colours.
    route("POST", "/account/daily/color", [](Call&) {
        // No colour coupon is handed out here.
        return error_reply(410, "Ce coupon de couleur n’est plus disponible.");
    });
}

} // namespace velkora::testapi
