#pragma once
// The photos of real players for the whole run: photo path → 256 × 256 picture, and the club photo
// paths the linked-club guard confirmed as shared.
#include <QImage>
#include <QUrl>
#include <map>
#include <set>
#include <string>

#include "platform/net/http_client.h"

namespace velkora {

class PhotoTable {
public:
    static constexpr int SIDE = 256;
    static std::map<std::string, QImage>& photos();
    static std::set<std::string>& team_allowed();
};

// Photo paths received from the network, and the pictures behind them.
class PhotoPaths {
public:
    static constexpr std::size_t MAX_LENGTH = 512;
    static constexpr long long MAX_BYTES = 5000000;
    // `path` begins with `prefix`, holds at most 512 characters, no control characters and none of
    // "..", "%2e" (any case), "?", "#", "\" or "//".
    static bool safe(const std::string& path, const std::string& prefix);
    // The endpoint followed by the path when the path is safe and the URL keeps the endpoint's
    // scheme, host, port and path prefix; an empty URL otherwise.
    static QUrl url(const std::string& endpoint, const std::string& path, const std::string& prefix);
    // An ETag worth keeping: printable ASCII, at most 256 characters, trimmed; else "".
    static std::string etag(const QByteArray& value);
    // A downloaded photo decoded (JPEG when it begins FF D8, else PNG) under the size limits and
    // resized to 256 × 256; null when it does not decode.
    static QImage decode(const QByteArray& body);
    // The GET of a photo: its URL (empty when the path is not safe), the time-out, the size cap, and
    // If-None-Match with the kept ETag while the picture it names is still in the table.
    static HttpRequest request(const std::string& endpoint, const std::string& path,
                               const std::string& prefix, int timeout_ms,
                               const std::map<std::string, std::string>& etags);
};

} // namespace velkora
