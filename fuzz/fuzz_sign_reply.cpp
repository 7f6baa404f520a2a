// The judgement of a sign's reply: a manual delivery to one sign on loopback,
// which answers with the input. Run under the loopback signs lock.

#include "FuzzSupport.h"
#include "base/Clock.h"
#include "base/ControlState.h"
#include "base/InstallFolder.h"
#include "base/UserDialogs.h"
#include "delivery/ManualDelivery.h"
#include "delivery/SlotPool.h"
#include "logs/Logs.h"
#include "recipients/RecipientList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <functional>

using namespace vantrel;
using fuzz::expect;

namespace {

const QString signAddress = QStringLiteral("127.0.7.1");
// One write this small arrives as one piece on loopback, so it is judged whole.
constexpr size_t ReplyLimit = 1024;

struct Rig {
    Rig()
    {
        QDir(root.path()).mkpath(QStringLiteral("MV"));
        expect(sign.listen(QHostAddress(signAddress), 2000), "the sign listens on its loopback address",
               sign.errorString());
        QObject::connect(&sign, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *session = sign.nextPendingConnection()) {
                QObject::connect(session, &QTcpSocket::disconnected, session, &QObject::deleteLater);
                session->write(reply);
            }
        });
        outgoing.append(QLatin1Char('#') + QStringLiteral("Sign;") + signAddress + QLatin1Char('*'));
        QObject::connect(&manual.path, &DeliveryPath::deliveryEnded, [this](DeliveryPath::Ending ending) {
            if (ending == DeliveryPath::Ending::Judged)
                ++completed;
        });
        manual.path.prepareSlots();
    }

    // Lets sockets work in real time until `done`; false after a while.
    static bool runUntil(const std::function<bool()> &done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > 5000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    bool connecting() const
    {
        const auto state = manual.path.socket(1)->state();
        return state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState;
    }

    // Moves virtual time on, letting socket events run between steps.
    bool advance(qint64 ms)
    {
        for (; ms > 0; ms -= 500) {
            QCoreApplication::processEvents();
            if (!runUntil([this] { return !connecting(); }))
                return false;
            clock.advance(std::min<qint64>(ms, 500));
        }
        return runUntil([this] { return !connecting(); });
    }

    // Before every object below: sockets and timers need it.
    bool applicationMade = (fuzz::ensureApplication(), true);
    QTemporaryDir root;
    ManualClock clock;
    InstallFolder folder { root.path() };
    HeadlessDialogs dialogs;
    Logs logs { clock, folder, dialogs };
    RecipientList outgoing;
    const QString message = QStringLiteral("<ID01><PA>Test\r\n<ID01><RPA>\r\n");
    ManualDelivery manual { clock, logs, outgoing };
    QTcpServer sign;
    QByteArray reply;
    int completed = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Rig rig;
    rig.reply = fuzz::bytes(data, std::min(size, ReplyLimit));
    rig.completed = 0;
    const QString text = QString::fromLatin1(rig.reply);
    const bool acknowledges = text.contains(QLatin1String("OK")) && !text.contains(QLatin1String("Resend"));

    rig.manual.send(rig.message);
    expect(rig.advance(0), "the sign is reached");
    expect(Rig::runUntil([&] { return rig.manual.path.replyBytes(1) >= rig.reply.size(); }),
           "the whole reply arrives", QString::number(rig.manual.path.replyBytes(1)));
    expect(rig.manual.path.replyBytes(1) == rig.reply.size(), "every byte of the reply is counted once");
    expect(rig.manual.path.record(1).acknowledged == acknowledges,
           "\"OK\" acknowledges unless the same piece asks to resend", text);

    // The close timer judges the session; an unacknowledged one is retried once,
    // and the retry ends by its judgement or by the master time-out.
    expect(rig.advance(SlotPool::CloseMs), "the session closes");
    expect(rig.manual.path.record(1).notAcknowledged == !acknowledges,
           "the close judges the session by its reply");
    const RetryCoordinator &retries = rig.manual.path.retries();
    for (int step = 0; step < 160 && (retries.isRetryUnderWay() || retries.masterTimer()->isActive()); ++step)
        expect(rig.advance(500), "the retry reaches the sign");
    expect(!retries.isRetryUnderWay() && !retries.masterTimer()->isActive(), "the delivery ends");
    expect(rig.completed <= 1, "a delivery is completed once at most");
    expect(acknowledges == (rig.completed == 1 && retries.retryNumber() == 0),
           "only an unacknowledged session is retried");
    return 0;
}
