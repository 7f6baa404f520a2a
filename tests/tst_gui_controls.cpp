// The windows' controls as one table: where each one is, what it is called
// (objectName and accessible name) and the caption the operator sees; and the
// rules every page keeps for keyboard and screen-reader users.

#include "StartedWindow.h"
#include "ui/ErrorLogWindow.h"
#include "ui/SplashWindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <memory>

using namespace vantrel;

namespace {

// Negative indexes name the two windows that sit outside the tab widget, so a single int column
// can address every page.
constexpr int SplashWindowPage = -1;
constexpr int ErrorLogPage = -2;

struct Fixture : test::StartedWindow {
    // Built from the shell's splash state and kept by the fixture, so page(SplashWindowPage) has a
    // window to return.
    SplashWindow splash { core.shell.splashVisible, core.shell.splashExitButton };

    // The error log window is opened here so that ErrorLogWindow::existing has one to hand back
    // for ErrorLogPage.
    Fixture() { core.logs.showErrorLog(); }

    QWidget *page(int index) const
    {
        if (index == SplashWindowPage)
            return const_cast<SplashWindow *>(&splash);
        if (index == ErrorLogPage)
            return ErrorLogWindow::existing(window.get());
        // A tab's controls sit under a child named page plus its index, e.g. "page5" for Send
        // Automatic. Lookups inside that child keep same-named controls on different tabs apart.
        return window->tabs()->widget(index)->findChild<QWidget *>(QStringLiteral("page%1").arg(index));
    }

    QList<QWidget *> pages() const
    {
        // The splash and error log come first, then the tabs in their order.
        QList<QWidget *> all { page(SplashWindowPage), page(ErrorLogPage) };
        for (int i = 0; i < window->tabs()->count(); ++i)
            all << page(i);
        return all;
    }

    // The visible caption of a control: its own text, else a label that names it.
    static QString captionOf(QWidget *page, QWidget *control)
    {
        // QAbstractButton covers both push buttons and check boxes; their text keeps its &
        // mnemonic markers, e.g. "C&lear".
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            return button->text();
        for (QLabel *label : page->findChildren<QLabel *>()) {
            if (label->buddy() == control)
                return label->text();
        }
        // Empty when the control is not a button and no label on the page has it as its buddy.
        return QString();
    }
};

// Every control that names itself: object name set, not Qt's own parts.
QList<QWidget *> namedControls(QWidget *page)
{
    QList<QWidget *> controls;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        // Qt's internal children carry "qt_" names, e.g. scroll-area viewports; those and any
        // widget lacking either name are left out.
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))
            && !w->accessibleName().isEmpty())
            controls << w;
    }
    return controls;
}

// Multi-line boxes, whatever their class.
bool isMultiLine(const QWidget *w)
{
    // QLineEdit is single-line and does not count.
    return qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

bool isReadOnly(const QWidget *w)
{
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return e->isReadOnly();
    if (auto *e = qobject_cast<const QTextEdit *>(w))
        return e->isReadOnly();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->isReadOnly();
    // Any other class, labels included, counts as not read-only.
    return false;
}

} // namespace

class TestGuiControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanupTestCase();
    void controlsAreNamed_data();
    void controlsAreNamed();
    void namesAreUniquePerPage();
    void everyListAndBoxHasACaption();
    void tabLeavesMultiLineBoxes();
    void programWrittenBoxesAreReadOnly_data();
    void programWrittenBoxesAreReadOnly();
    void statusLabelsTellTheirText();
    void listEntriesShowWholeInTooltips();

private:
    // The rows of a function that only looks at the windows share one started
    // program: building it for each of the many rows would be most of the
    // test's time. The next function starts without it.
    Fixture &lookedAtWindows()
    {
        if (!m_lookedAt) {
            m_lookedAt = std::make_unique<Fixture>();
            // Records which test function built it, so init() can tell when a new function begins.
            m_lookedAtBy = QString::fromLatin1(QTest::currentTestFunction());
        }
        return *m_lookedAt;
    }
    std::unique_ptr<Fixture> m_lookedAt;
    QString m_lookedAtBy;
};

