/*
 * Tests the admin lock, the password store behind it, the function menu, and how Core wires them
 * together. A Fixture builds an AdminLock over two buttons and a list on a temporary root, and can
 * rebuild it from whatever the files hold. unlock replays step lists in the form "verb:argument"
 * that type into the boxes, queue password-box answers, press Continue or Lock, restart, and check
 * the outcome. Answers must be queued before the Continue that asks for them, because
 * ScriptedDialogs takes them from its queue in order. The remaining tests check lock holding, the
 * lock-state file, prompts, the hash format, file permissions, the IDs file and Core's wiring.
 */
#include "ScriptedDialogs.h"
#include "TestRoot.h"
#include "admin/AdminLock.h"
#include "admin/AdminPassword.h"
#include "admin/FunctionMenu.h"
#include "app/Core.h"
#include "base/Clock.h"
#include "base/TextFile.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace vantrel;

namespace {

// Both paths are relative to the test root.
const QString PasswordFile = QStringLiteral("MV/MV1.txt");
const QString StateFile = QStringLiteral("MV/MVLock1.txt");

// True only when the file exists and no group or other read or write bit is set. Execute bits are
// not looked at.
bool privateToOwner(const QString &path)
{
    const QFile::Permissions others
        = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    return QFile::exists(path) && !(QFile::permissions(path) & others);
}

// Stored passwords the tests start from take a short count: only what the lock
// itself writes needs the full one, and every such line is checked for it.
constexpr int QuickCount = 1000;

// An AdminLock over two buttons in their start-up state (one enabled, one held
// until the first unlock) and a list, on a password file and a lock-state file;
// "restart" builds a new lock from what the files hold then.
struct Fixture {
    test::TestRoot root;
    test::ScriptedDialogs dialogs;
    ActionState openAtStart;
    ActionState shutAtStart;
    ChoiceState list { QStringList { QStringLiteral("Port 1"), QStringLiteral("Port 2") } };
    std::unique_ptr<AdminLock> lock;
    QStringList statusLines;
    QStringList errorLines;

    // A "hash:" prefix means the rest is a password to store as a quick hash line followed by an
    // empty line. For example, "hash:secret" writes hashLine("secret", 1000) plus "\r\n\r\n". Any
    // other value is written as raw bytes.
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
        // The controls are put back in their start-up state before the new lock takes them over:
        // one enabled, one held, the list free.
        openAtStart.setEnabled(true);
        openAtStart.setHeld(false);
        shutAtStart.setEnabled(true);
        shutAtStart.setHeld(true);
        list.setHeld(false);
        dialogs.clear();
        statusLines.clear();
        errorLines.clear();
        // Replacing the pointer destroys the previous lock, and its signal connections end with
        // it.
        lock = std::make_unique<AdminLock>(dialogs);
        QObject::connect(lock.get(), &AdminLock::statusReported,
                         [this](const QString &l) { statusLines << l; });
        QObject::connect(lock.get(), &AdminLock::errorOccurred,
                         [this](const QString &l) { errorLines << l; });
        lock->setLockSet({ &openAtStart, &shutAtStart });
        lock->setLockedChoices({ &list });
        // A missing password file reads as empty text.
        lock->setStoredPassword(TextFile::readWhole(root.file(PasswordFile)).value_or(QString()),
                                root.file(PasswordFile));
        // The lock state is restored after the lock set is given, so a kept "Locked" state has
        // controls to hold.
        lock->restoreLockState(root.file(StateFile));
    }

    // Times a new password was asked for (its confirmation box not counted).
    int asked() const
    {
        return static_cast<int>(
            std::count_if(dialogs.shown.cbegin(), dialogs.shown.cend(), [](const auto &s) {
                // A request for a new password and its confirmation are both password boxes. They
                // are told apart by their prompt text.
                return s.kind == QLatin1String("password") && s.text == AdminLock::passwordBoxPrompt();
            }));
    }
    int confirmations() const
    {
        return static_cast<int>(
            std::count_if(dialogs.shown.cbegin(), dialogs.shown.cend(), [](const auto &s) {
                return s.kind == QLatin1String("password") && s.text == AdminLock::passwordRepeatPrompt();
            }));
    }

