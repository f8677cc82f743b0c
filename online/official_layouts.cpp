#include "online/official_layouts.h"

#include <QUrl>

#include "engine/layout_store.h"
#include "platform/files/save_file.h"
#include "platform/net/http_client.h"

namespace velkora {

using json = nlohmann::json;

OfficialLayouts::OfficialLayouts(QObject* parent) : QObject(parent), http_(new HttpClient(this)) {}

int OfficialLayouts::in_flight() const {
    return http_->in_flight();
}

bool OfficialLayouts::acceptable(const json& catalog) {
    if (!LayoutStore::valid_catalog(catalog)) return false;
    for (const json& layout : catalog["layouts"]) {
        const json ready = LayoutStore::prepare(layout);
        if (!LayoutStore::validate(ready).empty() || !ready.contains("plans") || !ready["plans"].is_array() ||
            ready["plans"].size() != 3)
            return false;
    }
    return true;
}

void OfficialLayouts::setup(Host host, const std::string& origin) {
    host_ = std::move(host);
    HttpRequest req;
    req.url = QUrl(QString::fromStdString(origin + PATH), QUrl::StrictMode);
    req.timeout_ms = TIMEOUT_MS;
    req.max_bytes = MAX_BYTES;
    if (!http_->send(req, [this](const HttpResponse& r) {
            answered = true;
            if (r.answered()) handle(r.status, r.body);
        }))
        answered = true;
}

void OfficialLayouts::handle(int status, const QByteArray& body) {
    if (status != 200) return;
    const json value = json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (value.is_discarded() || !acceptable(value)) return;
    if (!files::replace_file(host_.folder / CACHE,
                             std::string_view(body.constData(), static_cast<std::size_t>(body.size()))))
        return;
    if (host_.busy && host_.busy()) return; // the next reload takes it
    if (host_.reload) host_.reload();
}

} // namespace velkora
