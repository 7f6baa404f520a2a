#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace vantrel {

// One complete server reply: its three-digit code (0 for a line that carries
// none) and its text, every line with its CR LF.
struct FtpReply {
    int code = 0;
    QString text;

    bool operator==(const FtpReply &other) const { return code == other.code && text == other.text; }
};

// Cuts the control connection's byte stream into complete replies. The
// server's replies arrive in TCP segments of any size: a reply may be split
// across arrivals and several may share one; a multi-line reply ("230-" up to
// "230 ") is one reply. Each reply comes out exactly once.
class FtpReplyReader final {
public:
    // Text held for an unfinished reply beyond this is dropped, so a server
    // that never ends a line cannot exhaust memory.
    static constexpr qsizetype MaxPendingBytes = 1024 * 1024;

    // The replies completed by these bytes, in order.
    QList<FtpReply> feed(const QByteArray &bytes);
    void reset();
    // True once text has been dropped since the last reset.
    bool overflowed() const { return m_overflowed; }

private:
    void takeLine(QString line, QList<FtpReply> &out);

    QByteArray m_partialLine;
    QString m_multiLineText;
    int m_multiLineCode = 0;
    bool m_overflowed = false;
};

// The data address of a passive reply: "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)".
struct PassiveAddress {
    QString host; // h1.h2.h3.h4 as the server named it
    quint16 port = 0; // p1 * 256 + p2
};

// Finds the six numbers of the reply, with or without brackets, whatever the
// wording around them; nullopt unless there are six, each 0 to 255.
std::optional<PassiveAddress> parsePassiveReply(const QString &reply);

} // namespace vantrel
