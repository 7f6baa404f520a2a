// The queue on the Send Automatic page names where a CAP alert came from;
// the items of the relay's own keep their plain line.

#include "SerialRig.h"
#include "ui/MainWindow.h"

#include <QListWidget>
#include <QTest>

using namespace vantrel;

class TestGuiCapQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void capAlertShowsItsOrigin();
};

void TestGuiCapQueue::capAlertShowsItsOrigin()
{
    test::BareCore f;
    MainWindow window(f.core);
    QueueItem cap
        = QueueItem::make(QueueItem::Origin::CapAlert, QStringLiteral("raw"),
                          QStringLiteral("<ID01><PZ><CC>Tornado\r\n<ID01><RPZ>\r\n"), f.clock.now());
    cap.source = QStringLiteral("CAP: warnings@lake.example LK-1");
    f.core.incomingBuffer.append(QStringLiteral("<ID01><RPA>\r\n"));
    f.core.incomingBuffer.append(cap);
    auto *list = window.findChild<QListWidget *>(QStringLiteral("lstTab5IncomingBuffer1"));
    QVERIFY(list);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("<ID01><RPA> "));
    QCOMPARE(list->item(1)->text(),
             QStringLiteral("CAP: warnings@lake.example LK-1 | <ID01><PZ><CC>Tornado <ID01><RPZ> "));
    QCOMPARE(list->item(1)->toolTip(), list->item(1)->text());
}

QTEST_MAIN(TestGuiCapQueue)
#include "tst_gui_cap_queue.moc"
