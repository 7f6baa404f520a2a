/*
 * Implements SignSocket on a raw non-blocking descriptor that is registered with the shared
 * SocketPoller. A session runs connectAndWrite, then lookUp (a literal address is used at once,
 * anything else goes to an asynchronous QHostInfo lookup), then connectToNextAddress, which tries
 * each address in turn until one connects. socketEvent carries an unfinished connect on to
 * testConnection and, once the socket is connected, drives sendQueued and readIncoming; fail and
 * abort end the session. m_session is bumped at every start and abort. Each step checks it again
 * after emitting a signal, because a handler may have ended or restarted the socket.
 */
#include "delivery/epoll/PollSignSocket.h"

#include <QHostInfo>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantrel {

namespace {

// Maps an errno from connect, send or recv to the nearest QAbstractSocket error; EMFILE, for
// example, becomes SocketResourceError.
QAbstractSocket::SocketError errorFromErrno(int code)
{
    switch (code) {
    case ECONNREFUSED:
        return QAbstractSocket::ConnectionRefusedError;
    case ECONNRESET:
    case EPIPE:
        return QAbstractSocket::RemoteHostClosedError;
    case ETIMEDOUT:
        return QAbstractSocket::SocketTimeoutError;
    case EACCES:
    case EPERM:
        return QAbstractSocket::SocketAccessError;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return QAbstractSocket::SocketResourceError;
    case EADDRNOTAVAIL:
        return QAbstractSocket::SocketAddressNotAvailableError;
    case EAFNOSUPPORT:
    case EPROTONOSUPPORT:
        return QAbstractSocket::UnsupportedSocketOperationError;
    default:
        // Never "unknown": that value means no failure.
        return QAbstractSocket::NetworkError;
    }
}

// The system's form of an address; false for anything but IPv4 and IPv6.
bool toSockAddr(const QHostAddress &address, quint16 port, sockaddr_storage &storage, socklen_t &length)
{
    storage = sockaddr_storage {};
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    if (ok) {
        auto *in = reinterpret_cast<sockaddr_in *>(&storage);
        in->sin_family = AF_INET;
        // Qt gives the port and the address in host order; htons and htonl turn them into network
        // order.
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(v4);
        length = sizeof(sockaddr_in);
        return true;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        static_assert(sizeof bytes.c == sizeof in6->sin6_addr.s6_addr);
        std::copy(std::begin(bytes.c), std::end(bytes.c), std::begin(in6->sin6_addr.s6_addr));
        in6->sin6_scope_id = address.scopeId().toUInt();
        length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

} // namespace

// Sign addresses are nearly always dotted quads: those are read here at
// once, and are already in the form the log shows. Anything else is Qt's.
PollSignSocket::Literal PollSignSocket::readLiteral(const QString &host)
{
    Literal literal { host, QHostAddress(), QString() };
    char text[INET_ADDRSTRLEN];
    in_addr v4 {};
    if (host.size() < qsizetype(sizeof text)
        && std::all_of(host.cbegin(), host.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        std::transform(host.cbegin(), host.cend(), text,
                       [](QChar c) { return static_cast<char>(c.unicode()); });
        text[host.size()] = '\0';
        // Takes four decimal parts without leading zeros only: the text is what toString() gives.
        if (::inet_pton(AF_INET, text, &v4) == 1) {
            literal.address = QHostAddress(ntohl(v4.s_addr));
            literal.text = host;
            return literal;
        }
    }
    // Other forms, IPv6 among them, go to QHostAddress, and the log text becomes that address's
    // canonical string; a host name leaves the address null, so lookUp() resolves it.
    if (literal.address.setAddress(host))
        literal.text = literal.address.toString();
    return literal;
}

PollSignSocket::PollSignSocket(SocketPoller &poller, QObject *parent)
    : SignSocket(parent)
    , m_poller(poller)
{
}

PollSignSocket::~PollSignSocket()
{
    // A lookup still under way is cancelled and the descriptor leaves the poller before it is
    // closed; no signal is emitted here.
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
    closeDescriptor();
}

bool PollSignSocket::setState(QAbstractSocket::SocketState state)
{
    // Handlers may start or end a session of this socket; the caller goes on
    // only while its own session is still the one under way.
    // Only a change is told, as QAbstractSocket does: a name with several
    // addresses stays connecting from one attempt to the next.
    if (state == m_state)
        return true;
    // For example, if a stateChanged handler calls abort(), m_session moves on and the false
    // result tells the caller to stop.
    const quint64 session = m_session;
    m_state = state;
    Q_EMIT stateChanged(state);
    return session == m_session;
}

void PollSignSocket::connectToHost(const QString &host, quint16 port)
{
    (void)connectAndWrite(host, port, QByteArray());
}

bool PollSignSocket::connectAndWrite(const QString &host, quint16 port, const QByteArray &firstBytes)
{
    // Whatever is left of an earlier session, including a pending lookup, is ended first. abort()
    // bumps m_session too, and the increment below makes the new session distinct from both.
    if (m_state != QAbstractSocket::UnconnectedState || m_fd >= 0 || m_lookupId >= 0)
        abort();
    ++m_session;
    const quint64 session = m_session;
    // A connection made later, from the event loop, leaves the writing to
    // the caller: they are dropped when this returns.
    m_firstBytes = firstBytes;
    m_error = QAbstractSocket::UnknownSocketError;
    m_connectError = QAbstractSocket::UnknownSocketError;
    m_hostResolved = false;
    m_noDescriptors = false;
    m_port = port;
    m_addresses.clear();
    m_readBuffer.clear();
    m_writeBuffer.clear();
    if (setState(QAbstractSocket::HostLookupState))
        lookUp(host);
    m_firstBytes.clear();
    // True only when this same session connected during the call and sendFirstBytes handed the
    // bytes over; with empty firstBytes, as connectToHost passes, the result is false.
    return session == m_session && m_state == QAbstractSocket::ConnectedState && m_firstBytesSent;
}

void PollSignSocket::lookUp(const QString &host)
{
    const quint64 session = m_session;
    // The parsed literal is cached by host text, so repeated sessions to the same sign parse it
    // only once.
    if (host != m_literal.host)
        m_literal = readLiteral(host);
    if (!m_literal.address.isNull()) {
        m_addresses.append(m_literal.address);
        m_hostResolved = true;
        Q_EMIT hostFound();
        if (session == m_session)
            connectToNextAddress();
        return;
    }
    // The callback carries its session number, so a result that arrives after an abort or a new
    // start is ignored; m_lookupId stays non-negative while the lookup is pending.
    m_lookupId = QHostInfo::lookupHost(host, this, [this, session](const QHostInfo &info) {
        if (session == m_session)
            lookedUp(info);
    });
}

void PollSignSocket::lookedUp(const QHostInfo &info)
{
    m_lookupId = -1;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        fail(QAbstractSocket::HostNotFoundError);
        return;
    }
    m_addresses = info.addresses();
    m_hostResolved = true;
    const quint64 session = m_session;
    Q_EMIT hostFound();
    if (session == m_session)
        connectToNextAddress();
}

void PollSignSocket::connectToNextAddress()
{
    while (!m_addresses.isEmpty()) {
        // Addresses are tried in the order they were resolved; each failure records its reason in
        // m_connectError, and the loop goes on to the next address.
        m_attempt = m_addresses.takeFirst();
        sockaddr_storage storage;
        socklen_t length = 0;
        if (!toSockAddr(m_attempt, m_port, storage, length)) {
            m_connectError = QAbstractSocket::UnsupportedSocketOperationError;
            continue;
        }
        // The first address emits stateChanged for ConnectingState; later attempts stay in that
        // state and emit nothing, because setState skips a state that has not changed.
        m_hostResolved = false;
        if (!setState(QAbstractSocket::ConnectingState))
            return;
        m_fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd < 0) {
            // Once a descriptor shortage is seen it stays recorded for the rest of the session,
            // even if a later address fails for another reason.
            m_noDescriptors = m_noDescriptors || errno == EMFILE || errno == ENFILE;
            m_connectError = errorFromErrno(errno);
            continue;
        }
        int result;
        do {
            result = ::connect(m_fd, reinterpret_cast<const sockaddr *>(&storage), length);
        } while (result != 0 && errno == EINTR);
        if (result == 0) {
            becomeConnected();
            return;
        }
        if (errno == EINPROGRESS) {
            // On a near network the handshake is often through already.
            const int code = pendingConnection();
            if (code == 0) {
                becomeConnected();
                return;
            }
            if (code != EAGAIN) {
                m_connectError = errorFromErrno(code);
                closeDescriptor();
                continue;
            }
            // The connect is still in progress: the poller reports writability when the handshake
            // ends, and socketEvent carries on in testConnection.
            watchFor(SocketPoller::Writable);
            if (m_watchKey == 0) {
                m_connectError = QAbstractSocket::SocketResourceError;
                closeDescriptor();
                continue;
            }
            return;
        }
        m_connectError = errorFromErrno(errno);
        closeDescriptor();
    }
    // Once every address is used up, the last recorded error is reported: a first address refused
    // and a second timed out give SocketTimeoutError. ConnectionRefusedError is used only when no
    // error was recorded.
    fail(m_connectError == QAbstractSocket::UnknownSocketError ? QAbstractSocket::ConnectionRefusedError
                                                               : m_connectError);
}

// 0 once the connection took them (what it did not take is queued), EAGAIN
// while it is still being made, else why it failed.
int PollSignSocket::sendFirstBytes()
{
    ssize_t n;
    do {
        n = ::send(m_fd, m_firstBytes.constData(), static_cast<size_t>(m_firstBytes.size()), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    // EWOULDBLOCK is folded into EAGAIN so that callers test a single code.
    if (n < 0)
        return errno == EWOULDBLOCK ? EAGAIN : errno;
    m_firstBytesSent = true;
    // For example, if send takes 60 of 100 bytes, the last 40 stay in m_writeBuffer and
    // becomeConnected sends them.
    m_writeBuffer = n < m_firstBytes.size() ? m_firstBytes.mid(n) : QByteArray();
    return 0;
}

// 0 once a connection under way is made, EAGAIN while it is still being
// made, else why it failed. With bytes to send, sending them is how to find
// out: one call less than asking first.
int PollSignSocket::pendingConnection()
{
    if (!m_firstBytes.isEmpty())
        return sendFirstBytes();
    pollfd p { m_fd, POLLOUT, 0 };
    // With a zero timeout, a handshake that is not yet through answers EAGAIN instead of waiting.
    if (::poll(&p, 1, 0) != 1)
        return EAGAIN;
    return (p.revents & (POLLERR | POLLHUP)) != 0 ? connectionError() : 0;
}

int PollSignSocket::connectionError()
{
    int code = 0;
    socklen_t length = sizeof code;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &code, &length) != 0)
        code = errno;
    // A failure flagged by the poller but with SO_ERROR 0 is still treated as a refusal, so it
    // never reads as success.
    return code != 0 ? code : ECONNREFUSED;
}

void PollSignSocket::testConnection(bool failed)
{
    const int code = failed ? connectionError() : 0;
    if (code == 0) {
        becomeConnected();
        return;
    }
    m_connectError = errorFromErrno(code);
    closeDescriptor();
    connectToNextAddress();
}

void PollSignSocket::becomeConnected()
{
    // Once connected, the watch moves from writability to readability; if the poller refuses the
    // change, the address is given up like a failed connect.
    watchFor(SocketPoller::Readable);
    if (m_watchKey == 0) {
        // Replies could never be seen: no session.
        m_connectError = QAbstractSocket::SocketResourceError;
        closeDescriptor();
        connectToNextAddress();
        return;
    }
    m_peer = m_attempt;
    // A peer equal to the parsed literal shows the host text as it was given; any other address
    // uses QHostAddress's string.
    m_peerText = m_peer == m_literal.address ? m_literal.text : m_peer.toString();
    const quint64 session = m_session;
    if (!setState(QAbstractSocket::ConnectedState))
        return;
    if (session == m_session)
        Q_EMIT connected();
    // What the connection did not take of its first bytes goes on now.
    if (session == m_session && m_state == QAbstractSocket::ConnectedState && !m_writeBuffer.isEmpty())
        sendQueued();
}

void PollSignSocket::fail(QAbstractSocket::SocketError error)
{
    // The read buffer is kept, so readAll() still returns what arrived before a close or an error.
    const bool wasConnected = m_state == QAbstractSocket::ConnectedState;
    closeDescriptor();
    m_addresses.clear();
    m_hostResolved = false;
    m_writeBuffer.clear();
    // The error is stored before any signal so that handlers reading error() see it. disconnected
    // follows only a session that was connected, and only if no handler started another one.
    m_error = error;
    const quint64 session = m_session;
    if (!setState(QAbstractSocket::UnconnectedState))
        return;
    Q_EMIT errorOccurred(error);
    if (wasConnected && session == m_session)
        Q_EMIT disconnected();
}

void PollSignSocket::watchFor(quint32 events)
{
    if (events == m_watching && m_watchKey != 0)
        return;
    if (m_watchKey == 0) {
        m_watchKey = m_poller.watch(m_fd, events, this);
    } else if (!m_poller.change(m_watchKey, m_fd, events)) {
        m_poller.forget(m_watchKey, m_fd);
        m_watchKey = 0;
    }
    m_watching = m_watchKey != 0 ? events : 0;
}

void PollSignSocket::closeDescriptor()
{
    // The watch is forgotten before the descriptor is closed, while its number still names this
    // socket; a second call finds nothing left to do.
    if (m_watchKey != 0)
        m_poller.forget(m_watchKey, m_fd);
    m_watchKey = 0;
    m_watching = 0;
    m_firstBytesSent = false;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void PollSignSocket::socketEvent(quint32 events)
{
    if (m_fd < 0)
        return;
    if (m_state == QAbstractSocket::ConnectingState) {
        testConnection((events & SocketPoller::Failed) != 0);
        return;
    }
    if (m_state != QAbstractSocket::ConnectedState)
        return;
    const quint64 session = m_session;
    if (events & SocketPoller::Writable)
        sendQueued();
    // sendQueued may fail and close the descriptor, hence the checks. A Failed event also goes to
    // readIncoming, where recv reports the end of the stream or the error.
    if (session == m_session && m_fd >= 0 && (events & (SocketPoller::Readable | SocketPoller::Failed)))
        readIncoming();
}

void PollSignSocket::watchLost()
{
    // The key is cleared before fail is called, so closeDescriptor does not ask the poller to
    // forget it.
    m_watchKey = 0;
    m_watching = 0;
    // Replies could never be seen: the session ends here.
    fail(QAbstractSocket::SocketResourceError);
}

void PollSignSocket::readIncoming()
{
    const qint64 before = m_readBuffer.size();
    int failure = 0;
    bool closed = false;
    // One event reads at most 16 chunks of 4096 bytes, 64 KiB in all; the poller is
    // level-triggered and wakes again for the rest. An EINTR retry uses up a turn.
    char chunk[4096];
    // A sign that floods is read in turns, so it cannot hold up the rest.
    for (int turn = 0; turn < 16; ++turn) {
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            m_readBuffer.append(chunk, static_cast<qsizetype>(n));
            continue;
        }
        // recv returning 0 means the peer closed; EAGAIN only means that everything available was
        // read.
        if (n == 0) {
            closed = true;
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            failure = errno;
        }
        break;
    }
    const quint64 session = m_session;
    // What arrived before the end is handed over first.
    if (m_readBuffer.size() > before)
        Q_EMIT readyRead();
    if (session != m_session)
        return;
    // The end is reported only after readyRead, and only if that signal's handlers left the
    // session running.
    if (closed || failure != 0)
        fail(closed ? QAbstractSocket::RemoteHostClosedError : errorFromErrno(failure));
}

qint64 PollSignSocket::write(const QByteArray &data)
{
    if (m_state != QAbstractSocket::ConnectedState || m_fd < 0)
        return -1;
    // With nothing queued the bytes go out from the caller's array: no copy.
    if (m_writeBuffer.isEmpty())
        m_writeBuffer = data;
    else
        m_writeBuffer.append(data);
    sendQueued();
    return data.size();
}

bool PollSignSocket::flush()
{
    if (m_state == QAbstractSocket::ConnectedState && m_fd >= 0)
        sendQueued();
    return m_writeBuffer.isEmpty();
}

void PollSignSocket::sendQueued()
{
    qsizetype sent = 0;
    int failure = 0;
    while (sent < m_writeBuffer.size()) {
        const ssize_t n = ::send(m_fd, m_writeBuffer.constData() + sent,
                                 static_cast<size_t>(m_writeBuffer.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                failure = errno;
            break;
        }
    }
    if (sent == m_writeBuffer.size())
        m_writeBuffer.clear();
    else if (sent > 0)
        m_writeBuffer.remove(0, sent);
    if (failure != 0) {
        fail(errorFromErrno(failure));
        return;
    }
    // For example, if 8192 of 10000 bytes went out, the remaining 1808 are kept and writability is
    // watched too. Once the queue is empty only readability is watched, so the level-triggered
    // poller does not keep waking for a writable socket with nothing to send.
    watchFor(m_writeBuffer.isEmpty() ? SocketPoller::Readable
                                     : SocketPoller::Readable | SocketPoller::Writable);
}

QByteArray PollSignSocket::readAll()
{
    QByteArray data;
    data.swap(m_readBuffer);
    return data;
}

void PollSignSocket::abort()
{
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    closeDescriptor();
    // Bumping the session tells callers and pending callbacks of the old session to stop.
    ++m_session;
    const bool wasConnected = m_state == QAbstractSocket::ConnectedState;
    const bool changed = m_state != QAbstractSocket::UnconnectedState;
    m_addresses.clear();
    m_readBuffer.clear();
    m_writeBuffer.clear();
    m_peer.clear();
    m_peerText.clear();
    m_error = QAbstractSocket::UnknownSocketError;
    m_hostResolved = false;
    m_noDescriptors = false;
    // A socket that is already unconnected is reset without signals. From HostLookup or
    // Connecting, stateChanged is emitted but disconnected is not.
    if (!changed)
        return;
    const quint64 session = m_session;
    if (!setState(QAbstractSocket::UnconnectedState))
        return;
    if (wasConnected && session == m_session)
        Q_EMIT disconnected();
}

} // namespace vantrel
