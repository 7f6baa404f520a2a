#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace vantrel {

// One complete server reply: its three-digit code and its text, every line
// with its CR LF.
struct FtpReply {
    int code = 0;
    QString text;

    bool operator==(const FtpReply &other) const { return code == other.code && text == other.text; }
};

// Cuts the control connection's byte stream into complete replies. The
// server's replies arrive in TCP segments of any size: a reply may be split
// across arrivals and several may share one; a multi-line reply ("230-" up to
// "230 ") is one reply. Each reply comes out exactly once, and only whole and
// well formed: a line that does not start with a code outside a multi-line
// reply is no reply. What the reader holds is bounded: a line longer than
// MaxLineBytes is skipped to its end, and after MaxReplyBytes without a whole
// reply the reader takes nothing more until it is reset.
class FtpReplyReader final {
public:
    static constexpr qsizetype MaxLineBytes = 8192;
    static constexpr qsizetype MaxReplyBytes = 1024 * 1024;

    // The replies completed by these bytes, in order.
    QList<FtpReply> feed(const QByteArray &bytes);
    void reset();
    // True once a line has been skipped as over-long since the last reset.
    bool overflowed() const { return m_overlongLines > 0; }
    int overlongLines() const { return m_overlongLines; }
    // True the first time it is asked after a line was skipped, once per reset:
    // one report for a whole session however many lines are skipped.
    bool takeOverlongNotice();
    // MaxReplyBytes came without a whole reply: the session cannot go on.
    bool overrun() const { return m_overrun; }
    // Lines that were no reply (no code, outside a multi-line reply).
    int strayLines() const { return m_strayLines; }

private:
    void takeLine(const QByteArray &line, QList<FtpReply> &out);
    // Counts bytes since the last reply; false once the bound is passed.
    bool count(qsizetype bytes);

    QByteArray m_line;
    bool m_skipping = false;
    QString m_multiLineText;
    int m_multiLineCode = 0;
    qsizetype m_sinceReply = 0;
    bool m_overrun = false;
    int m_overlongLines = 0;
    bool m_overlongNoticed = false;
    int m_strayLines = 0;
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
