#include "platform/net/http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QTimer>
#include <memory>

namespace velkora {

namespace {

struct Transfer {
    HttpClient::Done done;
    QPointer<QObject> context;
    bool has_context = false;
    qint64 max_bytes = 0;
    std::function<bool(const char*, qint64)> sink;
    qint64 received = 0;
    QByteArray body;
    bool settled = false;
};

// Errors of the connection itself (as opposed to an HTTP status the server chose).
bool transport_error(QNetworkReply::NetworkError e) {
    const int code = static_cast<int>(e);
    return (code >= 1 && code <= 199) || (code >= 301 && code <= 399);
}

} // namespace

HttpClient::HttpClient(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {
    tls_ = QSslConfiguration::defaultConfiguration();
    tls_.setPeerVerifyMode(QSslSocket::VerifyPeer);
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpClient::~HttpClient() = default;

bool HttpClient::allowed_url(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    const QString host = url.host();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

void HttpClient::add_ca_certificates(const QList<QSslCertificate>& certificates) {
    tls_.addCaCertificates(certificates);
    // Connections made under the former trust are not reused.
    manager_->clearConnectionCache();
}

bool HttpClient::send(const HttpRequest& request, Done done, QObject* context) {
    if (!allowed_url(request.url)) return false;
    if (request.method != "GET" && request.method != "POST") return false;
    QNetworkRequest req(request.url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (request.url.scheme().toLower() == QLatin1String("https")) req.setSslConfiguration(tls_);
    for (const auto& [name, value] : request.headers)
        req.setRawHeader(name, value);

    QNetworkReply* reply =
        request.method == "GET" ? manager_->get(req) : manager_->post(req, request.body);
    if (!reply) return false;
    // A streamed body is held back by the connection rather than piled up in memory.
    if (request.sink) reply->setReadBufferSize(1 << 20);
    ++in_flight_;

    auto t = std::make_shared<Transfer>();
    t->done = std::move(done);
    t->context = context;
    t->has_context = context != nullptr;
    t->max_bytes = request.max_bytes;
    t->sink = request.sink;

    auto fail = [this, reply, t] {
        if (t->settled) return;
        HttpResponse r;
        r.outcome = HttpResponse::Outcome::NoAnswer;
        t->settled = true;
        --in_flight_;
        reply->abort();
        reply->deleteLater();
        if (t->done && (!t->has_context || t->context)) t->done(r);
    };

    // A declared length over the cap ends the transfer before its body comes.
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, t, fail] {
        if (t->settled) return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > t->max_bytes) fail();
    });
    // Takes what arrived; false when the transfer must end.
    auto take = [reply, t]() -> bool {
        QByteArray piece = reply->readAll();
        t->received += piece.size();
        // The cap holds while reading: one byte past it ends the transfer.
        const bool over = t->received > t->max_bytes;
        if (!t->sink) {
            if (over) return false;
            t->body += piece;
            return true;
        }
        // Only a final answer's body reaches the sink, and never past the cap.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status >= 300) return !over;
        if (over) piece.chop(t->received - t->max_bytes);
        if (!piece.isEmpty() && !t->sink(piece.constData(), piece.size())) return false;
        return !over;
    };
    connect(reply, &QNetworkReply::readyRead, this, [t, take, fail] {
        if (t->settled) return;
        if (!take()) fail();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, t, take, fail] {
        if (t->settled) return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Qt files a 400 answer under a protocol error; the server did answer it.
        const bool bad_request =
            reply->error() == QNetworkReply::ProtocolInvalidOperationError && status.isValid() && status.toInt() == 400;
        if (transport_error(reply->error()) && !bad_request) return fail();
        if (!status.isValid()) return fail();
        if (!take()) return fail();
        HttpResponse r;
        r.status = status.toInt();
        r.received = t->received;
        // A redirect is followed by nobody: it is no usable answer. 304 answers a conditional GET.
        if (r.status < 200 || (r.status >= 300 && r.status < 400 && r.status != 304)) return fail();
        r.outcome = HttpResponse::Outcome::Answered;
        r.body = std::move(t->body);
        for (const auto& [k, v] : reply->rawHeaderPairs())
            r.headers.emplace_back(k, v);
        t->settled = true;
        --in_flight_;
        reply->deleteLater();
        if (t->done && (!t->has_context || t->context)) t->done(r);
    });
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, fail);
    timer->start(request.timeout_ms);
    return true;
}

} // namespace velkora
