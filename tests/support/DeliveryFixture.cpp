/*
 * Builds the whole core in a fresh test root and drives it the way delivery tests need. Signs are
 * simulated on real sockets, recipients are written into the lists, and items are dispatched or
 * sent through the program's own actions. Virtual time then moves on only between rounds of socket
 * events. settle() is the hinge: advance() calls it before every clock step and once at the end,
 * so no virtual time passes while a connection is still being made, except connections to
 * addresses marked hanging.
 */
#include "DeliveryFixture.h"

#include "delivery/SignSocket.h"
#include "serial/AlertClassifier.h"

#include <QDir>
#include <QTest>
#include <algorithm>

namespace vantrel::test {

namespace {

// The MV subfolder exists before the core is built on the root, and both delivery paths have their
// slots prepared before any test touches them.
std::unique_ptr<Core> makeCore(const TestRoot &root, Clock &clock, UserDialogs &dialogs)
{
    QDir(root.path()).mkpath(QStringLiteral("MV"));
    auto core = std::make_unique<Core>(clock, dialogs, root.path());
    core->automaticDelivery.path.prepareSlots();
    core->manualDelivery.path.prepareSlots();
    return core;
}

} // namespace

DeliveryFixture::DeliveryFixture()
    : core(makeCore(root, clock, dialogs))
    , errorWindow(&core->logs, &Logs::errorLogShowRequested)
{
}

SignSim &DeliveryFixture::addSign(const QString &address, const QStringList &options)
{
    m_signs.push_back(std::make_unique<SignSim>(address, options));
    return *m_signs.back();
}

bool DeliveryFixture::startSigns()
{
    bool started = true;
    // m_started persists across calls, so a sign added later is started by the next call and none
    // is started twice; start() comes first in the expression so a failed sign does not stop the
    // others from starting.
    for (; m_started < m_signs.size(); ++m_started)
        started = m_signs[m_started]->start() && started;
    return started;
}

void DeliveryFixture::dispatchTo(const QStringList &addresses, const QString &item)
{
    setGroup(addresses);
    core->incomingBuffer.append(item);
    core->automaticDelivery.dispatchBufferHead();
}

QString DeliveryFixture::alertText(const QString &body)
{
    return QStringLiteral("<ID01><PZ>") + body + QStringLiteral("\r\n<ID01><RPZ>\r\n");
}

QueueItem DeliveryFixture::alertArrives(const QString &raw)
{
    const QueueItem item = QueueItem::make(QueueItem::Origin::SerialAlert, raw,
                                           AlertClassifier().classifyAlert(raw), clock.now());
    // Both signals, read first and received second, so whatever the program connected to each runs
    // as it would for a real read.
    Q_EMIT core->receiveLoop.alertRead(item);
    Q_EMIT core->receiveLoop.alertReceived(item);
    return item;
}

void DeliveryFixture::sendTo(const QStringList &lines, const QString &message)
{
    setList(core->outgoingList, lines);
    core->composer.outgoingText.setText(message);
    core->manualDelivery.sendAction.trigger();
}

QString DeliveryFixture::recipient(const QString &description, const QString &address)
{
    return QLatin1Char('#') + description + QLatin1Char(';') + address + QLatin1Char('*');
}

void DeliveryFixture::setList(RecipientList &list, const QStringList &lines)
{
    list.clear();
    for (const QString &line : lines)
        list.append(line);
}

void DeliveryFixture::setGroup(const QStringList &addresses)
{
    QStringList lines;
    // Descriptions are numbered from the list's growing size, so addresses {a, b} become "#Sign
    // 1;a*" and "#Sign 2;b*", followed by the empty line.
    for (const QString &address : addresses)
        lines.append(recipient(QStringLiteral("Sign %1").arg(lines.size() + 1), address));
    lines.append(QString());
    setList(core->automaticList, lines);
}

bool DeliveryFixture::waitAcknowledged(const DeliveryPath &path, const QList<int> &slotNumbers)
{
    return QTest::qWaitFor(
        [&] {
            // An empty slot list makes this true at once; otherwise events run for up to 5000 ms
            // until every listed slot is acknowledged.
            return std::all_of(slotNumbers.cbegin(), slotNumbers.cend(),
                               [&](int slot) { return path.record(slot).acknowledged; });
        },
        5000);
}

bool DeliveryFixture::isConnecting(const DeliveryPath &path) const
{
    // Slots are numbered from 1 to SlotCount inclusive; a hanging address is matched against the
    // trimmed record address.
    for (int n = 1; n <= DeliveryPath::SlotCount; ++n) {
        const auto state = path.socket(n)->state();
        if ((state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState)
            && !m_hanging.contains(path.record(n).address.trimmed()))
            return true;
    }
    return false;
}

bool DeliveryFixture::settle()
{
    return QTest::qWaitFor(
        [this] {
            return !isConnecting(core->automaticDelivery.path) && !isConnecting(core->manualDelivery.path);
        },
        5000);
}

bool DeliveryFixture::advance(qint64 ms, qint64 stepMs)
{
    while (ms > 0) {
        if (!settle())
            return false;
        // With advance(1200, 500), the clock moves 500, 500, then 200, with a settle before each
        // step and after the last.
        const qint64 step = std::min(ms, stepMs);
        clock.advance(step);
        ms -= step;
    }
    return settle();
}

int DeliveryFixture::countLines(const QString &text, const QString &part)
{
    int count = 0;
    // Counts lines, not occurrences, so a line holding `part` twice adds one.
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        count += line.contains(part) ? 1 : 0;
    return count;
}

} // namespace vantrel::test
