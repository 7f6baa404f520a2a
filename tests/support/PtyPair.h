#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Skips the test when this machine lacks socat; a pair that does not come up
// where socat is there is a failure, not a reason to skip.
#define REQUIRE_PTY(pair)                                                                                    \
    do {                                                                                                     \
        if (!vantrel::test::PtyPair::missingTool().isEmpty())                                                \
            QSKIP(qPrintable(vantrel::test::PtyPair::missingTool()));                                        \
        QVERIFY2((pair).problem().isEmpty(), qPrintable((pair).problem()));                                  \
    } while (false)

// For initTestCase of a test whose every case plays on a pty pair: skips it all
// at once, saying what to install.
#define SKIP_ALL_WITHOUT_PTY()                                                                               \
    do {                                                                                                     \
        if (!vantrel::test::PtyPair::missingTool().isEmpty())                                                \
            QSKIP(qPrintable(vantrel::test::PtyPair::missingTool()));                                        \
    } while (false)

namespace vantrel::test {

// Two pseudo-terminals joined by socat, like two machines on a null-modem
// cable: the program opens port(), the test plays the far end on the peer.
// The pair lives as long as the object; socat is ended by it.
class PtyPair final {
public:
    PtyPair();
    ~PtyPair();
    Q_DISABLE_COPY_MOVE(PtyPair)

    // Empty when this machine can make pairs; otherwise what to install.
    static QString missingTool();
    // Empty when the pair is up; otherwise why not.
    QString problem() const { return m_problem; }
    QString portPath() const;

    // The device goes away: socat ends, both ptys vanish with their paths.
    void unplug();
    // A new pair comes up at the same paths, as a device plugged in again.
    // False (and problem() says why) when it does not.
    bool replug();

    // The far end sends; true when all was written. The bytes are then on
    // their way through socat, not yet on the port's line: see settle().
    bool send(const QByteArray &bytes);
    // Waits in real time (no events run) until all that send() gave the far end
    // since the last settle is on the port's line. Programs on virtual time must
    // not move it before: socat is a process of its own, and a few milliseconds
    // of its lag are seconds of a clock stepped without real waits. Events that
    // let the program read meanwhile would empty the line it waits on. False on
    // time-out.
    bool settle(int timeoutMs = 5000);
    bool hasUnsettled() const { return m_unsettled > 0; }
    // Stops the cable: what the far end sends stays in transit until let go.
    // Thread-safe, so a helper thread can play a slow cable.
    void holdTransit(bool held);
    // Waits in real time (no events run) until the port's line holds `count`
    // bytes not yet taken by the program. False on time-out.
    bool waitLineHolds(int count, int timeoutMs = 5000) const;
    int lineHolds() const;
    // What reached the far end so far, without waiting.
    QByteArray takeReceived();
    // Waits in real time until at least `count` bytes reached the far end.
    QByteArray receive(int count, int timeoutMs = 5000);

private:
    void plug();

    QTemporaryDir m_dir;
    QProcess m_socat;
    int m_peerFd = -1;
    // Held open so the port side stays up when the program closes its port.
    int m_keeperFd = -1;
    QString m_problem;
    QByteArray m_received;
    // Sent and not yet settled, and what the line held before the first of it.
    int m_unsettled = 0;
    int m_lineBefore = 0;
};

} // namespace vantrel::test
