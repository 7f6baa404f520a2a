#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace vantrel::test {

// The receiver's end of a pseudo-terminal; the program opens the other end.
struct PtyReceiver {
    int master = -1;
    QByteArray portPath;

    bool open()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            return false;
        portPath = ::ptsname(master);
        return true;
    }
    void drain() const
    {
        char buffer[256];
        pollfd p { master, POLLIN, 0 };
        while (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) && ::read(master, buffer, sizeof buffer) > 0) { }
    }
    bool write(const QByteArray &bytes) const
    {
        return ::write(master, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    }
    // True once `count` bytes came back within the time-out.
    bool readBytes(int count, int timeoutMs) const
    {
        int got = 0;
        char buffer[64];
        QElapsedTimer waited;
        waited.start();
        while (got < count) {
            pollfd p { master, POLLIN, 0 };
            const int left = timeoutMs - static_cast<int>(waited.elapsed());
            if (left <= 0 || ::poll(&p, 1, left) != 1)
                return false;
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                got += static_cast<int>(n);
        }
        return true;
    }
};

// `vantrel --headless` on an installation folder, its receive port on a
// pseudo-terminal, with no display. Ended with SIGTERM when the object goes.
class HeadlessProgram final {
public:
    // `environment`: further NAME=VALUE settings.
    HeadlessProgram(const QString &program, const QString &root, const QByteArray &port,
                    const QStringList &environment = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTREL_ROOT"), root);
        env.insert(QStringLiteral("VANTREL_COMM1"), QString::fromLocal8Bit(port));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        for (const QString &setting : environment)
            env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(program, { QStringLiteral("--headless") });
    }
    ~HeadlessProgram()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    HeadlessProgram(const HeadlessProgram &) = delete;
    HeadlessProgram &operator=(const HeadlessProgram &) = delete;

    // Ready with its port open; what it said otherwise goes to stderr.
    bool waitReady()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 15000 && m_process.state() != QProcess::NotRunning) {
            m_console += m_process.readAllStandardError();
            if (m_console.contains("Vantrel ready: comm Port 1") && m_console.contains(" open, "))
                return true;
            m_process.waitForReadyRead(50);
        }
        std::fprintf(stderr, "vantrel --headless did not get ready:\n%s\n", m_console.constData());
        return false;
    }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    QByteArray m_console;
};

// The files a headless start needs: the port opened at start, an instructions
// document, and the automatic group of these lines (each ended by CR LF).
inline bool prepareHeadlessRoot(const QString &root, const QByteArray &groupLines)
{
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QDir(root).mkpath(QStringLiteral("MV"));
    // An item left in the queue file would be delivered at the start.
    QFile::remove(root + QStringLiteral("/MV/MVQueue1.txt"));
    return write(root + QStringLiteral("/MV/MVSettings1.txt"),
                 "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 1*\r\n")
        && write(root + QStringLiteral("/VantrelInstructions.rtf"), "{\\rtf1 x}")
        && write(root + QStringLiteral("/MVAutomatic1.txt"), groupLines);
}

} // namespace vantrel::test
