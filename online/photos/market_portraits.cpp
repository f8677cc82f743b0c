#include "online/photos/market_portraits.h"

#include <QTimer>

#include "online/online.h"
#include "online/photos/photo_table.h"
#include "platform/net/http_client.h"

namespace velkora {

MarketPortraits::MarketPortraits(QObject* parent) : QObject(parent) {}

void MarketPortraits::setup(Online* client, std::function<void()> portraits) {
    client_ = client;
    portraits_ = std::move(portraits);
}

void MarketPortraits::refresh(const nlohmann::json& players) {
    ++generation;
    std::set<std::string> wanted;
    auto take = [&](const nlohmann::json& p) {
        if (!p.is_object() || p.value("market_player", false) != true ||
            p.value("market_available", false) != true)
            return;
        const auto photo = p.find("ravu_photo");
        if (photo == p.end() || !photo->is_string()) return;
        const std::string path = photo->get<std::string>();
        if (PhotoPaths::safe(path, PREFIX)) wanted.insert(path);
    };
    if (players.is_array() || players.is_object())
        for (const auto& p : players)
            take(p);
    for (const auto& path : allowed)
        if (!wanted.count(path)) {
            PhotoTable::photos().erase(path);
            etags.erase(path);
            retries.erase(path);
        }
    allowed = wanted;
    jobs_.clear();
    for (const auto& path : allowed)
        jobs_.push_back({path, generation});
    pump();
    if (portraits_) portraits_();
}

void MarketPortraits::poll(double dt) {
    std::vector<std::string> due;
    for (auto& [path, r] : retries)
        if (r.left >= 0 && (r.left -= dt) < 0) due.push_back(path);
    for (const auto& path : due)
        if (allowed.count(path)) queue(path);
    elapsed += dt;
    if (elapsed < 60 || allowed.empty()) return;
    elapsed = 0;
    for (const auto& path : allowed)
        queue(path);
}

void MarketPortraits::queue(const std::string& path) {
    if (pending.count(path)) return;
    jobs_.push_back({path, generation});
    pump();
}

void MarketPortraits::pump() {
    while (active < 2 && !jobs_.empty()) {
        const Job job = jobs_.front();
        jobs_.pop_front();
        if (pending.count(job.path)) continue;
        pending.insert(job.path);
        ++active;
        download(job);
    }
}

void MarketPortraits::download(const Job& job) {
    // Never credentials on a market photo.
    HttpRequest req =
        client_ ? PhotoPaths::request(client_->endpoint, job.path, PREFIX, TIMEOUT_MS, etags) : HttpRequest();
    QPointer<MarketPortraits> self(this);
    const bool started = !req.url.isEmpty() && client_ &&
                         client_->http().send(
                             req,
                             [self, job](const HttpResponse& r) {
                                 if (self) self->finish(job, r);
                             },
                             this);
    if (started) return;
    pending.erase(job.path);
    --active;
    failed(job.path);
    QTimer::singleShot(0, this, [this] { pump(); });
}

void MarketPortraits::failed(const std::string& path) {
    Retry& r = retries[path];
    r.left = r.delay;
    r.delay = std::min(60.0, r.delay * 2);
}

void MarketPortraits::finish(const Job& job, const HttpResponse& r) {
    pending.erase(job.path);
    --active;
    const bool still = allowed.count(job.path) > 0;
    if (job.generation < generation && still) {
        jobs_.push_back({job.path, generation});
    } else if (!r.answered()) {
        failed(job.path);
    } else if (still) {
        if (r.status == 401 || r.status == 403 || r.status == 404) {
            PhotoTable::photos().erase(job.path);
            etags.erase(job.path);
            retries.erase(job.path);
        } else if (r.status == 200) {
            const QImage image = PhotoPaths::decode(r.body);
            if (image.isNull()) {
                failed(job.path);
            } else {
                PhotoTable::photos()[job.path] = image;
                retries.erase(job.path);
                const std::string tag = PhotoPaths::etag(r.header("etag"));
                if (tag.empty())
                    etags.erase(job.path);
                else
                    etags[job.path] = tag;
            }
        } else if (r.status == 304) {
            retries.erase(job.path);
        } else {
            failed(job.path);
        }
        if (portraits_) portraits_();
    }
    QPointer<MarketPortraits> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->pump();
    });
}

} // namespace velkora