    // Reduces the controls to one word. For example, open enabled, shut disabled, a red password
    // box and no notice give "start". A list whose enabled state disagrees with the notice gives
    // "mixed".
    QString buttons() const
    {
        const bool open = openAtStart.isEnabled();
        const bool shut = shutAtStart.isEnabled();
        const StatusColor color = lock->passwordBox.color();
        const bool notice = lock->lockedNotice.isVisible();
        if (list.isEnabled() != !notice)
            return QStringLiteral("mixed");
        if (open && shut && color == StatusColor::Green && !notice)
            return QStringLiteral("unlocked");
        if (!open && !shut && color == StatusColor::Red && notice)
            return QStringLiteral("locked");
        if (open && !shut && color == StatusColor::Red && !notice)
            return QStringLiteral("start");
        return QStringLiteral("mixed");
    }

    // The file holds a slow salted hash of `password`, and not the password itself.
    void verifyHashOf(const QString &password)
    {
        const QByteArray bytes = root.bytes(PasswordFile);
        // The line starts with the scheme name, ends with one empty line, and must not contain the
        // password in plain form.
        QVERIFY2(bytes.startsWith("PBKDF2-SHA256$"), bytes.constData());
        QVERIFY(bytes.endsWith("\r\n\r\n"));
        QVERIFY(!bytes.contains(password.toLatin1()));
        // The second '$' field is the iteration count. A line the lock writes must have at least
        // 100000, unlike the QuickCount lines the fixtures store.
        QVERIFY(bytes.split('$').value(1).toInt() >= 100000);
        QVERIFY(AdminPassword::matches(QString::fromLatin1(bytes), password));
        QVERIFY(privateToOwner(root.file(PasswordFile)));
    }

    void refused(int times)
    {
        // Each refusal shows one message box and one status line. The counts must match, and the
        // last ones must carry the refusal text.
        const auto boxes = dialogs.messages();
        QCOMPARE(boxes.size(), times);
        QCOMPARE(boxes.constLast().text, QStringLiteral("ID or password not recognised."));
        QCOMPARE(boxes.constLast().icon, MessageIcon::Exclamation);
        QCOMPARE(statusLines.size(), times);
        QVERIFY(statusLines.constLast().contains(QLatin1String("ID or password not recognised.")));
    }

