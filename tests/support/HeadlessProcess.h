#pragma once

#include <QProcess>
#include <QString>

namespace vantrel::test {

// `vantrel --headless` on an installation folder of its own, with no display,
// its console (stderr) read line by line.
class HeadlessProcess final {
public:
    HeadlessProcess() = default;
    // Ends the program (SIGTERM) if it still runs.
    ~HeadlessProcess();
    Q_DISABLE_COPY_MOVE(HeadlessProcess)

    // `comm1` becomes VANTREL_COMM1 when given; `more` follow --headless and
    // `environment` is added to the test's own. A root without duration
    // settings gets some with the daily sign clock update off.
    void start(const QString &root, const QString &comm1 = QString(), const QStringList &more = {},
               const QProcessEnvironment &environment = QProcessEnvironment());
    // The environment that runs the program's clock `rate` times faster: its
    // judgements, retries and hold-offs keep their order and pass in seconds.
    static QProcessEnvironment fasterClock(int rate);
    // The first line not yet returned that holds `text`, without the time stamp
    // or priority that starts each console line (`raw` gets it whole); empty
    // after the time-out or when the program has ended.
    QString waitFor(const QString &text, int timeoutMs = 15000, QString *raw = nullptr);
    // A console line without its time stamp or journal priority.
    static QString message(const QString &line);
    // Everything it printed on its console so far.
    QString console();

    QProcess process;

private:
    QString m_text;
    qsizetype m_from = 0;
};

} // namespace vantrel::test
