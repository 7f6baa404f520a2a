/*
 * Runs pyftpdlib's FTP server under python3 on the given address, with a temporary folder as its
 * writable root and a single user. start() reads the server's merged output until the line
 * announcing its port appears, then keeps that port. bytes(), put() and fileNames() read and write
 * the served folder directly on disk, not over FTP. The destructor stops the server, politely
 * first.
 */
#include "PyFtpServer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace vantrel::test {

PyFtpServer::PyFtpServer(const QString &address)
    : m_address(address)
{
}

PyFtpServer::~PyFtpServer()
{
    // terminate() first, then kill() if it has not ended within 5 s.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool PyFtpServer::available()
{
    QProcess probe;
    // True only when python3 can import pyftpdlib and exits normally with code 0 within 10 s.
    probe.start(QStringLiteral("/usr/bin/python3"), { "-c", "import pyftpdlib" });
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit
        && probe.exitCode() == 0;
}

bool PyFtpServer::start(const QString &password, const QStringList &extra)
{
    if (!m_dir.isValid())
        return false;
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // pyftpdlib's own command line, with one change: a refused login is answered
    // at once instead of after its 3 s pause against password guessing.
    const QString server = QStringLiteral("from pyftpdlib.handlers import FTPHandler\n"
                                          "FTPHandler.auth_failed_timeout = 0.05\n"
                                          "from pyftpdlib.__main__ import main\n"
                                          "main()\n");
    // Port 0 lets the system choose, and the actual port is read back from the start-up line;
    // `extra` arguments follow the fixed ones.
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    QStringList { "-c", server, "-i", m_address, "-p", "0", "-w", "-d", m_dir.path(), "-u",
                                  "user", "-P", password }
                        + extra);
    // The address is escaped so its dots match literally; the captured digits are the chosen port.
    const QRegularExpression started(QStringLiteral("starting FTP server on ")
                                     + QRegularExpression::escape(m_address) + QStringLiteral(":(\\d+)"));
    QByteArray output;
    for (;;) {
        const auto match = started.match(QString::fromLatin1(output));
        if (match.hasMatch()) {
            m_port = match.captured(1).toUShort();
            return true;
        }
        // If no output arrives within WaitMs, or the process has ended, start() fails and leaves
        // the process to the destructor.
        if (!m_process.waitForReadyRead(WaitMs))
            return false;
        output += m_process.readAll();
    }
}

QByteArray PyFtpServer::bytes(const QString &name) const
{
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void PyFtpServer::put(const QString &name, const QByteArray &bytes) const
{
    QFile f(file(name));
    // On failure QVERIFY records the test failure and leaves put() without writing.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList PyFtpServer::fileNames() const
{
    // Plain files only, sorted by name; subfolders are left out.
    return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name);
}

} // namespace vantrel::test