void TestGuiControls::init()
{
    // Runs before every row: rows of the same function keep the shared fixture, while any other
    // function, including one that builds its own Fixture, drops it first.
    if (m_lookedAtBy != QLatin1String(QTest::currentTestFunction()))
        m_lookedAt.reset();
}

void TestGuiControls::cleanupTestCase()
{
    // Drops the shared fixture once every function has run.
    m_lookedAt.reset();
}

void TestGuiControls::controlsAreNamed_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName");
    // A button's or check box's own text, else the label that names the control;
    // empty where the control has no caption of its own.
    QTest::addColumn<QString>("caption");
    // An empty caption means the row does not compare a caption.
    const struct {
        int page;
        const char *name;
        const char *accessibleName;
        const char *caption;
    } rows[] = {
        // Create Msg
        { 0, "txtCreate1", "Message Text", "Message Text" },
        { 0, "lblTab0FileName1", "File Name", "" },
        { 0, "lblTab0FileSize1", "File Size", "" },
        { 0, "cmdTab0Clear1", "Clear", "C&lear" },
        { 0, "cmdTab0Open1", "Open File", "&Open File" },
        { 0, "cmdTab0Save1", "Save File", "&Save File" },
        { 0, "cmdTab0Continue1", "Continue", "&Continue" },
        { 0, "cmdExitArray1", "Exit", "E&xit" },
        // Control Msg
        { 1, "cboPage1", "Choose a Page", "Choose a Page" },
        { 1, "cboChooseAction1", "Choose an Action", "Choose an Action" },
        { 1, "lblTab1ActionRequested1", "Requested Action", "" },
        { 1, "lblTab1Outgoing1", "Outgoing Message", "Outgoing Message" },
        { 1, "cmdTab1ClearOutgoing1", "Clear Outgoing Message", "Clear Outgoing Message" },
        { 1, "cmdTab1Continue1", "Continue", "&Continue" },
        // Send Ethernet
        { 2, "lblTab2ReqestedAction3", "Requested Action", "" },
        { 2, "txtTab2Outgoing1", "Outgoing Message", "Outgoing Message" },
        { 2, "lblTab2Date1", "Date", "" },
        { 2, "lblTab2Time1", "Time", "" },
        { 2, "lstTab2Recipient1", "Recipients", "Recipients" },
        { 2, "cmdTab2LoadRecipient", "Load Recipient", "Load Recipient" },
        { 2, "cmdTab2ClearRecipient1", "Clear Recipient List", "Clear Recipient List" },
        { 2, "CmdAddOutgoing1", "Add Outgoing Recipient>>", "Add Outgoing Recipient>>" },
        { 2, "lstTab2Group1", "Groups", "Groups" },
        { 2, "cmdTab2LoadGroup1", "Load Group", "Load Group" },
        { 2, "cmdClearGroupList1", "Clear Group List", "Clear Group List" },
        { 2, "cmdTab2AddGroup1", "Add OutgoingGroup >>", "Add OutgoingGroup >>" },
        { 2, "lstTab2Outgoing1", "Outgoing", "Outgoing" },
        { 2, "cmdDeleteOutgoing1", "<< Delete Outgoing", "<< Delete Outgoing" },
        { 2, "cmdClearOutgoing1", "Clear Outgoing", "Clear Outgoing" },
        { 2, "txtStatusLog1", "Status Log", "Status Log" },
        { 2, "cmdTab2ClearStatus1", "Clear Status Log", "C&lear Status Log" },
        { 2, "txtIncoming1", "Manual Incoming", "Incoming" },
        { 2, "cmdTab2ClearIncoming1", "Clear Incoming", "Cl&ear Incoming" },
        { 2, "cmdTab2Send1", "Send Data", "&Send Data" },
        { 2, "cmdTab2ClearOutMsg1", "Clear Outging Message", "Clear Outging Message" },
        { 2, "txtTab2Status1", "IP Connection Status", "" },
        { 2, "lblTab2Result1", "Manual Delivery Result", "" },
        { 2, "lblTab2NumInstances1", "Manual Delivery Progress", "" },
        { 2, "lblTab2Error1", "Retry notice", "" },
        { 2, "lblTab2Timeout1", "Time-out count", "" },
        // SendSerial
        { 3, "cboPortChoose2", "Comm Port", "Comm Port" },
        { 3, "lblPortChosen3", "Port Chosen", "" },
        { 3, "lblCommPortStatus2", "Send Comm Port Status", "" },
        { 3, "txtTab3MsgData1", "Serial Message", "Serial Message" },
        { 3, "cmdTab3OpenComm1", "Open Comm Port", "Open Comm Port" },
        { 3, "cmdTab3CloseCommPort1", "Close Comm Port", "Close Comm Port" },
        { 3, "cmdSendMsgSerial1", "Send Text", "Send Text" },
        { 3, "cmdTab3Clear1", "Clear", "Clear" },
        // CreateRecipient
        { 4, "txtTab4Description1", "Description", "" },
        { 4, "txtTab4IP1", "IP Address", "" },
        { 4, "txtTab4NewGroupName1", "Group Name", "" },
        { 4, "cmdTab4Add1", "Add Recipient", "&Add Recipient" },
        { 4, "cmdTab4Delete1", "Delete Recipient", "&Delete Recipient" },
        { 4, "cmdTab4ClearRecipient1", "Clear Recipient List", "Clear Recipient List" },
        { 4, "cmdTab4SaveRecipient1", "Save Recipients", "&Save Recipients" },
        { 4, "cmdOpenRecipientFile1", "Load Recipient File", "&Load Recipient File" },
        { 4, "cmdCreateGroup1", "Create Group", "Create Group" },
        { 4, "cmdDeleteGroup1", "Delete Group", "D&elete Group" },
        { 4, "cmdDeleteRecipFromGroup1", "<<< Delete Recipient from Group",
          "<<< Delete Recipient from Group" },
        { 4, "cmdAddRecipToGroup1", "Add Recipient to Group >>>", "Add Recipient to Group >>>" },
        { 4, "cmdTab4ClearGroup1", "Clear Group List", "Clear Group List" },
        { 4, "cmdSaveGroups1", "Save Groups", "S&ave Groups" },
        { 4, "cmdLoadGroupFile1", "Load Group File", "L&oad Group File" },
        { 4, "lstRecipient1", "Recipients", "Recipients" },
        { 4, "lstGroup1", "Groups", "Groups" },
        { 4, "txtGroupSelected1", "Status", "Status" },
        // Send Automatic
        { 5, "lblTab5Date1", "Date", "" },
        { 5, "lblTab5Time1", "Time", "" },
        { 5, "lstTab5Group1", "Automatic Group", "Automatic Group" },
        { 5, "cmdtab5LoadGroup1", "Load Group", "Load Group" },
        { 5, "cmdtab5ClearGroup1", "Clear Group", "Clear Group" },
        { 5, "txtStatus2", "Status", "Status" },
        { 5, "cmdTab5SaveStatus1", "Save Status Log", "Save Status Log" },
        { 5, "cmdTab5ClearStatus1", "Clear Status", "Clear Status" },
        { 5, "txtIncoming2", "Automatic Incoming", "Incoming" },
        { 5, "cmdClearIncoming1", "Clear Incoming", "Clear Incoming" },
        { 5, "cboPortChoose1", "Comm Port", "Comm Port" },
        { 5, "cmdOpen1", "Open Comm Port", "Open Comm Port" },
        { 5, "cmdTab5End1", "Close Comm Port", "Close Comm Port" },
        { 5, "lblTab5Count1", "Bytes Received", "" },
        { 5, "lblCommPortStatus1", "Receive Comm Port Status", "" },
        { 5, "lstTab5IncomingBuffer1", "Incoming Data Buffer",
          "Incoming Data Buffer - These messages are cued for forwarding to IP addresses. The entire "
          "message may not display. There is a 4 second delay to capture all of the incoming data." },
        { 5, "lblBufferItems1", "Number of items in the buffer:", "Number of items in the buffer:" },
        { 5, "txtTab5recover1", "Message Being Processed", "Message Being Processed" },
        { 5, "cmdDeleteFromCue1", "Delete Msg From Cue", "Delete Msg From Cue" },
        { 5, "cmdClearProcess1", "Clear Msg Being Processed", "Clear Msg Being Processed" },
        { 5, "txtTab5Status2", "Automatic Connection Status", "" },
        { 5, "lblTab5Result1", "Automatic Delivery Result", "" },
        { 5, "lblTab5NumInstances1", "Automatic Delivery Progress", "" },
        { 5, "lbltab5Error1", "Retry notice", "" },
        { 5, "lblTab5ASCounter1", "Hold-off count", "" },
        { 5, "lblTab5NoGroup1", "No automatic group", "" },
        // Settings
        { 6, "ckSettings1", "Open Comm Port On Launch", "Open Comm Port On Launch" },
        { 6, "ckSettingsMaster1",
          "Check for Master. This workstation takes serial alert messages and sends them out by ethernet.",
          "Check for Master. This workstation takes serial alert messages and sends them out by ethernet." },
        { 6, "cboSettingsCommPort1", "Default Comm Port", "Default Comm Port" },
        { 6, "lblSettingsDefaultCommPort1", "Default Comm Port Setting", "" },
        { 6, "lblTab7CommPortStatus1", "Settings Comm Port Status", "" },
        { 6, "txtSettings1", "Settings File", "Settings File" },
        { 6, "cmdSettingsSave1", "Save Settings", "Save Settings" },
        { 6, "cmdCmdArray1", "View Error Log", "View Error Log" },
        // Main
        { 7, "LblTab7PortChosen1", "Comm Port Chosen", "" },
        { 7, "txtTab7Status2", "Automatic Connection Status", "" },
        { 7, "lblTab7Result1", "Automatic Delivery Result", "" },
        { 7, "lblTab7Error1", "Retry notice", "" },
        { 7, "lblTab7NoGroup1", "No automatic group", "" },
        // Scheduler, email-paging, ftp transfer
        { 8, "lblTab8Time1", "Time", "Time" },
        { 8, "chkActivateDuration1", "Activate the Automatic Duration Timer On Program Launch",
          "Activate the Automatic Duration Timer On Program Launch" },
        { 8, "txtTab8Incoming1", "Incoming Message", "Incoming Message" },
        { 8, "lblTab8Duration2", "Duration hh:mm", "Duration hh:mm" },
        { 8, "lblTab8StartTime2", "Alert Start Time:", "Alert Start Time:" },
        { 8, "lbltab8Elapse2", "Remaining Alert Time hh:mm:ss", "Remaining Alert Time hh:mm:ss" },
        { 8, "lblTab8CurrentTime2", "Current Time:", "Current Time:" },
        { 8, "lblTab8Color1", "Timer State", "" },
        { 8, "lblTab8Page1", "Duration Page Letter", "" },
        { 8, "lstTab8PageDuration1", "Duration Page Letters",
          "Scroll and Click on a Page Letter to Select!" },
        { 8, "ChkAutoTimeUpdate1", "AutoSignTimeUpdate", "AutoSignTimeUpdate" },
        { 8, "lblResetTime2", "Update Time", "Update Time" },
        { 8, "lblPageAfterReset1", "Page After Update", "Page After Update" },
        { 8, "cboHourSet1", "Hour", "Hour" },
        { 8, "cboMinSet1", "Minute", "Minute" },
        { 8, "cboPageToRun1", "Page To Run", "Page To Run" },
        { 8, "cmdSetAutoTime1", "Set Update Time", "Set Update Time" },
        { 8, "cmdTestAutoTimeUpdate", "Test Time Update", "Test Time Update" },
        { 8, "lstvSched1", "Schedule", "" },
        { 8, "txtTab8DurationSettings1", "Scheduler Settings File", "Scheduler Settings File" },
        { 9, "chkTab9Email1", "Activate Email and Paging", "" },
        { 9, "chkTab9Wav1", "Activate Wav Record attached to email",
          "Activate Wav Record  attached to email" },
        { 9, "txtTab9TO1", "Send Email TO:", "Send Email TO:" },
        { 9, "txtTab9Incoming1", "Incoming Text For Email", "Incoming Text For Email" },
        { 9, "txtTab9Outgoing1", "Outgoing Text For Email", "Outgoing Text For Email" },
        { 9, "lblTab9MCIStatus1", "Audio Status", "Audio Status" },
        { 9, "lblTab9EmailStatus1", "Email Status", "" },
        { 9, "lblTab9WavTimer1", "Wav File Timer", "" },
        { 9, "txtTab9EmailSettings1", "Email Settings File", "Email Settings File" },
        { 10, "chkTab10ftp1", "Activate ftp file transfer", "Activate ftp file transfer" },
        { 10, "txtFtpSite1", "ftp Site", "ftp Site" },
        { 10, "txtUserName1", "User Name", "User Name" },
        { 10, "txtPassword1", "Password", "Password" },
        { 10, "cboFtpAction1", "FTP Action", "FTP Action" },
        { 10, "txtSendCommand1", "Send Command", "Send Command" },
        { 10, "txtRetrieveFileName1", "File to Retrieve", "File to Retrieve" },
        { 10, "txtRemoteDataIP1", "Remote Data IP", "Remote Data IP" },
        { 10, "txtRemoteDataPort1", "Remote Data Port", "Remote Data Port" },
        { 10, "txtTab10Status1", "Control Connection State", "Control Connection" },
        { 10, "txtTab10Status2", "Data Connection State", "Data Connection" },
        { 10, "lblFileNameToSend1", "File To Send", "File" },
        { 10, "lblFileSize1", "File Size", "" },
        { 10, "lblSendStatus1", "Send Status", "" },
        { 10, "txtFTPStatus1", "Last Reply", "Last Reply" },
        { 10, "txtDataIncoming1", "Incoming Data", "Incoming Data" },
        { 10, "txtTab10SendAuto1", "Automatic Text", "Automatic Text" },
        { 10, "txtTab10Create1", "File Content", "File Content" },
        { 10, "txtTab10emailSettings1", "ftp Settings File", "ftp Settings File" },
        // Instructions
        { 11, "rtxtInstructions1", "Instructions", "Instructions" },
        { 11, "cmdExitArray1", "Exit", "E&xit" },
        // The splash window and the error log window
        { SplashWindowPage, "cmdFlashExit1", "Exit", "&Exit" },
        { ErrorLogPage, "txtError1", "Strobix Error Log", "Strobix Error Log" },
        { ErrorLogPage, "cmdSaveErrorLog1", "Save Error Log", "Save Error Log" },
        { ErrorLogPage, "cmdClearErrorLog1", "Clear Error Log", "Clear Error Log" },
        { ErrorLogPage, "cmdHideErrorLog1", "Hide Error Log", "Hide Error Log" },
    };
    // Rows are named by page and object name, e.g. "5 lstTab5IncomingBuffer1" or "-1
    // cmdFlashExit1". cmdExitArray1 appears on pages 0 and 11, and the page number keeps the two
    // rows apart.
    for (const auto &r : rows) {
        QTest::addRow("%d %s", r.page, r.name)
            << r.page << QString::fromLatin1(r.name) << QString::fromLatin1(r.accessibleName)
            << QString::fromLatin1(r.caption);
    }
}

