// The delivery controls on the Send Ethernet, Send Automatic and Main pages;
// their names are in tst_gui_controls.

#include "DeliveryFixture.h"
#include "SignSim.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace vantrel;
using vantrel::test::DeliveryFixture;
using vantrel::test::SignSim;

class TestGuiDelivery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queueListAndButtons();
    void indicatorsFollowTheirPath();
    void resultLabelsShowTheOutcome_data();
    void resultLabelsShowTheOutcome();
};

void TestGuiDelivery::queueListAndButtons()
{
    DeliveryFixture f;
    MainWindow window(*f.core);
    auto &buffer = f.core->incomingBuffer;
    buffer.append(QStringLiteral("<ID01><PZ>ONE\r\n<ID01><RPZ>\r\n"));
    buffer.append(QStringLiteral("<ID01><RPA>\r\n"));
    buffer.append(QStringLiteral("<ID01><RPB>\r\n"));
    auto *list = window.findChild<QListWidget *>(QStringLiteral("lstTab5IncomingBuffer1"));
    QVERIFY(list);
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(0)->text(), QStringLiteral("<ID01><PZ>ONE <ID01><RPZ> "));
    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    QCOMPARE(buffer.selectedRows(), (QList<int> { 0, 2 }));
    window.findChild<QPushButton *>(QStringLiteral("cmdDeleteFromCue1"))->click();
    QCOMPARE(list->count(), 2);
    QCOMPARE(buffer.head(), QStringLiteral("<ID01><RPA>\r\n"));
    // The item selected at position 2 stays selected at its new position.
    QVERIFY(list->item(1)->isSelected());

    buffer.itemInProcess.setText(QStringLiteral("x"));
    window.findChild<QPushButton *>(QStringLiteral("cmdClearProcess1"))->click();
    QVERIFY(window.findChild<QPlainTextEdit *>(QStringLiteral("txtTab5recover1"))->toPlainText().isEmpty());
}

void TestGuiDelivery::indicatorsFollowTheirPath()
{
    DeliveryFixture f;
    MainWindow window(*f.core);
    f.core->automaticDelivery.path.showSocketState();
    for (const char *name : { "txtTab5Status2", "txtTab7Status2" }) {
        auto *edit = window.findChild<QLineEdit *>(QLatin1String(name));
        QCOMPARE(edit->text(), QStringLiteral("Default Closed"));
        QCOMPARE(edit->property("statusColor").toInt(), static_cast<int>(StatusColor::Red));
    }
    QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("txtTab2Status1"))->text(),
             QStringLiteral("IP Connection Status"));
}

void TestGuiDelivery::resultLabelsShowTheOutcome_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("withSign");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("text");
    QTest::addColumn<StatusColor>("color");
    const QStringList automaticLabels { "lblTab5Result1", "lblTab7Result1" };
    const QStringList manualLabels { "lblTab2Result1" };
    const QString delivered = QStringLiteral("Delivered to 1 of 1 signs");
    const QString noSign = QStringLiteral("Failed: no sign to send to");
    QTest::newRow("automatic, delivered")
        << true << true << automaticLabels << delivered << StatusColor::Green;
    QTest::newRow("automatic, no sign") << true << false << automaticLabels << noSign << StatusColor::Red;
    QTest::newRow("manual, delivered") << false << true << manualLabels << delivered << StatusColor::Green;
    QTest::newRow("manual, no sign") << false << false << manualLabels << noSign << StatusColor::Red;
}

void TestGuiDelivery::resultLabelsShowTheOutcome()
{
    QFETCH(bool, automatic);
    QFETCH(bool, withSign);
    QFETCH(QStringList, labels);
    QFETCH(QString, text);
    QFETCH(StatusColor, color);
    if (withSign && !SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    SignSim sim(QStringLiteral("127.0.8.50"));
    if (withSign)
        QVERIFY(sim.start());
    DeliveryFixture f;
    MainWindow window(*f.core);
    const QString line
        = withSign ? f.recipient(QStringLiteral("Lobby"), sim.address()) : QStringLiteral("#Lobby");
    const QString item = QStringLiteral("<ID01><PZ>ONE\r\n<ID01><RPZ>\r\n");
    DeliveryPath &path = automatic ? f.core->automaticDelivery.path : f.core->manualDelivery.path;
    if (automatic) {
        f.setList(f.core->automaticList, { line, QString() });
        f.core->incomingBuffer.append(item);
        f.core->automaticDelivery.dispatchBufferHead();
    } else {
        f.setList(f.core->outgoingList, { line });
        f.core->composer.outgoingText.setText(item);
        f.core->manualDelivery.sendAction.trigger();
    }
    if (withSign) {
        QVERIFY(sim.waitForReplies(1));
        QVERIFY(f.waitAcknowledged(path, { 1 }));
        for (const QString &name : labels)
            QVERIFY(window.findChild<QLabel *>(name)->text().isEmpty());
        QVERIFY(f.advance(15000));
    }
    for (const QString &name : labels) {
        auto *label = window.findChild<QLabel *>(name);
        QVERIFY2(label, qPrintable(name));
        QCOMPARE(label->text(), text);
        QCOMPARE(label->property("statusColor").toInt(), static_cast<int>(color));
        QCOMPARE(label->accessibleDescription(), text);
        QCOMPARE(label->toolTip(), text);
    }
}

QTEST_MAIN(TestGuiDelivery)
#include "tst_gui_delivery.moc"
