/*
 * Keeps accounts, tokens and the rest of the game's records in one SQLite file, reached through a
 * named Qt connection that open() registers and the destructor removes. Each statement runs
 * through rows() or exec(), which look that connection up by name, bind values by position and
 * note the last insert id; the account and token methods are built on these two. open() has to
 * come first, because the connection name is empty until then. A failed statement shows only as an
 * empty result or false, without SQLite's error text.
 */
#include "api_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace velkora::testapi {

namespace {
// Applies to new accounts only: the count is stored in each row and check_password() reads it from
// there, so raising it leaves older digests valid.
constexpr int PBKDF2_ROUNDS = 20000;

// The hash and the 32-byte length are not stored with the account, so changing either makes
// existing digests stop matching.
QByteArray pbkdf2(const QString& password, const QByteArray& salt, int rounds) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, rounds, 32);
}

// IF NOT EXISTS lets the whole list run at each start, but a column added here does not reach a
// table that already exists in the file.
const char* const SCHEMA[] = {
    "CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, handle TEXT UNIQUE NOT NULL,"
    " email TEXT UNIQUE, display_name TEXT, salt BLOB NOT NULL, digest BLOB NOT NULL, rounds INTEGER NOT NULL,"
    " confirmed INTEGER NOT NULL DEFAULT 1, consent INTEGER NOT NULL DEFAULT 0, edit_layouts INTEGER NOT NULL"
    " DEFAULT 0, revision INTEGER NOT NULL DEFAULT 0, save TEXT, xp INTEGER NOT NULL DEFAULT 0,"
    " seen_at INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS tokens (digest TEXT PRIMARY KEY, account INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS grants (account INTEGER NOT NULL, id TEXT NOT NULL, amount INTEGER NOT NULL,"
    " revision INTEGER NOT NULL, PRIMARY KEY (account, id))",
    "CREATE TABLE IF NOT EXISTS friends (a INTEGER NOT NULL, b INTEGER NOT NULL, status TEXT NOT NULL,"
    " sender INTEGER NOT NULL, PRIMARY KEY (a, b))",
    "CREATE TABLE IF NOT EXISTS links (code TEXT PRIMARY KEY, account INTEGER NOT NULL, used INTEGER NOT NULL"
    " DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS playtime (account INTEGER NOT NULL, device TEXT NOT NULL, seconds INTEGER NOT"
    " NULL, PRIMARY KEY (account, device))",
    "CREATE TABLE IF NOT EXISTS daily (account INTEGER NOT NULL, day TEXT NOT NULL, claimed INTEGER NOT NULL"
    " DEFAULT 0, matches INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (account, day))",
    "CREATE TABLE IF NOT EXISTS rooms (id TEXT PRIMARY KEY, host INTEGER NOT NULL, guest INTEGER NOT NULL,"
    " layout TEXT NOT NULL, race INTEGER NOT NULL, counted INTEGER NOT NULL, transport TEXT NOT NULL,"
    " host_ravu TEXT NOT NULL, guest_ravu TEXT, status TEXT NOT NULL)",
};
} // namespace

// An empty name means open() was not called. The handle used for close() is a temporary that is
// gone by the next statement, as Qt wants no live handle when a connection is removed.
ApiStore::~ApiStore() {
    if (connection_.isEmpty()) return;
    QSqlDatabase::database(connection_).close();
    QSqlDatabase::removeDatabase(connection_);
}

bool ApiStore::open(const QString& folder, QString& error) {
    QDir().mkpath(folder);
    // Connection names are shared by the whole process, so the random part lets several stores be
    // open side by side.
    connection_ = QStringLiteral("api-") + random_hex(6);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(QDir(folder).filePath(QStringLiteral("api.sqlite")));
    if (!db.open()) {
        error = db.lastError().text();
        return false;
    }
    for (const char* s : SCHEMA) {
        if (!exec(QString::fromLatin1(s))) {
            error = QStringLiteral("schema");
            return false;
        }
    }
    return true;
}

