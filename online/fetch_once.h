#pragma once
// One GET of a downloaded record: `answered` turns true when the transfer ends, whatever it held, or
// when it cannot start; an answer that arrived goes to `handle` with its status and body.
#include <QUrl>
#include <functional>
#include <string>

#include "platform/net/http_client.h"

namespace velkora {

inline void fetch_once(HttpClient& http, const std::string& url, int timeout_ms, long long max_bytes,
                       bool& answered, std::function<void(int, const QByteArray&)> handle) {
    HttpRequest req;
    req.url = QUrl(QString::fromStdString(url), QUrl::StrictMode);
    req.timeout_ms = timeout_ms;
    req.max_bytes = max_bytes;
    if (!http.send(req, [&answered, handle](const HttpResponse& r) {
            answered = true;
            if (r.answered()) handle(r.status, r.body);
        }))
        answered = true;
}

} // namespace velkora
