#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>

class QSerialPort;

namespace vantrel {

// The serial layer the program talks to: ten calls, each naming the port by its
// 0-based index, answering with a 32-bit status. Up to sixteen ports can be held
// open at once; the program itself only ever uses one at a time.
class CommPort final : public QObject {
    Q_OBJECT
public:
    static constexpr int PortCount = 16;

    // Results. Only NoData is relied on by value; the others are simply negative.
    static constexpr int Ok = 0;
    static constexpr int BadPort = -1;
    static constexpr int CannotOpen = -2;
    static constexpr int NotOpen = -3;
    static constexpr int BadArgument = -4;
    static constexpr int NoData = -100;

    static constexpr int Baud9600 = 5;
    static constexpr char NoFlowControl = 'N';

    explicit CommPort(QObject *parent = nullptr);
    ~CommPort() override;
    Q_DISABLE_COPY_MOVE(CommPort)

    // "Port N" (index N-1): VANTREL_COMM<N> when set, else COM<N> / /dev/ttyS<N-1>.
    static QString deviceName(int port);

    // Opens the port with the given queue sizes; an open port stays open with
    // what it holds, so reopening loses nothing already received.
    int reset(int port, int rxQueueSize, int txQueueSize);
    int baud(int port, int baudCode);
    int flow(int port, char flowCode);
    int parms(int port, int parity, int stopBits, int wordLength);
    // Negative when the port is not open.
    int status(int port, int mask);
    // Takes up to `length` bytes already waiting; the count taken, 0 for none.
    int gets(int port, QByteArray &buffer, int length);
    // Bytes waiting in the receive queue; negative when the port is not open.
    int rxQue(int port);
    // The next byte 0..255, or NoData when nothing waits.
    int getc(int port);
    int puts(int port, const QByteArray &bytes);
    // Releases the port.
    int done(int port);
    // Drops what waits for the program on the port, in the line included; the
    // count of bytes dropped, negative when the port is not open.
    int discard(int port);

    // Why the port's last open failed or why it was lost; empty when neither.
    QString fault(int port) const;

    // A fault of the layer itself rather than of a port (an index out of range, a
    // device that is not a serial port), as an error number; 0 when none. Reading
    // it clears it.
    int takeRaisedError();

Q_SIGNALS:
    // The line brought bytes into an open port's receive queue. Not given while
    // the queue is full: the line holds the rest until the program reads.
    void bytesArrived(int port);
    // Every byte handed to the line, in order.
    void bytesWritten(int port, const QByteArray &bytes);
    // The device behind an open port went away (unplugged, line hung up); the
    // port has been released and answers as not open from now on.
    void portLost(int port);

private:
    QSerialPort *openPort(int port) const;
    // The open port behind an index, or null with the negative result to give.
    QSerialPort *lookUp(int port, int &failure);
    // lookUp() after the line's news were taken in.
    QSerialPort *lookUpFetched(int port, int &failure);
    // Takes the QSerialPort's queue and then what the line holds now into the
    // port's bytes taken ahead, without waiting; false when that found the
    // device gone (the port is released).
    bool fetchWaiting(int port, QSerialPort *serial);
    // Up to `length` bytes of the receive queue, oldest first.
    QByteArray take(int port, QSerialPort *serial, qint64 length);
    bool validIndex(int port);
    // A device that has gone is released at once, so no call reads it as open.
    void checkLost(QSerialPort *serial);
    // Releases the port of a device that has gone, saying why.
    void loseDevice(int port, const QString &why);
    void release(int port);

    std::array<QSerialPort *, PortCount> m_ports {};
    std::array<QString, PortCount> m_faults;
    // The event loop moves arriving bytes into each QSerialPort's queue, but a
    // read may come before it has run (the settle's end, a busy loop), so the
    // line's bytes are read straight from the device into here, behind what the
    // QSerialPort held, which moves here first: these always come before what it holds.
    std::array<QByteArray, PortCount> m_takenAhead;
    std::array<int, PortCount> m_queueSizes {};
    int m_raisedError = 0;
};

} // namespace vantrel
