/*
 * Downloads the layout catalogue, checks it and replaces the cached copy before asking the host to
 * reload. The request started in setup ends in handle, where a bad status, unreadable JSON or one
 * unusable layout leaves the existing file as it was.
 */
#include "online/official_layouts.h"

#include <QUrl>

#include "engine/layout_store.h"
#include "online/fetch_once.h"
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
        // Validation runs on the prepared form, which must hold exactly three plans.
        const json ready = LayoutStore::prepare(layout);
        if (!LayoutStore::validate(ready).empty() || !ready.contains("plans") || !ready["plans"].is_array() ||
            ready["plans"].size() != 3)
            return false;
    }
    return true;
}

void OfficialLayouts::setup(Host host, const std::string& origin) {
    // Stored before the request starts, since handle needs the folder and callbacks.
    host_ = std::move(host);
    fetch_once(*http_, origin + PATH, TIMEOUT_MS, MAX_BYTES, answered,
               [this](int status, const QByteArray& body) { handle(status, body); });
}

void OfficialLayouts::handle(int status, const QByteArray& body) {
    if (status != 200) return;
    const json value = json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (value.is_discarded() || !acceptable(value)) return;
    // The received bytes are written unchanged. If writing fails, no reload is asked for.
    if (!files::replace_file(host_.folder / CACHE,
                             std::string_view(body.constData(), static_cast<std::size_t>(body.size()))))
        return;
    if (host_.busy && host_.busy()) return; // the next reload takes it
    if (host_.reload) host_.reload();
}

} // namespace velkora
