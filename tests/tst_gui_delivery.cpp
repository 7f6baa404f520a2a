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

// Qt Test runs each private slot as a test case; a slot ending in _data supplies rows to the slot
// of the same name, which reads them with QFETCH.
class TestGuiDelivery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queueListAndButtons();
    void indicatorsFollowTheirPath();
    void resultLabelsShowTheOutcome_data();
    void resultLabelsShowTheOutcome();
    void outcomeIsSeenOnALaptopScreen();
};

namespace {

// A person can read it: shown, not clipped by the page or the window, and its
// text whole or cut short with the whole text in the tooltip.
void verifyReadable(const QLabel *label, const QWidget *window)
{
    // QVERIFY in this void helper returns only from the helper: the test is marked failed, but the
    // caller's lines after the call still run.
    QVERIFY2(label->isVisible(), qPrintable(label->objectName()));
    QVERIFY2(label->width() > 0, qPrintable(label->objectName()));
    // The visible region's bounding box equals the whole rect only when no ancestor or sibling
    // hides any part of the label.
    QCOMPARE(label->visibleRegion().boundingRect(), label->rect());
    const QRect inWindow(label->mapTo(window, QPoint(0, 0)), label->size());
    QVERIFY2(window->rect().contains(inWindow), qPrintable(label->objectName()));
    // The text counts as whole when its pixel width fits inside the label's margins; otherwise the
    // tooltip must hold the same full text.
    const bool whole = label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
    QVERIFY2(whole || label->toolTip() == label->text(), qPrintable(label->objectName()));
}

} // namespace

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
    // The list shows each CR LF as one space, so the two lines of the first item read as one row
    // ending in a space.
    QCOMPARE(list->item(0)->text(), QStringLiteral("<ID01><PZ>ONE <ID01><RPZ> "));
    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    QCOMPARE(buffer.selectedRows(), (QList<int> { 0, 2 }));
    // One click removes a single item, not every selected row: three items become two, the former
    // row 1 becomes the head, and the former row 2 moves up to row 1.
    window.findChild<QPushButton *>(QStringLiteral("cmdDeleteFromCue1"))->click();
    QCOMPARE(list->count(), 2);
    QCOMPARE(buffer.head(), QStringLiteral("<ID01><RPA>\r\n"));
    // The item selected at position 2 stays selected at its new position.
    QVERIFY(list->item(1)->isSelected());

    // The item in process is what the txtTab5recover1 view shows, so clearing the process must
    // leave that view empty.
    buffer.itemInProcess.setText(QStringLiteral("x"));
    window.findChild<QPushButton *>(QStringLiteral("cmdClearProcess1"))->click();
    QVERIFY(window.findChild<QPlainTextEdit *>(QStringLiteral("txtTab5recover1"))->toPlainText().isEmpty());
}

void TestGuiDelivery::indicatorsFollowTheirPath()
{
    DeliveryFixture f;
    MainWindow window(*f.core);
    f.core->automaticDelivery.path.showSocketState();
    // Both status edits follow the automatic path; its closed state shows in red, kept as an int
    // property.
    for (const char *name : { "txtTab5Status2", "txtTab7Status2" }) {
        auto *edit = window.findChild<QLineEdit *>(QLatin1String(name));
        QCOMPARE(edit->text(), QStringLiteral("Default Closed"));
        QCOMPARE(edit->property("statusColor").toInt(), static_cast<int>(StatusColor::Red));
    }
    // This edit keeps its starting caption, so the automatic path's state does not reach it.
    QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("txtTab2Status1"))->text(),
             QStringLiteral("IP Connection Status"));
}

void TestGuiDelivery::resultLabelsShowTheOutcome_data()
{
    // Four rows cross the two paths with a sign or with none; the automatic path shows its result
    // on two labels, the manual path on one.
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
    // Only rows that need a live sign are skipped when the simulator is missing; the no-sign rows
    // still run.
    if (withSign && !SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    SignSim sim(QStringLiteral("127.0.8.50"));
    if (withSign)
        QVERIFY(sim.start());
    DeliveryFixture f;
    MainWindow window(*f.core);
    // With a sign, the recipient line points at the simulator; without one, the list holds only
    // the name line with no address, which yields the no-sign failure.
    const QString line
        = withSign ? f.recipient(QStringLiteral("Lobby"), sim.address()) : QStringLiteral("#Lobby");
    const QString item = QStringLiteral("<ID01><PZ>ONE\r\n<ID01><RPZ>\r\n");
    DeliveryPath &path = automatic ? f.core->automaticDelivery.path : f.core->manualDelivery.path;
    // The automatic path sends the head of the incoming buffer to the automatic list; the manual
    // path sends the composer's text to the outgoing list through its send action.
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
        // Judged at the reply: the result is there without the 15 s close wait.
        QVERIFY(f.waitAcknowledged(path, { 1 }));
    }
    for (const QString &name : labels) {
        auto *label = window.findChild<QLabel *>(name);
        QVERIFY2(label, qPrintable(name));
        // Each label gives the outcome four ways: text, colour property, accessible description
        // and tooltip must all match the row.
        QCOMPARE(label->text(), text);
        QCOMPARE(label->property("statusColor").toInt(), static_cast<int>(color));
        QCOMPARE(label->accessibleDescription(), text);
        QCOMPARE(label->toolTip(), text);
    }
}

