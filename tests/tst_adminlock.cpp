#include "ScriptedDialogs.h"
#include "TestRoot.h"
#include "admin/AdminLock.h"
#include "admin/AdminPassword.h"
#include "admin/FunctionMenu.h"
#include "app/Core.h"
#include "base/Clock.h"
#include "base/TextFile.h"

#include <QFile>
#include <QTest>
#include <memory>

using namespace vantrel;

namespace {

const QString PasswordFile = QStringLiteral("MV/MV1.txt");

bool privateToOwner(const QString &path)
{
    const QFile::Permissions others
        = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    return QFile::exists(path) && !(QFile::permissions(path) & others);
}

// Stored passwords the tests start from take a short count: only what the lock
// itself writes needs the full one, and every such line is checked for it.
constexpr int QuickCount = 1000;

// An AdminLock over two buttons in their start-up state (one enabled, one not),
// on a password file; "restart" builds a new lock from what the file holds then.
struct Fixture {
    test::TestRoot root;
    test::ScriptedDialogs dialogs;
    ActionState openAtStart;
    ActionState shutAtStart;
    std::unique_ptr<AdminLock> lock;

    explicit Fixture(const QByteArray &stored)
    {
        if (stored.startsWith("hash:"))
            root.write(PasswordFile,
                       toBytes(AdminPassword::hashLine(QString::fromLatin1(stored.mid(5)), QuickCount)
                               + "\r\n\r\n"));
        else
            root.write(PasswordFile, stored);
        restart();
    }

    void restart()
    {
        openAtStart.setEnabled(true);
        shutAtStart.setEnabled(false);
        dialogs.clear();
        lock = std::make_unique<AdminLock>(dialogs);
        lock->setLockSet({ &openAtStart, &shutAtStart });
        lock->setStoredPassword(TextFile::readWhole(root.file(PasswordFile)).value_or(QString()),
                                root.file(PasswordFile));
    }

    int asked() const
    {
        return static_cast<int>(
            std::count_if(dialogs.shown.cbegin(), dialogs.shown.cend(),
                          [](const auto &s) { return s.kind == QLatin1String("password"); }));
    }

    QString buttons() const
    {
        const bool open = openAtStart.isEnabled();
        const bool shut = shutAtStart.isEnabled();
        const StatusColor color = lock->passwordBox.color();
        if (open && shut && color == StatusColor::Green)
            return QStringLiteral("unlocked");
        if (!open && !shut && color == StatusColor::Red)
            return QStringLiteral("locked");
        if (open && !shut && color == StatusColor::Red)
            return QStringLiteral("start");
        return QStringLiteral("mixed");
    }

    // The file holds a slow salted hash of `password`, and not the password itself.
    void verifyHashOf(const QString &password)
    {
        const QByteArray bytes = root.bytes(PasswordFile);
        QVERIFY2(bytes.startsWith("PBKDF2-SHA256$"), bytes.constData());
        QVERIFY(bytes.endsWith("\r\n\r\n"));
        QVERIFY(!bytes.contains(password.toLatin1()));
        QVERIFY(bytes.split('$').value(1).toInt() >= 100000);
        QVERIFY(AdminPassword::matches(QString::fromLatin1(bytes), password));
        QVERIFY(privateToOwner(root.file(PasswordFile)));
    }

