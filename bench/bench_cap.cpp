// CAP intake costs. (1) Parsing one alert, and parsing plus queueing it with the
// queue's journal on disk. (2) Alerts one after another to the core's own wiring
// with three signs (one thread answering "OK" on 127.0.45.1-3), first put on the
// queue directly as the serial intake does, then pushed over HTTP: the time from
// each 202 to the moment every sign has the alert, and the resident memory per
// alert after the first 100, so what the push adds to the road is seen.
// Usage: bench_cap [alerts in a row]   (default 1000)
#include "CapSample.h"
#include "SignFarm.h"
#include "app/CapIntakeWiring.h"
#include "app/Core.h"
#include "base/Clock.h"
#include "base/UserDialogs.h"
#include "cap/CapAlert.h"
#include "cap/CapIntake.h"
#include "queue/IncomingBuffer.h"
#include "queue/QueueJournal.h"
#include "sign/AlertText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

using namespace vantrel;

namespace {

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

QByteArray sampleWith(int n)
{
    test::CapSample sample;
    sample.identifier = QStringLiteral("BENCH-%1").arg(n);
    return sample.xml();
}

void parseAndQueue()
{
    const QByteArray document = sampleWith(0);
    constexpr int parses = 20000;
    QElapsedTimer timer;
    timer.start();
    int taken = 0;
    for (int i = 0; i < parses; ++i)
        taken += CapAlert::parse(document).has_value() ? 1 : 0;
    const double parseUs = static_cast<double>(timer.nsecsElapsed()) / 1000.0 / parses;

    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("MV"));
    ManualClock clock;
    QueueJournal journal(root.filePath(QStringLiteral("MV/MVQueue1.txt")));
    IncomingBuffer buffer;
    buffer.setJournal(&journal);
    buffer.restore();
    CapIntake intake(clock, buffer, root.filePath(QStringLiteral("MV/MVCapSeen1.txt")));
    constexpr int queued = 500;
    std::vector<QByteArray> documents;
    for (int i = 0; i < queued; ++i)
        documents.push_back(sampleWith(i + 1));
    timer.restart();
    for (const QByteArray &doc : documents) {
        const CapIntake::Outcome outcome = intake.take(doc);
        taken += outcome.result == CapIntake::Outcome::Result::Queued ? 1 : 0;
        // Delivered: the queue stays short, as on a relay that keeps up.
        buffer.removeId(outcome.item);
    }
    const double queueUs = static_cast<double>(timer.nsecsElapsed()) / 1000.0 / queued;
    std::printf("parse one alert: %.1f us (%d parses)\n", parseUs, parses);
    std::printf("parse + queue + journal on disk + taken list, then removed: %.0f us per alert (%d alerts)\n",
                queueUs, queued);
    if (taken != parses + queued)
        std::printf("WARNING: %d of %d were not taken\n", parses + queued - taken, parses + queued);
}

// The core with its CAP intake on a fresh folder, three signs in its group.
struct Relay {
    Relay()
    {
        QDir(root.path()).mkpath(QStringLiteral("MV"));
        write(QStringLiteral("MVAutomatic1.txt"),
              "#A;127.0.45.1*\r\n#B;127.0.45.2*\r\n#C;127.0.45.3*\r\n\r\n");
        write(QStringLiteral("MV/MVSettings1.txt"),
              "AutoOpenCommPort1;FALSE*\r\nDefaultCommPort; Port 1*\r\n");
        write(QStringLiteral("VantrelInstructions.rtf"), "{\\rtf1 x}");
    }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(root.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    bool start()
    {
        if (!core.start())
            return false;
        clock.advance(1000);
        QFile token(root.filePath(CapIntakeWiring::tokenFile()));
        if (!cap.start(QHostAddress::LocalHost, 0) || !token.open(QIODevice::ReadOnly))
            return false;
        bearer = "Bearer " + token.readLine().trimmed();
        return true;
    }

    QTemporaryDir root;
    ManualClock clock;
    HeadlessDialogs dialogs;
    Core core { clock, dialogs, root.path() };
    CapIntakeWiring cap { core };
    QByteArray bearer;
};

// One POST on a connection of its own, as a plain client; the status of the answer.
int post(quint16 port, const QByteArray &bearer, const QByteArray &body)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write("POST /cap HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                 "Content-Type: application/cap+xml\r\nAuthorization: "
                 + bearer + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray answer;
    while (socket.state() != QAbstractSocket::UnconnectedState && !answer.contains("\r\n\r\n{")) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        answer += socket.readAll();
    }
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}

