// The reader of the FTP control connection: any byte stream, cut anywhere.
// The first input byte chooses how the rest is cut into arrivals.

#include "FuzzSupport.h"
#include "notify/FtpReplyReader.h"

#include <functional>

using namespace vantrel;
using fuzz::expect;

namespace {

// Every reply must have a code from 100 to 599, text beginning with that code and ending in CRLF,
// and length at most MaxReplyBytes plus the two line-end bytes.
void checkReply(const FtpReply &reply)
{
    expect(reply.code >= 100 && reply.code <= 599, "every reply has a code", reply.text.left(200));
    expect(reply.text.startsWith(QString::number(reply.code)), "the text starts with its code",
           reply.text.left(200));
    expect(reply.text.endsWith(QLatin1String("\r\n")), "a reply is whole, to its line end",
           reply.text.right(200));
    expect(reply.text.size() <= FtpReplyReader::MaxReplyBytes + 2, "a reply is bounded",
           QString::number(reply.text.size()));
}

// What one pass over the stream yields, so that two passes cutting the same bytes differently can
// be compared field by field.
struct Outcome {
    QList<FtpReply> replies;
    int overlongLines = 0;
    int notices = 0;
    bool overrun = false;
};

Outcome read(const QByteArray &stream, const std::function<qsizetype(qsizetype)> &nextCut)
{
    Outcome outcome;
    FtpReplyReader reader;
    for (qsizetype at = 0; at < stream.size();) {
        // A cut of zero or less is raised to one so the loop always advances.
        const qsizetype size = std::max<qsizetype>(1, nextCut(at));
        const QList<FtpReply> replies = reader.feed(stream.mid(at, size));
        for (const FtpReply &reply : replies)
            checkReply(reply);
        outcome.replies += replies;
        // The notice is taken after each feed, so it is counted however many arrivals the stream
        // is split into.
        outcome.notices += reader.takeOverlongNotice() ? 1 : 0;
        at += size;
    }
    outcome.overlongLines = reader.overlongLines();
    outcome.overrun = reader.overrun();
    expect(!reader.takeOverlongNotice(), "the notice comes once");
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int step = data[0];
    QByteArray stream = fuzz::bytes(data + 1, size - 1);
    // Short inputs are stretched so the bounds are reached too: the input repeats
    // past the line bound, or (rarely) past the bound of a whole reply.
    if (step >= 0xF0 && !stream.isEmpty()) {
        // For example, a 10-byte stream with a target of 100 is repeated 100 / 10 + 1 = 11 times,
        // giving 110 bytes.
        const qsizetype target
            = step == 0xFF ? FtpReplyReader::MaxReplyBytes + 16 : FtpReplyReader::MaxLineBytes * 2;
        stream = stream.repeated(target / stream.size() + 1);
    }

    const Outcome whole = read(stream, [&](qsizetype) { return stream.size(); });
    // Cuts run from 1 to step + 1 bytes: with step 3, offset 0 gives 1 + 3 % 4 = 4; step 0 feeds
    // one byte at a time.
    const Outcome cut
        = read(stream, [&](qsizetype at) { return qsizetype(1 + (at * 31 + step) % (step + 1)); });
    expect(whole.replies == cut.replies, "the replies do not depend on how the bytes arrive");
    expect(whole.overlongLines == cut.overlongLines && whole.overrun == cut.overrun,
           "the bounds do not depend on how the bytes arrive");
    expect(whole.notices <= 1 && cut.notices <= 1, "one over-long report per session at most");
    expect((whole.overlongLines > 0) == (whole.notices == 1), "an over-long line is reported");
    return 0;
}
