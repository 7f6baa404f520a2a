/*
 * Serves a small HTTP status endpoint. handleNewConnection wraps each accepted socket in a
 * Connection, or aborts it past MaxConnections. The Connection buffers bytes until a head ends in
 * an empty line, passes the head to respond, and writes the serialized answer. respond checks the
 * request line and headers, decides keep-alive, refuses other methods and any body, and routes
 * /health, /metrics and / to StatusReport. The server's connection count changes only in
 * Connection's constructor and destructor. Closing takes two steps: stop sending once the answer
 * is out, then drain the client until the idle timer fires again.
 */
#include "app/StatusServer.h"

#include "app/RelayStatus.h"
#include "app/StatusReport.h"
#include "base/Clock.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <cctype>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace vantrel {

namespace {

// The empty line that ends a head; its four bytes are removed along with the head.
const QByteArray headEnd = QByteArrayLiteral("\r\n\r\n");
#ifdef Q_OS_WIN
constexpr int ShutdownSending = SD_SEND;
#else
constexpr int ShutdownSending = SHUT_WR;
#endif

// Codes not listed here get the phrase "Error".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

// The body is the reason phrase and a line feed: 404 gives "Not Found\n", with Content-Length 10.
StatusServer::Response plain(int status, const QByteArray &extraHeaders = {})
{
    return { status, "text/plain; charset=utf-8", reasonPhrase(status) + '\n', extraHeaders };
}

// A header name is a token: letters, digits and a few marks, nothing else.
bool isToken(const QByteArray &text)
{
    // An empty method (from a doubled space) or an empty header name is refused here.
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        const bool mark = QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!(std::isalnum(static_cast<unsigned char>(c)) || mark))
            return false;
    }
    return true;
}

// Content-Length is the body's size even without the body, so HEAD gets the same headers GET
// would. extraHeaders sits before the final CR LF, so each of its lines must end in CR LF.
QByteArray serialize(const StatusServer::Response &response, bool withBody, bool keepAlive)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
        + "\r\nContent-Type: " + response.type + "\r\nContent-Length: "
        + QByteArray::number(response.body.size())
        // A status is never stale from a cache.
        + "\r\nCache-Control: no-store\r\nConnection: " + (keepAlive ? "keep-alive" : "close") + "\r\n"
        + response.extraHeaders + "\r\n";
    if (withBody)
        out += response.body;
    return out;
}

// Half a close: the client reads to the end of the answer and sees the end.
void endSending(QTcpSocket &socket)
{
    ::shutdown(static_cast<int>(socket.socketDescriptor()), ShutdownSending);
}

} // namespace

// One client's connection: reads request heads, answers each, and closes on
// a time limit, an error or the client's wish.
class StatusServer::Connection final : public QObject {
public:
    // Parented to the server, whose destructor deletes it. The socket and the idle timer become
    // its children, so they go with it.
    Connection(StatusServer &server, QTcpSocket *socket, int idleTimeoutMs)
        : QObject(&server)
        , m_server(server)
        , m_socket(socket)
        , m_idle(server.m_clock.createTimer(this))
    {
        m_socket->setParent(this);
        // Bytes past the head limit stay in the kernel, where they cost us nothing.
        m_socket->setReadBufferSize(MaxHeadBytes);
        m_idle->setSingleShot(true);
        m_idle->setInterval(idleTimeoutMs);
        connect(m_idle, &Timer::timeout, this, &Connection::handleTimeout);
        connect(m_socket, &QTcpSocket::readyRead, this, &Connection::handleReadyRead);
        connect(m_socket, &QTcpSocket::disconnected, this, &Connection::finish);
        connect(m_socket, &QTcpSocket::errorOccurred, this, &Connection::finish);
        // Counted here and uncounted in the destructor, so openConnections matches live Connection
        // objects.
        ++m_server.m_connections;
        m_idle->start();
        // Handles bytes that arrived before readyRead was connected.
        handleReadyRead();
    }
    ~Connection() override { --m_server.m_connections; }
    Q_DISABLE_COPY_MOVE(Connection)

private:
    void handleReadyRead()
    {
        // Once closing, the client's bytes are thrown away so its sending can drain instead of
        // causing a reset.
        if (m_closing) {
            m_socket->skip(m_socket->bytesAvailable());
            return;
        }
        m_buffer += m_socket->readAll();
        // Loops so that several pipelined requests arriving in one read are each answered.
        for (;;) {
            const qsizetype end = m_buffer.indexOf(headEnd);
            // No end yet, or an end that lies past the limit. With MaxHeadBytes 4096, an end at
            // 4093 gives 4093 + 4 = 4097, which is refused. With no end and fewer than 4096 bytes
            // buffered, it waits for more.
            if (end < 0 || end + headEnd.size() > MaxHeadBytes) {
                if (m_buffer.size() >= MaxHeadBytes || (end >= 0))
                    answer(plain(431), true, false);
                return;
            }
            const QByteArray head = m_buffer.left(end);
            // Removes the head and its empty line, so the next pass sees the following request.
            m_buffer.remove(0, end + headEnd.size());
            bool keepAlive = false;
            const Response response = m_server.respond(head, &keepAlive);
            // A HEAD request gets the headers alone.
            answer(response, !head.startsWith("HEAD "), keepAlive);
            // answer has already begun closing, and that cleared the buffer, so later pipelined
            // requests are dropped.
            if (!keepAlive)
                return;
            // The next request has its own time from this answer on.
            m_idle->start();
        }
    }

    void answer(const Response &response, bool withBody, bool keepAlive)
    {
        m_socket->write(serialize(response, withBody, keepAlive));
        if (!keepAlive)
            close();
    }