// `count` alerts one after another, each delivered to the three signs and
// judged before the next; pushed over HTTP, or (the road without CAP) put on
// the queue and dispatched as the serial intake does. Prints the figures; the
// memory growth per alert after the first 100, in bytes.
double alertsInARow(const test::SignFarm &farm, int count, bool pushed)
{
    Relay relay;
    if (!relay.start()) {
        std::fprintf(stderr, "the relay did not start\n");
        return -1;
    }
    std::vector<double> latenciesMs;
    long afterWarmUp = 0;
    QElapsedTimer wall;
    wall.start();
    for (int n = 0; n < count; ++n) {
        const long long before[] = { farm.received(0), farm.received(1), farm.received(2) };
        if (pushed) {
            const int status = post(relay.cap.pushPort(), relay.bearer, sampleWith(n));
            if (status != 202) {
                std::fprintf(stderr, "alert %d answered %d\n", n, status);
                return -1;
            }
        } else {
            const QString text = QStringLiteral("<ID01><PZ>Tornado WARNING %1: Take shelter now.").arg(n);
            const QueueItem item = QueueItem::make(QueueItem::Origin::SerialAlert, text,
                                                   AlertText::closedOnPageZ(text), relay.clock.now());
            relay.core.incomingBuffer.append(item);
            relay.core.automaticDelivery.dispatchAlert(item);
        }
        QElapsedTimer answered;
        answered.start();
        const auto everySign = [&] {
            return farm.received(0) > before[0] && farm.received(1) > before[1]
                && farm.received(2) > before[2];
        };
        while (!everySign() && answered.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!everySign()) {
            std::fprintf(stderr, "alert %d did not reach every sign\n", n);
            return -1;
        }
        latenciesMs.push_back(static_cast<double>(answered.nsecsElapsed()) / 1e6);
        // The delivery is judged and the item leaves the queue on virtual time.
        for (int step = 0; step < 40 && !relay.core.incomingBuffer.isEmpty(); ++step) {
            relay.clock.advance(500);
            QCoreApplication::processEvents();
        }
        if (n + 1 == std::min(100, count))
            afterWarmUp = residentKiB();
    }
    const long atEnd = residentKiB();
    std::sort(latenciesMs.begin(), latenciesMs.end());
    const auto at = [&](double q) { return latenciesMs[static_cast<size_t>(q * (latenciesMs.size() - 1))]; };
    const char *how = pushed ? "pushed over HTTP" : "queued directly (no CAP)";
    std::printf("%d alerts %s in %.1f s (wall), 3 signs each\n", count, how,
                static_cast<double>(wall.elapsed()) / 1000.0);
    std::printf("  %s to every sign: median %.2f ms, 99th %.2f ms, max %.2f ms\n",
                pushed ? "202" : "dispatch", at(0.5), at(0.99), latenciesMs.back());
    const double perAlert = count > 100 ? (atEnd - afterWarmUp) * 1024.0 / (count - 100) : 0.0;
    std::printf("  resident memory: %ld KiB after 100, %ld KiB after %d: %.0f bytes per alert\n", afterWarmUp,
                atEnd, count, perAlert);
    return perAlert;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode.isEmpty()) {
        parseAndQueue();
        // Each road in a process of its own, so neither reuses what the other freed.
        double perAlert[2] = {};
        for (const bool pushed : { false, true }) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(
                QCoreApplication::applicationFilePath(),
                { QString::number(count), pushed ? QStringLiteral("pushed") : QStringLiteral("road") });
            if (!child.waitForFinished(-1) || child.exitCode() != 0)
                return 1;
            const QByteArray out = child.readAllStandardOutput();
            std::fputs(out.constData(), stdout);
            perAlert[pushed ? 1 : 0] = out.mid(out.lastIndexOf(": ") + 2).split(' ').first().toDouble();
        }
        std::printf("memory the CAP push adds per alert beyond the road every alert takes: %.0f bytes\n",
                    perAlert[1] - perAlert[0]);
        return 0;
    }
    const test::SignFarm farm({ 0x7F002D01, 0x7F002D02, 0x7F002D03 });
    if (!farm.isOk()) {
        std::fprintf(stderr, "cannot listen on 127.0.45.1-3 port 2000\n");
        return 1;
    }
    return alertsInARow(farm, count, mode == QLatin1String("pushed")) < 0 ? 1 : 0;
}
