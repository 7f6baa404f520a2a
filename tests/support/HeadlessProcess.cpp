#include "HeadlessProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>

namespace vantrel::test {

HeadlessProcess::~HeadlessProcess()
{
    if (process.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // A sanitizer's report from the program goes where the test's own would, so
    // the test fails on it just the same.
    const QString text = console();
    if (text.contains(QLatin1String("Sanitizer")) || text.contains(QLatin1String("runtime error: ")))
        std::fprintf(stderr, "vantrel --headless printed:\n%s\n", qPrintable(text));
}

void HeadlessProcess::start(const QString &root, const QString &comm1, const QStringList &more,
                            const QProcessEnvironment &environment)
{
    // The program runs on the wall clock (faster, at most), and its daily sign
    // clock update (03:00 unless set) would queue items of its own in a run that
    // crosses that minute: switched off where the test has not set it.
    const QString durationSettings = root + QStringLiteral("/MV/MVDurationSettings1.txt");
    if (!QFile::exists(durationSettings) && QDir(root).mkpath(QStringLiteral("MV"))) {
        QFile file(durationSettings);
        if (file.open(QIODevice::WriteOnly))
            file.write("AutoTimeUpdate1;FALSE*\r\n");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Console lines in the plain form unless the test asks for the journal's.
    env.remove(QStringLiteral("JOURNAL_STREAM"));
    env.insert(environment);
    env.insert(QStringLiteral("VANTREL_ROOT"), root);
    if (!comm1.isEmpty())
        env.insert(QStringLiteral("VANTREL_COMM1"), comm1);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // headless must need no platform plugin at all
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VANTREL_BINARY_PATH), QStringList { QStringLiteral("--headless") } + more);
}

QProcessEnvironment HeadlessProcess::fasterClock(int rate)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("VANTREL_CLOCK_RATE"), QString::number(rate));
    return environment;
}

QString HeadlessProcess::console()
{
    m_text += QString::fromLocal8Bit(process.readAllStandardError());
    return m_text;
}

QString HeadlessProcess::message(const QString &line)
{
    static const QRegularExpression prefix(
        QStringLiteral("^(<[0-7]>|\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d )"));
    QString text = line;
    return text.remove(prefix);
}

QString HeadlessProcess::waitFor(const QString &text, int timeoutMs, QString *raw)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        console();
        const qsizetype at = m_text.indexOf(text, m_from);
        const qsizetype end = at < 0 ? -1 : m_text.indexOf(QLatin1Char('\n'), at);
        if (end >= 0) {
            const qsizetype begin = m_text.lastIndexOf(QLatin1Char('\n'), at) + 1;
            m_from = end + 1;
            const QString line = m_text.mid(begin, end - begin);
            if (raw != nullptr)
                *raw = line;
            return message(line);
        }
        if (waited.elapsed() > timeoutMs || process.state() == QProcess::NotRunning)
            return QString();
        process.waitForReadyRead(100);
    }
}

} // namespace vantrel::test
