// The session socket of the kind this build makes (and, on Linux, its
// poller), against real servers on loopback.

#include "DeafSign.h"
#include "Localhost.h"
#include "base/SocketState.h"
#include "delivery/SignSocket.h"
#if defined(VANTREL_PORTABLE_SOCKETS)
#include "delivery/portable/TcpSignSocket.h"
#else
#include "delivery/epoll/PollSignSocket.h"
#include "delivery/epoll/SocketPoller.h"
#endif

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace vantrel;

namespace {

using State = QAbstractSocket::SocketState;

// A server that hands out the accepted connection.
struct Peer {
    QTcpServer server;
    QTcpSocket *socket = nullptr;

    bool listen(const QString &address, quint16 port = 2000)
    {
        return server.listen(QHostAddress(address), port);
    }
    bool accept()
    {
        if (!socket && !QTest::qWaitFor([this] { return server.hasPendingConnections(); }, 5000))
            return false;
        if (!socket)
            socket = server.nextPendingConnection();
        return socket != nullptr;
    }
};

// One socket of the kind this build makes, and what it leaves watched.
struct Made {
#if defined(VANTREL_PORTABLE_SOCKETS)
    std::unique_ptr<SignSocket> owned = std::make_unique<TcpSignSocket>();
    // QTcpSocket watches its own descriptor while a session is open.
    int watchCount() const
    {
        return owned->state() == QAbstractSocket::UnconnectedState ? 0 : 1;
    }
#else
    SocketPoller poller;
    std::unique_ptr<SignSocket> owned = std::make_unique<PollSignSocket>(poller);
    int watchCount() const
    {
        return poller.watchCount();
    }
#endif
    SignSocket &socket = *owned;
};

// A socket connected to a server of its own.
struct Session {
    Peer peer;
    Made made;
    SignSocket &socket = made.socket;

    bool open(const QString &address)
    {
        if (!peer.listen(address))
            return false;
        socket.connectToHost(address, 2000);
        return peer.accept()
            && QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000);
    }
};

// Everything the socket reported, in order.
struct Events {
    QStringList list;
    explicit Events(SignSocket &s)
    {
        QObject::connect(&s, &SignSocket::stateChanged, &s,
                         [this](State state) { list << QStringLiteral("state %1").arg(int(state)); });
        QObject::connect(&s, &SignSocket::hostFound, &s, [this] { list << QStringLiteral("hostFound"); });
        QObject::connect(&s, &SignSocket::connected, &s, [this] { list << QStringLiteral("connected"); });
        QObject::connect(&s, &SignSocket::disconnected, &s,
                         [this] { list << QStringLiteral("disconnected"); });
        QObject::connect(&s, &SignSocket::errorOccurred, &s, [this](QAbstractSocket::SocketError e) {
            list << QStringLiteral("error %1").arg(int(e));
        });
        QObject::connect(&s, &SignSocket::readyRead, &s,
                         [this, &s] { list << QStringLiteral("read ") + QString::fromLatin1(s.readAll()); });
    }
};

// Bytes that show where a piece went missing: A to Z over and over.
QByteArray letters(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('A' + i % 26);
    return bytes;
}

// Reads until as much as expected arrived; true when it is exactly that.
bool receivesExactly(QTcpSocket &reader, const QByteArray &expected)
{
    QByteArray got;
    const bool enough = QTest::qWaitFor(
        [&] {
            got += reader.readAll();
            return got.size() >= expected.size();
        },
        20000);
    return enough && got == expected;
}

int shownValue(const SignSocket &s)
{
    return SocketState::fromSocket(s.state(), s.error(), s.hostResolved());
}

} // namespace

class TestDeliverySocket : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void makerMakesThisKind();
    void connectsAndSends();
    void hostNameResolved();
    void connectAndWrite_data();
    void connectAndWrite();
    void connectionFails_data();
    void connectionFails();
    void replyPiecesThenPeerCloses();
    void replyAndCloseAtOnce();
    void writeOnlyWhenConnected();
    void largeWriteIsDeliveredWhole();
    void pendingConnectAborted();
    void abortFromHandlerEndsSession();
    void reconnectAfterPeerClosed();
    void addressFormsReadAsQtReadsThem_data();
    void addressFormsReadAsQtReadsThem();
