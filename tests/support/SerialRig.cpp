/*
 * Wires a whole Core, running on a ManualClock, to a pty pair. Before Core is built, the
 * constructor sets an environment variable named after the port number to the pty's path. Every
 * alert the receive loop hands on is appended to items and rawAlerts. run and runUntilAlerts first
 * let bytes already sent reach the line, then advance virtual time in 10 ms steps with event
 * processing after each step.
 */
#include "SerialRig.h"

#include <QCoreApplication>
#include <QTest>

namespace vantrel::test {

SerialRig::SerialRig(int portNumber)
    : m_variable("VANTREL_COMM" + QByteArray::number(portNumber))
{
    // The variable is set only when the pty opened without a problem. Otherwise it stays unset.
    if (pty.problem().isEmpty())
        qputenv(m_variable.constData(), QFile::encodeName(pty.portPath()));
    // Core is built after the variable is set, so it exists from Core's first moment.
    core = std::make_unique<Core>(clock, dialogs, root.path());
    QObject::connect(&core->receiveLoop, &ReceiveLoop::alertReceived, core.get(),
                     [this](const QueueItem &alert) {
                         items.append(alert.command);
                         rawAlerts.append(alert.rawText);
                     });
}

SerialRig::~SerialRig()
{
    // Core is released first, while the variable is still set. The variable is removed afterwards.
    core.reset();
    qunsetenv(m_variable.constData());
}

// Each step moves time, then lets events run. An alert those events take in is
// seen by the caller before the step that fires the tick due in its settle.
void SerialRig::settleSent()
{
    if (pty.hasUnsettled() && !pty.settle())
        QTest::qFail("what the far end sent never reached the port's line", __FILE__, __LINE__);
}

void SerialRig::run(int ms)
{
    settleSent();
    for (int elapsed = 0; elapsed < ms; elapsed += 10) {
        clock.advance(10);
        QCoreApplication::processEvents();
    }
}

bool SerialRig::runUntilAlerts(int count, int maxMs)
{
    settleSent();
    // The loop stops at whichever comes first: `count` alerts or `maxMs`. For example, count 2
    // with maxMs 60000 allows at most 6000 steps. The result re-checks the count because the loop
    // may have ended on time alone.
    for (int elapsed = 0; elapsed < maxMs && items.size() < count; elapsed += 10) {
        clock.advance(10);
        QCoreApplication::processEvents();
    }
    return items.size() >= count;
}

bool SerialRig::sendAndSettle(const QByteArray &bytes)
{
    return pty.send(bytes) && pty.settle();
}

bool SerialRig::sendWithinSettle(const QList<QByteArray> &pieces, int gapMs)
{
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // The gap runs before every piece except the first. run also settles anything still on its
        // way.
        if (i > 0)
            run(gapMs);
        if (!sendAndSettle(pieces.at(i)))
            return false;
        // After the first piece, real time is waited for until the loop reports a settle. Later
        // pieces then arrive inside it, and the final return checks that the settle still lasts.
        if (i == 0 && !QTest::qWaitFor([this] { return core->receiveLoop.isSettling(); }))
            return false;
    }
    return core->receiveLoop.isSettling();
}

} // namespace vantrel::test
