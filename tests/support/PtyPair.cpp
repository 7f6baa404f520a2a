/*
 * Runs socat as a child process that joins two pseudo-terminals, reachable through links in a
 * temporary folder. Both ends are opened raw and non-blocking: the keeper end only watches the
 * port side, and the peer end is where the test writes and reads. plug() and unplug() bring the
 * pair up and down, and replug() does both at the same paths. send() remembers how many bytes the
 * port side held before the first unsettled write and adds what it wrote. settle() then waits
 * until that sum is pending on the port side. Bytes reaching the peer gather in m_received until
 * takeReceived() hands them over.
 */
#include "PtyPair.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace vantrel::test {

namespace {

// O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_NONBLOCK lets reads
// and writes return at once; if the attributes cannot be read, the descriptor is still returned as
// it is.
int openRaw(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    termios tio {};
    if (::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    return fd;
}

} // namespace

PtyPair::PtyPair()
{
    // The problem is recorded and socat never starts, so both descriptors stay -1.
    if (!m_dir.isValid()) {
        m_problem = QStringLiteral("no temporary folder");
        return;
    }
    plug();
}

QString PtyPair::missingTool()
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        return QStringLiteral("socat is not installed (scripts/install-deps.sh --test)");
    return {};
}

void PtyPair::plug()
{
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (socat.isEmpty()) {
        m_problem = missingTool();
        return;
    }
    const QString port = m_dir.filePath(QStringLiteral("port"));
    const QString peer = m_dir.filePath(QStringLiteral("peer"));
    m_socat.setProgram(socat);
    m_socat.setArguments(
        { QStringLiteral("pty,raw,echo=0,link=") + port, QStringLiteral("pty,raw,echo=0,link=") + peer });
    // socat's own error output goes to the test's stderr.
    m_socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_socat.start();
    if (!m_socat.waitForStarted(5000)) {
        m_problem = QStringLiteral("socat did not start");
        return;
    }
    QElapsedTimer waited;
    waited.start();
    // socat makes the links only after it has started, so their appearance is polled every 5 ms
    // for up to 5 s.
    while (!(QFileInfo::exists(port) && QFileInfo::exists(peer))) {
        if (waited.elapsed() > 5000) {
            m_problem = QStringLiteral("socat made no pty pair");
            return;
        }
        QThread::msleep(5);
    }
    m_keeperFd = openRaw(port);
    m_peerFd = openRaw(peer);
    if (m_keeperFd < 0 || m_peerFd < 0)
        m_problem = QStringLiteral("the pty pair cannot be opened");
}

PtyPair::~PtyPair()
{
    unplug();
}

void PtyPair::unplug()
{
    // A stopped socat would not end.
    holdTransit(false);
    // With nothing counted as unsettled, the next send() takes a fresh baseline from the new line.
    m_unsettled = 0;
    if (m_peerFd >= 0)
        ::close(m_peerFd);
    if (m_keeperFd >= 0)
        ::close(m_keeperFd);
    m_peerFd = -1;
    m_keeperFd = -1;
    if (m_socat.state() != QProcess::NotRunning) {
        m_socat.terminate();
        if (!m_socat.waitForFinished(3000)) {
            m_socat.kill();
            m_socat.waitForFinished(3000);
        }
    }
    // A killed socat leaves its links behind; a vanished device has no path.
    QFile::remove(m_dir.filePath(QStringLiteral("port")));
    QFile::remove(m_dir.filePath(QStringLiteral("peer")));
    // Bytes that reached the old pair are not reported by the new one.
    m_received.clear();
}

bool PtyPair::replug()
{
    unplug();
    plug();
    return m_problem.isEmpty();
}

QString PtyPair::portPath() const
{
    return m_dir.filePath(QStringLiteral("port"));
}

bool PtyPair::send(const QByteArray &bytes)
{
    // Before the write: socat may pass the bytes on at once.
    if (m_unsettled == 0)
        m_lineBefore = lineHolds();
    qsizetype done = 0;
    QElapsedTimer waited;
    waited.start();
    // A full pty makes the non-blocking write fail, so it is retried every 1 ms; after 5 s only
    // the bytes actually written count, and the result is false.
    while (done < bytes.size() && waited.elapsed() < 5000) {
        const ssize_t n
            = ::write(m_peerFd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0)
            done += n;
        else
            QThread::msleep(1);
    }
    m_unsettled += static_cast<int>(done);
    return done == bytes.size();
}

bool PtyPair::settle(int timeoutMs)
{
    if (m_unsettled == 0)
        return true;
    // If the line held 3 bytes before the first send and 10 were sent since, this waits until 13
    // are pending.
    const int target = m_lineBefore + m_unsettled;
    m_unsettled = 0;
    return waitLineHolds(target, timeoutMs);
}

void PtyPair::holdTransit(bool held)
{
    const qint64 pid = m_socat.processId();
    // Without a running socat the pid is not positive, and no signal is sent.
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), held ? SIGSTOP : SIGCONT);
}

int PtyPair::lineHolds() const
{
    int count = 0;
    // FIONREAD gives the bytes pending on the port side; an error yields -1, which stays below any
    // target, so waitLineHolds runs until its time-out.
    if (::ioctl(m_keeperFd, FIONREAD, &count) != 0)
        return -1;
    return count;
}

bool PtyPair::waitLineHolds(int count, int timeoutMs) const
{
    QElapsedTimer waited;
    waited.start();
    while (lineHolds() < count) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

QByteArray PtyPair::takeReceived()
{
    char chunk[4096];
    // Reads until the non-blocking read reports nothing more (0 or -1).
    for (;;) {
        const ssize_t n = ::read(m_peerFd, chunk, sizeof chunk);
        if (n <= 0)
            break;
        m_received.append(chunk, n);
    }
    QByteArray out;
    // The swap hands over all gathered bytes and leaves the buffer empty for the next call.
    out.swap(m_received);
    return out;
}

QByteArray PtyPair::receive(int count, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    QByteArray got = takeReceived();
    // May return fewer than `count` bytes after the time-out, or more when a chunk overshoots; the
    // caller checks the size.
    while (got.size() < count && waited.elapsed() < timeoutMs) {
        QThread::msleep(2);
        got += takeReceived();
    }
    return got;
}

} // namespace vantrel::test