    // "verb:argument": operator steps and checks.
    void run(const QString &step)
    {
        const QString verb = step.section(QLatin1Char(':'), 0, 0);
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (verb == QLatin1String("id"))
            lock->idBox.setText(arg);
        else if (verb == QLatin1String("pw"))
            lock->passwordBox.setText(arg);
        else if (verb == QLatin1String("answer"))
            dialogs.inputAnswers.enqueue(arg);
        else if (verb == QLatin1String("cancel"))
            dialogs.inputAnswers.enqueue(std::nullopt);
        else if (verb == QLatin1String("continue"))
            lock->continueUnlock();
        else if (verb == QLatin1String("lock"))
            lock->lock();
        else if (verb == QLatin1String("restart"))
            restart();
        else if (verb == QLatin1String("buttons"))
            QCOMPARE(buttons(), arg);
        else if (verb == QLatin1String("idbox"))
            QCOMPARE(lock->idBox.text(), arg);
        else if (verb == QLatin1String("pwbox"))
            QCOMPARE(lock->passwordBox.text(), arg);
        else if (verb == QLatin1String("asked"))
            QCOMPARE(asked(), arg.toInt());
        else if (verb == QLatin1String("messages"))
            QCOMPARE(dialogs.messages().size(), arg.toInt());
        else if (verb == QLatin1String("file"))
            QCOMPARE(root.bytes(PasswordFile), arg.toLatin1());
        else if (verb == QLatin1String("filehash"))
            verifyHashOf(arg);
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
};

} // namespace

class TestAdminLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unlock_data();
    void unlock();
    void firstRunBoxHidesWhatIsTyped();
    void hashesAreSaltedAndSlow();
    void passwordFileIsOwnerOnly();
    void adminIdsAreASetting();
    void functionMenuDispatchesByNumber_data();
    void functionMenuDispatchesByNumber();
    void coreWiresTheMenuAndTheLockSet();
};

void TestAdminLock::unlock_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("steps");

    const QByteArray secret = "hash:secret";
    QTest::newRow("ID inside longer text")
        << secret << QStringList { "id:xx-Vadmn7-yy", "pw:secret", "continue",  "buttons:unlocked",
                                   "idbox:",          "asked:0",   "messages:0" };
    QTest::newRow("two-letter ID") << secret
                                   << QStringList { "id:Mv", "pw:secret", "continue", "buttons:unlocked" };
    QTest::newRow("four-capital ID") << secret
                                     << QStringList { "id:#VTRL#", "pw:secret", "continue",
                                                      "buttons:unlocked" };
    QTest::newRow("ID is case-sensitive")
        << secret << QStringList { "id:vadmn7",     "pw:secret",    "continue",
                                   "buttons:start", "idbox:vadmn7", "pwbox:secret" };
    QTest::newRow("wrong ID silently ignored")
        << secret << QStringList { "id:operator",    "pw:secret",    "continue",   "buttons:start",
                                   "idbox:operator", "pwbox:secret", "messages:0", "asked:0" };
    QTest::newRow("empty ID") << secret << QStringList { "id:", "pw:secret", "continue", "buttons:start" };
    QTest::newRow("wrong password") << secret
                                    << QStringList { "id:Mv",  "pw:Secret",    "continue",  "buttons:start",
                                                     "idbox:", "pwbox:Secret", "messages:0" };
    QTest::newRow("part of the password")
        << secret << QStringList { "id:Mv", "pw:secre", "continue", "buttons:start", "idbox:" };
    QTest::newRow("password and more")
        << secret << QStringList { "id:Mv", "pw:secret1", "continue", "buttons:start" };
    QTest::newRow("empty password box")
        << secret << QStringList { "id:Mv", "pw:", "continue", "buttons:start" };
    QTest::newRow("line end in the box does not count")
        << secret << QStringList { "id:Mv", "pw:secret\r\n", "continue", "buttons:unlocked" };
    QTest::newRow("wrong password leaves unlocked buttons as they are")
        << secret << QStringList { "id:Mv",  "pw:secret", "continue",         "id:Mv",
                                   "pw:bad", "continue",  "buttons:unlocked", "idbox:" };
    QTest::newRow("lock then continue without retyping")
        << secret << QStringList { "id:Mv",    "pw:secret",       "continue",     "buttons:unlocked",
                                   "lock",     "buttons:locked",  "pwbox:secret", "id:Mv",
                                   "continue", "buttons:unlocked" };
    QTest::newRow("lock keeps the boxes")
        << secret << QStringList { "id:abc", "pw:xyz", "lock", "buttons:locked", "idbox:abc", "pwbox:xyz" };

    const QByteArray unset = "***\r\n";
    QTest::newRow("no password yet: asks every time until restart")
        << unset << QStringList { "id:Mv",         "answer:first",    "continue",         "asked:1",
                                  "buttons:start", "pwbox:first\r\n", "idbox:",           "filehash:first",
                                  "id:Mv",         "answer:second",   "continue",         "asked:2",
                                  "buttons:start", "filehash:second", "restart",          "id:Mv",
                                  "pw:first",      "continue",        "buttons:start",    "id:Mv",
                                  "pw:second",     "continue",        "buttons:unlocked", "asked:0" };
    QTest::newRow("new password works only after restart")
        << unset
        << QStringList { "id:Mv",    "answer:newpw",   "continue",         "buttons:start", "pwbox:newpw\r\n",
                         "lock",     "buttons:locked", "restart",          "buttons:start", "id:Mv",
                         "pw:newpw", "continue",       "buttons:unlocked", "asked:0" };
    QTest::newRow("no password yet: the mark itself is no password")
        << unset << QStringList { "id:Mv", "answer:***", "continue", "buttons:start" };
    QTest::newRow("no password yet: no box without an ID")
        << unset << QStringList { "id:guest", "continue", "asked:0", "file:***\r\n" };
    QTest::newRow("cancel stores an empty answer")
        << unset << QStringList { "id:Mv",         "cancel",        "continue", "asked:1", "file:\r\n\r\n",
                                  "pwbox:\r\n",    "buttons:start", "restart",  "id:Mv",   "pw:",
                                  "continue",      "buttons:start", "id:Mv",    "pw:1",    "continue",
                                  "buttons:start", "asked:0" };
    QTest::newRow("empty stored line never unlocks")
        << QByteArray("\r\n") << QStringList { "id:Mv", "pw:", "continue", "buttons:start", "asked:0" };
    QTest::newRow("empty file never unlocks")
        << QByteArray() << QStringList { "id:Mv", "pw:", "continue", "buttons:start", "asked:0" };

    QTest::newRow("clear text upgraded to a hash at the first good unlock")
        << QByteArray("secret\r\n\r\n")
        << QStringList { "id:Mv", "pw:secret", "continue", "buttons:unlocked", "filehash:secret",
                         "lock",  "id:Mv",     "continue", "buttons:unlocked", "restart",
                         "id:Mv", "pw:secret", "continue", "buttons:unlocked", "filehash:secret" };
    QTest::newRow("clear text kept after a wrong password")
        << QByteArray("secret\r\n")
        << QStringList { "id:Mv", "pw:secrets", "continue", "buttons:start", "file:secret\r\n" };
}