void TestGuiControls::controlsAreNamed()
{
    QFETCH(int, page);
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);
    QFETCH(QString, caption);
    // Every row reads the same started program; none of them changes it.
    const Fixture &f = lookedAtWindows();
    QWidget *container = f.page(page);
    QVERIFY(container);
    // The search stays inside the page's container, so a same-named control on another page cannot
    // satisfy the row.
    QWidget *control = Fixture::find<QWidget>(container, name);
    QVERIFY2(control, "not found once on its page");
    QCOMPARE(control->accessibleName(), accessibleName);
    // Where a caption is given, it must be the text the operator sees, which can differ from the
    // accessible name, e.g. txtIncoming1 is "Manual Incoming" but its label reads "Incoming".
    if (!caption.isEmpty())
        QCOMPARE(Fixture::captionOf(container, control), caption);
}

void TestGuiControls::namesAreUniquePerPage()
{
    Fixture f;
    for (QWidget *page : f.pages()) {
        // Reset for each page: the same accessible name may appear on two pages, e.g. "Continue"
        // on pages 0 and 1, but not twice on one page.
        QHash<QString, QString> seen; // accessible name -> object name
        for (QWidget *control : namedControls(page)) {
            const QString name = control->accessibleName();
            // The message names both objects, so a clash can be found from the log alone.
            QVERIFY2(!seen.contains(name),
                     qPrintable(QStringLiteral("%1: \"%2\" names both %3 and %4")
                                    .arg(page->objectName(), name, seen.value(name), control->objectName())));
            seen.insert(name, control->objectName());
        }
    }
}

