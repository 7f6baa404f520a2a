// The receive loop on a real pseudo-terminal: the input is what the alert
// receiver sends in one burst; the loop cuts it into alerts on virtual time,
// answers the receiver and hands the alerts on.

#include "FuzzSupport.h"
#include "base/Clock.h"
#include "base/ControlState.h"
#include "serial/AlertClassifier.h"
#include "serial/CommPort.h"
#include "serial/ReceiveLoop.h"
#include "sign/SignProtocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

using namespace vantrel;
using fuzz::expect;

namespace {

// Well inside what a pty line holds, so one burst is all there before the loop looks.
constexpr size_t BurstLimit = 2048;

struct Rig {
    Rig()
    {
        termios raw {};
        ::cfmakeraw(&raw);
        char name[256] = {};
        expect(::openpty(&receiver, &line, name, &raw, nullptr) == 0, "a pty pair can be made");
        ::fcntl(receiver, F_SETFL, ::fcntl(receiver, F_GETFL) | O_NONBLOCK);
        qputenv("VANTREL_COMM1", name);
        expect(port.reset(0, 1024, 256) == CommPort::Ok, "the port opens", port.fault(0));
        port.baud(0, CommPort::Baud9600);
        port.flow(0, CommPort::NoFlowControl);
        port.parms(0, 0, 1, 8);
        QObject::connect(&loop, &ReceiveLoop::alertRead, [this](const QueueItem &item) {
            items.append(item.command);
            raws.append(item.rawText);
        });
        QObject::connect(&loop, &ReceiveLoop::alertReceived, [this] { ++received; });
        QObject::connect(&loop, &ReceiveLoop::wavRecordRequested, [this] { ++recordings; });
        loop.start();
    }

    // Bytes on the line not yet taken by the program.
    int lineHolds() const
    {
        int count = 0;
        return ::ioctl(line, FIONREAD, &count) == 0 ? count : -1;
    }

    QByteArray receiverGets()
    {
        QByteArray got;
        char chunk[512];
        for (;;) {
            const ssize_t n = ::read(receiver, chunk, sizeof chunk);
            if (n <= 0)
                break;
            got.append(chunk, n);
        }
        return got;
    }

    // Before every object below: the port and timers need it.
    bool applicationMade = (fuzz::ensureApplication(), true);
    int receiver = -1; // the alert receiver's end
    int line = -1; // the port's end, held to look at the line
    ManualClock clock;
    CommPort port;
    ReceiveLoop loop { { clock, port, [] { return 0; } } };
    QStringList items;
    QStringList raws;
    int received = 0;
    int recordings = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Rig rig;
    const QByteArray burst = fuzz::bytes(data, std::min(size, BurstLimit));
    rig.items.clear();
    rig.raws.clear();
    rig.received = 0;
    rig.recordings = 0;

    expect(::write(rig.receiver, burst.constData(), static_cast<size_t>(burst.size())) == burst.size(),
           "the burst fits the line");
    QElapsedTimer waited;
    waited.start();
    while (rig.lineHolds() < burst.size() && waited.elapsed() < 5000)
        QThread::usleep(50);
    expect(rig.lineHolds() == burst.size(), "the line holds the burst");

    // The burst as the loop must cut it: whole alerts of the longest length, then
    // the rest once it is four bytes or more.
    QList<QString> chunks;
    const qsizetype longest = ReceiveLoop::MaximumLength;
    for (qsizetype at = 0; at < burst.size(); at += longest) {
        const QByteArray chunk = burst.mid(at, longest);
        if (chunk.size() >= ReceiveLoop::MinimumBytes)
            chunks.append(QString::fromLatin1(chunk));
    }
    const bool endsComplete = !chunks.isEmpty() && chunks.constLast().size() < longest;
    // A chunk with a recording marker asks for the recording and is an alert
    // only for what else it holds that a sign can show.
    QStringList expected;
    int recordings = 0;
    for (const QString &chunk : std::as_const(chunks)) {
        if (!chunk.contains(QLatin1String("WavRecord}"))) {
            expected.append(chunk);
            continue;
        }
        if (chunk.contains(QLatin1String("StartWavRecord")))
            ++recordings;
        static const QRegularExpression marker(QStringLiteral("\\{?(?:Start|Stop)?WavRecord\\}?"));
        const QString rest = QString(chunk).remove(marker);
        if (std::any_of(rest.cbegin(), rest.cend(),
                        [](QChar c) { return c.unicode() > 32 && c.unicode() <= 127; }))
            expected.append(rest);
    }
    const int alerts = static_cast<int>(expected.size());

    // The port's own news starts each alert, whose settle time is its one
    // wait: time moves only by a whole settle, and only while one runs. The
    // loop goes on while four bytes or more can be read.
    const qint64 startMs = rig.clock.monotonicMs();
    for (int step = 0; step < 1000; ++step) {
        QCoreApplication::processEvents();
        if (rig.loop.isSettling()) {
            rig.clock.advance(ReceiveLoop::SettleMs);
            continue;
        }
        if (rig.items.size() >= alerts && rig.lineHolds() + rig.port.rxQue(0) < ReceiveLoop::MinimumBytes)
            break;
    }

    expect(rig.items.size() == alerts && rig.received == alerts, "every alert in the burst is handed on once",
           QStringLiteral("%1 of %2").arg(rig.items.size()).arg(alerts));
    expect(rig.recordings == recordings, "each start marker asks for one recording");
    expect(rig.clock.monotonicMs() - startMs == qint64(chunks.size()) * ReceiveLoop::SettleMs,
           "each alert waits its settle time and nothing else",
           QString::number(rig.clock.monotonicMs() - startMs));
    for (int alert = 0; alert < alerts; ++alert) {
        // Every byte arrives as sent: the line passes all 256 values untouched.
        expect(rig.items.at(alert) == AlertClassifier().classifyAlert(expected.at(alert)),
               "the alert arrives as sent", rig.items.at(alert));
        // Also one that runs page A: it is paged with its own text.
        expect(rig.raws.at(alert) == expected.at(alert), "the alert is kept as received", rig.raws.at(alert));
    }

    // Only an alert that ran dry is answered, with the acknowledgement alone.
    const QByteArray acknowledgement = SignProtocol::serialAcknowledgement();
    QByteArray answered = rig.receiverGets();
    for (int wait = 0; wait < 20 && answered.size() < (endsComplete ? acknowledgement.size() : 0); ++wait) {
        QThread::usleep(500);
        QCoreApplication::processEvents();
        answered += rig.receiverGets();
    }
    expect(answered == (endsComplete ? acknowledgement : QByteArray()), "the receiver hears one answer",
           QString::fromLatin1(answered.toHex()));

    // What is left is shorter than an alert and never read; the next burst starts clean.
    expect(rig.lineHolds() + rig.port.rxQue(0) < ReceiveLoop::MinimumBytes, "nothing readable is left");
    rig.port.discard(0);
    expect(rig.loop.receivedText().isEmpty(), "no alert is left half collected");
    return 0;
}