void TestAdminLock::unlock()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, steps);
    Fixture f(stored);
    for (const QString &step : steps) {
        f.run(step);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("at step ") + step));
    }
}

void TestAdminLock::firstRunBoxHidesWhatIsTyped()
{
    Fixture f("***\r\n");
    f.lock->idBox.setText(QStringLiteral("Mv"));
    f.lock->continueUnlock();
    QCOMPARE(f.dialogs.shown.size(), 1);
    const auto box = f.dialogs.shown.constFirst();
    QCOMPARE(box.kind, QStringLiteral("password"));
    QCOMPARE(box.title, QStringLiteral("Vantrel Admin PWFunction"));
    QCOMPARE(box.text,
             QStringLiteral("Enter Your Admin Password and click OK.Then close and reopen this program "
                            "and re-enter your PW."));
    QCOMPARE(box.startFolder, QStringLiteral("1")); // the pre-filled answer
}

void TestAdminLock::hashesAreSaltedAndSlow()
{
    const QString a = AdminPassword::hashLine(QStringLiteral("pw"));
    const QString b = AdminPassword::hashLine(QStringLiteral("pw"));
    QVERIFY(a != b);
    const QStringList parts = a.split(QLatin1Char('$'));
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts.at(0), QStringLiteral("PBKDF2-SHA256"));
    QVERIFY(parts.at(1).toInt() >= 100000);
    QVERIFY(QByteArray::fromBase64(parts.at(2).toLatin1()).size() >= 16);
    QCOMPARE(QByteArray::fromBase64(parts.at(3).toLatin1()).size(), 32);
    QVERIFY(AdminPassword::matches(a, QStringLiteral("pw")));
    QVERIFY(AdminPassword::matches(b + QStringLiteral("\r\n\r\n"), QStringLiteral("pw")));
    QVERIFY(!AdminPassword::matches(a, QStringLiteral("pW")));
    // A damaged line unlocks nothing, not even as clear text.
    QVERIFY(!AdminPassword::matches(parts.mid(0, 3).join(QLatin1Char('$')), QStringLiteral("pw")));
    QVERIFY(!AdminPassword::matches(a, a));
}

