#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTextStream>

class QTcpSocket;

namespace vantrel::signsim {

// How the simulated sign answers each command it receives.
enum class ReplyMode {
    Ok, // "OK"
    Resend, // "Resend"
    ResendOk, // "Resend" and "OK" in one piece
    SplitOk, // "O", a pause, then "K"
    Silent, // reads and never answers
    Close, // closes the connection at once
};

struct SimulatorConfig {
    QHostAddress address { QHostAddress::LocalHost };
    quint16 port = 2000;
    ReplyMode reply = ReplyMode::Ok;
    int delayMs = 0; // before the answer
    bool refusing = false; // not listening at all
};

bool parseReplyMode(const QString &text, ReplyMode *mode);
QString replyModeName(ReplyMode mode);

// Text as the sign would show it: tags in angle brackets left out.
QString stripTags(const QString &pageText);
// Bytes made readable on one line: \r, \n, \\ and \xNN for other controls.
QString escaped(const QByteArray &bytes);

// A sign on the network: listens, logs what it is sent and answers as told.
class SignSimulator final : public QObject {
    Q_OBJECT
public:
    SignSimulator(const SimulatorConfig &config, QTextStream &out, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(SignSimulator)

    // False when the address could not be listened on.
    bool start();
    // One operator command: "reply MODE", "delay MS", "refuse", "listen".
    void command(const QString &line);

private:
    void handleNewConnection();
    void handleReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket);
    void print(const QString &line);
    bool listen();

    SimulatorConfig m_config;
    QTextStream &m_out;
    QTcpServer m_server;
};

} // namespace vantrel::signsim
