/*
 * Drives the one comm port that both operator pages share. Choosing a port releases the old one
 * and opens the new one, and each open configures the port and sets the three status labels. A
 * receive-side open sets m_keepOpen; from then on a failed open or a lost device starts the reopen
 * timer until an open succeeds or a close gives the port up. m_failed limits the failure log to
 * one line per outage. The operator's send is a small timer-driven sequence that pauses before
 * each carriage return and closes the port when it ends.
 */
#include "serial/SerialLink.h"

#include "base/Clock.h"
#include "base/TextFile.h"
#include "base/UserDialogs.h"
#include "serial/CommPort.h"

namespace vantrel {

SerialLink::SerialLink(const Config &config, QObject *parent)
    : QObject(parent)
    , receivePortList(portEntries())
    , sendPortList(portEntries())
    , m_config(config)
    , m_reopenTimer(config.clock.createTimer(this))
    , m_sendPauseTimer(config.clock.createTimer(this))
{
    // Nothing here makes this timer single-shot; it is stopped explicitly by recovered,
    // stopKeepingOpen, leavePort, or a timeout after keep-open has ended, and a failed retry
    // leaves it running.
    m_reopenTimer->setInterval(ReopenCheckMs);
    connect(m_reopenTimer, &Timer::timeout, this, &SerialLink::handleReopenTimeout);
    // Single-shot: continueSend starts each pause afresh with its own length, PauseBeforeReturnMs
    // before a return or PauseAfterSendMs after the last byte.
    m_sendPauseTimer->setSingleShot(true);
    connect(m_sendPauseTimer, &Timer::timeout, this, &SerialLink::handleSendPauseTimeout);
    connect(&config.port, &CommPort::portLost, this, &SerialLink::handlePortLost);
    // The state the main window first shows.
    openMonitor.setEnabled(false);
    // Sending is enabled only by chooseSendPort; every close from the send page and every finished
    // send disables it again.
    sendMessage.setEnabled(false);
    monitorStatus.set(QStringLiteral("MUST Open Comm Port to ") + QStringLiteral("receive automatic alerts!"),
                      StatusColor::Red);

    connect(&receivePortList, &ChoiceState::chosen, this, &SerialLink::chooseReceivePort);
    connect(&sendPortList, &ChoiceState::chosen, this, &SerialLink::chooseSendPort);
    connect(&openMonitor, &ActionState::triggered, this, &SerialLink::openFromMonitor);
    connect(&closeMonitor, &ActionState::triggered, this, &SerialLink::closeFromMonitor);
    connect(&openSendPage, &ActionState::triggered, this, &SerialLink::openFromSendPage);
    connect(&closeSendPage, &ActionState::triggered, this, &SerialLink::closeFromSendPage);
}

QStringList SerialLink::portEntries()
{
    QStringList entries;
    // Entry i names port number i+1, matching portName, so a list index is the port index used
    // everywhere else.
    for (int number = 1; number <= 16; ++number)
        entries.append(QStringLiteral("Port ") + QString::number(number));
    return entries;
}

const QString &SerialLink::notOpenErrorText()
{
    static const QString s = QStringLiteral("ERROR-Comm Port NOT Open");
    return s;
}

const QString &SerialLink::closedText()
{
    static const QString s = QStringLiteral("Comm Port is Closed");
    return s;
}

const QString &SerialLink::notOpenText()
{
    static const QString s = QStringLiteral("Comm Port NOT Open");
    return s;
}

const QString &SerialLink::sendBusyText()
{
    static const QString s = QStringLiteral("A serial send is under way: send again once it has ended.");
    return s;
}

QList<ActionState *> SerialLink::lockableButtons()
{
    return { &clear, &openSendPage, &closeSendPage, &sendMessage, &openMonitor, &closeMonitor };
}

void SerialLink::setPortIndex(int index)
{
    // An unchanged index neither probes the port nor reports anything.
    if (index == m_portIndex)
        return;
    m_portIndex = index;
    // Operators must never see green while the port polled reads nothing.
    if (m_config.port.status(index, -3) < 0)
        setAllStatus(notOpenErrorText(), StatusColor::Red);
    // m_open is left as it was; the report fires because the index changed, and it carries
    // whatever state the link already had.
    reportPortState();
}

SerialLink::PortState SerialLink::portState() const
{
    if (m_open)
        return PortState::Open;
    // A port that is not open while a receive-side open still holds counts as Failing, the state
    // the reopen timer works on; any other closed port is Closed.
    return m_keepOpen ? PortState::Failing : PortState::Closed;
}

void SerialLink::setOpen(bool open)
{
    m_open = open;
    reportPortState();
}

void SerialLink::reportPortState()
{
    const PortState state = portState();
    // The state and the index are compared together, so a move to another port is reported even
    // when the state is unchanged, and repeated identical outcomes are not.
    if (state == m_reportedState && m_portIndex == m_reportedIndex)
        return;
    m_reportedState = state;
    m_reportedIndex = m_portIndex;
    Q_EMIT portStateChanged(m_portIndex, state);
}

void SerialLink::setAllStatus(const QString &text, StatusColor color)
{
    monitorStatus.set(text, color);
    sendStatus.set(text, color);
    settingsStatus.set(text, color);
}

bool SerialLink::openCommPort()
{
    CommPort &port = m_config.port;
    const int index = m_portIndex;
    port.reset(index, RxQueueSize, TxQueueSize);
    port.baud(index, CommPort::Baud9600);
    port.flow(index, CommPort::NoFlowControl);
    port.parms(index, 0, 0, 8);
    // Only the status decides; the set-up results above are not examined.
    if (port.status(index, -3) < 0) {
        setAllStatus(notOpenErrorText(), StatusColor::Red);
        // When a receive-side open set m_keepOpen first, this reports Failing rather than Closed.
        setOpen(false);
        return false;
    }
    monitorStatus.set(QStringLiteral("Comm Port is Open and is ready to receive data."), StatusColor::Green);
    sendStatus.set(
        QStringLiteral("Comm Port is Open and is ready to send data to ")
            + QStringLiteral("LED Signboards. Make sure the signboard is connected to the comm port."),
        StatusColor::Green);
    settingsStatus.set(
        QStringLiteral("Comm Port is Open and is ready to send data to ")
            + QStringLiteral("LED Signboards. Make sure the SX400 Linkbox is connected to the comm "
                             "port of this computer."),
        StatusColor::Green);

    QByteArray waiting;
    // Up to PreReadLength (128) bytes already queued are read and handed on as text; a read
    // returning zero or less emits nothing.
    if (port.gets(index, waiting, PreReadLength) > 0)
        Q_EMIT waitingTextRead(fromBytes(waiting));
    // The device may have gone during that very read.
    setOpen(port.status(index, -3) >= 0);
    // The caller acts on this second probe, taken after the read, not on the first one.
    return m_open;
}

void SerialLink::closeCommPort()
{
    // Keep-open ends first, so the reopen timer cannot reopen the port that is about to be
    // released.
    stopKeepingOpen();
    releasePort(m_portIndex);
    setAllStatus(closedText(), StatusColor::Red);
    setOpen(false);
}

void SerialLink::releasePort(int index)
{
    // An alert may be settling: its bytes were never acknowledged, and the
    // receiver is not told they are gone, so the log is.
    const int dropped = m_config.port.discard(index);
    if (dropped > 0)
        Q_EMIT unreadDropped(portName(index) + QStringLiteral(" closed; ") + QString::number(dropped)
                             + QStringLiteral(" bytes not yet read (not acknowledged) were dropped."));
    m_config.port.done(index);
}

QString SerialLink::portName(int index)
{
    return QStringLiteral("Port ") + QString::number(index + 1) + QStringLiteral(" (")
        + CommPort::deviceName(index) + QLatin1Char(')');
}

bool SerialLink::isReopening() const
{
    return m_reopenTimer->isActive();
}

void SerialLink::openForReceiving()
{
    m_keepOpen = true;
    // A serial-layer error raised before this open is taken and dropped here.
    m_config.port.takeRaisedError();
    if (openCommPort())
        recovered();
    else
        failedToOpen();
    // Emitted whether or not the open worked, so the receive loop starts even on a port that is
    // failing and will be retried.
    Q_EMIT receiveOpened();
}

void SerialLink::stopKeepingOpen()
{
    m_keepOpen = false;
    m_failed = false;
    m_reopenTimer->stop();
    reportPortState();
}

void SerialLink::failed(const QString &what)
{
    // The timer is started on every failure while keep-open holds, even a repeated one, but the
    // line below is written only until m_failed is set.
    if (m_keepOpen && !m_reopenTimer->isActive())
        m_reopenTimer->start();
    if (m_failed)
        return;
    m_failed = true;
    QString line = portName() + QStringLiteral(" **ERROR-Comm Port ") + what;
    // With ReopenCheckMs at 3000 the line ends "Trying again every 3 seconds."; without keep-open
    // it carries no retry note.
    if (m_keepOpen)
        line += QStringLiteral(" Trying again every ") + QString::number(ReopenCheckMs / 1000)
            + QStringLiteral(" seconds.");
    Q_EMIT portFailed(line);
}

void SerialLink::failedToOpen()
{
    failed(QStringLiteral("cannot be opened: ") + m_config.port.fault(m_portIndex) + QLatin1Char('.'));
}

void SerialLink::recovered()
{
    m_reopenTimer->stop();
    // The timer is always stopped; the recovery line appears only after a failure line, so an open
    // that never failed logs nothing.
    if (!m_failed)
        return;
    m_failed = false;
    Q_EMIT portRecovered(portName() + QStringLiteral(" Comm Port is open again."));
}

void SerialLink::handlePortLost(int port)
{
    if (port != m_portIndex)
        return;
    // Operators must never see green while nothing can be received.
    setAllStatus(notOpenErrorText(), StatusColor::Red);
    setOpen(false);
    // Clearing m_failed makes every loss write its line, even when an earlier outage's line was
    // never answered by a successful open.
    m_failed = false;
    failed(QStringLiteral("lost: ") + m_config.port.fault(port) + QLatin1Char('.'));
}

void SerialLink::handleReopenTimeout()
{
    if (!m_keepOpen) {
        m_reopenTimer->stop();
        return;
    }
    // A failed retry calls neither failed nor failedToOpen, so no new line is written;
    // openCommPort has already turned the labels red.
    if (openCommPort())
        recovered();
}

void SerialLink::leavePort(int newIndex)
{
    if (newIndex == m_portIndex)
        return;
    // The port left behind is closed, not left to gather bytes that would come
    // back as a stale alert.
    releasePort(m_portIndex);
    // The index is changed by the caller only after this returns, which is why releasePort above
    // still works on the old port. m_keepOpen is kept, so a receive-side open outlives the move.
    m_failed = false;
    m_reopenTimer->stop();
    setOpen(false);
}

void SerialLink::sendSerialMessage(const QString &text)
{
    if (isSending()) {
        // Two sends would interleave on the line, and the first one's end closes the port.
        sendStatus.set(sendBusyText(), StatusColor::Red);
        return;
    }
    m_sendBytes = toBytes(text);
    m_sendPosition = 0;
    // The send stays on this port; a later change of m_portIndex does not redirect the bytes that
    // remain.
    m_sendPort = m_portIndex;
    // The send's end leaves it off too: the port must be opened again first.
    sendMessage.setEnabled(false);
    continueSend();
}

void SerialLink::continueSend()
{
    // Each byte goes out in its own puts call. Example: "AB\rC" writes A and B, waits 1000 ms,
    // writes the return and C, waits 2000 ms, then finishes. An empty text goes straight to the
    // 2000 ms pause.
    for (; m_sendPosition < m_sendBytes.size(); ++m_sendPosition) {
        // A sign wired to the port takes a line at a time; give it time per line.
        if (m_sendBytes.at(m_sendPosition) == '\r') {
            m_sendStep = SendStep::BeforeReturn;
            m_sendPauseTimer->start(PauseBeforeReturnMs);
            return;
        }
        m_config.port.puts(m_sendPort, m_sendBytes.mid(m_sendPosition, 1));
    }
    m_sendStep = SendStep::AfterSend;
    m_sendPauseTimer->start(PauseAfterSendMs);
}

void SerialLink::handleSendPauseTimeout()
{
    if (m_sendStep == SendStep::AfterSend) {
        finishSend();
        return;
    }
    // The return the pause was for.
    m_config.port.puts(m_sendPort, m_sendBytes.mid(m_sendPosition, 1));
    // Stepping past the return before continueSend runs keeps it from finding the same return and
    // pausing on it again.
    ++m_sendPosition;
    continueSend();
}

void SerialLink::finishSend()
{
    // Idle is set first, so isSending is false from here on, including when the port is left open
    // below.
    m_sendStep = SendStep::Idle;
    m_sendBytes.clear();
    // The operator moved to another port meanwhile: the one the send went to was
    // released then, and the new one is not the send's to close.
    if (m_sendPort != m_portIndex)
        return;
    stopKeepingOpen();
    releasePort(m_portIndex);
    setAllStatus(closedText(), StatusColor::Red);
    setOpen(false);
    // This close matches closeCommPort and also disables sending; only chooseSendPort enables it
    // again.
    sendMessage.setEnabled(false);
}

void SerialLink::chooseReceivePort(int index)
{
    // A negative choice is taken as index 0. leavePort runs before m_portIndex changes, so it
    // releases the port being left.
    leavePort(index < 0 ? 0 : index);
    m_portIndex = index < 0 ? 0 : index;
    openMonitor.setEnabled(true);
    openForReceiving();
}

void SerialLink::openFromMonitor()
{
    openForReceiving();
}

void SerialLink::openFromSendPage()
{
    // The send page's open also goes through openForReceiving, so it too sets keep-open and emits
    // receiveOpened.
    openFromMonitor();
}

void SerialLink::closeFromMonitor()
{
    closeCommPort();
    Q_EMIT monitorClosed();
}

void SerialLink::closeFromSendPage()
{
    closeCommPort();
    sendMessage.setEnabled(false);
}

void SerialLink::chooseSendPort(int index)
{
    leavePort(index < 0 ? 0 : index);
    m_portIndex = index < 0 ? 0 : index;
    const QString entry
        = index >= 0 && index < sendPortList.entries().size() ? sendPortList.entries().at(index) : QString();
    sendPortChosen.setText(entry + QStringLiteral(" -- 9600 Baud, 8,N,1"));
    openSendPage.setEnabled(true);
    sendMessage.setEnabled(true);
    // Unlike the receive choice, this does not set keep-open; a failed open is logged only while
    // an earlier receive-side open still holds.
    openWithReport();
}

void SerialLink::openWithReport()
{
    CommPort &port = m_config.port;
    // Errors raised before this open are dropped, so the dialog below reports only an error raised
    // during it.
    port.takeRaisedError();
    if (openCommPort())
        recovered();
    else if (m_keepOpen)
        failedToOpen();
    if (const int error = port.takeRaisedError()) {
        m_config.dialogs.message(MessageIcon::Exclamation, QString(),
                                 QStringLiteral("Error: ") + QString::number(error) + crlf()
                                     + QStringLiteral("COM Port") + QStringLiteral(" Is NOT available.")
                                     + QStringLiteral("Choose another CommPort!"));
    }
}

void SerialLink::autoOpen(int defaultPortNumber)
{
    // Example: 3 gives index 2, while 0, 17 or a negative number gives index 0.
    m_portIndex = defaultPortNumber >= 1 && defaultPortNumber <= 16 ? defaultPortNumber - 1 : 0;
    // The receive port list names the port in use, whoever opened it.
    receivePortList.setIndex(m_portIndex);
    openMonitor.setEnabled(true);
    openForReceiving();
}

void SerialLink::showNotOpen()
{
    setAllStatus(notOpenText(), StatusColor::Red);
}

void SerialLink::closeAtExit()
{
    stopKeepingOpen();
    // discard is not called here, so leaving the program writes no unreadDropped line.
    m_config.port.done(m_portIndex);
    setOpen(false);
}

} // namespace vantrel