void TestAdminLock::passwordFileIsOwnerOnly()
{
    // A file from an earlier installation, readable by all, is made private at start-up.
    Fixture f("secret\r\n");
    QFile::setPermissions(f.root.file(PasswordFile),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    f.restart();
    QVERIFY(privateToOwner(f.root.file(PasswordFile)));

    // A file that went missing is written private from the start.
    Fixture fresh("***\r\n");
    QFile::remove(fresh.root.file(PasswordFile));
    fresh.run(QStringLiteral("id:Mv"));
    fresh.run(QStringLiteral("answer:newpw"));
    fresh.run(QStringLiteral("continue"));
    fresh.verifyHashOf(QStringLiteral("newpw"));

    // Start-up creates it private too.
    test::TestRoot root;
    ManualClock clock;
    test::ScriptedDialogs dialogs;
    Core core(clock, dialogs, root.path());
    QVERIFY(core.start());
    QCOMPARE(root.bytes(PasswordFile), QByteArray("***\r\n"));
    QVERIFY(privateToOwner(root.file(PasswordFile)));
}

void TestAdminLock::adminIdsAreASetting()
{
    test::TestRoot root;
    test::ScriptedDialogs dialogs;
    AdminLock lock(dialogs);
    const QString file = root.file(AdminLock::idsFile());
    root.write(QStringLiteral("MV/placeholder"), QByteArray());
    lock.loadAdminIds(file);
    QCOMPARE(root.bytes(AdminLock::idsFile()), QByteArray("Vadmn7\r\nMv\r\nVTRL\r\n"));
    QCOMPARE(lock.adminIds(), AdminLock::defaultAdminIds());

    // An installation's own IDs replace the defaults; blank lines are no IDs.
    root.write(AdminLock::idsFile(), "Boss42\r\n\r\n   \r\nNightShift \r\n");
    root.write(PasswordFile, "secret\r\n");
    lock.loadAdminIds(file);
    QCOMPARE(lock.adminIds(), (QStringList { QStringLiteral("Boss42"), QStringLiteral("NightShift") }));
    ActionState button;
    button.setEnabled(false);
    lock.setLockSet({ &button });
    lock.setStoredPassword(QStringLiteral("secret\r\n"), root.file(PasswordFile));
    for (const char *id : { "Mv", "", " ", "boss42" }) {
        lock.idBox.setText(QLatin1String(id));
        lock.passwordBox.setText(QStringLiteral("secret"));
        lock.continueUnlock();
        QVERIFY2(!button.isEnabled(), id);
    }
    lock.idBox.setText(QStringLiteral("I am Boss42"));
    lock.continueUnlock();
    QVERIFY(button.isEnabled());
}

void TestAdminLock::functionMenuDispatchesByNumber_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("runs");
    for (int number = -2; number <= 18; ++number) {
        // Every number has an action except 3 and 16, as when a Part is not built yet.
        const bool runs = number >= 0 && number <= 16 && number != 3 && number != 16;
        QTest::addRow("button %d", number) << number << runs;
    }
}