    // Our side ends once the answer is out; what the client still sends is
    // read and dropped until it closes too or the time runs out. (Closing with
    // its bytes unread would reset the connection, which can overtake the answer.)
    void close()
    {
        if (m_closing)
            return;
        m_closing = true;
        // Drops any pipelined heads that came after the last answer.
        m_buffer.clear();
        // Restarted to give the client one more idle period to close; the next timeout aborts.
        m_idle->start();
        // bytesWritten fires as the queue empties, so the shutdown waits for the last byte of the
        // answer.
        connect(m_socket, &QTcpSocket::bytesWritten, this, &Connection::endSendingWhenWritten);
        m_socket->flush();
        // Checked at once as well, for the case where flush already wrote everything.
        endSendingWhenWritten();
    }

    void endSendingWhenWritten()
    {
        // Guarded because bytesWritten can fire many times, and the shutdown must happen only
        // once.
        if (m_sendingEnded || m_socket->bytesToWrite() > 0)
            return;
        m_sendingEnded = true;
        endSending(*m_socket);
    }

    void handleTimeout()
    {
        // The first timeout, while no request is complete, closes without writing any answer.
        if (!m_closing) {
            close();
            return;
        }
        m_socket->abort();
        finish();
    }

    void finish()
    {
        // Several signals and handleTimeout can all reach this, so it runs once. deleteLater is
        // used because it is called from inside socket signal handlers.
        if (m_finished)
            return;
        m_finished = true;
        m_idle->stop();
        deleteLater();
    }

    StatusServer &m_server;
    QTcpSocket *m_socket;
    Timer *m_idle;
    QByteArray m_buffer;
    bool m_closing = false;
    bool m_sendingEnded = false;
    bool m_finished = false;
};

StatusServer::StatusServer(const RelayStatus &status, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_status(status)
    , m_clock(clock)
{
    connect(&m_listener, &QTcpServer::newConnection, this, &StatusServer::handleNewConnection);
}

StatusServer::~StatusServer()
{
    // The connections count themselves out of this object: they go while it is whole.
    m_listener.close();
    // Iterates a copy, because deleting a child removes it from children() during the loop.
    const QObjectList connections = children();
    qDeleteAll(connections);
}

bool StatusServer::listen(const QHostAddress &address, quint16 port)
{
    if (!m_listener.listen(address, port)) {
        // The reason is kept for error() and cleared by a later successful listen.
        m_error = m_listener.errorString();
        return false;
    }
    m_error.clear();
    return true;
}

void StatusServer::handleNewConnection()
{
    // Drains every pending socket, since one signal can cover several connections.
    while (QTcpSocket *socket = m_listener.nextPendingConnection()) {
        if (m_connections >= MaxConnections) {
            // Refused sockets never become Connections, so the count is unchanged.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new Connection(*this, socket, DefaultIdleTimeoutMs);
    }
}

StatusServer::Response StatusServer::respond(const QByteArray &head, bool *keepAlive) const
{
    *keepAlive = false;
    const QList<QByteArray> lines = head.split('\n');
    // Lines still hold their CR; trimmed() removes it here. "GET /health HTTP/1.1" splits into 3
    // parts, while a doubled space gives 4 parts and a 400.
    const QList<QByteArray> request = lines.first().trimmed().split(' ');
    if (request.size() != 3 || !isToken(request.at(0)) || !request.at(1).startsWith('/')
        || (request.at(2) != "HTTP/1.1" && request.at(2) != "HTTP/1.0"))
        return plain(400);
    // HTTP/1.0 closes unless the client asks for keep-alive.
    bool close = request.at(2) == "HTTP/1.0";
    bool body = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).endsWith('\r') ? lines.at(i).chopped(1) : lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.left(colon)))
            return plain(400);
        const QByteArray name = line.left(colon).toLower();
        const QByteArray value = line.mid(colon + 1).trimmed().toLower();
        // The match is on a substring. On 1.1, "close" closes; on 1.0, "keep-alive" keeps the
        // connection open; on 1.0 with no Connection header, it closes.
        if (name == "connection")
            close = value.contains("close") || (close && !value.contains("keep-alive"));
        else if (name == "transfer-encoding" || (name == "content-length" && value != "0"))
            body = true;
    }
    const QByteArray &method = request.at(0);
    // Checked after the headers, so a malformed header gives 400 before 405.
    if (method != "GET" && method != "HEAD")
        return plain(405, "Allow: GET, HEAD\r\n");
    // A body would have to be read to find the next request: none is taken.
    if (body)
        return plain(413);
    *keepAlive = !close;

    QByteArray path = request.at(1);
    // The query is ignored for routing: "/metrics?x=1" is served as "/metrics".
    if (const qsizetype query = path.indexOf('?'); query >= 0)
        path.truncate(query);
    if (path == "/health") {
        const QJsonObject health = StatusReport::healthJson(m_status, m_clock.now());
        // Only Failing gives 503, so a probe can read failure from the status code; Degraded stays
        // 200.
        const int code = StatusReport::health(m_status) == StatusReport::Health::Failing ? 503 : 200;
        return { code, "application/json", QJsonDocument(health).toJson(QJsonDocument::Compact) + '\n', {} };
    }
    if (path == "/metrics") {
        QByteArray text = StatusReport::metrics(m_status, m_process);
        // Extra metric sources run in the order they were added, each called anew on every
        // request.
        for (const auto &more : m_moreMetrics)
            text += more();
        return { 200, "text/plain; version=0.0.4; charset=utf-8", text, {} };
    }
    if (path == "/")
        return { 200, "text/html; charset=utf-8", StatusReport::page(m_status, m_clock.now()), {} };
    return plain(404);
}

} // namespace vantrel