    // "verb:argument": operator steps and checks.
    void run(const QString &step)
    {
        // The argument is everything after the first colon. For example, "pw:a:b" types "a:b".
        const QString verb = step.section(QLatin1Char(':'), 0, 0);
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (verb == QLatin1String("id"))
            lock->idBox.setText(arg);
        else if (verb == QLatin1String("pw"))
            lock->passwordBox.setText(arg);
        else if (verb
                 == QLatin1String("answer")) { // typed alike in both boxes (an empty one is not confirmed)
            // An answer is queued twice, for the box and for its confirmation. An empty answer is
            // queued once, because no confirmation follows it.
            dialogs.inputAnswers.enqueue(arg);
            if (!arg.isEmpty())
                dialogs.inputAnswers.enqueue(arg);
        } else if (verb == QLatin1String("first") || verb == QLatin1String("again")) // one box only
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
        else if (verb == QLatin1String("confirmed"))
            QCOMPARE(confirmations(), arg.toInt());
        else if (verb == QLatin1String("messages"))
            QCOMPARE(dialogs.messages().size(), arg.toInt());
        else if (verb == QLatin1String("refused")) // the last box, and as many status lines
            refused(arg.toInt());
        else if (verb == QLatin1String("statuses"))
            QCOMPARE(statusLines.size(), arg.toInt());
        else if (verb == QLatin1String("errors"))
            QCOMPARE(errorLines.size(), arg.toInt());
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
    void lockHoldsWhateverEnablesAControl_data();
    void lockHoldsWhateverEnablesAControl();
    void lockStateIsKeptPrivately_data();
    void lockStateIsKeptPrivately();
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
    // The ID may sit inside longer text. After the unlock, both boxes are emptied and no password
    // is asked for.
    QTest::newRow("ID inside longer text")
        << secret << QStringList { "id:xx-Vadmn7-yy", "pw:secret", "continue", "buttons:unlocked",
                                   "idbox:",          "pwbox:",    "asked:0",  "messages:0" };
    QTest::newRow("two-letter ID") << secret
                                   << QStringList { "id:Mv", "pw:secret", "continue", "buttons:unlocked" };
    QTest::newRow("four-capital ID") << secret
                                     << QStringList { "id:#VTRL#", "pw:secret", "continue",
                                                      "buttons:unlocked" };
    // Refused Continues all look alike, so they do not tell which of the two was wrong.
    QTest::newRow("ID is case-sensitive")
        << secret << QStringList { "id:vadmn7", "pw:secret", "continue", "buttons:start",
                                   "idbox:",    "pwbox:",    "refused:1" };
    QTest::newRow("wrong ID refused")
        << secret << QStringList { "id:operator", "pw:secret", "continue",  "buttons:start",
                                   "idbox:",      "pwbox:",    "refused:1", "asked:0" };
    QTest::newRow("empty ID") << secret
                              << QStringList { "id:", "pw:secret", "continue", "buttons:start", "refused:1" };
    QTest::newRow("wrong password") << secret
                                    << QStringList { "id:Mv",  "pw:Secret", "continue", "buttons:start",
                                                     "idbox:", "pwbox:",    "refused:1" };
    // A prefix or an extended password does not match. The ID box is still emptied.
    QTest::newRow("part of the password")
        << secret << QStringList { "id:Mv", "pw:secre", "continue", "buttons:start", "idbox:" };
    QTest::newRow("password and more")
        << secret << QStringList { "id:Mv", "pw:secret1", "continue", "buttons:start" };
    QTest::newRow("empty password box")
        << secret << QStringList { "id:Mv", "pw:", "continue", "buttons:start", "refused:1" };
    // A trailing line end typed into the box is ignored, so the password still matches.
    QTest::newRow("line end in the box does not count")
        << secret << QStringList { "id:Mv", "pw:secret\r\n", "continue", "buttons:unlocked" };
    QTest::newRow("wrong password leaves unlocked buttons as they are")
        << secret << QStringList { "id:Mv",    "pw:secret",        "continue", "id:Mv",    "pw:bad",
                                   "continue", "buttons:unlocked", "idbox:",   "refused:1" };
    // After a lock the password box is empty, so an ID alone is refused. The full pair unlocks
    // again.
    QTest::newRow("after a lock an ID alone does not unlock")
        << secret
        << QStringList { "id:Mv",          "pw:secret", "continue",  "buttons:unlocked", "lock",
                         "buttons:locked", "pwbox:",    "id:Mv",     "continue",         "buttons:locked",
                         "refused:1",      "id:Mv",     "pw:secret", "continue",         "buttons:unlocked" };
    QTest::newRow("lock empties the password box")
        << secret << QStringList { "id:abc", "pw:xyz", "lock", "buttons:locked", "idbox:abc", "pwbox:" };
    // A lock survives a restart. An unlock also survives it, but controls held since start-up come
    // back only as "start".
    QTest::newRow("the lock holds over a restart")
        << secret
        << QStringList { "lock",     "restart",          "buttons:locked", "id:Mv",        "pw:secret",
                         "continue", "buttons:unlocked", "restart",        "buttons:start" };

    // The same bytes that start-up writes when no password is set, as checked in
    // passwordFileIsOwnerOnly.
    const QByteArray unset = "***\r\n";
    // Each answer is hashed into the file, yet the running lock keeps asking. After the restart
    // only the last stored password, "second", unlocks.
    QTest::newRow("no password yet: asks every time until restart")
        << unset << QStringList { "id:Mv",         "answer:first",  "continue",        "asked:1",
                                  "buttons:start", "pwbox:",        "idbox:",          "filehash:first",
                                  "messages:0",    "id:Mv",         "answer:second",   "continue",
                                  "asked:2",       "buttons:start", "filehash:second", "restart",
                                  "id:Mv",         "pw:first",      "continue",        "buttons:start",
                                  "id:Mv",         "pw:second",     "continue",        "buttons:unlocked",
                                  "asked:0" };
    QTest::newRow("new password works only after restart")
        << unset
        << QStringList { "id:Mv",    "answer:newpw",   "continue",         "buttons:start",  "pwbox:",
                         "lock",     "buttons:locked", "restart",          "buttons:locked", "id:Mv",
                         "pw:newpw", "continue",       "buttons:unlocked", "asked:0" };
    QTest::newRow("no password yet: the mark itself is no password")
        << unset << QStringList { "id:Mv", "answer:***", "continue", "buttons:start" };
    // Without an admin ID no password box appears, the file is left alone and the Continue is
    // refused.
    QTest::newRow("no password yet: no box without an ID")
        << unset << QStringList { "id:guest", "continue", "asked:0", "file:***\r\n", "refused:1" };
    // No lockout: a cancelled or empty answer leaves the password unset, so the
    // next Continue asks again.
    QTest::newRow("cancel keeps no password set")
        << unset << QStringList { "id:Mv",    "cancel",        "continue",        "asked:1", "file:***\r\n",
                                  "pwbox:",   "buttons:start", "statuses:1",      "id:Mv",   "answer:good",
                                  "continue", "asked:2",       "filehash:good",   "restart", "id:Mv",
                                  "pw:good",  "continue",      "buttons:unlocked" };
    QTest::newRow("empty answer keeps no password set")
        << unset << QStringList { "id:Mv",  "answer:",      "continue", "file:***\r\n", "id:Mv",
                                  "cancel", "continue",     "asked:2",  "file:***\r\n", "restart",
                                  "id:Mv",  "answer:later", "continue", "asked:1",      "filehash:later" };
    // What is typed is hidden, so it is typed twice; only two alike are stored.
    QTest::newRow("both boxes alike: stored")
        << unset
        << QStringList { "id:Mv", "first:Tr0ub4dor", "again:Tr0ub4dor", "continue", "filehash:Tr0ub4dor" };
    QTest::newRow("the two differ: nothing stored, a box says so")
        << unset << QStringList { "id:Mv",       "first:Tr0ub4dor", "again:Tr0ub4do", "continue",
                                  "confirmed:1", "file:***\r\n",    "messages:1" };
    QTest::newRow("after two that differ the next Continue asks again")
        << unset << QStringList { "id:Mv",       "first:a1", "again:a2", "continue",     "id:Mv",
                                  "answer:calm", "continue", "asked:2",  "filehash:calm" };
    // The two boxes must match exactly, so a second entry one character longer stores nothing.
    QTest::newRow("one character more in the second: nothing stored")
        << unset << QStringList { "id:Mv", "first:12345678", "again:123456789", "continue", "file:***\r\n" };
    QTest::newRow("confirmation cancelled: nothing stored")
        << unset << QStringList { "id:Mv",       "first:lost",   "cancel",     "continue",  "asked:1",
                                  "confirmed:1", "file:***\r\n", "messages:0", "statuses:1" };
    QTest::newRow("first box cancelled: no confirmation asked")
        << unset << QStringList { "id:Mv", "cancel", "continue", "asked:1", "confirmed:0", "file:***\r\n" };
    // A file that holds no usable password counts as none set, and says so.
    QTest::newRow("empty stored lines ask for a password")
        << QByteArray("\r\n\r\n")
        << QStringList { "errors:1", "id:Mv",         "pw:",          "answer:pw2",      "continue",
                         "asked:1",  "buttons:start", "filehash:pw2", "restart",         "errors:0",
                         "id:Mv",    "pw:pw2",        "continue",     "buttons:unlocked" };
    QTest::newRow("empty file asks for a password")
        << QByteArray()
        << QStringList { "errors:1", "id:Mv", "answer:pw3", "continue", "asked:1", "filehash:pw3" };
    // A hash line that cannot be used is treated like no password. The typed "x" does not matter,
    // because a new one is asked for.
    QTest::newRow("damaged hash line asks for a password")
        << QByteArray("PBKDF2-SHA256$1000$AAAA\r\n\r\n")
        << QStringList { "errors:1", "id:Mv", "pw:x", "answer:pw4", "continue", "asked:1", "filehash:pw4" };
    QTest::newRow("a usable password is no error") << secret << QStringList { "errors:0" };

    // A clear-text password that unlocks is replaced by a hash line, and that hash keeps working
    // across a lock and a restart.
    QTest::newRow("clear text upgraded to a hash at the first good unlock")
        << QByteArray("secret\r\n\r\n")
        << QStringList { "id:Mv",          "pw:secret", "continue",  "buttons:unlocked", "filehash:secret",
                         "lock",           "id:Mv",     "pw:secret", "continue",         "buttons:unlocked",
                         "restart",        "id:Mv",     "pw:secret", "continue",         "buttons:unlocked",
                         "filehash:secret" };
    // A failed unlock leaves the clear-text file byte for byte as it was.
    QTest::newRow("clear text kept after a wrong password")
        << QByteArray("secret\r\n")
        << QStringList { "id:Mv", "pw:secrets", "continue", "buttons:start", "file:secret\r\n" };
}

void TestAdminLock::unlock()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, steps);
    Fixture f(stored);
    // A failed QCOMPARE inside run returns only from run, so the loop checks the failure and names
    // the step.
    for (const QString &step : steps) {
        f.run(step);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("at step ") + step));
    }
}

