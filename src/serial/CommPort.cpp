#include "serial/CommPort.h"

#include <QSerialPort>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <unistd.h>
#endif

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
    m_takenAhead[static_cast<size_t>(port)].clear();
    m_queueSizes[static_cast<size_t>(port)] = std::max(0, rxQueueSize);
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

bool CommPort::fetchWaiting(int port, QSerialPort *serial)
{
    QByteArray &ahead = m_takenAhead[static_cast<size_t>(port)];
    // What the QSerialPort holds came off the line first.
    if (serial->bytesAvailable() > 0)
        ahead += serial->readAll();
    const int queueSize = m_queueSizes[static_cast<size_t>(port)];
    // Bounded like the queue itself; an unbounded queue takes a block at a time.
    const qint64 room = queueSize > 0 ? queueSize - ahead.size() : 4096;
    if (room <= 0)
        return true;
#ifdef Q_OS_UNIX
    const int fd = static_cast<int>(serial->handle());
    pollfd line { fd, POLLIN, 0 };
    if (::poll(&line, 1, 0) <= 0 || line.revents == 0)
        return true;
    const qsizetype had = ahead.size();
    ahead.resize(had + room);
    const ssize_t got
        = (line.revents & POLLIN) ? ::read(fd, ahead.data() + had, static_cast<size_t>(room)) : 0;
    const int readError = errno;
    ahead.resize(had + std::max<qsizetype>(got, 0));
    if (got > 0 || (got < 0 && (readError == EAGAIN || readError == EINTR)))
        return true;
    // Readable yet nothing to read, or a hang-up: the device has gone.
    loseDevice(port,
               got < 0 ? QString::fromLocal8Bit(std::strerror(readError))
                       : QStringLiteral("The device hung up"));
    return false;
#else
    // No descriptor to read from here: what the QSerialPort took in on its own
    // readyRead news (taken above) is all there is; the next news brings more.
    return openPort(port) != nullptr;
#endif
}

QByteArray CommPort::take(int port, QSerialPort *serial, qint64 length)
{
    QByteArray &ahead = m_takenAhead[static_cast<size_t>(port)];
    QByteArray taken = ahead.left(length);
    ahead.remove(0, taken.size());
    if (taken.size() < length)
        taken += serial->read(length - taken.size());
    return taken;
}

void CommPort::checkLost(QSerialPort *serial)
{
    const QSerialPort::SerialPortError error = serial->error();
    // A device that went away shows as a resource error or as reads that fail;
    // the port would otherwise stay "open" and never deliver a byte again.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
#ifdef Q_OS_UNIX
    // A read of nothing is also what the port's own notice meets when the bytes
    // it was woken for were already taken during a pause: not a loss unless the
    // line has hung up.
    if (error == QSerialPort::ReadError) {
        pollfd line { static_cast<int>(serial->handle()), POLLIN, 0 };
        if (::poll(&line, 1, 0) >= 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) {
            serial->clearError();
            return;
        }
    }
#endif
    const auto found = std::find(m_ports.begin(), m_ports.end(), serial);
    if (found == m_ports.end())
        return;
    loseDevice(static_cast<int>(found - m_ports.begin()), serial->errorString());
}

void CommPort::loseDevice(int port, const QString &why)
{
    m_faults[static_cast<size_t>(port)] = why;
    release(port);
    Q_EMIT portLost(port);
}

void CommPort::release(int port)
{
    QSerialPort *serial = m_ports[static_cast<size_t>(port)];
    m_ports[static_cast<size_t>(port)] = nullptr;
    m_takenAhead[static_cast<size_t>(port)].clear();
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
    // The fetch may find the device gone.
    if (!fetchWaiting(port, serial)) {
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
    QByteArray &ahead = m_takenAhead[static_cast<size_t>(port)];
    const int count = static_cast<int>(ahead.size() + serial->bytesAvailable());
    ahead.clear();
    serial->clear(QSerialPort::Input);
    return count;
}

int CommPort::gets(int port, QByteArray &buffer, int length)
{
    int failure = Ok;
    QSerialPort *serial = lookUpFetched(port, failure);
    if (!serial)
        return failure;
    buffer = take(port, serial, length > 0 ? length : 0);
    return static_cast<int>(buffer.size());
}

int CommPort::rxQue(int port)
{
    int failure = Ok;
    QSerialPort *serial = lookUp(port, failure);
    if (!serial)
        return failure;
    return static_cast<int>(m_takenAhead[static_cast<size_t>(port)].size() + serial->bytesAvailable());
}

int CommPort::getc(int port)
{
    int failure = Ok;
    QSerialPort *serial = lookUp(port, failure);
    if (!serial)
        return failure;
    QByteArray &ahead = m_takenAhead[static_cast<size_t>(port)];
    if (ahead.isEmpty() && serial->bytesAvailable() == 0 && !fetchWaiting(port, serial))
        return NotOpen;
    char byte = 0;
    if (!ahead.isEmpty()) {
        byte = ahead.front();
        ahead.remove(0, 1);
    } else if (!serial->getChar(&byte)) {
        return NoData;
    }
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
