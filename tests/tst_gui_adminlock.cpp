/*
 * Tests the administrator lock on the started main window. The fixture starts the window over a
 * test folder holding one recipient file and an MV/MV1.txt password line made by
 * AdminPassword::hashLine for "pw9". Buttons are found by object name and, for button arrays, by
 * their "index" property; function button 2 locks the console and function button 1 unlocks it
 * with an ID and password. The tests check that every entry of LockSet is disabled while locked,
 * that choices emitted under the lock change nothing, and that unlocking gives each button back
 * the state its own page set.
 */
#include "StartedWindow.h"
#include "admin/AdminPassword.h"
#include "base/TextFile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace vantrel;

namespace {

// The lambda passed to StartedWindow writes the test folder's files, before the window starts.
struct Fixture : test::StartedWindow {
    Fixture()
        : StartedWindow([](const test::TestRoot &folder) {
            // The single existing recipient, which the save in lockThenUnlockAndAddARecipient must
            // keep.
            folder.write(QStringLiteral("MVRecipients1.txt"), "#Lobby;10.0.0.7*\r\n");
            folder.write(
                QStringLiteral("MV/MV1.txt"),
                toBytes(AdminPassword::hashLine(QStringLiteral("pw9"), 1000) + QStringLiteral("\r\n\r\n")));
        })
    {
    }

    // The one button of that name (and array index, for the button arrays).
    QPushButton *button(const char *name, int index = -1) const
    {
        // An index of -1 matches any button with the name; otherwise the "index" property must
        // match too.
        QList<QPushButton *> found;
        for (QPushButton *b : window->findChildren<QPushButton *>(QLatin1String(name))) {
            if (index < 0 || b->property("index").toInt() == index)
                found << b;
        }
        // Returns nullptr for no match and for several, so a name that is not unique fails the
        // test instead of picking one.
        return found.size() == 1 ? found.constFirst() : nullptr;
    }

    // Function buttons are the entries of cmdCmdArray1, chosen by index.
    QPushButton *function(int number) const { return button("cmdCmdArray1", number); }
};

// Names one button: its object name, and an index only for array buttons, -1 otherwise.
struct Control {
    const char *name;
    int index; // within cmdExitArray1 / cmdCmdArray1
};

// The buttons that the lock disables: pages 0 to 6, and three Save buttons after them.
const Control LockSet[] = {
    // Create Msg
    { "cmdTab0Clear1", -1 },
    { "cmdTab0Open1", -1 },
    { "cmdTab0Save1", -1 },
    { "cmdTab0Continue1", -1 },
    { "cmdExitArray1", 0 },
    // Control Msg
    { "cmdTab1ClearOutgoing1", -1 },
    { "cmdTab1Continue1", -1 },
    { "cmdExitArray1", 1 },
    // Send Ethernet
    { "cmdTab2LoadRecipient", -1 },
    { "cmdTab2ClearRecipient1", -1 },
    { "cmdTab2LoadGroup1", -1 },
    { "cmdClearGroupList1", -1 },
    { "cmdDeleteOutgoing1", -1 },
    { "cmdTab2ClearOutMsg1", -1 },
    { "CmdAddOutgoing1", -1 },
    { "cmdTab2AddGroup1", -1 },
    { "cmdTab2ClearStatus1", -1 },
    { "cmdClearOutgoing1", -1 },
    { "cmdTab2Send1", -1 },
    { "cmdTab2ClearIncoming1", -1 },
    { "cmdExitArray1", 2 },
    // SendSerial
    { "cmdTab3Clear1", -1 },
    { "cmdTab3OpenComm1", -1 },
    { "cmdTab3CloseCommPort1", -1 },
    { "cmdSendMsgSerial1", -1 },
    { "cmdExitArray1", 3 },
    // CreateRecipient
    { "cmdTab4Add1", -1 },
    { "cmdTab4Delete1", -1 },
    { "cmdTab4ClearGroup1", -1 },
    { "cmdOpenRecipientFile1", -1 },
    { "cmdCreateGroup1", -1 },
    { "cmdDeleteGroup1", -1 },
    { "cmdAddRecipToGroup1", -1 },
    { "cmdDeleteRecipFromGroup1", -1 },
    { "cmdTab4SaveRecipient1", -1 },
    { "cmdSaveGroups1", -1 },
    { "cmdLoadGroupFile1", -1 },
    { "cmdTab4ClearRecipient1", -1 },
    { "cmdExitArray1", 4 },
    // Send Automatic
    { "cmdOpen1", -1 },
    { "cmdTab5End1", -1 },
    { "cmdtab5LoadGroup1", -1 },
    { "cmdtab5ClearGroup1", -1 },
    { "cmdDeleteFromCue1", -1 },
    { "cmdClearProcess1", -1 },
    { "cmdClearIncoming1", -1 },
    { "cmdTab5SaveStatus1", -1 },
    { "cmdTab5ClearStatus1", -1 },
    { "cmdExitArray1", 5 },
    // Settings
    { "cmdCmdArray1", 0 },
    { "cmdSettingsSave1", -1 },
    { "cmdExitArray1", 6 },
    // The Save Settings buttons of the Scheduler, email-paging and ftp transfer
    // pages: their settings decide what reaches the signs and the pagers.
    { "cmdCmdArray1", 6 },
    { "cmdCmdArray1", 10 },
    { "cmdCmdArray1", 15 },
};

// Gives "name(index)" for array buttons and the plain name otherwise, for failure messages.
QString nameOf(const Control &c)
{
    return c.index < 0 ? QLatin1String(c.name)
                       : QStringLiteral("%1(%2)").arg(QLatin1String(c.name)).arg(c.index);
}

// The colour is kept as an int in the widget's "statusColor" property.
StatusColor colorOf(const QWidget *w)
{
    return static_cast<StatusColor>(w->property("statusColor").toInt());
}

} // namespace

class TestGuiAdminLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mainPageCarriesTheLock();
    void lockThenUnlockAndAddARecipient();
    void noRouteRoundTheLock();
};

void TestGuiAdminLock::mainPageCarriesTheLock()
{
    Fixture f;
    QWidget *main = f.window->tabs()->widget(Core::MainPage);
    auto *id = test::StartedWindow::find<QLineEdit>(main, QStringLiteral("txtTab7ID1"));
    auto *password = test::StartedWindow::find<QLineEdit>(main, QStringLiteral("txtTab7PW1"));
    QVERIFY(id && password);
    // The password box is masked and starts red.
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(colorOf(password), StatusColor::Red);
    QVERIFY(!id->accessibleName().isEmpty());
    QVERIFY(!password->accessibleName().isEmpty());
    bool instruction = false;
    for (const QLabel *label : main->findChildren<QLabel *>())
        instruction |= label->text() == QLatin1String("Enter User ID and PW and Click Continue");
    QVERIFY(instruction);
    // Continue and Lock Controls are function buttons 1 and 2, and both sit on the main page.
    QCOMPARE(f.function(1)->text(), QStringLiteral("&Continue"));
    QCOMPARE(f.function(2)->text(), QStringLiteral("&Lock Controls"));
    QVERIFY(main->isAncestorOf(f.function(1)) && main->isAncestorOf(f.function(2)));
    // Only the function buttons that can act are there to press.
    int buttons = 0;
    // Every function index is tried; indexes with no single button are skipped.
    for (int n = 0; n < FunctionMenu::Count; ++n) {
        const QPushButton *b = f.function(n);
        if (!b)
            continue;
        ++buttons;
        // Shown as far as its own page goes: the other pages are hidden by the tabs.
        const QWidget *page = b->parentWidget();
        // Walks up to the nearest ancestor whose name starts with "page", or to the top, so
        // isVisibleTo ignores the tab widget hiding other pages.
        while (page && page->parentWidget() && !page->objectName().startsWith(QLatin1String("page")))
            page = page->parentWidget();
        // A function button is shown exactly when the function menu has an action for its number.
        QCOMPARE(b->isVisibleTo(page), f.core.functionMenu.hasAction(n));
    }
    QVERIFY(buttons >= 6);
}

