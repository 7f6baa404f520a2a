/*
 * Drives the message composer through its windows as an operator would, by typing, picking combo
 * entries and clicking buttons, and checks both the widgets and the models in f.core behind them.
 * Each test builds its own Fixture, which adds widget lookup and input helpers to
 * test::StartedWindow. A message runs from Create Msg (page 0) through Control Msg (page 1) to the
 * send pages. The models keep the sign's \r\n line ends, while the QPlainTextEdit boxes report
 * them as \n.
 */
#include "StartedWindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace vantrel;

namespace {

QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// Lookup and input helpers over a started window; each test makes its own, so no state carries
// from one test to the next.
struct Fixture : test::StartedWindow {

    template<typename W> W *find(const char *name, QObject *in = nullptr)
    {
        // Searches under in when it is given, else under the whole main window. A missing widget
        // is logged by name and comes back as null, so the caller's QVERIFY fails with the name in
        // the log.
        W *widget = (in ? in : window.get())->findChild<W *>(QLatin1String(name));
        if (!widget)
            qWarning("no widget %s", name);
        return widget;
    }

    // Picks an entry the way the operator does: open the list, click the entry.
    void choose(const char *comboName, const QString &entry, QObject *in = nullptr)
    {
        auto *combo = find<QComboBox>(comboName, in);
        // QVERIFY in this void helper returns only from the helper, so callers check
        // QTest::currentTestFailed() afterwards to stop the test itself.
        QVERIFY(combo);
        QVERIFY2(combo->isEnabled(), comboName);
        // findText matches exactly and case-sensitively by default, so "D" never picks another
        // entry that merely starts with D.
        const int row = combo->findText(entry);
        QVERIFY2(row >= 0, qPrintable(entry));
        // The popup must be open before its view has on-screen geometry that a click can hit.
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        QTRY_VERIFY(view->isVisible());
        const QModelIndex index = view->model()->index(row, 0);
        // Brings the row into the viewport so its visual rect is one the mouse can reach, even far
        // down a long list.
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        // The pointer moves onto the row before the click, as a real pointer does.
        QTest::mouseMove(view->viewport(), at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        // The popup closing shows the click was taken as a choice; the text check then shows which
        // entry was chosen.
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(combo->currentText(), entry);
    }

    void click(const char *buttonName, QObject *in = nullptr)
    {
        auto *button = find<QPushButton>(buttonName, in);
        QVERIFY(button);
        // A click on a disabled button does nothing, so this fails loudly instead of letting the
        // test go on as if the button had acted.
        QVERIFY2(button->isEnabled(), buttonName);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    int page() const { return window->tabs()->currentIndex(); }

    bool showPage(int index)
    {
        window->show();
        // Selects the page through core.shell.currentPage, then waits until the window is exposed
        // so that mouse and key events reach it; false means it never appeared.
        core.shell.currentPage.setIndex(index);
        return QTest::qWaitForWindowExposed(window.get());
    }
};

} // namespace

class TestGuiComposer final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typedTextReachesSendPages_data();
    void typedTextReachesSendPages();
    void runPageXTimesDialog();
    void editedOutgoingKeepsLineEnds();
};

void TestGuiComposer::typedTextReachesSendPages_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("command");

    // In each command the font tag follows the typed text with a space on each side, and the page
    // letter appears in both <P..> and <RP..>.
    QTest::newRow("FIRE DRILL in Bold on page B")
        << s("Bold") << s("B") << s("<ID01><PB>FIRE DRILL <SB> \r\n<ID01><RPB>\r\n");
    QTest::newRow("Flash Bold Italic on page Z")
        << s("Flash Bold Italic") << s("Z") << s("<ID01><PZ>FIRE DRILL <SG> \r\n<ID01><RPZ>\r\n");
}

void TestGuiComposer::typedTextReachesSendPages()
{
    QFETCH(QString, font);
    QFETCH(QString, page);
    QFETCH(QString, command);

    Fixture f;
    QVERIFY(f.showPage(0));

    auto *text = f.find<QPlainTextEdit>("txtCreate1");
    QVERIFY(text);
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("FIRE DRILL"));
    f.choose("cboTab0Fonts1", font);
    QVERIFY(!QTest::currentTestFailed());
    // Typing and the font choice must both have reached the composer model by now.
    QCOMPARE(f.core.composer.pageText.text(), text->toPlainText());

    f.click("cmdTab0Continue1");
    QCOMPARE(f.page(), 1);
    auto *requested = f.find<QLabel>("lblTab1ActionRequested1");
    QVERIFY(requested);
    // Until both a page and an action are chosen, the prompt is yellow and Continue stays
    // disabled.
    QCOMPARE(requested->text(), s("CLICK ON a Page and an Action."));
    QCOMPARE(requested->property("statusColor").toInt(), static_cast<int>(StatusColor::Yellow));
    QVERIFY(!f.find<QPushButton>("cmdTab1Continue1")->isEnabled());

    f.choose("cboPage1", page);
    f.choose("cboChooseAction1", s("Insert New Page"));
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(requested->text(), s("Send above message to Page ") + page);
    QCOMPARE(requested->property("statusColor").toInt(), static_cast<int>(StatusColor::Green));
    QCOMPARE(f.find<QLabel>("lblTab1Outgoing1")->text(), command);

    // Clearing the display does not lose the command.
    f.click("cmdTab1ClearOutgoing1");
    // The label is emptied, but the next page still receives the command from the model.
    QCOMPARE(f.find<QLabel>("lblTab1Outgoing1")->text(), QString());
    f.click("cmdTab1Continue1");
    QCOMPARE(f.page(), 2);

    QString shown = command;
    // e.g. "<ID01><PB>FIRE DRILL <SB> \r\n..." becomes "<ID01><PB>FIRE DRILL <SB> \n...", which is
    // what the two editors return.
    shown.replace(s("\r\n"), s("\n"));
    QCOMPARE(f.find<QPlainTextEdit>("txtTab2Outgoing1")->toPlainText(), shown);
    QCOMPARE(f.find<QLabel>("lblTab2ReqestedAction3")->text(), s("Send above message to Page ") + page);
    QCOMPARE(f.find<QPlainTextEdit>("txtTab3MsgData1")->toPlainText(), shown);
    // What manual and serial send read keeps the sign's line ends.
    QCOMPARE(f.core.composer.outgoingText.text(), command);
    QCOMPARE(f.core.composer.serialMessage.text(), command);
}