void TestAdminLock::lockHoldsWhateverEnablesAControl_data()
{
    QTest::addColumn<bool>("before");
    // "before" is the state the owner gave the controls before the lock. "during" is the state
    // given while the lock holds them.
    QTest::addColumn<bool>("during"); // what the owner gives while locked
    QTest::newRow("enabled while locked") << false << true;
    QTest::newRow("disabled while locked") << true << false;
    QTest::newRow("left enabled") << true << true;
    QTest::newRow("left disabled") << false << false;
}

void TestAdminLock::lockHoldsWhateverEnablesAControl()
{
    QFETCH(bool, before);
    QFETCH(bool, during);
    Fixture f("hash:secret");
    ActionState button;
    ChoiceState list(QStringList { QStringLiteral("A"), QStringLiteral("B") });
    // Replacing the lock set and choices with only these two controls keeps the fixture's own
    // controls out of this test.
    f.lock->setLockSet({ &button });
    f.lock->setLockedChoices({ &list });
    button.setEnabled(before);
    list.setEnabled(before);
    f.lock->lock();
    QSignalSpy pressed(&button, &ActionState::triggered);
    QSignalSpy chosen(&list, &ChoiceState::chosen);
    button.setEnabled(during);
    list.setEnabled(during);
    QVERIFY(!button.isEnabled());
    QVERIFY(!list.isEnabled());
    button.trigger();
    list.choose(1);
    QCOMPARE(pressed.size(), 0);
    QCOMPARE(chosen.size(), 0);
    // An index of -1 means the list recorded no choice while it was held.
    QCOMPARE(list.index(), -1);

    f.run(QStringLiteral("id:Mv"));
    f.run(QStringLiteral("pw:secret"));
    f.run(QStringLiteral("continue"));
    // Unlocked, each shows what its owner gave it last.
    QCOMPARE(button.isEnabled(), during);
    QCOMPARE(list.isEnabled(), during);
    button.trigger();
    list.choose(1);
    // After the unlock, a press and a choice take effect only if "during" enabled the controls.
    QCOMPARE(pressed.size(), during ? 1 : 0);
    QCOMPARE(list.index(), during ? 1 : -1);
}

