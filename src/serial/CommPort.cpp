#include "serial/CommPort.h"

#include <QSerialPort>
#include <algorithm>
#include <cerrno>
#include <memory>

namespace vantrel {

CommPort::CommPort(QObject *parent)
    : QObject(parent)
{
}

CommPort::~CommPort()
{
    for (QSerialPort *serial : m_ports)
        delete serial;
}

QString CommPort::deviceName(int port)
{
    const int number = port + 1;
    const QByteArray override = qgetenv("VANTREL_COMM" + QByteArray::number(number));
    if (!override.isEmpty())
        return QString::fromLocal8Bit(override);
#ifdef Q_OS_WIN
    return QStringLiteral("COM") + QString::number(number);
#else
    return QStringLiteral("/dev/ttyS") + QString::number(port);
#endif
}

bool CommPort::validIndex(int port)
{
    if (port >= 0 && port < PortCount)
        return true;
    m_raisedError = EINVAL;
    return false;
}

QSerialPort *CommPort::openPort(int port) const
{
    if (port < 0 || port >= PortCount)
        return nullptr;
    QSerialPort *serial = m_ports[static_cast<size_t>(port)];
    return serial && serial->isOpen() ? serial : nullptr;
}

QSerialPort *CommPort::lookUp(int port, int &failure)
{
    if (!validIndex(port)) {
        failure = BadPort;
        return nullptr;
    }
    QSerialPort *serial = openPort(port);
    if (!serial)
        failure = NotOpen;
    return serial;
}

int CommPort::reset(int port, int rxQueueSize, int /*txQueueSize*/)
{
    if (!validIndex(port))
        return BadPort;
    if (openPort(port))
        return Ok;
    delete m_ports[static_cast<size_t>(port)];
    m_ports[static_cast<size_t>(port)] = nullptr;

    auto serial = std::make_unique<QSerialPort>(deviceName(port));
    // The receive queue is bounded like a hardware queue: when it is full the
    // line waits in the driver until the program reads.
    serial->setReadBufferSize(rxQueueSize > 0 ? rxQueueSize : 0);
    if (!serial->open(QIODevice::ReadWrite)) {
        // A device that exists but cannot be driven as a serial port is a fault
        // of the layer, not merely a port that is missing or busy.
        if (serial->error() == QSerialPort::UnsupportedOperationError)
            m_raisedError = ENOTTY;
        m_faults[static_cast<size_t>(port)] = serial->errorString();
        return CannotOpen;
    }
    m_faults[static_cast<size_t>(port)].clear();
    QSerialPort *held = serial.get();
    connect(held, &QSerialPort::errorOccurred, this, [this, held] { checkLost(held); });
    connect(held, &QSerialPort::readyRead, this, [this, port] { Q_EMIT bytesArrived(port); });
    serial->setBaudRate(QSerialPort::Baud9600);
    serial->setDataBits(QSerialPort::Data8);
    serial->setParity(QSerialPort::NoParity);
    serial->setStopBits(QSerialPort::OneStop);
    serial->setFlowControl(QSerialPort::NoFlowControl);
    m_ports[static_cast<size_t>(port)] = serial.release();
    return Ok;
}

int CommPort::baud(int port, int baudCode)
{
    int failure = Ok;
    QSerialPort *serial = lookUp(port, failure);
    if (!serial)
        return failure;
    if (baudCode != Baud9600)
        return BadArgument;
    return serial->setBaudRate(QSerialPort::Baud9600) ? Ok : CannotOpen;
}

int CommPort::flow(int port, char flowCode)
{
    int failure = Ok;
    QSerialPort *serial = lookUp(port, failure);
    if (!serial)
        return failure;
    if (flowCode != NoFlowControl)
        return BadArgument;
    return serial->setFlowControl(QSerialPort::NoFlowControl) ? Ok : CannotOpen;
}

int CommPort::parms(int port, int parity, int stopBits, int wordLength)
{
    int failure = Ok;
    QSerialPort *serial = lookUp(port, failure);
    if (!serial)
        return failure;
    if (parity != 0 || stopBits != 0 || wordLength < 5 || wordLength > 8)
        return BadArgument;
    const bool ok = serial->setParity(QSerialPort::NoParity) && serial->setStopBits(QSerialPort::OneStop)
        && serial->setDataBits(static_cast<QSerialPort::DataBits>(wordLength));
    return ok ? Ok : CannotOpen;
}

int CommPort::status(int port, int /*mask*/)
{
    if (!validIndex(port))
        return BadPort;
    return openPort(port) ? Ok : NotOpen;
}

void CommPort::fetchWaiting(QSerialPort *serial)
{
    // The event loop normally moves arriving bytes into the queue; during the
    // program's blocking pauses it does not run, so take what the line holds now.
    // A zero wait never blocks; its time-out report is no fault.
    if (!serial->waitForReadyRead(0) && serial->error() == QSerialPort::TimeoutError)
        serial->clearError();
}

void CommPort::checkLost(QSerialPort *serial)
{
    const QSerialPort::SerialPortError error = serial->error();
    // A device that went away shows as a resource error or as reads that fail;
    // the port would otherwise stay "open" and never deliver a byte again.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    const auto found = std::find(m_ports.begin(), m_ports.end(), serial);
    if (found == m_ports.end())
        return;
    const int port = static_cast<int>(found - m_ports.begin());
    m_faults[static_cast<size_t>(port)] = serial->errorString();
    release(port);
    Q_EMIT portLost(port);
}

void CommPort::release(int port)
{
    QSerialPort *serial = m_ports[static_cast<size_t>(port)];
    m_ports[static_cast<size_t>(port)] = nullptr;
    if (!serial)
        return;
    serial->disconnect(this);
    serial->close();
    // It may be reporting its own error right now; gone with this object at the latest.
    serial->setParent(this);
    serial->deleteLater();
}

QString CommPort::fault(int port) const
{
    if (port < 0 || port >= PortCount)
        return QString();
    return m_faults[static_cast<size_t>(port)];
}

QSerialPort *CommPort::lookUpFetched(int port, int &failure)
{
    QSerialPort *serial = lookUp(port, failure);
    if (!serial)
        return nullptr;
    fetchWaiting(serial);
    // The fetch may find the device gone.
    if (!openPort(port)) {
        failure = NotOpen;
        return nullptr;
    }
    return serial;
}

int CommPort::discard(int port)
{
    int failure = Ok;
    QSerialPort *serial = lookUpFetched(port, failure);
    if (!serial)
        return failure;
    const int count = static_cast<int>(serial->bytesAvailable());
    serial->clear(QSerialPort::Input);
    return count;
}

int CommPort::gets(int port, QByteArray &buffer, int length)
{
    int failure = Ok;
    QSerialPort *serial = lookUpFetched(port, failure);
    if (!serial)
        return failure;
    buffer = serial->read(length > 0 ? length : 0);
    return static_cast<int>(buffer.size());
}

int CommPort::rxQue(int port)
{
    int failure = Ok;
    QSerialPort *serial = lookUp(port, failure);
    if (!serial)
        return failure;
    return static_cast<int>(serial->bytesAvailable());
}

int CommPort::getc(int port)
{
    int failure = Ok;
    QSerialPort *serial = lookUp(port, failure);
    if (!serial)
        return failure;
    if (serial->bytesAvailable() == 0) {
        fetchWaiting(serial);
        if (!openPort(port))
            return NotOpen;
    }
    char byte = 0;
    if (!serial->getChar(&byte))
        return NoData;
    return static_cast<unsigned char>(byte);
}

int CommPort::puts(int port, const QByteArray &bytes)
{
    int failure = Ok;
    QSerialPort *serial = lookUp(port, failure);
    if (!serial)
        return failure;
    const qint64 written = serial->write(bytes);
    // Out on the line now, not at the next turn of the event loop: the caller may
    // pause or close the port straight after.
    serial->flush();
    Q_EMIT bytesWritten(port, bytes);
    return static_cast<int>(written);
}

int CommPort::done(int port)
{
    if (!validIndex(port))
        return BadPort;
    if (!m_ports[static_cast<size_t>(port)])
        return NotOpen;
    release(port);
    m_faults[static_cast<size_t>(port)].clear();
    return Ok;
}

int CommPort::takeRaisedError()
{
    const int error = m_raisedError;
    m_raisedError = 0;
    return error;
}

} // namespace vantrel
