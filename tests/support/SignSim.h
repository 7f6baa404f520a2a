#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vantrel::test {

// A simulated sign run as its own process on a loopback address, port 2000
// unless told otherwise. Ends with the object.
class SignSim final {
public:
    explicit SignSim(const QString &address, const QStringList &options = {}, quint16 port = 2000);
    ~SignSim();
    Q_DISABLE_COPY_MOVE(SignSim)

    static bool isAvailable();
    // Starts the process and waits until it listens (or says it refuses).
    bool start();
    // An operator command on its standard input; waits until it was taken.
    bool command(const QString &line);

    QString address() const { return m_address; }
    // Everything it printed so far.
    QStringList output();
    // The bytes of every command it received, joined, in order.
    QByteArray received();
    int connectionCount();
    // How many answers (or pieces of answers) it sent.
    int replyCount();
    // Waits until `done` holds for this simulator's output.
    bool waitForConnections(int count, int timeoutMs = 5000);
    bool waitForReplies(int count, int timeoutMs = 5000);
    bool waitForReceived(const QByteArray &bytes, int timeoutMs = 5000);

    // Undoes the escaping of the "received" lines.
    static QByteArray unescape(const QString &text);

private:
    void readOutput();
    int countLines(const QString &marker);

    QString m_address;
    quint16 m_port;
    QStringList m_options;
    QProcess m_process;
    QStringList m_lines;
    QByteArray m_pending;
};

// A sentence of what the pair below holds, for QSKIP.
QString signSimMissingReason();

} // namespace vantrel::test