void TestAdminLock::lockStateIsKeptPrivately_data()
{
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("errors");
    // Rows where the kept file is damaged or empty expect the lock to stay locked and one error to
    // be raised.
    QTest::newRow("locked") << QByteArray("Locked\r\n") << true << 0;
    QTest::newRow("unlocked") << QByteArray("Unlocked\r\n") << false << 0;
    QTest::newRow("damaged: stays locked") << QByteArray("Unlo\r\n") << true << 1;
    QTest::newRow("empty: stays locked") << QByteArray() << true << 1;
}

void TestAdminLock::lockStateIsKeptPrivately()
{
    QFETCH(QByteArray, kept);
    QFETCH(bool, locked);
    QFETCH(int, errors);
    Fixture f("hash:secret");
    f.run(QStringLiteral("lock"));
    // Locking writes "Locked" to a file that only the owner can read or write.
    QCOMPARE(f.root.bytes(StateFile), QByteArray("Locked\r\n"));
    QVERIFY(privateToOwner(f.root.file(StateFile)));
    f.run(QStringLiteral("id:Mv"));
    f.run(QStringLiteral("pw:secret"));
    f.run(QStringLiteral("continue"));
    QCOMPARE(f.root.bytes(StateFile), QByteArray("Unlocked\r\n"));

    f.root.write(StateFile, kept);
    // Rewriting the file as readable and writable by others checks that restart makes it private
    // again.
    QFile::setPermissions(f.root.file(StateFile),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                              | QFileDevice::WriteOther);
    f.restart();
    QCOMPARE(f.lock->isLocked(), locked);
    f.run(locked ? QStringLiteral("buttons:locked") : QStringLiteral("buttons:start"));
    QCOMPARE(f.errorLines.size(), errors);
    QVERIFY(privateToOwner(f.root.file(StateFile)));
}