#if !defined(VANTREL_PORTABLE_SOCKETS)
    void pollerDropsForgottenWatches();
    void putOffWatchesMissNothing();
    void idlePollerIsNotLookedAt();
#endif
};

// The test is built once per kind; the program's maker must be the one of its kind
// (the link chooses it), or every other delivery test of the kind tests the other.
void TestDeliverySocket::makerMakesThisKind()
{
    SignSocketMaker maker;
    std::unique_ptr<SignSocket> socket(maker.create());
#if defined(VANTREL_PORTABLE_SOCKETS)
    QCOMPARE(SignSocketMaker::kind(), "QTcpSocket");
    QVERIFY(qobject_cast<TcpSignSocket *>(socket.get()));
#else
    QCOMPARE(SignSocketMaker::kind(), "epoll");
    QVERIFY(qobject_cast<PollSignSocket *>(socket.get()));
#endif
}

void TestDeliverySocket::connectsAndSends()
{
    Peer peer;
    QVERIFY(peer.listen(QStringLiteral("127.0.5.1")));
    Made made;
    SignSocket &s = made.socket;
    Events events(s);

    s.connectToHost(QStringLiteral("127.0.5.1"), 2000);
    QTRY_COMPARE(s.state(), QAbstractSocket::ConnectedState);
    QCOMPARE(events.list, QStringList({ "state 1", "hostFound", "state 2", "state 3", "connected" }));
    QCOMPARE(s.peerAddress(), QHostAddress(QStringLiteral("127.0.5.1")));
    QCOMPARE(s.peerText(), QStringLiteral("127.0.5.1"));
    QCOMPARE(s.error(), QAbstractSocket::UnknownSocketError);
    QCOMPARE(shownValue(s), 7);

    QCOMPARE(s.write("<ID01><PA>HELLO\r\n"), qint64(17));
    QVERIFY(s.flush());
    QVERIFY(peer.accept());
    QTRY_COMPARE(peer.socket->bytesAvailable(), qint64(17));
    QCOMPARE(peer.socket->readAll(), QByteArray("<ID01><PA>HELLO\r\n"));

    s.abort();
    QCOMPARE(s.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(events.list.mid(5), QStringList({ "state 0", "disconnected" }));
    QVERIFY(s.peerAddress().isNull());
    QCOMPARE(shownValue(s), 0);
    QTRY_COMPARE(peer.socket->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(made.watchCount(), 0);
}

void TestDeliverySocket::hostNameResolved()
{
    const QString noLocalhost = test::localhostProblem();
    QVERIFY2(noLocalhost.isEmpty(), qPrintable(noLocalhost));
    Peer peer;
    QVERIFY(peer.listen(QStringLiteral("127.0.0.1"), 0));
    Made made;
    SignSocket &s = made.socket;
    QList<int> shown;
    connect(&s, &SignSocket::stateChanged, this, [&] { shown << shownValue(s); });
    connect(&s, &SignSocket::hostFound, this, [&] { shown << shownValue(s); });

    s.connectToHost(QStringLiteral("localhost"), peer.server.serverPort());
    // The name is looked up without blocking.
    QCOMPARE(s.state(), QAbstractSocket::HostLookupState);
    QTRY_COMPARE(s.state(), QAbstractSocket::ConnectedState);
    QCOMPARE(shown, QList<int>({ 4, 5, 6, 7 }));
    QVERIFY(peer.accept());
}

void TestDeliverySocket::connectAndWrite_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("sign"); // "listens", "deaf" or "none"
    QTest::addColumn<int>("size");
    QTest::newRow("made at once") << "127.0.5.10"
                                  << "listens" << 17;
    QTest::newRow("more than the system takes at once") << "127.0.5.11"
                                                        << "listens" << 16 * 1024 * 1024;
    QTest::newRow("no bytes") << "127.0.5.12"
                              << "listens" << 0;
    QTest::newRow("refused") << "127.0.5.13"
                             << "none" << 17;
    QTest::newRow("handshake not through") << "127.0.5.14"
                                           << "deaf" << 17;
}

// Bytes given to the connect go out only with a connection made before it
// returns; otherwise nothing of them is sent or kept.
void TestDeliverySocket::connectAndWrite()
{
    QFETCH(QString, host);
    QFETCH(QString, sign);
    QFETCH(int, size);
    Peer peer;
    std::unique_ptr<test::DeafSign> deaf;
    if (sign == QLatin1String("listens"))
        QVERIFY(peer.listen(host));
    if (sign == QLatin1String("deaf")) {
        deaf = std::make_unique<test::DeafSign>(host.toLatin1().constData());
        QVERIFY(deaf->isOk());
    }
    const QByteArray bytes = letters(size);
    Made made;
    SignSocket &s = made.socket;
    Events events(s);

    const bool taken = s.connectAndWrite(host, 2000, bytes);
    const bool atOnce = qstrcmp(SignSocketMaker::kind(), "epoll") == 0;
    QCOMPARE(taken, atOnce && sign == QLatin1String("listens") && size > 0);
    if (sign == QLatin1String("none")) {
        QTRY_COMPARE(s.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(s.error(), QAbstractSocket::ConnectionRefusedError);
        QVERIFY(!events.list.contains(QStringLiteral("connected")));
        QCOMPARE(made.watchCount(), 0);
        return;
    }
    if (sign == QLatin1String("deaf")) {
        QCOMPARE(s.state(), QAbstractSocket::ConnectingState);
        QCOMPARE(s.bytesToWrite(), qint64(0));
        s.abort();
        return;
    }
    QTRY_COMPARE(s.state(), QAbstractSocket::ConnectedState);
    QCOMPARE(events.list, QStringList({ "state 1", "hostFound", "state 2", "state 3", "connected" }));
    QVERIFY(peer.accept());
    if (!taken) {
        QTest::qWait(50);
        QCOMPARE(peer.socket->bytesAvailable(), qint64(0));
        return;
    }
    QVERIFY(receivesExactly(*peer.socket, bytes));
    QCOMPARE(s.bytesToWrite(), qint64(0));
    // What follows comes after them.
    QCOMPARE(s.write("<ID01>"), qint64(6));
    QTRY_COMPARE(peer.socket->bytesAvailable(), qint64(6));
    QCOMPARE(peer.socket->readAll(), QByteArray("<ID01>"));
}

void TestDeliverySocket::connectionFails_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QAbstractSocket::SocketError>("error");
    // Nothing listens on 127.0.5.9.
    QTest::newRow("refused") << QStringLiteral("127.0.5.9") << QAbstractSocket::ConnectionRefusedError;
    QTest::newRow("unknown name") << QStringLiteral("no-such-sign.invalid")
                                  << QAbstractSocket::HostNotFoundError;
    QTest::newRow("empty address") << QString() << QAbstractSocket::HostNotFoundError;
}

void TestDeliverySocket::connectionFails()
{
    QFETCH(QString, host);
    QFETCH(QAbstractSocket::SocketError, error);
    Made made;
    SignSocket &s = made.socket;
    Events events(s);

    s.connectToHost(host, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(s.state(), QAbstractSocket::UnconnectedState, 10000);
    QCOMPARE(s.error(), error);
    QCOMPARE(shownValue(s), 9);
    QVERIFY(events.list.contains(QStringLiteral("error %1").arg(int(error))));
    QVERIFY(!events.list.contains(QStringLiteral("connected")));
    QCOMPARE(s.write("x"), qint64(-1));
    QCOMPARE(made.watchCount(), 0);
    // Ending the failed session clears what it reported.
    s.abort();
    QCOMPARE(s.error(), QAbstractSocket::UnknownSocketError);
    QCOMPARE(shownValue(s), 0);
}

void TestDeliverySocket::replyPiecesThenPeerCloses()
{
    Session session;
    QVERIFY(session.open(QStringLiteral("127.0.5.2")));
    SignSocket &s = session.socket;
    Peer &peer = session.peer;
    Events events(s);

    peer.socket->write("O");
    peer.socket->flush();
    QTRY_COMPARE(events.list, QStringList({ "read O" }));
    peer.socket->write("K");
    peer.socket->flush();
    QTRY_COMPARE(events.list, QStringList({ "read O", "read K" }));
    peer.socket->disconnectFromHost();
    QTRY_COMPARE(s.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(events.list.mid(2), QStringList({ "state 0", "error 1", "disconnected" }));
    QCOMPARE(s.error(), QAbstractSocket::RemoteHostClosedError);
    QCOMPARE(shownValue(s), 8);
}

void TestDeliverySocket::replyAndCloseAtOnce()
{
    Session session;
    QVERIFY(session.open(QStringLiteral("127.0.5.3")));
    SignSocket &s = session.socket;
    Peer &peer = session.peer;
    QList<State> statesAtRead;
    connect(&s, &SignSocket::readyRead, this, [&] { statesAtRead << s.state(); });

    peer.socket->write("OK");
    peer.socket->disconnectFromHost();
    QTRY_COMPARE(s.state(), QAbstractSocket::UnconnectedState);
    // The reply is handed over while the session still counts as connected,
    // and stays readable after the end.
    QCOMPARE(statesAtRead, QList<State>({ QAbstractSocket::ConnectedState }));
    QCOMPARE(s.readAll(), QByteArray("OK"));
    QCOMPARE(shownValue(s), 8);
}

void TestDeliverySocket::writeOnlyWhenConnected()
{
    test::DeafSign deaf("127.0.5.4");
    QVERIFY(deaf.isOk());
    Made made;
    SignSocket &s = made.socket;
    QCOMPARE(s.write("x"), qint64(-1));
    s.connectToHost(QStringLiteral("127.0.5.4"), 2000);
    QCOMPARE(s.state(), QAbstractSocket::ConnectingState);
    QCOMPARE(s.write("<ID01><PA>X"), qint64(-1));
    QCOMPARE(s.bytesToWrite(), qint64(0));
}

void TestDeliverySocket::largeWriteIsDeliveredWhole()
{
    Session session;
    QVERIFY(session.open(QStringLiteral("127.0.5.5")));
    SignSocket &s = session.socket;
    Peer &peer = session.peer;

    // More than the system takes at once while the peer reads nothing.
    const QByteArray big = letters(16 * 1024 * 1024);
    QCOMPARE(s.write(big), qint64(big.size()));
    QVERIFY(s.bytesToWrite() > 0);
    QVERIFY(!s.flush());

    QVERIFY(receivesExactly(*peer.socket, big));
    QCOMPARE(s.bytesToWrite(), qint64(0));
    QCOMPARE(s.state(), QAbstractSocket::ConnectedState);
}

void TestDeliverySocket::pendingConnectAborted()
{
    test::DeafSign deaf("127.0.5.6");
    QVERIFY(deaf.isOk());
    Made made;
    SignSocket &s = made.socket;
    Events events(s);
    s.connectToHost(QStringLiteral("127.0.5.6"), 2000);
    QTest::qWait(100);
    QCOMPARE(s.state(), QAbstractSocket::ConnectingState);
    QCOMPARE(shownValue(s), 6);
    QCOMPARE(made.watchCount(), 1);

    s.abort();
    QCOMPARE(s.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(made.watchCount(), 0);
    const QStringList seen = events.list;
    QCOMPARE(seen.last(), QStringLiteral("state 0"));
    QTest::qWait(100);
    QCOMPARE(events.list, seen);
}

void TestDeliverySocket::abortFromHandlerEndsSession()
{
    Peer peer;
    QVERIFY(peer.listen(QStringLiteral("127.0.5.7")));
    Made made;
    SignSocket &s = made.socket;
    Events events(s);
    connect(&s, &SignSocket::stateChanged, this, [&](State state) {
        if (state == QAbstractSocket::ConnectedState)
            s.abort();
    });
    s.connectToHost(QStringLiteral("127.0.5.7"), 2000);
    QTRY_VERIFY(events.list.contains(QStringLiteral("state 3")));
    QTest::qWait(50);
    // The ended session reports nothing more.
    QVERIFY(!events.list.contains(QStringLiteral("connected")));
    QCOMPARE(s.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(made.watchCount(), 0);
}

void TestDeliverySocket::reconnectAfterPeerClosed()
{
    Session session;
    QVERIFY(session.open(QStringLiteral("127.0.5.8")));
    SignSocket &s = session.socket;
    Peer &peer = session.peer;
    peer.socket->write("Resend");
    peer.socket->disconnectFromHost();
    QTRY_COMPARE(s.error(), QAbstractSocket::RemoteHostClosedError);
    peer.socket = nullptr;

    // A new session starts clean: nothing of the old reply or error.
    s.connectToHost(QStringLiteral("127.0.5.8"), 2000);
    QTRY_COMPARE(s.state(), QAbstractSocket::ConnectedState);
    QCOMPARE(s.error(), QAbstractSocket::UnknownSocketError);
    QCOMPARE(s.bytesAvailable(), qint64(0));
    QVERIFY(peer.accept());
    QCOMPARE(s.write("again"), qint64(5));
    QTRY_COMPARE(peer.socket->bytesAvailable(), qint64(5));
    QCOMPARE(peer.socket->readAll(), QByteArray("again"));
}

void TestDeliverySocket::addressFormsReadAsQtReadsThem_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("dotted quad") << QStringLiteral("127.0.5.1");
    QTest::newRow("leading zeros") << QStringLiteral("127.000.005.001");
    QTest::newRow("mapped into IPv6") << QStringLiteral("::ffff:127.0.5.1");
}

// The address a session names in the log is the one Qt would write, however
// the list spells it, and a socket that moves on to another sign names that one.
void TestDeliverySocket::addressFormsReadAsQtReadsThem()
{
    QFETCH(QString, host);
    Peer first, second;
    QVERIFY(first.listen(QStringLiteral("127.0.5.1")));
    QVERIFY(second.listen(QStringLiteral("127.0.5.2")));
    Made made;
    SignSocket &s = made.socket;
    const QString expected = QHostAddress(host).toString();
    QVERIFY(!expected.isEmpty());
    for (const QString &address : { host, QStringLiteral("127.0.5.2"), host }) {
        s.connectToHost(address, 2000);
        QTRY_COMPARE(s.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(s.peerText(), address == host ? expected : address);
        s.abort();
    }
}

#if !defined(VANTREL_PORTABLE_SOCKETS)
namespace {

// A pipe's reading end under a poller: counts what it hears and takes one byte each time.
struct PipeWatcher : SocketPoller::Client {
    int fds[2] = { -1, -1 };
    int events = 0;
    int lost = 0;
    void socketEvent(quint32) override
    {
        ++events;
        char c;
        (void)::read(fds[0], &c, 1);
    }
    void watchLost() override { ++lost; }
};

} // namespace

void TestDeliverySocket::pollerDropsForgottenWatches()
{
    // Two ready pipes; whichever is handled first ends the other's watch and
    // closes it, and the other then hears nothing.
    struct Reader : SocketPoller::Client {
        SocketPoller *poller = nullptr;
        Reader *other = nullptr;
        quint64 key = 0;
        int fds[2] = { -1, -1 };
        int calls = 0;
        void watchLost() override { key = 0; }
        void socketEvent(quint32) override
        {
            ++calls;
            char c;
            (void)::read(fds[0], &c, 1);
            if (other->key != 0) {
                poller->forget(other->key, other->fds[0]);
                ::close(other->fds[0]);
                other->key = 0;
            }
        }
    };
    SocketPoller poller;
    QVERIFY(poller.isValid());
    Reader a, b;
    for (Reader *r : { &a, &b }) {
        QCOMPARE(::pipe2(r->fds, O_NONBLOCK | O_CLOEXEC), 0);
        r->poller = &poller;
        r->key = poller.watch(r->fds[0], SocketPoller::Readable, r);
        QVERIFY(r->key != 0);
        QCOMPARE(::write(r->fds[1], "x", 1), ssize_t(1));
    }
    a.other = &b;
    b.other = &a;
    QTRY_COMPARE(a.calls + b.calls, 1);
    QTest::qWait(50);
    QCOMPARE(a.calls + b.calls, 1);
    QCOMPARE(poller.watchCount(), 1);
    for (Reader *r : { &a, &b }) {
        if (r->key != 0) {
            poller.forget(r->key, r->fds[0]);
            ::close(r->fds[0]);
        }
        ::close(r->fds[1]);
    }
    QCOMPARE(poller.watchCount(), 0);
}

// A watch for reading starts only once the event loop runs: what arrived
// before is reported in that same pass, a watch forgotten before it started
// never reports, and one that cannot start says so.
void TestDeliverySocket::putOffWatchesMissNothing()
{
    SocketPoller poller;
    PipeWatcher early, forgotten, notOpen;
    for (PipeWatcher *w : { &early, &forgotten })
        QCOMPARE(::pipe2(w->fds, O_NONBLOCK | O_CLOEXEC), 0);

    QCOMPARE(::write(early.fds[1], "x", 1), ssize_t(1));
    QVERIFY(poller.watch(early.fds[0], SocketPoller::Readable, &early) != 0);
    const quint64 forgottenKey = poller.watch(forgotten.fds[0], SocketPoller::Readable, &forgotten);
    QVERIFY(forgottenKey != 0);
    QCOMPARE(::write(forgotten.fds[1], "x", 1), ssize_t(1));
    poller.forget(forgottenKey, forgotten.fds[0]);
    // No process here has that many descriptors open.
    QVERIFY(poller.watch(1 << 20, SocketPoller::Readable, &notOpen) != 0);
    QCOMPARE(poller.watchCount(), 2);

    // What came before the watch started is taken in the pass that starts it.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(early.events, 1);
    QTest::qWait(50);
    QCOMPARE(forgotten.events, 0);
    QCOMPARE(notOpen.events, 0);
    QCOMPARE(notOpen.lost, 1);
    QCOMPARE(early.lost, 0);
    QCOMPARE(poller.watchCount(), 1);
    for (PipeWatcher *w : { &early, &forgotten })
        for (const int fd : w->fds)
            ::close(fd);
}

// With no socket in the set the event loop leaves the poller out, and a
// watch that comes later is heard again.
void TestDeliverySocket::idlePollerIsNotLookedAt()
{
    SocketPoller poller;
    QVERIFY(!poller.isListening());
    PipeWatcher w;
    QCOMPARE(::pipe2(w.fds, O_NONBLOCK | O_CLOEXEC), 0);
    for (int round = 1; round <= 2; ++round) {
        const quint64 key = poller.watch(w.fds[0], SocketPoller::Readable, &w);
        QVERIFY(key != 0);
        QCoreApplication::sendPostedEvents();
        QVERIFY(poller.isListening());
        QCOMPARE(::write(w.fds[1], "x", 1), ssize_t(1));
        QTRY_COMPARE(w.events, round);
        poller.forget(key, w.fds[0]);
        QVERIFY(!poller.isListening());
    }
    // A watch for writing is in the set at once.
    const quint64 key = poller.watch(w.fds[1], SocketPoller::Writable, &w);
    QVERIFY(key != 0);
    QVERIFY(poller.isListening());
    poller.forget(key, w.fds[1]);
    QVERIFY(!poller.isListening());
    for (const int fd : w.fds)
        ::close(fd);
}
#endif

QTEST_GUILESS_MAIN(TestDeliverySocket)
#include "tst_delivery_socket.moc"
