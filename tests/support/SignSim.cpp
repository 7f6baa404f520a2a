/*
 * Runs the sign simulator as a child process and turns its standard output into complete lines.
 * start passes the address, the port and any extra options, then waits until the simulator reports
 * listening or refusing, or exits. Each query drains the output again and counts lines that
 * contain a marker, so every count covers everything since start. command writes a line to
 * standard input and waits for any new output line. The destructor kills a process that is still
 * running.
 */
#include "SignSim.h"

#include <QFileInfo>
#include <QTest>

namespace vantrel::test {

namespace {

QString simulatorPath()
{
#ifdef VANTREL_SIGNSIM_PATH
    // The path is fixed when the build defines the macro. Without it the path is empty and
    // isAvailable reports false.
    return QStringLiteral(VANTREL_SIGNSIM_PATH);
#else
    return QString();
#endif
}

} // namespace

SignSim::SignSim(const QString &address, const QStringList &options, quint16 port)
    : m_address(address)
    , m_port(port)
    , m_options(options)
{
    // What it says on stderr (its complaints, a sanitizer's report) is the test's output too.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Output is drained whenever the event loop signals it. The waits below also read it
    // themselves.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readOutput(); });
}

SignSim::~SignSim()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        // After the kill, the destructor waits up to 3 s for the process to end.
        m_process.waitForFinished(3000);
    }
}

bool SignSim::isAvailable()
{
    const QString path = simulatorPath();
    return !path.isEmpty() && QFileInfo(path).isExecutable();
}

QString signSimMissingReason()
{
    return QStringLiteral("the sign simulator vantrel-signsim was not built");
}

bool SignSim::start()
{
    QStringList arguments { QStringLiteral("--address"), m_address, QStringLiteral("--port"),
                            QString::number(m_port) };
    arguments += m_options;
    m_process.start(simulatorPath(), arguments);
    if (!m_process.waitForStarted(5000))
        return false;
    // Exiting also ends the wait, so a simulator that dies does not cost the full 10 s. The
    // Running check afterwards still counts that case as a failure.
    const bool up = QTest::qWaitFor(
                        [this] {
                            readOutput();
                            return countLines(QStringLiteral(" listening on ")) > 0
                                || countLines(QStringLiteral(" refusing connections")) > 0
                                || m_process.state() == QProcess::NotRunning;
                        },
                        10000)
        && m_process.state() == QProcess::Running;
    if (!up)
        qWarning("sign simulator on %s did not start: %s %s", qPrintable(m_address),
                 qPrintable(m_lines.join(QLatin1Char('|'))), m_process.readAllStandardError().constData());
    return up;
}

bool SignSim::command(const QString &line)
{
    // The line count is taken before writing. Any line printed afterwards counts as the command
    // having been taken, within 5 s.
    const int before = static_cast<int>(m_lines.size());
    m_process.write(line.toLatin1() + '\n');
    return QTest::qWaitFor(
        [this, before] {
            readOutput();
            return m_lines.size() > before;
        },
        5000);
}

void SignSim::readOutput()
{
    m_pending += m_process.readAllStandardOutput();
    // A partial last line stays in m_pending until its newline arrives. Each byte becomes one
    // character through Latin-1.
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromLatin1(m_pending.left(end)));
        m_pending.remove(0, end + 1);
    }
}

QStringList SignSim::output()
{
    readOutput();
    return m_lines;
}

int SignSim::countLines(const QString &marker)
{
    int count = 0;
    for (const QString &line : std::as_const(m_lines))
        count += line.contains(marker) ? 1 : 0;
    return count;
}

QByteArray SignSim::received()
{
    readOutput();
    // Only lines that hold both " received " and " bytes: " contribute. The text after the marker
    // is unescaped and appended, in line order.
    static const QString marker = QStringLiteral(" bytes: ");
    QByteArray bytes;
    for (const QString &line : std::as_const(m_lines)) {
        const qsizetype at = line.indexOf(marker);
        if (line.contains(QLatin1String(" received ")) && at >= 0)
            bytes += unescape(line.mid(at + marker.size()));
    }
    return bytes;
}

int SignSim::connectionCount()
{
    readOutput();
    return countLines(QStringLiteral(" connection from "));
}

int SignSim::replyCount()
{
    readOutput();
    return countLines(QStringLiteral(" replied "));
}

bool SignSim::waitForConnections(int count, int timeoutMs)
{
    return QTest::qWaitFor([this, count] { return connectionCount() >= count; }, timeoutMs);
}

bool SignSim::waitForReplies(int count, int timeoutMs)
{
    return QTest::qWaitFor([this, count] { return replyCount() >= count; }, timeoutMs);
}

bool SignSim::waitForReceived(const QByteArray &bytes, int timeoutMs)
{
    // The whole joined stream must equal `bytes`. A prefix of it is not enough, and neither is
    // extra data.
    return QTest::qWaitFor([this, &bytes] { return received() == bytes; }, timeoutMs);
}

QByteArray SignSim::unescape(const QString &text)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Plain characters are copied as they are. A backslash that is the last character is also
        // kept as is.
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            bytes += static_cast<char>(c.unicode());
            continue;
        }
        const QChar next = text.at(++i);
        if (next == QLatin1Char('r')) {
            bytes += '\r';
        } else if (next == QLatin1Char('n')) {
            bytes += '\n';
        } else if (next == QLatin1Char('x') && i + 2 < text.size()) {
            bytes += static_cast<char>(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            // Any other escaped character stands for itself. For example, "\\" gives a single
            // backslash.
            bytes += static_cast<char>(next.unicode());
        }
    }
    return bytes;
}

} // namespace vantrel::test
