#include "online/photos/photo_table.h"

#include <QBuffer>

#include "platform/image/image_io.h"
#include "platform/image/lanczos.h"

namespace velkora {

std::map<std::string, QImage>& PhotoTable::photos() {
    static std::map<std::string, QImage> table;
    return table;
}

std::set<std::string>& PhotoTable::team_allowed() {
    static std::set<std::string> table;
    return table;
}

bool PhotoPaths::safe(const std::string& path, const std::string& prefix) {
    if (path.size() > MAX_LENGTH || path.compare(0, prefix.size(), prefix) != 0) return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f || c == '?' || c == '#' || c == '\\') return false;
    if (path.find("..") != std::string::npos || path.find("//") != std::string::npos) return false;
    std::string lower = path;
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("%2e") == std::string::npos;
}

HttpRequest PhotoPaths::request(const std::string& endpoint, const std::string& path,
                                const std::string& prefix, int timeout_ms,
                                const std::map<std::string, std::string>& etags) {
    HttpRequest req;
    req.url = url(endpoint, path, prefix);
    req.timeout_ms = timeout_ms;
    req.max_bytes = MAX_BYTES;
    const auto tag = etags.find(path);
    if (tag != etags.end() && PhotoTable::photos().count(path))
        req.headers.emplace_back("If-None-Match", QByteArray::fromStdString(tag->second));
    return req;
}

QUrl PhotoPaths::url(const std::string& endpoint, const std::string& path, const std::string& prefix) {
    if (!safe(path, prefix)) return {};
    const QUrl base(QString::fromStdString(endpoint));
    const QUrl url(QString::fromStdString(endpoint + path), QUrl::StrictMode);
    if (!base.isValid() || !url.isValid()) return {};
    QString root = base.path();
    if (!root.endsWith('/')) root += '/';
    if (url.scheme() != base.scheme() || url.host() != base.host() || url.port() != base.port() ||
        !url.path().startsWith(root) || url.hasQuery() || url.hasFragment())
        return {};
    return url;
}

std::string PhotoPaths::etag(const QByteArray& value) {
    const QByteArray t = value.trimmed();
    if (t.isEmpty() || t.size() > 256) return "";
    for (char c : t)
        if (c < 0x20 || c > 0x7e) return "";
    return t.toStdString();
}

QImage PhotoPaths::decode(const QByteArray& body) {
    if (body.size() > MAX_BYTES) return {};
    const bool jpeg = body.size() > 2 && static_cast<unsigned char>(body[0]) == 0xFF &&
                      static_cast<unsigned char>(body[1]) == 0xD8;
    QByteArray copy = body;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    ImageIo::Limits limits;
    limits.max_side = 4096;
    limits.max_pixels = 16LL * 1024 * 1024;
    limits.allocation_mb = 128;
    limits.formats = {jpeg ? QByteArray("jpeg") : QByteArray("png")};
    const QImage image = ImageIo::read(&buffer, limits, jpeg ? "jpeg" : "png");
    if (image.isNull()) return {};
    return Lanczos::resize(image, PhotoTable::SIDE, PhotoTable::SIDE);
}

} // namespace velkora
