#pragma once
// A small HTTP/1.1 listener on 127.0.0.1 for the test game API: one request per connection,
// optional TLS, bodies up to a cap. Handlers answer through the Exchange they are given.
#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>

namespace velkora::testapi {

struct HttpIn {
    QByteArray method;
    QByteArray target; // path and query as sent
    QByteArray path;   // without the query
    QByteArray query;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// One request waiting for its answer; the socket may be gone by the time the handler answers.
class Exchange {
public:
    explicit Exchange(QTcpSocket* socket) : socket_(socket) {}
    void reply(int status, const QByteArray& body, const QByteArray& type = "application/json",
               const QList<QPair<QByteArray, QByteArray>>& extra = {});
    void cut();   // closes without an answer
    void stall(); // keeps the connection open and never answers
    bool answered() const { return answered_; }

private:
    QPointer<QTcpSocket> socket_;
    bool answered_ = false;
};

class HttpListener : public QTcpServer {
public:
    using Handler = std::function<void(const HttpIn&, std::shared_ptr<Exchange>)>;
    static constexpr qint64 MAX_BODY = 8 << 20;

    explicit HttpListener(Handler handler, QObject* parent = nullptr);
    bool use_tls(const QString& cert_path, const QString& key_path);
    bool tls() const { return !certificate_.isNull(); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void serve(QTcpSocket* socket);

    Handler handler_;
    QSslCertificate certificate_;
    QSslKey key_;
};

} // namespace velkora::testapi