void TestGuiDelivery::outcomeIsSeenOnALaptopScreen()
{
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
    // The second simulator runs in silent reply mode: it takes connections but never answers, so
    // its sign is the one that fails.
    SignSim a(QStringLiteral("127.0.8.61")), b(QStringLiteral("127.0.8.62"), { "--reply", "silent" }),
        c(QStringLiteral("127.0.8.63"));
    QVERIFY(a.start() && b.start() && c.start());
    DeliveryFixture f;
    MainWindow window(*f.core);
    // Maximised on a 1366x768 screen above its taskbar, title bar left out.
    window.resize(1366, 690);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The page at tab index 5 is made current so its board and result label are laid out on screen
    // before they are measured.
    window.tabs()->setCurrentIndex(5);
    // The silent sign last, as the board shows it: green, green, red.
    f.setGroup({ a.address(), c.address(), b.address() });

    f.core->incomingBuffer.append(QStringLiteral("<ID01><PZ>ONE\r\n<ID01><RPZ>\r\n"));
    f.core->automaticDelivery.dispatchBufferHead();
    QVERIFY(a.waitForReplies(1) && c.waitForReplies(1));
    // The list holds 1-based sign positions: a and c, first and second in the group, are 1 and 2;
    // b at 3 stays unacknowledged.
    QVERIFY(f.waitAcknowledged(f.core->automaticDelivery.path, { 1, 2 }));
    auto *board = window.findChild<QListWidget *>(QStringLiteral("lstTab5SignBoard1"));
    auto *barResult = window.findChild<QLabel *>(QStringLiteral("lblStatusResult1"));
    QVERIFY(board && barResult);
    const auto tileColors = [board] {
        QList<QColor> colors;
        for (int i = 0; i < board->count(); ++i)
            colors.append(board->item(i)->background().color());
        return colors;
    };
    const QColor grey(0xc0, 0xc0, 0xc0), amber(0xff, 0xbf, 0x00);
    // The answering signs are green at their answers; the silent one is still being sent to.
    QCOMPARE(tileColors(), (QList<QColor> { Qt::green, Qt::green, grey }));
    // While one sign is still open, the bar shows the partial count in yellow.
    QCOMPARE(barResult->text(), QStringLiteral("2 of 3 signs have it"));
    QCOMPARE(barResult->property("statusColor").toInt(), static_cast<int>(StatusColor::Yellow));
    // The first pass, the retry 5 s on, and its judgement: the silent sign stays silent.
    QVERIFY(f.advance(15000));
    QCOMPARE(tileColors(), (QList<QColor> { Qt::green, Qt::green, amber }));
    QCOMPARE(barResult->text(),
             QStringLiteral("2 of 3 signs have it; retrying ") + b.address() + QStringLiteral(" (Sign 3)"));
    QVERIFY(f.advance(5000));
    // The retry, 5 s after the first judgement, opens a second connection to the silent sign.
    QVERIFY(b.waitForConnections(2));
    QVERIFY(f.advance(15000));
    // After the second judgement the item leaves the buffer, even though one sign never answered.
    QCOMPARE(f.core->incomingBuffer.count(), 0);

    const QString failed
        = QStringLiteral("Failed: ") + b.address() + QStringLiteral(" (Sign 3) \u2014 2 of 3 signs have it");
    auto *result = window.findChild<QLabel *>(QStringLiteral("lblTab5Result1"));
    QVERIFY(result);
    QCOMPARE(result->text(), failed);
    // The page label and the status-bar label carry the same failure text, and the bar turns red.
    QCOMPARE(barResult->text(), failed);
    QCOMPARE(barResult->property("statusColor").toInt(), static_cast<int>(StatusColor::Red));
    verifyReadable(result, &window);
    verifyReadable(barResult, &window);

    QVERIFY(board->isVisible());
    QCOMPARE(board->count(), 3);
    const QList<QColor> expected { Qt::green, Qt::green, Qt::red };
    for (int i = 0; i < board->count(); ++i) {
        QListWidgetItem *tile = board->item(i);
        QCOMPARE(tile->background().color(), expected.at(i));
        QVERIFY(tile->text().contains(QStringLiteral("Sign %1").arg(i + 1)));
        // Each tile is on screen, inside the board.
        QVERIFY(board->viewport()->rect().contains(board->visualItemRect(tile)));
    }
    // An answering tile's tooltip tells when it last acknowledged; the silent tile's tooltip says
    // it never did.
    QVERIFY(board->item(0)->toolTip().contains(QStringLiteral("Last acknowledged")));
    QVERIFY(board->item(2)->toolTip().contains(QStringLiteral("Never acknowledged")));

    // A long list of failed signs is cut short where it stands; the window keeps its width.
    QStringList many;
    for (int i = 1; i <= 40; ++i)
        many << QStringLiteral("127.0.9.%1 (Gate %1)").arg(i);
    f.core->automaticDelivery.path.result.set(QStringLiteral("Failed: ") + many.join(", "), StatusColor::Red);
    // Pending layout requests are run now, so sizes are settled before the width and readability
    // are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(window.width(), 1366);
    verifyReadable(result, &window);
    // The text really is too wide, so the readable check above passed through its tooltip branch.
    QVERIFY(result->fontMetrics().horizontalAdvance(result->text()) > result->contentsRect().width());
}

// QTEST_MAIN creates the QApplication and runs the slots; the .moc include is needed because a
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestGuiDelivery)
#include "tst_gui_delivery.moc"
