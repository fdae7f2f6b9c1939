/*
 * Everything runs in signal handlers on the event loop, so a test must keep that loop turning to
 * get an answer. Each connection goes to serve(), which gathers bytes until a request is complete,
 * appends it to `requests` and passes it to `handler`; answer() then carries out the Reply, at
 * once or after its delay. Set `handler` before the request it is meant for arrives.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 standing in for an outside service:
// it records every request and answers each from `handler`. Besides whole
// replies it can hold a request unanswered, drip a body that never ends,
// pour out a body larger than any bound, or drop the connection.
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

class HttpStandIn {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // The first match wins, whatever its case. An absent header and one with an empty value
        // both give an empty result; hasHeader() tells them apart.
        QByteArray header(const QByteArray &name) const
        {
            for (const auto &h : headers)
                if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                    return h.second;
            return {};
        }
        bool hasHeader(const QByteArray &name) const
        {
            for (const auto &h : headers)
                if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        }
    };
    struct Reply {
        enum class Mode { whole, hold, drip, flood, drop };
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        Mode mode = Mode::whole;
        int delayMs = 0; // before anything is sent back

        Reply() = default;
        Reply(int status, QByteArray body) : status(status), body(std::move(body)) {}
    };

    std::function<Reply(const Request &)> handler = [](const Request &) { return Reply{}; };
    QList<Request> requests;

    HttpStandIn()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                serve(s);
        });
    }
    ~HttpStandIn()
    {
        // abort() closes without waiting for unsent data, so a held or flooded connection cannot
        // delay the end of a test. Sockets already deleted read as null here.
        for (const auto &s : m_sockets)
            if (s)
                s->abort();
    }

    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString &path = {}) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
    }
    qsizetype open() const
    {
        qsizetype n = 0;
        // Closed sockets stay in the list but are not counted, so a test can see a client give up
        // on a held request.
        for (const auto &s : m_sockets)
            n += (s && s->state() == QAbstractSocket::ConnectedState) ? 1 : 0;
        return n;
    }

    static QByteArray reason(int status)
    {
        switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 401: return "Unauthorized";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        default: return "Status";
        }
    }

private:
    void serve(QTcpSocket *socket)
    {
        m_sockets.append(socket);
        socket->setParent(&m_server);
        // One buffer per connection, kept alive by the lambda that captures it.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            // A request may arrive in pieces: until it is whole, each readyRead returns early and
            // the next one parses again from the start.
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request r;
            // Splitting at '\n' leaves a '\r' on the lines, which trimmed() removes.
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            r.path = first.value(1);
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon < 0)
                    continue;
                r.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
                if (line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
                    length = line.mid(colon + 1).trimmed().toLongLong();
            }
            // The 4 is the blank line's "\r\n\r\n": with `end` at 40 and a length of 5, 49 bytes
            // are needed.
            if (buffer->size() < end + 4 + length)
                return;
            r.body = buffer->mid(end + 4, length);
            buffer->clear();
            // Recorded before the handler runs, so a handler that looks at `requests` finds the
            // current one last.
            requests.append(r);
            const Reply reply = handler(r);
            if (reply.delayMs <= 0)
                return answer(socket, reply);
            QPointer<QTcpSocket> guard(socket);
            // With the socket as context, the delayed answer is dropped if the socket is deleted
            // first.
            QTimer::singleShot(reply.delayMs, socket, [this, guard, reply] {
                if (guard)
                    answer(guard, reply);
            });
        });
    }

    void answer(QTcpSocket *socket, const Reply &reply)
    {
        using M = Reply::Mode;
        if (reply.mode == M::hold)
            return;
        if (reply.mode == M::drop) {
            socket->abort();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
        for (const auto &h : reply.headers)
            head += h.first + ": " + h.second + "\r\n";
        if (reply.mode == M::whole) {
            head += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(reply.body.size())
                + "\r\nConnection: close\r\n\r\n";
            socket->write(head + reply.body);
            // Closes only once the pending bytes are written, so the reply arrives whole.
            socket->disconnectFromHost();
            return;
        }
        // drip: one byte every 20 ms, for ever; flood: 8 MiB at once, in
        // chunks and with no length announced, and no end.
        head += "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
        socket->write(head);
        if (reply.mode == M::flood) {
            const QByteArray chunk(65536, ' ');
            // Chunk sizes are in hexadecimal: 65536 goes out as "10000". No zero-size chunk
            // follows, so the client never sees the body finish.
            for (int i = 0; i < 128; ++i)
                socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
            return;
        }
        // The socket owns the timer, so the drip stops with it at the latest.
        auto *timer = new QTimer(socket);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, socket, [socket] {
            if (socket->state() == QAbstractSocket::ConnectedState)
                socket->write("1\r\n \r\n");
        });
        timer->start();
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
};