void TestAdminLock::functionMenuDispatchesByNumber()
{
    QFETCH(int, number);
    QFETCH(bool, runs);
    FunctionMenu menu;
    QList<int> ran;
    for (int n = 0; n < FunctionMenu::Count; ++n) {
        if (n != 3 && n != 16)
            menu.setAction(n, [&ran, n] { ran << n; });
    }
    menu.press(number);
    QCOMPARE(ran, runs ? QList<int> { number } : QList<int> {});
    if (ActionState *button = menu.button(number)) {
        // A button without an action is not shown.
        QCOMPARE(button->isVisible(), runs);
        // A disabled button does nothing.
        button->setEnabled(false);
        menu.press(number);
        QCOMPARE(ran.size(), runs ? 1 : 0);
    } else {
        QVERIFY(number < 0 || number >= FunctionMenu::Count);
    }
}

void TestAdminLock::coreWiresTheMenuAndTheLockSet()
{
    test::TestRoot root;
    root.write(PasswordFile,
               toBytes(AdminPassword::hashLine(QStringLiteral("pw9"), QuickCount) + "\r\n\r\n"));
    ManualClock clock;
    test::ScriptedDialogs dialogs;
    Core core(clock, dialogs, root.path());
    QVERIFY(core.start());
    dialogs.clear();
    QCOMPARE(root.bytes(AdminLock::idsFile()), QByteArray("Vadmn7\r\nMv\r\nVTRL\r\n"));

    // A number shows its button only when it has an action; 16 has none.
    for (int n = 0; n < FunctionMenu::Count; ++n)
        QCOMPARE(core.functionMenu.button(n)->isVisible(), core.functionMenu.hasAction(n));
    for (int n : { 0, 1, 2, 6, 10, 15 })
        QVERIFY(core.functionMenu.hasAction(n));
    QVERIFY(!core.functionMenu.hasAction(16));

    // Start-up is partly locked: the CreateRecipient editing buttons and two serial buttons;
    // Control Msg's Continue waits for a page and an action.
    QList<ActionState *> shutAtStart = core.recipients.createRecipientEditingButtons();
    shutAtStart << &core.serialLink.openMonitor << &core.serialLink.sendMessage
                << &core.composer.controlContinueButton;
    const QList<ActionState *> lockSet = core.adminLock.lockSet();
    QCOMPARE(lockSet.size(), 52);
    for (ActionState *button : lockSet)
        QCOMPARE(button->isEnabled(), !shutAtStart.contains(button));
    for (int page = 0; page < Core::PageCount; ++page)
        QCOMPARE(lockSet.contains(&core.exitButtons[page]), page < Core::MainPage);
    QVERIFY(lockSet.contains(core.functionMenu.button(0)));
    QVERIFY(!lockSet.contains(core.functionMenu.button(1)));
    QCOMPARE(core.adminLock.passwordBox.color(), StatusColor::Red);

    core.functionMenu.press(2);
    for (ActionState *button : lockSet)
        QVERIFY(!button->isEnabled());
    // Locked, the error log cannot be shown from the Settings page.
    core.functionMenu.press(0);
    QVERIFY(!core.logs.errorLogVisible.isChecked());

    core.adminLock.idBox.setText(QStringLiteral("Mv"));
    core.adminLock.passwordBox.setText(QStringLiteral("pw9"));
    core.functionMenu.press(1);
    for (ActionState *button : lockSet)
        QVERIFY(button->isEnabled());
    core.functionMenu.press(0);
    QVERIFY(core.logs.errorLogVisible.isChecked());

    core.functionMenu.press(6);
    QVERIFY(root.bytes(QStringLiteral("MV/MVDurationSettings1.txt")).contains("AutoTimeUpdateHr1"));
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().constLast().title, QStringLiteral("Settings Have Been Saved."));

    // The Exit buttons of pages 0 to 6 lead to Main; only Main's ends the program.
    core.currentPage.setIndex(4);
    core.exitButtons[4].trigger();
    QCOMPARE(core.currentPage.index(), int(Core::MainPage));
}

QTEST_GUILESS_MAIN(TestAdminLock)
#include "tst_adminlock.moc"