void TestGuiControls::everyListAndBoxHasACaption()
{
    Fixture f;
    for (QWidget *page : f.pages()) {
        for (QWidget *w : page->findChildren<QWidget *>()) {
            // Each list widget and multi-line box on every page must have a visible caption,
            // whether or not it has an object name.
            if (!qobject_cast<QListWidget *>(w) && !isMultiLine(w))
                continue;
            // The failure message is the object name, which is empty for an unnamed widget.
            QVERIFY2(!Fixture::captionOf(page, w).isEmpty(), qPrintable(w->objectName()));
        }
    }
}

void TestGuiControls::tabLeavesMultiLineBoxes()
{
    Fixture f;
    f.clock.advance(1000);
    QTabWidget *tabs = f.window->tabs();
    QVERIFY(f.window->isVisible());
    // Focus only sticks in an active window, so the window is activated and awaited before any
    // setFocus.
    QApplication::setActiveWindow(f.window.get());
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    int boxes = 0;
    for (int i = 0; i < tabs->count(); ++i) {
        // The tab is made current so its boxes are visible; hidden and read-only boxes are
        // skipped.
        tabs->setCurrentIndex(i);
        for (QWidget *w : tabs->widget(i)->findChildren<QWidget *>()) {
            if (!isMultiLine(w) || isReadOnly(w) || !w->isVisible())
                continue;
            ++boxes;
            // Both Tab and Shift+Tab must take focus out of the box, not stay inside it.
            for (const Qt::Key key : { Qt::Key_Tab, Qt::Key_Backtab }) {
                w->setFocus(Qt::OtherFocusReason);
                QVERIFY2(w->hasFocus(), qPrintable(w->objectName()));
                QTest::keyClick(w, key);
                QVERIFY2(!w->hasFocus(), qPrintable(w->objectName()));
            }
            const QString text = isMultiLine(w) && qobject_cast<QPlainTextEdit *>(w)
                ? qobject_cast<QPlainTextEdit *>(w)->toPlainText()
                : qobject_cast<QTextEdit *>(w)->toPlainText();
            // Neither key may leave a tab character in the text.
            QVERIFY2(!text.contains(QLatin1Char('\t')), qPrintable(w->objectName()));
        }
    }
    // Message Text, Outgoing Message and the serial message at least.
    QVERIFY(boxes >= 3);

    // A tab that comes from a file or a paste still arrives.
    f.core.composer.pageText.setText(QStringLiteral("A\tB"));
    // Text set through the model keeps its tab; the rule covers only keys typed into the box.
    QCOMPARE(f.find<QPlainTextEdit>("txtCreate1")->toPlainText(), QStringLiteral("A\tB"));
}