std::vector<QVariantMap> ApiStore::rows(const QString& sql, const QVariantList& binds) {
    std::vector<QVariantMap> out;
    QSqlQuery q(QSqlDatabase::database(connection_));
    // An SQL error and a query without matches look the same to the caller: both give an empty
    // vector.
    if (!q.prepare(sql)) return out;
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec()) return out;
    // A failed statement leaves the earlier id in place, so last_id_ means something only right
    // after an insert that succeeded.
    last_id_ = q.lastInsertId().toLongLong();
    while (q.next()) {
        QVariantMap m;
        const QSqlRecord r = q.record();
        // Columns are keyed by name: two with the same name collapse into the later one, and an
        // expression needs an alias to be found again.
        for (int i = 0; i < r.count(); ++i)
            m.insert(r.fieldName(i), q.value(i));
        out.push_back(std::move(m));
    }
    return out;
}

bool ApiStore::exec(const QString& sql, const QVariantList& binds) {
    QSqlQuery q(QSqlDatabase::database(connection_));
    if (!q.prepare(sql)) return false;
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec()) return false;
    last_id_ = q.lastInsertId().toLongLong();
    return true;
}

std::optional<QVariantMap> ApiStore::row(const QString& sql, const QVariantList& binds) {
    auto r = rows(sql, binds);
    if (r.empty()) return std::nullopt;
    return r.front();
}

// The UNIQUE columns detect duplicates, so no lookup is made beforehand. AUTOINCREMENT ids start
// at 1, which leaves 0 free to mean failure.
qint64 ApiStore::create_account(const QString& handle, const QString& email, const QString& password,
                                const QString& display_name, bool confirmed) {
    QByteArray salt(16, '\0');
    // Four 32-bit values fill exactly the 16 bytes of the salt; the two sizes must change
    // together.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), 4);
    // A missing e-mail is stored as NULL because UNIQUE accepts many NULLs, whereas a second empty
    // string would be refused.
    const bool ok = exec("INSERT INTO accounts (handle, email, display_name, salt, digest, rounds, confirmed)"
                         " VALUES (?, ?, ?, ?, ?, ?, ?)",
                         {handle, email.isEmpty() ? QVariant() : QVariant(email), display_name, salt,
                          pbkdf2(password, salt, PBKDF2_ROUNDS), PBKDF2_ROUNDS, confirmed ? 1 : 0});
    return ok ? last_id_ : 0;
}

qint64 ApiStore::check_password(const QString& handle_or_email, const QString& password) {
    auto a = row("SELECT id, salt, digest, rounds FROM accounts WHERE handle = ? OR email = ?",
                 {handle_or_email, handle_or_email});
    if (!a) return 0;
    const QByteArray expected = a->value("digest").toByteArray();
    const QByteArray got = pbkdf2(password, a->value("salt").toByteArray(), a->value("rounds").toInt());
    // Compared in full, whatever the first difference.
    if (expected.size() != got.size()) return 0;
    // Differences pile up through OR, so one unequal pair, such as 0x41 and 0x43 giving 0x02,
    // keeps the result non-zero, and the time taken does not tell where it was.
    unsigned char diff = 0;
    for (int i = 0; i < got.size(); ++i)
        diff |= static_cast<unsigned char>(expected[i] ^ got[i]);
    return diff == 0 ? a->value("id").toLongLong() : 0;
}

// The 64-character token exists in clear only in the return value and cannot be read back later.
// An account may hold several tokens at once.
QString ApiStore::issue_token(qint64 account) {
    const QString token = random_hex(32);
    exec("INSERT INTO tokens (digest, account) VALUES (?, ?)", {digest(token), account});
    return token;
}

void ApiStore::revoke_token(const QString& token) {
    exec("DELETE FROM tokens WHERE digest = ?", {digest(token)});
}

qint64 ApiStore::account_of(const QString& token) {
    if (token.isEmpty()) return 0;
    auto r = row("SELECT account FROM tokens WHERE digest = ?", {digest(token)});
    return r ? r->value("account").toLongLong() : 0;
}

// No salt here, since the same token must give the same key for account_of() and revoke_token() to
// find its row.
QString ApiStore::digest(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString ApiStore::random_hex(int bytes) {
    QByteArray b(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        b[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(b.toHex());
}

} // namespace velkora::testapi
