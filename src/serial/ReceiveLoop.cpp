#include "serial/ReceiveLoop.h"

#include "base/Clock.h"
#include "serial/CommPort.h"
#include "sign/SignProtocol.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace vantrel {

namespace {

// A recording control message is "WavRecord}" with its start or stop word; a
// receiver may send it in the same read as an alert.
QString withoutRecordingMarkers(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("\\{?(?:Start|Stop)?WavRecord\\}?"));
    return QString(text).remove(marker);
}

// Blanks, line ends and what the classifier turns into blanks show nothing on a sign.
bool holdsAlertText(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() > 32 && c.unicode() <= 127; });
}

} // namespace

ReceiveLoop::ReceiveLoop(const Config &config, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_settleTimer(config.clock.createTimer(this))
{
    m_settleTimer->setSingleShot(true);
    m_settleTimer->setInterval(SettleMs);
    connect(m_settleTimer, &Timer::timeout, this, &ReceiveLoop::handleSettleTimeout);
    connect(&config.port, &CommPort::bytesArrived, this, &ReceiveLoop::handleBytesArrived);
}

ReceiveLoop::~ReceiveLoop() = default;

void ReceiveLoop::start()
{
    Q_EMIT started();
    // One connection is the one loop: a second start only looks again. Bytes
    // the open left waiting bring no news of their own.
    m_running = true;
    scheduleCheck();
}

bool ReceiveLoop::isRunning() const
{
    return m_running;
}

bool ReceiveLoop::isSettling() const
{
    return m_settleTimer->isActive() || m_settled;
}

void ReceiveLoop::setHeld(bool held)
{
    m_held = held;
    // What arrived meanwhile brought its news while held; nothing more may come.
    if (!held)
        scheduleCheck();
}

void ReceiveLoop::handleBytesArrived(int port)
{
    if (port == m_config.portIndex())
        scheduleCheck();
}

void ReceiveLoop::scheduleCheck()
{
    // Never from inside the port's own news or an open: whoever called must
    // first finish what it was doing.
    if (!m_running || m_checkScheduled)
        return;
    m_checkScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_checkScheduled = false;
            checkPort();
        },
        Qt::QueuedConnection);
}

void ReceiveLoop::checkPort()
{
    if (m_settled) {
        readSettled();
        return;
    }
    // A handler run from inside the dispatch of an alert must not begin another,
    // and bytes arriving during a settle belong to the alert it waits for.
    if (m_handling || m_held || m_settleTimer->isActive())
        return;
    const int port = m_config.portIndex();
    // A closed port answers negative, which counts as nothing waiting.
    if (m_config.port.rxQue(port) < MinimumBytes)
        return;
    // The alert has no end marker: whatever arrives within the settle time
    // belongs to it.
    m_settlePort = port;
    m_settleTimer->start();
}

void ReceiveLoop::handleSettleTimeout()
{
    m_settled = true;
    readSettled();
}

void ReceiveLoop::readSettled()
{
    if (m_handling || m_held)
        return;
    m_settled = false;
    const int port = m_config.portIndex();
    // The port was closed, lost or left during the settle: what waited went with
    // it, and the link has said so. Nothing is read, nothing acknowledged.
    if (port == m_settlePort && m_config.port.rxQue(port) >= 0) {
        m_handling = true;
        const bool complete = collectAlert(port);
        handleAlert(port, complete);
        m_handling = false;
    }
    // Bytes left by a cut or sent meanwhile may be all that will ever come.
    scheduleCheck();
}

bool ReceiveLoop::collectAlert(int port)
{
    int count = 0;
    while (count < MaximumLength) {
        const int byte = m_config.port.getc(port);
        if (byte == CommPort::NoData)
            return true;
        if (byte < 0)
            return false;
        m_receivedText.append(QChar(static_cast<char16_t>(byte)));
        ++count;
        countLabel.setText(QString::number(count) + QStringLiteral(" bytes"));
    }
    // Cut at the length limit: the rest stays queued and starts the next alert.
    return false;
}

void ReceiveLoop::acknowledge(int port)
{
    m_config.port.puts(port, SignProtocol::serialAcknowledgement());
}

void ReceiveLoop::handleAlert(int port, bool complete)
{
    const QString text = m_receivedText;
    m_receivedText.clear();

    // Markers are never part of an alert; what else came with them is one
    // unless it would show nothing on a sign.
    const bool marked = text.contains(QLatin1String("WavRecord}"));
    const QString alertText = marked ? withoutRecordingMarkers(text) : text;
    std::optional<QueueItem> alert;
    if (!marked || holdsAlertText(alertText)) {
        alert = QueueItem::make(QueueItem::Origin::SerialAlert, alertText,
                                m_classifier.classifyAlert(alertText), m_config.clock.now());
        Q_EMIT alertRead(*alert);
    }
    if (complete)
        acknowledge(port);
    // The recording starts before the alert is handed on, so the alert that
    // came with its start goes out with the sound.
    if (marked)
        handleRecordingMarkers(text);
    if (alert)
        Q_EMIT alertReceived(*alert);
}

void ReceiveLoop::handleRecordingMarkers(const QString &text)
{
    if (text.contains(QLatin1String("StartWavRecord")))
        Q_EMIT wavRecordRequested();
    if (text.contains(QLatin1String("StopWavRecord")))
        Q_EMIT wavStopRequested();
}

} // namespace vantrel
