#pragma once
// HTTP requests over QNetworkAccessManager with the rules every download of the game keeps:
// a time-out for the whole transfer, a body cap enforced while reading, no redirect followed,
// certificates always verified, and https only (plain http is allowed to 127.0.0.1 and ::1).
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <functional>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace velkora {

struct HttpRequest {
    QUrl url;
    QByteArray method = "GET"; // "GET" or "POST"
    QByteArray body;           // POST only
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    int timeout_ms = 15000;
    qint64 max_bytes = 2500000;
    // When set, the body goes to `sink` piece by piece as it arrives instead of into the response
    // (still under `max_bytes`); a false return ends the transfer as no answer.
    std::function<bool(const char* data, qint64 size)> sink;
};

struct HttpResponse {
    enum class Outcome {
        Answered, // a final answer arrived: `status` and `body` are set
        NoAnswer, // time-out, no connection, TLS failure, body (or its Content-Length) over the cap,
                  // a redirect
    };
    Outcome outcome = Outcome::NoAnswer;
    int status = 0; // 2xx, 304 or 4xx/5xx
    QByteArray body;     // empty when the request had a sink
    qint64 received = 0; // body bytes received
    std::vector<std::pair<QByteArray, QByteArray>> headers; // as received
    bool answered() const { return outcome == Outcome::Answered; }
    // The value of the first header named `name` in any case; empty when absent.
    QByteArray header(const QByteArray& name) const {
        for (const auto& [k, v] : headers)
            if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
        return {};
    }
};

class HttpClient : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const HttpResponse&)>;

    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // https, or http to a loopback address given as 127.0.0.1 or ::1.
    static bool allowed_url(const QUrl& url);

    // Starts the request; false when it cannot be started (`done` is then never called).
    // `done` runs once on this object's thread, unless `context` is given and freed by then.
    bool send(const HttpRequest& request, Done done, QObject* context = nullptr);

    // Adds trusted certificate authorities to the system ones, for this client only.
    void add_ca_certificates(const QList<QSslCertificate>& certificates);

    // Transfers under way.
    int in_flight() const { return in_flight_; }

private:
    QNetworkAccessManager* manager_ = nullptr;
    QSslConfiguration tls_;
    int in_flight_ = 0;
};

} // namespace velkora