void TestAdminLock::firstRunBoxHidesWhatIsTyped()
{
    Fixture f("***\r\n");
    f.dialogs.inputAnswers.enqueue(QStringLiteral("pw"));
    f.dialogs.inputAnswers.enqueue(QStringLiteral("pw"));
    f.lock->idBox.setText(QStringLiteral("Mv"));
    f.lock->continueUnlock();
    // The password, then the same again to confirm it.
    const QStringList prompts { QStringLiteral("Enter Your Admin Password and click OK.Then close and reopen "
                                               "this program and re-enter your PW."),
                                QStringLiteral("Enter the same password again and click OK.") };
    QCOMPARE(f.dialogs.shown.size(), prompts.size());
    for (int i = 0; i < prompts.size(); ++i) {
        const auto &box = f.dialogs.shown.at(i);
        QCOMPARE(box.kind, QStringLiteral("password"));
        QCOMPARE(box.title, QStringLiteral("Vantrel Admin PWFunction"));
        QCOMPARE(box.text, prompts.at(i));
        // Nothing pre-filled: a hidden, selected character would be typed after, not over.
        QCOMPARE(box.startFolder, QString());
    }
}

void TestAdminLock::hashesAreSaltedAndSlow()
{
    const QString a = AdminPassword::hashLine(QStringLiteral("pw"));
    const QString b = AdminPassword::hashLine(QStringLiteral("pw"));
    // Two hashes of the same password differ, so each hash line carries its own salt.
    QVERIFY(a != b);
    const QStringList parts = a.split(QLatin1Char('$'));
    // The four '$' fields are: scheme, iteration count, a base64 salt of at least 16 bytes, and a
    // base64 digest of 32 bytes.
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts.at(0), QStringLiteral("PBKDF2-SHA256"));
    QVERIFY(parts.at(1).toInt() >= 100000);
    QVERIFY(QByteArray::fromBase64(parts.at(2).toLatin1()).size() >= 16);
    QCOMPARE(QByteArray::fromBase64(parts.at(3).toLatin1()).size(), 32);
    QVERIFY(AdminPassword::matches(a, QStringLiteral("pw")));
    // How a line is matched does not depend on its count: a quick one shows the rest.
    const QString quick = AdminPassword::hashLine(QStringLiteral("pw"), QuickCount);
    // Line ends after the hash are ignored, and the match is case-sensitive.
    QVERIFY(AdminPassword::matches(quick + QStringLiteral("\r\n\r\n"), QStringLiteral("pw")));
    QVERIFY(!AdminPassword::matches(quick, QStringLiteral("pW")));
    // A damaged line unlocks nothing, not even as clear text.
    QVERIFY(!AdminPassword::matches(parts.mid(0, 3).join(QLatin1Char('$')), QStringLiteral("pw")));
    // A hash line given as the password is not accepted either.
    QVERIFY(!AdminPassword::matches(quick, quick));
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
    // Start-up writes the unset mark into a file that is private to the owner.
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
    // Writing a placeholder creates the MV folder, so loading the IDs can write the default file
    // there.
    root.write(QStringLiteral("MV/placeholder"), QByteArray());
    lock.loadAdminIds(file);
    // With no IDs file, loading writes the three defaults, one per line, and uses them.
    QCOMPARE(root.bytes(AdminLock::idsFile()), QByteArray("Vadmn7\r\nMv\r\nVTRL\r\n"));
    QCOMPARE(lock.adminIds(), AdminLock::defaultAdminIds());

    // An installation's own IDs replace the defaults; blank lines are no IDs.
    root.write(AdminLock::idsFile(), "Boss42\r\n\r\n   \r\nNightShift \r\n");
    const QString stored
        = AdminPassword::hashLine(QStringLiteral("secret"), QuickCount) + QStringLiteral("\r\n");
    root.write(PasswordFile, toBytes(stored));
    lock.loadAdminIds(file);
    QCOMPARE(lock.adminIds(), (QStringList { QStringLiteral("Boss42"), QStringLiteral("NightShift") }));
    ActionState button;
    button.setHeld(true); // held from start-up until the first unlock
    lock.setLockSet({ &button });
    lock.setStoredPassword(stored, root.file(PasswordFile));
    // A former default ID, an empty ID, a blank ID and a case-changed ID are each refused, even
    // with the right password.
    for (const char *id : { "Mv", "", " ", "boss42" }) {
        lock.idBox.setText(QLatin1String(id));
        lock.passwordBox.setText(QStringLiteral("secret"));
        lock.continueUnlock();
        QVERIFY2(!button.isEnabled(), id);
    }
    // The configured ID still counts when it appears inside longer text.
    lock.idBox.setText(QStringLiteral("I am Boss42"));
    lock.passwordBox.setText(QStringLiteral("secret"));
    lock.continueUnlock();
    QVERIFY(button.isEnabled());
}

