#include "DeliveryFixture.h"

#include <QDir>
#include <QTcpSocket>
#include <QTest>

namespace vantrel::test {

DeliveryFixture::DeliveryFixture()
{
    QDir(root.path()).mkpath(QStringLiteral("MV"));
    core = std::make_unique<Core>(clock, dialogs, root.path());
    core->automaticDelivery.path.prepareSlots();
    core->manualDelivery.path.prepareSlots();
}

QString DeliveryFixture::recipient(const QString &description, const QString &address)
{
    return QLatin1Char('#') + description + QLatin1Char(';') + address + QLatin1Char('*');
}

void DeliveryFixture::setList(RecipientList &list, const QStringList &lines)
{
    list.clear();
    for (const QString &line : lines)
        list.append(line);
}

bool DeliveryFixture::isConnecting(const DeliveryPath &path)
{
    for (int n = 1; n <= DeliveryPath::SlotCount; ++n) {
        const auto state = path.socket(n)->state();
        if (state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState)
            return true;
    }
    return false;
}

bool DeliveryFixture::settle()
{
    return QTest::qWaitFor(
        [this] {
            return !isConnecting(core->automaticDelivery.path) && !isConnecting(core->manualDelivery.path);
        },
        5000);
}

bool DeliveryFixture::advance(qint64 ms, qint64 stepMs)
{
    while (ms > 0) {
        if (!settle())
            return false;
        const qint64 step = std::min(ms, stepMs);
        clock.advance(step);
        ms -= step;
    }
    return settle();
}

int DeliveryFixture::countLines(const QString &text, const QString &part)
{
    int count = 0;
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        count += line.contains(part) ? 1 : 0;
    return count;
}

} // namespace vantrel::test
