#include "PtyPair.h"
#include "SignSim.h"
#include "TestRoot.h"
#include "app/Core.h"
#include "app/DataFiles.h"
#include "base/Clock.h"
#include "sign/SignProtocol.h"
#include "ui/MainWindow.h"
#include "ui/WidgetDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <memory>

using namespace vantrel;
using test::SignSim;

namespace {

const QByteArray Alert = "<ID01><PZ>FIRE IN BLOCK C";
// What the sign is sent for it: the alert, then the command that runs page Z.
const QByteArray Sent = "<ID01><PZ>FIRE IN BLOCK C\r\n<ID01><RPZ>\r\n";

void writeRelayFolder(const test::TestRoot &root)
{
    root.write(QStringLiteral("MV/MVSettings1.txt"),
               "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 1*\r\n");
    root.write(QStringLiteral("MV/MVDurationSettings1.txt"), "AutoTimeUpdate1;FALSE*\r\n");
    root.write(QStringLiteral("MVAutomatic1.txt"), "#Lobby;127.0.0.2*\r\n\r\n");
}

// The program with its windows and its real boxes, on virtual time, a pty as
// Port 1 and one simulated sign.
struct WindowedRelay {
    test::PtyPair pty;
    SignSim sign { QStringLiteral("127.0.0.2") };
    test::TestRoot root;
    ManualClock clock;
    WidgetDialogs dialogs;
    std::unique_ptr<Core> core;
    std::unique_ptr<MainWindow> window;

    ~WindowedRelay()
    {
        window.reset();
        core.reset();
        qunsetenv("VANTREL_COMM1");
    }

    bool start()
    {
        writeRelayFolder(root);
        root.write(QStringLiteral("VantrelInstructions.rtf"), "{\\rtf1 x}");
        qputenv("VANTREL_COMM1", QFile::encodeName(pty.portPath()));
        core = std::make_unique<Core>(clock, dialogs, root.path());
        window = std::make_unique<MainWindow>(*core);
        dialogs.setParentWidget(window.get());
        if (!sign.start() || !core->start())
            return false;
        run(1000); // the splash second: the port opens
        return core->relayStatus().portState() == SerialLink::PortState::Open;
    }

    // Moves the program's time on in 10 ms steps with events between.
    void run(int ms)
    {
        for (int elapsed = 0; elapsed < ms; elapsed += 10) {
            clock.advance(10);
            QCoreApplication::processEvents();
        }
    }

    // The receiver sends the alert; true when it is acknowledged within `withinMs`
    // of the program's time and the sign has it.
    bool relays(int withinMs)
    {
        const QByteArray before = sign.received();
        if (!pty.send(Alert) || !pty.waitLineHolds(static_cast<int>(Alert.size())))
            return false;
        QByteArray answer;
        for (int elapsed = 0; elapsed <= withinMs && answer.size() < 9; elapsed += 10) {
            clock.advance(10);
            QCoreApplication::processEvents();
            answer += pty.takeReceived();
        }
        return answer == SignProtocol::serialAcknowledgement() && sign.waitForReceived(before + Sent, 10000);
    }
};

// How many descriptors process `pid` holds on the device behind `path`.
int descriptorsOn(qint64 pid, const QString &path)
{
    const QString device = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    const QFileInfoList entries = fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot);
    return static_cast<int>(std::count_if(entries.cbegin(), entries.cend(),
                                          [&](const QFileInfo &fd) { return fd.symLinkTarget() == device; }));
}

// Runs `whileOpen` inside the dialog `open` brings up, then closes that dialog
// with Cancel (or OK where it has only that). Returns what whileOpen returned; a
// dialog that never came up counts as false.
bool whileDialogOpen(const std::function<void()> &open, const std::function<bool()> &whileOpen,
                     QString *title)
{
    bool result = false;
    bool seen = false;
    std::function<void()> look;
    look = [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, look);
            return;
        }
        seen = true;
        *title = dialog->windowTitle();
        result = whileOpen();
        // Still open all the while: nothing closed it behind the test's back.
        result = result && dialog->isVisible() && QApplication::activeModalWidget() == dialog;
        dialog->reject();
    };
    QTimer::singleShot(0, look);
    open();
    return seen && result;
}

} // namespace

class TestGuiRelayFirst : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void noClickBetweenStartAndTheSigns_data();
    void noClickBetweenStartAndTheSigns();
    void noDialogHoldsUpAnAlert_data();
    void noDialogHoldsUpAnAlert();
};

void TestGuiRelayFirst::initTestCase()
{
    SKIP_ALL_WITHOUT_PTY();
    if (!SignSim::isAvailable())
        QSKIP(qPrintable(test::signSimMissingReason()));
}

void TestGuiRelayFirst::noClickBetweenStartAndTheSigns_data()
{
    QTest::addColumn<bool>("installedCopy");
    QTest::newRow("no instructions anywhere") << false;
    QTest::newRow("instructions installed beside the program") << true;
}