void TestAdminLock::functionMenuDispatchesByNumber_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("runs");
    // Numbers from -2 to 18 cover out-of-range values on both sides. For example, 5 runs, while 3,
    // 16, -1 and 17 do not.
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
    // Actions are set for every number below Count except 3 and 16.
    for (int n = 0; n < FunctionMenu::Count; ++n) {
        if (n != 3 && n != 16)
            menu.setAction(n, [&ran, n] { ran << n; });
    }
    menu.press(number);
    QCOMPARE(ran, runs ? QList<int> { number } : QList<int> {});
    // button gives null for numbers outside the menu. Only then does the else branch run.
    if (ActionState *button = menu.button(number)) {
        // A button without an action is not shown.
        QCOMPARE(button->isVisible(), runs);
        // A disabled button does nothing.
        button->setEnabled(false);
        // Pressing the disabled button must not add a second entry to ran.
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
    // Start-up writes the default IDs file.
    QCOMPARE(root.bytes(AdminLock::idsFile()), QByteArray("Vadmn7\r\nMv\r\nVTRL\r\n"));

    // A number shows its button only when it has an action; 16 has none.
    for (int n = 0; n < FunctionMenu::Count; ++n)
        QCOMPARE(core.functionMenu.button(n)->isVisible(), core.functionMenu.hasAction(n));
    for (int n : { 0, 1, 2, 6, 10, 15 })
        QVERIFY(core.functionMenu.hasAction(n));
    QVERIFY(!core.functionMenu.hasAction(16));

    // Start-up is partly locked: the lock holds the CreateRecipient editing buttons;
    // two serial buttons wait for a port and Control Msg's Continue for a page and an action.
    const QList<ActionState *> heldAtStart = core.recipients.createRecipientEditingButtons();
    const QList<ActionState *> waiting = { &core.serialLink.openMonitor, &core.serialLink.sendMessage,
                                           &core.composer.controlContinueButton };
    const QList<ActionState *> lockSet = core.adminLock.lockSet();
    // The lock set holds exactly 55 buttons. At start-up, all of them are enabled except the held
    // editing buttons and the three that wait for something.
    QCOMPARE(lockSet.size(), 55);
    for (ActionState *button : lockSet)
        QCOMPARE(button->isEnabled(), !heldAtStart.contains(button) && !waiting.contains(button));
    // Only the Exit buttons of pages before MainPage are in the lock set.
    for (int page = 0; page < Core::PageCount; ++page)
        QCOMPARE(lockSet.contains(&core.shell.exitButtons[page]), page < Core::MainPage);
    QVERIFY(lockSet.contains(core.functionMenu.button(0)));
    QVERIFY(!lockSet.contains(core.functionMenu.button(1)));
    // The Save buttons of the Scheduler, e-mail paging and FTP pages are held too.
    for (int n : { 6, 10, 15 })
        QVERIFY2(lockSet.contains(core.functionMenu.button(n)), qPrintable(QString::number(n)));
    QCOMPARE(core.adminLock.passwordBox.color(), StatusColor::Red);
    const QList<ChoiceState *> lists
        = { &core.serialLink.receivePortList, &core.serialLink.sendPortList, &core.composer.actionChoice };
    QCOMPARE(core.adminLock.lockedChoices(), lists);

    // Pressing 2 locks: every held button and list is disabled and the notice shows.
    core.functionMenu.press(2);
    for (ActionState *button : lockSet)
        QVERIFY(!button->isEnabled());
    for (ChoiceState *list : lists)
        QVERIFY(!list->isEnabled());
    QVERIFY(core.adminLock.lockedNotice.isVisible());
    QCOMPARE(core.adminLock.lockedNotice.text(), QStringLiteral("Controls locked"));
    // Locked, the error log cannot be shown from the Settings page.
    core.functionMenu.press(0);
    QVERIFY(!core.logs.errorLogVisible.isChecked());
    // Nor can settings that decide what reaches the signs and pagers be saved.
    const QByteArray durationBefore = root.bytes(QStringLiteral("MV/MVDurationSettings1.txt"));
    const QByteArray emailBefore = root.bytes(QStringLiteral("MV/MVEmailSettings1.txt"));
    for (int n : { 6, 10, 15 }) {
        QVERIFY(!core.functionMenu.button(n)->isEnabled());
        core.functionMenu.press(n);
    }
    QCOMPARE(root.bytes(QStringLiteral("MV/MVDurationSettings1.txt")), durationBefore);
    QCOMPARE(root.bytes(QStringLiteral("MV/MVEmailSettings1.txt")), emailBefore);
    QVERIFY(dialogs.messages().isEmpty());

    // A refused Continue leaves a status line.
    core.adminLock.idBox.setText(QStringLiteral("Mv"));
    // Pressing 1 is Continue. With an ID but no password it is refused and leaves the refusal in
    // the status line.
    core.functionMenu.press(1);
    QVERIFY(core.logs.autoStatus.text().contains(QLatin1String("ID or password not recognised.")));
    dialogs.clear();

    core.adminLock.idBox.setText(QStringLiteral("Mv"));
    core.adminLock.passwordBox.setText(QStringLiteral("pw9"));
    core.functionMenu.press(1);
    // Unlocked, each button is as its own page left it.
    for (ActionState *button : lockSet)
        QCOMPARE(button->isEnabled(), !waiting.contains(button));
    for (ChoiceState *list : lists)
        QVERIFY(list->isEnabled());
    QVERIFY(!core.adminLock.lockedNotice.isVisible());
    core.functionMenu.press(0);
    QVERIFY(core.logs.errorLogVisible.isChecked());

    // Save now works: the duration settings are written and one confirmation box is shown.
    core.functionMenu.press(6);
    QVERIFY(root.bytes(QStringLiteral("MV/MVDurationSettings1.txt")).contains("AutoTimeUpdateHr1"));
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().constLast().title, QStringLiteral("Settings Have Been Saved."));

    // The Exit buttons of pages 0 to 6 lead to Main; only Main's ends the program.
    core.shell.currentPage.setIndex(4);
    // Exit on page 4 returns to the main page.
    core.shell.exitButtons[4].trigger();
    QCOMPARE(core.shell.currentPage.index(), int(Core::MainPage));
}

QTEST_GUILESS_MAIN(TestAdminLock)
#include "tst_adminlock.moc"