void TestGuiAdminLock::lockThenUnlockAndAddARecipient()
{
    Fixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // The count is pinned, so adding or removing an entry from LockSet must change this number
    // too.
    QCOMPARE(std::size(LockSet), std::size_t(55));
    // Each entry must resolve to exactly one button before the lock is tried.
    for (const Control &c : LockSet)
        QVERIFY2(f.button(c.name, c.index), qPrintable(nameOf(c)));

    QTest::mouseClick(f.function(2), Qt::LeftButton);
    for (const Control &c : LockSet)
        QVERIFY2(!f.button(c.name, c.index)->isEnabled(), qPrintable(nameOf(c)));
    // On the pages from MainPage on, the lock leaves every button enabled except the three Save
    // Settings buttons, indexes 6, 10 and 15 of cmdCmdArray1.
    for (int page = Core::MainPage; page < Core::PageCount; ++page) {
        const QList<QPushButton *> buttons = f.window->tabs()->widget(page)->findChildren<QPushButton *>();
        QVERIFY(!buttons.isEmpty());
        for (const QPushButton *b : buttons) {
            const bool save = b->objectName() == QLatin1String("cmdCmdArray1")
                && QList<int> { 6, 10, 15 }.contains(b->property("index").toInt());
            QVERIFY2(b->isEnabled() != save,
                     qPrintable(QStringLiteral("page %1: %2").arg(page).arg(b->objectName())));
        }
    }
    auto *password = f.find<QLineEdit>("txtTab7PW1");
    // The password box stays red while the console is locked.
    QCOMPARE(colorOf(password), StatusColor::Red);

    auto *id = f.find<QLineEdit>("txtTab7ID1");
    QTest::keyClicks(id, QStringLiteral("Mv"));
    QTest::keyClicks(password, QStringLiteral("pw9"));
    // Continue with the right ID and password lifts the lock.
    QTest::mouseClick(f.function(1), Qt::LeftButton);
    // Enabled, but for those still waiting for a port or an action on their page.
    const QStringList waiting { "cmdOpen1", "cmdSendMsgSerial1", "cmdTab1Continue1" };
    for (const Control &c : LockSet)
        QCOMPARE(f.button(c.name, c.index)->isEnabled(), !waiting.contains(QLatin1String(c.name)));
    QCOMPARE(colorOf(password), StatusColor::Green);
    // A successful unlock clears the ID box and shows no dialog.
    QCOMPARE(id->text(), QString());
    QVERIFY(f.dialogs.shown.isEmpty());

    // Page 4 holds the recipient controls.
    f.window->tabs()->setCurrentIndex(4);
    auto *description = f.find<QLineEdit>("txtTab4Description1");
    auto *ip = f.find<QLineEdit>("txtTab4IP1");
    description->clear();
    QTest::keyClicks(description, QStringLiteral("Gate"));
    ip->clear();
    QTest::keyClicks(ip, QStringLiteral("10.0.0.3"));
    QTest::mouseClick(f.button("cmdTab4Add1"), Qt::LeftButton);
    // The save asks for a file, so the answer is queued before the click.
    f.dialogs.fileAnswers.enqueue(f.root.file(QStringLiteral("MVRecipients1.txt")));
    QTest::mouseClick(f.button("cmdTab4SaveRecipient1"), Qt::LeftButton);
    // The new recipient is written before the existing one, and the file ends with an empty CRLF
    // line.
    QCOMPARE(f.root.bytes(QStringLiteral("MVRecipients1.txt")),
             QByteArray("#Gate;10.0.0.3*\r\n#Lobby;10.0.0.7*\r\n\r\n"));
}

