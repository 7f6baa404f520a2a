#pragma once

#include "PtyPair.h"
#include "ScriptedDialogs.h"
#include "TestRoot.h"
#include "app/Core.h"
#include "base/Clock.h"

#include <QStringList>
#include <memory>

namespace vantrel::test {

// The whole core on virtual time, with no port wired.
struct BareCore {
    TestRoot root;
    ManualClock clock;
    ScriptedDialogs dialogs;
    Core core { clock, dialogs, root.path() };
};

// The whole core on virtual time with a pty pair wired as "Port <portNumber>".
// Each alert the receive loop hands on is recorded with the raw text it came from.
class SerialRig final {
public:
    explicit SerialRig(int portNumber = 1);
    ~SerialRig();
    Q_DISABLE_COPY_MOVE(SerialRig)

    // Lets the program run for `ms` of virtual time, in 10 ms steps with events
    // between. What the far end sent is first let reach the port's line: time
    // moved before that would show the program late, not the pty.
    void run(int ms);
    // Runs until `count` alerts have been handed on; false after `maxMs`.
    bool runUntilAlerts(int count, int maxMs = 60000);
    // The far end sends, and the test waits until the port's line holds it all.
    bool sendAndSettle(const QByteArray &bytes);
    // The far end sends each piece `gapMs` of virtual time after the one before;
    // the first is to start a settle, and the rest come within it.
    bool sendWithinSettle(const QList<QByteArray> &pieces, int gapMs);

    PtyPair pty;
    ManualClock clock;
    TestRoot root;
    ScriptedDialogs dialogs;
    std::unique_ptr<Core> core;
    QStringList items; // what the classifier made of each alert
    QStringList rawAlerts; // each alert as received

private:
    // Fails the test when sent bytes never reach the line.
    void settleSent();

    QByteArray m_variable;
};

} // namespace vantrel::test
