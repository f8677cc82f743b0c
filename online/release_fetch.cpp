/*
 * Chains two requests, the manifest and then its signature, and hands over a manifest only when
 * the signature holds. Both steps share one completion function, and each failure ends the chain
 * with its own outcome.
 */
#include "online/release_fetch.h"

#include <memory>

#include "online/update_manifest.h"
#include "platform/net/http_client.h"

namespace velkora {

void fetch_release(HttpClient& http, const std::string& origin, int timeout_ms, QObject* context,
                   std::function<void(const ReleaseFetch&)> done, const std::string& public_key) {
    // Shared because the nested callbacks and the failure path below all need the same function
    // after it has been moved from the parameter.
    auto finish = std::make_shared<std::function<void(const ReleaseFetch&)>>(std::move(done));
    HttpRequest req;
    req.url = QUrl(QString::fromStdString(origin + update::MANIFEST_PATH));
    req.timeout_ms = timeout_ms;
    req.max_bytes = update::MANIFEST_MAX_BYTES;
    // The first callback sends through this pointer, so the client must still exist when the
    // manifest arrives.
    HttpClient* client = &http;
    const std::string key = public_key.empty() ? update::release_public_key() : public_key;
    const bool started = http.send(req, [client, origin, timeout_ms, context, finish, key](const HttpResponse& r) {
        ReleaseFetch out;
        if (!r.answered() || r.status != 200) {
            out.outcome = ReleaseFetch::Outcome::NoAnswer;
            return (*finish)(out);
        }
        const QByteArray manifest = r.body;
        HttpRequest sig;
        sig.url = QUrl(QString::fromStdString(origin + update::SIGNATURE_PATH));
        sig.timeout_ms = timeout_ms;
        sig.max_bytes = update::SIGNATURE_MAX_BYTES;
        const bool sent = client->send(sig, [manifest, finish, key](const HttpResponse& s) {
            ReleaseFetch out;
            if (!s.answered()) {
                out.outcome = ReleaseFetch::Outcome::NoAnswer;
                return (*finish)(out);
            }
            // Nothing from a manifest whose signature fails is used.
            const std::string body = manifest.toStdString();
            // Checked before parsing. A signature status other than 200 is Invalid, while the same
            // for the manifest is NoAnswer.
            if (s.status != 200 || !update::signature_valid(body, s.body.toStdString(), key)) {
                out.outcome = ReleaseFetch::Outcome::Invalid;
                return (*finish)(out);
            }
            // Without exceptions, malformed text yields a discarded value, which is not an object
            // and so becomes Invalid.
            out.manifest = nlohmann::json::parse(body, nullptr, false);
            out.outcome = out.manifest.is_object() ? ReleaseFetch::Outcome::Ok : ReleaseFetch::Outcome::Invalid;
            if (!out.manifest.is_object()) out.manifest = nullptr;
            (*finish)(out);
        }, context);
        // NotStarted is kept for the first request; a second one that cannot start reports
        // NoAnswer.
        if (!sent) {
            out.outcome = ReleaseFetch::Outcome::NoAnswer;
            (*finish)(out);
        }
    }, context);
    if (!started) {
        ReleaseFetch out;
        out.outcome = ReleaseFetch::Outcome::NotStarted;
        (*finish)(out);
    }
}

} // namespace velkora