void TestGuiAdminLock::noRouteRoundTheLock()
{
    Fixture f;
    f.clock.advance(1000); // past the splash
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    Core &core = f.core;
    // Kept so the test can show that nothing done under the lock moves intake to another port.
    const int intakePort = core.serialLink.portIndex();
    auto *locked = f.find<QLabel>("lblTab7ControlsLocked1");
    QVERIFY(locked);
    // The "Controls locked" label stays hidden until the lock is set.
    QVERIFY(!locked->isVisible());
    QTest::mouseClick(f.function(2), Qt::LeftButton);
    QVERIFY(locked->isVisible());
    QCOMPARE(locked->text(), QStringLiteral("Controls locked"));
    QCOMPARE(colorOf(locked), StatusColor::Red);

    // The port lists of Send Automatic and SendSerial: a choice would open that
    // port, move intake to it and enable its buttons.
    for (const auto &[page, name] :
         { std::pair { 5, "cboPortChoose1" }, std::pair { 3, "cboPortChoose2" } }) {
        f.window->tabs()->setCurrentIndex(page);
        auto *ports = f.find<QComboBox>(name);
        QVERIFY2(ports && !ports->isEnabled(), name);
        // A key press on the disabled box must do nothing; activated is then emitted directly to
        // reach the handler anyway.
        QTest::keyClick(ports, Qt::Key_Down);
        Q_EMIT ports->activated(5); // a choice that reaches the list all the same
    }
    // The master time-out of a manual retry under way when the console was locked.
    core.manualDelivery.masterTimer()->start();
    f.clock.advance(60 * 1000);
    QVERIFY(!core.manualDelivery.masterTimer()->isActive());
    // Control Msg: an action chosen enables its Continue.
    f.window->tabs()->setCurrentIndex(1);
    // A page is chosen first, so that an action choice would otherwise take effect.
    core.composer.pageChoice.choose(0);
    auto *actions = f.find<QComboBox>("cboChooseAction1");
    QVERIFY(actions && !actions->isEnabled());
    // Emitted straight at the disabled box, as with the port lists.
    Q_EMIT actions->activated(Composer::ResetSign);
    // An administrator ID alone.
    f.window->tabs()->setCurrentIndex(Core::MainPage);
    auto *id = f.find<QLineEdit>("txtTab7ID1");
    auto *password = f.find<QLineEdit>("txtTab7PW1");
    QTest::keyClicks(id, QStringLiteral("Mv"));
    // An ID with no password gives exactly one message and keeps the lock.
    QTest::mouseClick(f.function(1), Qt::LeftButton);
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages().constLast().text, QStringLiteral("ID or password not recognised."));

    for (const Control &c : LockSet)
        QVERIFY2(!f.button(c.name, c.index)->isEnabled(), qPrintable(nameOf(c)));
    // The emitted choices left the intake port unchanged and both the receive port list and the
    // action choice unselected.
    QCOMPARE(core.serialLink.portIndex(), intakePort);
    QCOMPARE(core.serialLink.receivePortList.index(), -1);
    QCOMPARE(core.composer.actionChoice.index(), -1);
    QVERIFY(locked->isVisible());

    // Unlocked with Enter in the password box: each button as its page left it.
    QTest::keyClicks(id, QStringLiteral("Mv"));
    QTest::keyClicks(password, QStringLiteral("pw9"));
    // Enter in the password box unlocks just as Continue does.
    QTest::keyClick(password, Qt::Key_Return);
    QVERIFY(!locked->isVisible());
    QCOMPARE(password->text(), QString());
    QCOMPARE(colorOf(password), StatusColor::Green);
    // Each button under the lock comes back exactly as its page last set it, as reported by
    // isGivenEnabled.
    for (ActionState *button : core.adminLock.lockSet())
        QCOMPARE(button->isEnabled(), button->isGivenEnabled());
    QVERIFY(f.button("cmdTab2Send1")->isEnabled()); // the time-out gave it back
    QVERIFY(!f.button("cmdTab1Continue1")->isEnabled()); // no action was chosen
    QVERIFY(!f.button("cmdSendMsgSerial1")->isEnabled()); // no send port was chosen
    QVERIFY(f.button("cmdTab4Add1")->isEnabled()); // held only by the lock since start-up
    QVERIFY(f.button("cmdSettingsSave1")->isEnabled());
    // The port lists and the action list, disabled by the lock, are enabled again.
    for (const char *name : { "cboPortChoose1", "cboPortChoose2", "cboChooseAction1" })
        QVERIFY2(f.find<QComboBox>(name)->isEnabled(), name);
    QCOMPARE(core.serialLink.portIndex(), intakePort);
}

// Widgets are shown, so the test runs with a full GUI application.
QTEST_MAIN(TestGuiAdminLock)
#include "tst_gui_adminlock.moc"