void TestGuiComposer::runPageXTimesDialog()
{
    Fixture f;
    QVERIFY(f.showPage(1));

    // The dialog exists, hidden, before the action is chosen.
    auto *dialog = f.find<QDialog>("frmRunPageXTimes");
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), s("Run Page 1 X Times Then Run Page 2"));

    f.choose("cboPage1", s("D"));
    f.choose("cboChooseAction1", s("Run Page X Times"));
    QVERIFY(!QTest::currentTestFailed());
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    // It opens with the page already picked on the control tab.
    QCOMPARE(f.find<QComboBox>("cboRunPageFirst1", dialog)->currentText(), s("D"));

    f.choose("cboRunPageFirst1", s("C"), dialog);
    auto *count = f.find<QLineEdit>("txtRunNumber1", dialog);
    QVERIFY(count);
    // The count is sent as typed, keeping its leading zero: "03" becomes <03> in the command.
    QTest::keyClicks(count, QStringLiteral("03"));
    f.choose("cboRunAfter1", s("A"), dialog);
    QVERIFY(!QTest::currentTestFailed());
    f.click("cmdRunX1", dialog);
    QTRY_VERIFY(!dialog->isVisible());

    const QString command = s("<ID01><RPC><03><RPA>\r\n");
    QCOMPARE(f.find<QLabel>("lblTab1Outgoing1")->text(), command);
    // Two spaces and "03Times" are the label's exact wording.
    QCOMPARE(f.find<QLabel>("lblTab1ActionRequested1")->text(),
             s("First Run Page C  03Times and then Run Page A"));
    // The dialog's first page is the control tab's page.
    QCOMPARE(f.find<QComboBox>("cboPage1")->currentText(), s("C"));

    f.click("cmdTab1Continue1");
    QCOMPARE(f.page(), 2);
    QCOMPARE(f.core.composer.outgoingText.text(), command);
    QCOMPARE(f.find<QLabel>("lblTab2ReqestedAction3")->text(),
             s("First Run Page C  03Times and then Run Page A"));

    // Reopened: the next page and the count are still there.
    f.core.shell.currentPage.setIndex(1);
    // The same entry is chosen again while the dialog is already known to the window.
    f.choose("cboChooseAction1", s("Run Page X Times"));
    QVERIFY(!QTest::currentTestFailed());
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(f.find<QComboBox>("cboRunAfter1", dialog)->currentText(), s("A"));
    QCOMPARE(count->text(), s("03"));

    // Closed by the operator: choosing the action again shows it again.
    dialog->reject();
    QVERIFY(!dialog->isVisible());
    f.choose("cboChooseAction1", s("Run Page X Times"));
    QVERIFY(!QTest::currentTestFailed());
    QTRY_VERIFY(dialog->isVisible());
}

void TestGuiComposer::editedOutgoingKeepsLineEnds()
{
    Fixture f;
    QVERIFY(f.showPage(0));

    auto *text = f.find<QPlainTextEdit>("txtCreate1");
    QVERIFY(text);
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("ONE"));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("TWO"));
    // Return in the editor is stored in the model as \r\n.
    QCOMPARE(f.core.composer.pageText.text(), s("ONE\r\nTWO"));
    f.choose("cboTab0Graphics1", s("Duck"));
    QVERIFY(!QTest::currentTestFailed());
    // A tag goes at the end and typing goes on after it.
    QTest::keyClicks(text, QStringLiteral("X"));
    // "Duck" adds " <BN> " after TWO; X typed next lands after that tag.
    QCOMPARE(f.core.composer.pageText.text(), s("ONE\r\nTWO <BN> X"));

    f.click("cmdTab0Continue1");
    f.choose("cboPage1", s("A"));
    f.choose("cboChooseAction1", s("Insert New Page"));
    f.click("cmdTab1Continue1");
    QVERIFY(!QTest::currentTestFailed());

    auto *outgoing = f.find<QPlainTextEdit>("txtTab2Outgoing1");
    outgoing->setFocus();
    // The cursor goes past the command's final \r\n so the new line is added after <RPA>.
    outgoing->moveCursor(QTextCursor::End);
    QTest::keyClicks(outgoing, QStringLiteral("<ID01><RPB>"));
    QTest::keyClick(outgoing, Qt::Key_Return);
    // The typed <RPB> and Return join the model with \r\n, like the lines already there.
    QCOMPARE(f.core.composer.outgoingText.text(),
             s("<ID01><PA>ONE\r\nTWO <BN> X\r\n<ID01><RPA>\r\n<ID01><RPB>\r\n"));
}

QTEST_MAIN(TestGuiComposer)
#include "tst_gui_composer.moc"
