/*
 * Accepts plain or TLS connections, reads one request from each and passes it to the handler with
 * an Exchange that carries the answer back. incomingConnection() prepares the socket, and serve()
 * gathers bytes until the head and the declared body have arrived, then calls the handler once.
 * The Exchange is shared, so a handler can keep it and answer later, even when the client has
 * already left. Certificates have to be loaded with use_tls() before clients connect, as the
 * choice of TLS is made for each new connection.
 */
#include "http_listener.h"

#include <QFile>
#include <QSslSocket>

namespace velkora::testapi {

namespace {
QByteArray reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 428: return "Precondition Required";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}
} // namespace

// The first answer wins and later ones are ignored. The flag is set even when the socket is gone,
// so answered() tells that the handler decided, not that the client received anything.
void Exchange::reply(int status, const QByteArray& body, const QByteArray& type,
                     const QList<QPair<QByteArray, QByteArray>>& extra) {
    if (answered_) return;
    answered_ = true;
    if (!socket_) return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + reason(status) + "\r\n";
    // The length is in bytes, not characters: an é in UTF-8 counts for two.
    head += "Content-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) +
            "\r\nConnection: close\r\n";
    for (const auto& [k, v] : extra)
        head += k + ": " + v + "\r\n";
    head += "\r\n";
    socket_->write(head);
    socket_->write(body);
    // This waits for the queued writes to go out before closing; abort() here would drop them.
    socket_->disconnectFromHost();
}

void Exchange::cut() {
    answered_ = true;
    if (socket_) socket_->abort();
}

void Exchange::stall() {
    answered_ = true;
}

HttpListener::HttpListener(Handler handler, QObject* parent) : QTcpServer(parent), handler_(std::move(handler)) {}

bool HttpListener::use_tls(const QString& cert_path, const QString& key_path) {
    QFile c(cert_path), k(key_path);
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly)) return false;
    certificate_ = QSslCertificate(c.readAll(), QSsl::Pem);
    key_ = QSslKey(k.readAll(), QSsl::Rsa, QSsl::Pem);
    // QSslKey must be told the algorithm, so a key that does not load as RSA is tried as EC. The
    // first readAll() left the file at its end, hence the seek.
    if (key_.isNull()) {
        k.seek(0);
        key_ = QSslKey(k.readAll(), QSsl::Ec, QSsl::Pem);
    }
    return !certificate_.isNull() && !key_.isNull();
}

void HttpListener::incomingConnection(qintptr descriptor) {
    if (!tls()) {
        auto* s = new QTcpSocket(this);
        if (!s->setSocketDescriptor(descriptor)) return s->deleteLater();
        serve(s);
        return;
    }
    auto* s = new QSslSocket(this);
    if (!s->setSocketDescriptor(descriptor)) return s->deleteLater();
    s->setLocalCertificate(certificate_);
    s->setPrivateKey(key_);
    s->setPeerVerifyMode(QSslSocket::VerifyNone); // clients are not asked for certificates
    connect(s, &QSslSocket::sslErrors, s, [s](const QList<QSslError>&) { s->abort(); });
    // The handlers are connected before the handshake starts, so no decrypted data arrives
    // unheard.
    serve(s);
    s->startServerEncryption();
}

// Buffer and flag are shared pointers because the lambda outlives this call and needs the same
// state on each readyRead. Once the flag is set, further bytes are read and thrown away.
void HttpListener::serve(QTcpSocket* socket) {
    auto buffer = std::make_shared<QByteArray>();
    auto done = std::make_shared<bool>(false);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, done] {
        if (*done) {
            socket->readAll();
            return;
        }
        *buffer += socket->readAll();
        const int end = buffer->indexOf("\r\n\r\n");
        if (end < 0) {
            if (buffer->size() > 65536) socket->abort();
            return;
        }
        HttpIn in;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        if (first.size() < 3) return socket->abort();
        in.method = first[0];
        in.target = first[1];
        const int q = in.target.indexOf('?');
        in.path = q < 0 ? in.target : in.target.left(q);
        in.query = q < 0 ? QByteArray() : in.target.mid(q + 1);
        // Only the first colon splits, so "X-Time: 12:30" gives "x-time" and "12:30". A repeated
        // header keeps its last value.
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0) in.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        bool ok = true;
        const qint64 length = in.headers.value("content-length", "0").toLongLong(&ok);
        auto exchange = std::make_shared<Exchange>(socket);
        if (!ok || length < 0 || length > MAX_BODY) {
            *done = true;
            return exchange->reply(413, R"({"error":"Requête trop grande."})");
        }
        // With the blank line at 100 and a length of 50, 154 bytes are needed. Until then the pass
        // ends here and the head is parsed again when more arrives.
        if (buffer->size() - (end + 4) < length) return;
        in.body = buffer->mid(end + 4, static_cast<int>(length));
        *done = true;
        buffer->clear();
        handler_(in, exchange);
    });
}

} // namespace velkora::testapi
