// The delivery controls on the Send Ethernet, Send Automatic and Main pages;
// their names are in tst_gui_controls.

#include "DeliveryFixture.h"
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

class TestGuiDelivery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queueListAndButtons();
    void indicatorsFollowTheirPath();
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

QTEST_MAIN(TestGuiDelivery)
#include "tst_gui_delivery.moc"