void TestGuiRelayFirst::noClickBetweenStartAndTheSigns()
{
    QFETCH(bool, installedCopy);
    // The program with windows, on this test's platform, from a folder of its
    // own so what lies beside it is the test's choice.
    test::TestRoot program;
    // Where the copy looks besides its own folder: the package's data folder, and beside its parent.
    QStringList elsewhere = DataFiles::installedFolders();
    elsewhere.removeAll(QCoreApplication::applicationDirPath());
    elsewhere.removeAll(
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vantrel")));
    elsewhere << QDir::cleanPath(program.path() + QStringLiteral("/../share/vantrel"));
    if (!DataFiles::findInstalled(elsewhere, DataFiles::Instructions).isEmpty())
        QSKIP("an installed package's instructions are on this machine");
    QVERIFY(program.copyProgram(QStringLiteral("vantrel")));
    if (installedCopy)
        program.write(QStringLiteral("VantrelInstructions.rtf"), "{\\rtf1 Installed\\par}");

    test::PtyPair pty;
    REQUIRE_PTY(pty);
    SignSim sign(QStringLiteral("127.0.0.2"));
    QVERIFY(sign.start());
    test::TestRoot root;
    writeRelayFolder(root);
    QProcess vantrel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTREL_ROOT"), root.path());
    env.insert(QStringLiteral("VANTREL_COMM1"), pty.portPath());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    vantrel.setProcessEnvironment(env);
    QElapsedTimer sinceStart;
    vantrel.start(program.file(QStringLiteral("vantrel")), {});
    QVERIFY(vantrel.waitForStarted(5000));
    sinceStart.start();

    // Nobody is there to click anything. The port opens at the end of the splash
    // second; what waits on it then is read as left-overs, not as an alert, so the
    // receiver writes once it is open, and not before 1 s after the start.
    // (It may have inherited the test's own hold on the port.)
    const int inherited = descriptorsOn(vantrel.processId(), pty.portPath());
    QVERIFY2(
        QTest::qWaitFor([&] { return descriptorsOn(vantrel.processId(), pty.portPath()) > inherited; }, 5000),
        "the receive port did not open within 5 s of the start");
    const qint64 openedAfter = sinceStart.elapsed();
    // (A moment more, so the alert is not taken for what waited at the opening.)
    QTest::qWait(std::max(100, 1000 - static_cast<int>(sinceStart.elapsed())));
    QVERIFY(pty.send(Alert));
    QElapsedTimer sinceAlert;
    sinceAlert.start();
    const QByteArray answer = pty.receive(9, 15000);
    const qint64 answeredAfter = sinceAlert.elapsed();
    QCOMPARE(answer, SignProtocol::serialAcknowledgement());
    QVERIFY2(answeredAfter <= 4000 + 1000, qPrintable(QString::number(answeredAfter)));
    QVERIFY2(sign.waitForReceived(Sent, 10000), sign.received().constData());
    qInfo("port open %lld ms after the start; acknowledged %lld ms after the alert", openedAfter,
          answeredAfter);

    // The missing instructions are in the error log; an installed copy needs no word.
    const QByteArray errorLog = root.bytes(QStringLiteral("MV/MVErrorLog1.txt"));
    const QByteArray notice = "Important File Missing! " + root.file("VantrelInstructions.rtf").toLocal8Bit();
    QCOMPARE(errorLog.contains(notice), !installedCopy);

    ::kill(static_cast<pid_t>(vantrel.processId()), SIGTERM);
    QVERIFY(vantrel.waitForFinished(10000));
    QCOMPARE(vantrel.exitCode(), 0);
}

void TestGuiRelayFirst::noDialogHoldsUpAnAlert_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("message box") << "message"
                                 << "Settings Have Been Saved.";
    QTest::newRow("OK / Cancel box") << "confirm"
                                     << "Caution - About to overwrite the error log.";
    QTest::newRow("exit confirmation") << "exit"
                                       << "Exit Vantrel";
    QTest::newRow("password prompt") << "password"
                                     << "Vantrel Admin PWFunction";
    QTest::newRow("open file dialog") << "open"
                                      << "Open File";
    QTest::newRow("save file dialog") << "save"
                                      << "Save Status Log";
}

void TestGuiRelayFirst::noDialogHoldsUpAnAlert()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    WindowedRelay relay;
    REQUIRE_PTY(relay.pty);
    QVERIFY(relay.start());
    Core &core = *relay.core;
    QSignalSpy exits(&core, &Core::exitRequested);
    const std::map<QString, std::function<void()>> opens {
        { "message", [&] { core.settingsSaveButton.trigger(); } },
        { "confirm", [&] { core.logs.saveErrorLogButton.trigger(); } },
        { "exit", [&] { core.shell.exitButtons[Core::MainPage].trigger(); } },
        { "password",
          [&] {
              core.adminLock.idBox.setText(QStringLiteral("Mv"));
              core.functionMenu.press(1);
          } },
        { "input",
          [&] {
              relay.dialogs.input(QStringLiteral("A question"), QStringLiteral("Your answer:"),
                                  QStringLiteral("none"));
          } },
        { "open", [&] { core.composer.openButton.trigger(); } },
        { "save", [&] { core.logs.saveAutoStatusButton.trigger(); } },
    };
    // The main clock runs meanwhile too.
    int ticksWhileOpen = 0;
    QString shown;
    const bool relayed = whileDialogOpen(
        opens.at(kind),
        [&] {
            const QMetaObject::Connection ticks
                = QObject::connect(&core.mainClock, &MainClock::ticked, [&] { ++ticksWhileOpen; });
            const bool ok = relay.relays(4000 + 1000);
            // And the clock's duties go on.
            relay.run(3000);
            QObject::disconnect(ticks);
            return ok;
        },
        &shown);
    QCOMPARE(shown, title);
    QVERIFY(relayed);
    QVERIFY2(ticksWhileOpen >= 3, qPrintable(QString::number(ticksWhileOpen)));
    // Answered Cancel: the way out was not taken, and the port is still in use.
    QCOMPARE(exits.size(), 0);
    QVERIFY(relay.window->isVisible());
    QCOMPARE(core.relayStatus().portState(), SerialLink::PortState::Open);
}

QTEST_MAIN(TestGuiRelayFirst)
#include "tst_gui_relay_first.moc"
