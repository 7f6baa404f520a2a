#include "SignSimulator.h"

#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace vantrel::signsim {

namespace {

struct ModeName {
    ReplyMode mode;
    const char *name;
};

// Read both ways, by name and by mode, so each entry needs a distinct name and mode.
constexpr ModeName modeNames[] = {
    { ReplyMode::Ok, "ok" },
    { ReplyMode::Resend, "resend" },
    { ReplyMode::ResendOk, "resend-ok" },
    { ReplyMode::SplitOk, "split-ok" },
    { ReplyMode::Silent, "silent" },
    { ReplyMode::Close, "close" },
};

// Long enough that the two pieces reach the workstation as two reads.
constexpr int splitPauseMs = 300;

} // namespace

// Exact, case-sensitive match. On failure *mode is left untouched, so a bad name in command()
// keeps the current mode.
bool parseReplyMode(const QString &text, ReplyMode *mode)
{
    for (const auto &entry : modeNames) {
        if (text == QLatin1String(entry.name)) {
            *mode = entry.mode;
            return true;
        }
    }
    return false;
}

QString replyModeName(ReplyMode mode)
{
    for (const auto &entry : modeNames) {
        if (entry.mode == mode)
            return QLatin1String(entry.name);
    }
    // Reached only by a mode missing from the table.
    return QString();
}

// Removes every run in angle brackets that holds no brackets itself, then collapses white space:
// "<ID01>FIRE  <X>DRILL" becomes "FIRE DRILL".
QString stripTags(const QString &pageText)
{
    static const QRegularExpression tag(QStringLiteral("<[^<>]*>"));
    QString text = pageText;
    text.remove(tag);
    return text.simplified();
}

// Keeps a byte block on one log line. CR, LF and backslash get escapes, and other control bytes
// and DEL become \x with two lowercase hex digits, so 0x1b prints as \x1b. Bytes from 0x80 up
// become the same Latin-1 code point.
QString escaped(const QByteArray &bytes)
{
    QString text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r')
            text += QLatin1String("\\r");
        else if (c == '\n')
            text += QLatin1String("\\n");
        else if (c == '\\')
            text += QLatin1String("\\\\");
        else if (byte < 0x20 || byte == 0x7f)
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
        else
            text += QChar(static_cast<char16_t>(byte));
    }
    return text;
}

SignSimulator::SignSimulator(const SimulatorConfig &config, QTextStream &out, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_out(out)
{
    connect(&m_server, &QTcpServer::newConnection, this, &SignSimulator::handleNewConnection);
}

bool SignSimulator::start()
{
    // In refusing mode it reports success without opening the port. A later "listen" command opens
    // it.
    if (m_config.refusing) {
        print(QStringLiteral("refusing connections on %1:%2")
                  .arg(m_config.address.toString())
                  .arg(m_config.port));
        return true;
    }
    return listen();
}

bool SignSimulator::listen()
{
    // Already listening: returns true with no second listen and no log line.
    if (m_server.isListening())
        return true;
    if (!m_server.listen(m_config.address, m_config.port)) {
        print(QStringLiteral("cannot listen on %1:%2: %3")
                  .arg(m_config.address.toString())
                  .arg(m_config.port)
                  .arg(m_server.errorString()));
        return false;
    }
    print(QStringLiteral("listening on %1:%2, reply %3, delay %4 ms")
              .arg(m_config.address.toString())
              .arg(m_config.port)
              .arg(replyModeName(m_config.reply))
              .arg(m_config.delayMs));
    return true;
}

void SignSimulator::command(const QString &line)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    const QString verb = words.at(0);
    // A wrong word count or an unknown mode name falls through to "unknown command".
    if (verb == QLatin1String("reply") && words.size() == 2 && parseReplyMode(words.at(1), &m_config.reply)) {
        print(QStringLiteral("reply %1").arg(replyModeName(m_config.reply)));
    } else if (verb == QLatin1String("delay") && words.size() == 2) {
        // Negative values clamp to 0, and text that is not a number reads as 0; both mean an
        // answer at once.
        m_config.delayMs = std::max(0, words.at(1).toInt());
        print(QStringLiteral("delay %1 ms").arg(m_config.delayMs));
    } else if (verb == QLatin1String("refuse")) {
        // Stops new connections only; sockets already accepted keep going.
        m_server.close();
        print(QStringLiteral("refusing connections"));
    } else if (verb == QLatin1String("listen")) {
        listen();
    } else {
        print(QStringLiteral("unknown command: %1").arg(line.simplified()));
    }
}

void SignSimulator::handleNewConnection()
{
    // Takes every pending connection, since one signal can stand for several.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        print(QStringLiteral("connection from %1:%2")
                  .arg(socket->peerAddress().toString())
                  .arg(socket->peerPort()));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handleReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // In Close mode the socket is closed as soon as it is accepted, before any bytes are read.
        if (m_config.reply == ReplyMode::Close) {
            print(QStringLiteral("closing at once"));
            socket->close();
        }
    }
}

void SignSimulator::handleReadyRead(QTcpSocket *socket)
{
    // Each read is logged and answered on its own, so a message that arrives in two reads gets two
    // answers.
    const QByteArray bytes = socket->readAll();
    print(QStringLiteral("received %1 bytes: %2").arg(bytes.size()).arg(escaped(bytes)));

    // What each written page would show, one line per write-page command.
    static const QRegularExpression writePage(QStringLiteral("<P([A-Z])>([^\\r\\n]*)"));
    // Latin-1 maps each byte to one character, so no byte is lost before matching.
    const QString text = QString::fromLatin1(bytes);
    // For example, "<PA>FIRE <X>DRILL\r\n" logs "page A shows: FIRE DRILL". Each match runs to the
    // end of the line.
    auto pages = writePage.globalMatch(text);
    while (pages.hasNext()) {
        const auto match = pages.next();
        print(QStringLiteral("page %1 shows: %2").arg(match.captured(1), stripTags(match.captured(2))));
    }

    if (m_config.delayMs > 0) {
        // The peer may disconnect during the delay and the socket be deleted; the guard then turns
        // null and the answer is dropped.
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(m_config.delayMs, this, [this, guarded] {
            if (guarded)
                answer(guarded);
        });
    } else {
        answer(socket);
    }
}

void SignSimulator::answer(QTcpSocket *socket)
{
    // Uses the raw socket, which is safe only because send runs at once inside answer.
    const auto send = [this, socket](const QByteArray &piece) {
        socket->write(piece);
        socket->flush();
        print(QStringLiteral("replied %1").arg(escaped(piece)));
    };
    switch (m_config.reply) {
    case ReplyMode::Ok:
        send("OK");
        break;
    case ReplyMode::Resend:
        send("Resend");
        break;
    case ReplyMode::ResendOk:
        send("Resend OK");
        break;
    // "O" goes now and "K" follows 300 ms later, so the workstation must join the two reads.
    case ReplyMode::SplitOk: {
        send("O");
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(splitPauseMs, this, [this, guarded] {
            if (!guarded)
                return;
            guarded->write("K");
            guarded->flush();
            print(QStringLiteral("replied K"));
        });
        break;
    }
    // Logs and sends nothing, so the workstation's own timeout is what ends the exchange.
    case ReplyMode::Silent:
        print(QStringLiteral("not answering"));
        break;
    case ReplyMode::Close:
        socket->close();
        break;
    }
}

void SignSimulator::print(const QString &line)
{
    // Milliseconds in the timestamp let the log show the delay and the split pause.
    m_out << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) << ' '
          << m_config.address.toString() << ':' << m_config.port << ' ' << line << Qt::endl;
}

} // namespace vantrel::signsim
