#pragma once

#include "ScriptedDialogs.h"
#include "SignSim.h"
#include "TestRoot.h"
#include "app/Core.h"
#include "base/Clock.h"

#include <QSignalSpy>
#include <memory>
#include <vector>

namespace vantrel::test {

// The whole system in a fresh installation folder, on virtual time, with
// real sockets, and the simulated signs of the test.
class DeliveryFixture {
public:
    DeliveryFixture();

    TestRoot root;
    ManualClock clock;
    ScriptedDialogs dialogs;
    std::unique_ptr<Core> core;
    // Every request for the error log window since the fixture was made.
    QSignalSpy errorWindow;

    // A simulated sign that lives as long as the fixture; startSigns() starts it.
    SignSim &addSign(const QString &address, const QStringList &options = {});
    // Starts every sign added since the last call; false when one did not start.
    bool startSigns();
    // The usual start of a test of the automatic path: the group of these
    // addresses, the item queued and dispatched.
    void dispatchTo(const QStringList &addresses, const QString &item);
    // An alert as the receiver sends it: page Z with this text, then run page Z.
    static QString alertText(const QString &body);
    // An alert as the receive loop hands it on: classified, queued, then
    // dispatched with the program's own wiring; the item it became.
    QueueItem alertArrives(const QString &raw);
    // The same on the manual path: the outgoing list of these lines, the message sent.
    void sendTo(const QStringList &lines, const QString &message);

    // A recipient line as the lists hold it.
    static QString recipient(const QString &description, const QString &address);
    void setList(RecipientList &list, const QStringList &lines);
    // The automatic group: one recipient per address, then the empty line a
    // saved group file ends with.
    void setGroup(const QStringList &addresses);
    // Waits until the sessions of these slotNumbers have their acknowledgement.
    bool waitAcknowledged(const DeliveryPath &path, const QList<int> &slotNumbers);
    // Connections to this address hang (a sign whose network is gone):
    // settle() does not wait for them.
    void expectHanging(const QString &address) { m_hanging.append(address); }
    // Lets socket events run until no socket of either path is still
    // connecting, those to hanging addresses aside.
    bool settle();
    // Moves virtual time on in small steps, letting socket events run between.
    bool advance(qint64 ms, qint64 stepMs = 500);
    // Lines of a log text that contain `part`.
    static int countLines(const QString &text, const QString &part);

private:
    bool isConnecting(const DeliveryPath &path) const;
    QStringList m_hanging;
    std::vector<std::unique_ptr<SignSim>> m_signs;
    size_t m_started = 0;
};

} // namespace vantrel::test
