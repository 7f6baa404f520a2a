#include "DeliveryFixture.h"

#include "delivery/SignSocket.h"

#include <QDir>
#include <QTest>
#include <algorithm>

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

void DeliveryFixture::setGroup(const QStringList &addresses)
{
    QStringList lines;
    for (const QString &address : addresses)
        lines.append(recipient(QStringLiteral("Sign %1").arg(lines.size() + 1), address));
    lines.append(QString());
    setList(core->automaticList, lines);
}

bool DeliveryFixture::waitAcknowledged(const DeliveryPath &path, const QList<int> &slotNumbers)
{
    return QTest::qWaitFor(
        [&] {
            return std::all_of(slotNumbers.cbegin(), slotNumbers.cend(),
                               [&](int slot) { return path.record(slot).acknowledged == -1; });
        },
        5000);
}

bool DeliveryFixture::isConnecting(const DeliveryPath &path) const
{
    for (int n = 1; n <= DeliveryPath::SlotCount; ++n) {
        const auto state = path.socket(n)->state();
        if ((state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState)
            && !m_hanging.contains(path.record(n).address.trimmed()))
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
