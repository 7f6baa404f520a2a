// An alert that meets an automatic group without any sign is not left waiting
// unseen: an error line and a red notice say so, from the moment the group is
// emptied, and loading a group on Send Automatic sends the waiting head at once.
// Virtual time.

#include "SerialRig.h"

#include <QtTest>

using namespace vantrel;

class TestQueueNoGroup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void alertWaitsVisiblyForAGroup();
};

namespace {

// As the receive loop hands an alert on: queued, then dispatched.
void alertArrives(Core &core, const QString &item)
{
    const QueueItem alert = QueueItem::make(QueueItem::Origin::SerialAlert, item, item, QDateTime());
    Q_EMIT core.receiveLoop.alertRead(alert);
    Q_EMIT core.receiveLoop.alertReceived(alert);
}

int countOf(const QString &text, const QString &part)
{
    return static_cast<int>(text.count(part));
}

} // namespace

void TestQueueNoGroup::alertWaitsVisiblyForAGroup()
{
    test::BareCore bare;
    Core &core = bare.core;
    // No simulator listens there: nothing another test counts is disturbed.
    bare.root.write(QStringLiteral("MVAutomatic1.txt"), "#Lobby;127.77.0.1*\r\n\r\n");
    bare.root.write(QStringLiteral("DataFiles/night.txt"), "$Night\r\n");
    bare.root.write(QStringLiteral("DataFiles/auto.txt"), "#Lobby;127.77.0.1*\r\n");
    QVERIFY(core.start());
    bare.clock.advance(1000);
    QVERIFY(!core.automaticDelivery.noGroupNotice.isVisible());

    // Loading a group file for a manual send leaves the automatic group alone.
    bare.dialogs.fileAnswers.enqueue(bare.root.file(QStringLiteral("DataFiles/night.txt")));
    core.recipients.loadGroupsForSend();
    QCOMPARE(core.automaticList.lines(), QStringList { QStringLiteral("#Lobby;127.77.0.1*") });
    QVERIFY(!core.automaticDelivery.noGroupNotice.isVisible());
    QVERIFY(core.logs.errorText.isEmpty());

    // Send Automatic's Clear Group empties it: said at once, before any alert waits.
    core.recipients.clearAutomaticButton.trigger();
    QVERIFY(core.automaticList.lines().isEmpty());
    QVERIFY(core.automaticDelivery.noGroupNotice.isVisible());
    QCOMPARE(core.automaticDelivery.noGroupNotice.color(), StatusColor::Red);
    QCOMPARE(countOf(core.logs.errorText.text(),
                     QStringLiteral("**ERROR-The automatic group on Send Automatic holds no sign")),
             1);

    const QString first = QStringLiteral("<ID01><PZ><CC>FIRST WARNING\r\n<ID01><RPZ>\r\n");
    alertArrives(core, first);
    QVERIFY(core.automaticDelivery.noGroupNotice.isVisible());
    QCOMPARE(core.automaticDelivery.noGroupNotice.text(), AutomaticDelivery::noGroupText());
    QCOMPARE(core.automaticDelivery.noGroupNotice.color(), StatusColor::Red);
    const QString errors = core.logs.errorText.text();
    QCOMPARE(countOf(errors, QStringLiteral("**ERROR-No sign in the automatic group: 1 queued item(s) wait")),
             1);
    // In its file at once.
    QVERIFY(bare.root.bytes(QStringLiteral("MV/MVErrorLog1.txt"))
                .contains("**ERROR-No sign in the automatic group"));

    // More alerts and time: still waiting, still one line.
    alertArrives(core, QStringLiteral("<ID01><PZ>SECOND\r\n<ID01><RPZ>\r\n"));
    for (int i = 0; i < 60; ++i) {
        QCoreApplication::processEvents();
        bare.clock.advance(1000);
    }
    QCOMPARE(core.incomingBuffer.count(), 2);
    QCOMPARE(countOf(core.logs.errorText.text(), QStringLiteral("No sign in the automatic group")), 1);
    QVERIFY(core.automaticDelivery.noGroupNotice.isVisible());
    QVERIFY(!core.logs.autoStatus.text().contains(QStringLiteral("127.77.0.1")));

    // A group on Send Automatic: the head goes out at once, without waiting for
    // the next alert.
    bare.dialogs.fileAnswers.enqueue(bare.root.file(QStringLiteral("DataFiles/auto.txt")));
    core.recipients.loadAutomaticGroup();
    QVERIFY(!core.automaticDelivery.noGroupNotice.isVisible());
    QCOMPARE(core.incomingBuffer.itemInProcess.text(), first);
    QCOMPARE(core.automaticDelivery.path.numInstances(), 1);
    // The refusal is reported seconds later on the program's clock: big steps, so
    // a slow (sanitized, loaded) machine gets there within the real-time limit.
    QVERIFY(QTest::qWaitFor(
        [&] {
            bare.clock.advance(100);
            return core.logs.autoStatus.text().contains(QStringLiteral("127.77.0.1"))
                || core.logs.errorText.text().contains(QStringLiteral("127.77.0.1"));
        },
        5000));
    QCOMPARE(countOf(core.logs.errorText.text(), QStringLiteral("No sign in the automatic group")), 1);
}

QTEST_GUILESS_MAIN(TestQueueNoGroup)
#include "tst_queue_nogroup.moc"