void TestGuiControls::programWrittenBoxesAreReadOnly_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    const struct {
        int page;
        const char *name;
    } rows[] = { { 2, "txtTab2Status1" },    { 2, "txtStatusLog1" },      { 2, "txtIncoming1" },
                 { 4, "txtGroupSelected1" }, { 5, "txtTab5Status2" },     { 5, "txtTab5recover1" },
                 { 5, "txtStatus2" },        { 5, "txtIncoming2" },       { 6, "txtSettings1" },
                 { 7, "txtTab7Status2" },    { 11, "rtxtInstructions1" }, { ErrorLogPage, "txtError1" } };
    // Row names are the object names alone, which are unique across this list.
    for (const auto &r : rows)
        QTest::addRow("%s", r.name) << r.page << QString::fromLatin1(r.name);
}

void TestGuiControls::programWrittenBoxesAreReadOnly()
{
    QFETCH(int, page);
    QFETCH(QString, name);
    const Fixture &f = lookedAtWindows();
    QWidget *box = Fixture::find<QWidget>(f.page(page), name);
    QVERIFY(box);
    QVERIFY(isReadOnly(box));
    // A box the program writes must be skipped by Tab.
    QVERIFY2(!(box->focusPolicy() & Qt::TabFocus), "in the Tab order");
    // Still reachable by a click, so its text can be selected and copied.
    QVERIFY(box->focusPolicy() & Qt::ClickFocus);
    if (auto *edit = qobject_cast<QPlainTextEdit *>(box))
        QVERIFY(edit->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    if (auto *edit = qobject_cast<QTextEdit *>(box))
        QVERIFY(edit->textInteractionFlags() & Qt::TextSelectableByKeyboard);
}

void TestGuiControls::statusLabelsTellTheirText()
{
    Fixture f;
    auto *label = f.find<QLabel>("lblCommPortStatus1");
    QVERIFY(label);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(label);
    QVERIFY(face);
    f.core.serialLink.monitorStatus.setText(QStringLiteral("Comm Port is Closed"));
    // The accessible name stays fixed while the description tracks the label's current text,
    // checked after two different texts.
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Receive Comm Port Status"));
    QCOMPARE(face->text(QAccessible::Description), QStringLiteral("Comm Port is Closed"));
    f.core.serialLink.monitorStatus.setText(
        QStringLiteral("Comm Port is Open and is ready to receive data."));
    QCOMPARE(face->text(QAccessible::Description),
             QStringLiteral("Comm Port is Open and is ready to receive data."));

    // The socket-state bar tells its state the same way.
    f.core.automaticDelivery.path.showSocketState();
    auto *bar = f.find<QLineEdit>("txtTab5Status2");
    QVERIFY(!bar->text().isEmpty());
    // Its description is the state text it shows, whatever that text is.
    QCOMPARE(QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Description), bar->text());
}

void TestGuiControls::listEntriesShowWholeInTooltips()
{
    Fixture f;
    const QString entry = QStringLiteral("#A very long description of a sign at the far gate;10.0.0.7*");
    f.core.recipientEditList.clear();
    f.core.recipientEditList.append(entry);
    auto *list = f.find<QListWidget>("lstRecipient1");
    // The tooltip holds the whole entry, even where the list row is too narrow to show it.
    QCOMPARE(list->item(0)->toolTip(), entry);

    f.core.incomingBuffer.append(QStringLiteral("<ID01><PZ>ONE\r\n"));
    auto *queue = f.find<QListWidget>("lstTab5IncomingBuffer1");
    // The queue's \r\n shows as one space: "<ID01><PZ>ONE\r\n" becomes "<ID01><PZ>ONE ", in the
    // tooltip as in the row text.
    QCOMPARE(queue->item(0)->toolTip(), QStringLiteral("<ID01><PZ>ONE "));
}

QTEST_MAIN(TestGuiControls)
#include "tst_gui_controls.moc"
