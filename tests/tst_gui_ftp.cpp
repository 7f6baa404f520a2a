/*
 * Tests the FTP transfer page against the FtpClient it shows. Fixture builds a manual clock,
 * scripted dialogs, a test folder, logs and email settings, and hands them to an FtpClient; the
 * page is built over that client, the settings and a function menu. The constructor links site
 * changes to the client, prepares the client and binds the exit action before any test touches the
 * page. One test checks the page's controls and the activation box; the other drives the button
 * array, the action list, and the command and exit buttons, then checks files, dialogs and client
 * state.
 */
#include "ScriptedDialogs.h"
#include "TestRoot.h"
#include "admin/FunctionMenu.h"
#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "logs/Logs.h"
#include "notify/EmailSettings.h"
#include "notify/FtpClient.h"
#include "ui/Binding.h"
#include "ui/FtpTransferPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace vantrel;

class TestGuiFtp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageShowsTheClient();
    void buttonsAndActionListWorkTheClient();
};

namespace {

// Members are built in declaration order, so each one a later member takes, such as clock,
// dialogs, folder, logs and settings for the client, is declared above it.
struct Fixture {
    ManualClock clock;
    test::ScriptedDialogs dialogs;
    test::TestRoot root;
    InstallFolder folder { root.path() };
    Logs logs { clock, folder, dialogs };
    EmailSettings settings;
    FtpClient ftp { { clock, dialogs, folder, logs, settings.ftp } };
    FunctionMenu menu;
    ActionState exitButton;
    FtpTransferPage page { ftp, settings, menu };

    Fixture()
    {
        QObject::connect(&settings, &EmailSettings::siteChanged, &ftp, &FtpClient::setSite);
        ftp.prepare();
        page.bindExit(exitButton);
    }

    QPushButton *button(int index) const
    {
        // The array buttons share one object name and differ only by their index property; an
        // index that no button has gives nullptr.
        for (auto *b : page.findChildren<QPushButton *>("cmdFtpArray1")) {
            if (b->property("index").toInt() == index)
                return b;
        }
        return nullptr;
    }
};

} // namespace

void TestGuiFtp::pageShowsTheClient()
{
    Fixture f;
    f.settings.password.setText(QStringLiteral("s3cret"));
    auto *password = f.page.findChild<QLineEdit *>("txtPassword1");
    QVERIFY(password);
    // The password is set through the settings; the page's edit must mask it, so its displayed
    // text never holds the typed word.
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(password->displayText().contains("s3cret"), false);

    // Every control is named, and no two share an accessible name.
    QSet<QString> accessible;
    // Each listed control must exist and have an accessible name, and the set turns a repeated
    // name into a failure.
    for (const char *name :
         { "chkTab10ftp1", "txtFtpSite1", "txtUserName1", "txtPassword1", "cboFtpAction1", "txtSendCommand1",
           "txtRetrieveFileName1", "txtRemoteDataIP1", "txtRemoteDataPort1", "txtTab10Status1",
           "txtTab10Status2", "lblFileNameToSend1", "lblFileSize1", "lblSendStatus1", "txtFTPStatus1",
           "txtDataIncoming1", "txtTab10SendAuto1", "txtTab10Create1", "txtTab10emailSettings1" }) {
        auto *w = f.page.findChild<QWidget *>(name);
        QVERIFY2(w, name);
        QVERIFY2(!w->accessibleName().isEmpty(), name);
        QVERIFY2(!accessible.contains(w->accessibleName()), name);
        accessible.insert(w->accessibleName());
    }
    QCOMPARE(f.page.findChild<QLineEdit *>("txtRetrieveFileName1")->text(),
             QStringLiteral("Enter Filename to Retrieve HERE"));
    // The action list starts disabled and follows the client's action list state, which is enabled
    // later in the other test.
    QVERIFY(!f.page.findChild<QComboBox *>("cboFtpAction1")->isEnabled());
    QVERIFY(f.page.findChild<QLabel *>("txtTab10Status1")->text().contains("Default Closed"));

    // The activation box and its colour follow the setting.
    auto *activation = f.page.findChild<QCheckBox *>("chkTab10ftp1");
    // The style before the click is kept, so the test can see the box's colour change once the
    // setting is turned on.
    const QString off = activation->styleSheet();
    activation->click();
    QVERIFY(f.settings.ftp.isChecked());
    QCOMPARE(f.ftp.page.mainStatus.text(), QStringLiteral("FTP Is Active"));
    QVERIFY(activation->styleSheet() != off);
    QCOMPARE(activation->styleSheet(), Binding::colorStyle(StatusColor::Green));
}

void TestGuiFtp::buttonsAndActionListWorkTheClient()
{
    Fixture f;
    const QStringList captions = FtpClient::buttonCaptions();
    QCOMPARE(f.page.findChildren<QPushButton *>("cmdFtpArray1").size(), 13);
    for (int index = 0; index < captions.size(); ++index) {
        // Index 5 has no button, so the 13 buttons found must match every other caption index.
        QCOMPARE(f.button(index) != nullptr, index != 5);
        if (index != 5)
            QCOMPARE(f.button(index)->text(), captions.at(index));
    }

    f.ftp.page.autoText.setText(QStringLiteral("alert"));
    f.ftp.page.fileContent.setText(QStringLiteral("content"));
    // One clear button empties both the automatic text and the file content views.
    f.button(FtpClient::ClearAutoButton)->click();
    QCOMPARE(f.page.findChild<QPlainTextEdit *>("txtTab10SendAuto1")->toPlainText(), QString());
    QCOMPARE(f.page.findChild<QPlainTextEdit *>("txtTab10Create1")->toPlainText(), QString());

    // Save Ftp File writes the automatic text into MVFtp1 and makes it the file to send.
    f.page.findChild<QPlainTextEdit *>("txtTab10SendAuto1")->setPlainText(QStringLiteral("typed"));
    f.button(FtpClient::SaveFtpFileButton)->click();
    // The file is named from the manual clock's time; its 7 bytes are the 5 typed letters plus CR
    // LF.
    QCOMPARE(f.root.bytes("MVFtp1/20260101120000.txt"), QByteArray("typed\r\n"));
    QCOMPARE(f.page.findChild<QLabel *>("lblFileSize1")->text(), QStringLiteral("File Length in bytes:  7"));

    f.ftp.page.actionList.setEnabled(true);
    auto *action = f.page.findChild<QComboBox *>("cboFtpAction1");
    QVERIFY(action->isEnabled());
    QCOMPARE(action->count(), 3);
    action->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // signal is emitted by hand.
    Q_EMIT action->activated(2);
    QCOMPARE(f.page.findChild<QLineEdit *>("txtSendCommand1")->text(), QStringLiteral("DELE "));
    QCOMPARE(f.dialogs.shown.last().title, QStringLiteral("Delete File"));
    f.button(FtpClient::ClearSendCommandButton)->click();
    QCOMPARE(f.page.findChild<QLineEdit *>("txtSendCommand1")->text(), QString());

    int saved = 0;
    // The Cmd button runs menu action 15 once, and the Exit button triggers the bound exit action
    // once.
    f.menu.setAction(15, [&saved] { ++saved; });
    QSignalSpy exit(&f.exitButton, &ActionState::triggered);
    f.page.findChild<QPushButton *>("cmdCmdArray1")->click();
    f.page.findChild<QPushButton *>("cmdExitArray1")->click();
    QCOMPARE(saved, 1);
    QCOMPARE(exit.count(), 1);
}

QTEST_MAIN(TestGuiFtp)
#include "tst_gui_ftp.moc"
