#pragma once
// The test game API's database: SQLite through Qt Sql, in the --data folder, kept across
// restarts. Passwords are kept only as salted PBKDF2 digests and tokens only as their SHA-256.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <string>
#include <vector>

namespace velkora::testapi {

class ApiStore {
public:
    ~ApiStore();
    bool open(const QString& folder, QString& error);

    // One statement with positional bindings; rows as column maps (empty for statements).
    std::vector<QVariantMap> rows(const QString& sql, const QVariantList& binds = {});
    bool exec(const QString& sql, const QVariantList& binds = {});
    std::optional<QVariantMap> row(const QString& sql, const QVariantList& binds = {});
    qint64 last_id() const { return last_id_; }

    // A new account; its id, or 0 when the handle or e-mail is taken.
    qint64 create_account(const QString& handle, const QString& email, const QString& password,
                          const QString& display_name, bool confirmed);
    // The account id when handle (or e-mail) and password match, 0 otherwise.
    qint64 check_password(const QString& handle_or_email, const QString& password);
    // A new bearer token for the account (only its digest is stored).
    QString issue_token(qint64 account);
    void revoke_token(const QString& token);
    // The account id of a bearer token, 0 when unknown.
    qint64 account_of(const QString& token);

    static QString digest(const QString& text);
    static QString random_hex(int bytes);

private:
    QString connection_;
    qint64 last_id_ = 0;
};

} // namespace velkora::testapi
