// A damaged queue file is said and never stops the start. The real
// `vantrel --headless` meets a journal whose newest copy is cut or changed, an
// empty one, and names that are no regular file at all (a FIFO, a link to
// /dev/zero, a folder): each time it gets ready, with a line that says what was
// found, and a file it refused is kept aside while a new journal takes its place.

#include "HeadlessProcess.h"
#include "PtyPair.h"
#include "TestRoot.h"
#include "base/InstallFolder.h"
#include "base/TextFile.h"
#include "queue/QueueJournal.h"

#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantrel;
using vantrel::test::HeadlessProcess;

namespace {

const QString Older = QStringLiteral("<ID01><PZ><CC>KEPT ONE\r\n<ID01><RPZ>\r\n");
const QString Newer = QStringLiteral("<ID01><PZ><CC>LOST TWO\r\n<ID01><RPZ>\r\n");

// Two states, one per copy: the newest (both items) went to the second region.
qint64 writeTwoCopies(const QString &path)
{
    QueueJournal journal(path);
    if (!journal.write({ Older }) || !journal.write({ Older, Newer }))
        return -1;
    return journal.regionSize();
}

} // namespace

class TestQueueJournalDamage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startGoesOnAndSaysWhatWasFound_data();
    void startGoesOnAndSaysWhatWasFound();
    void notRegularFilesAreRefusedUnread_data();
    void notRegularFilesAreRefusedUnread();
};

void TestQueueJournalDamage::startGoesOnAndSaysWhatWasFound_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("said"); // a part of the line that says it
    QTest::addColumn<int>("restored");
    QTest::addColumn<QString>("kind"); // what the refused file is, kept aside; empty: nothing refused
    QTest::newRow("newest copy truncated")
        << "truncate"
        << "the older copy was restored, and 1 item of the newer copy is not restored." << 1 << QString();
    QTest::newRow("a flipped byte")
        << "flip"
        << "the older copy was restored, and 1 item of the newer copy is not restored." << 1 << QString();
    QTest::newRow("zero length") << "empty"
                                 << "could not be read: it is empty (0 bytes)" << 0 << QString();
    QTest::newRow("FIFO") << "fifo"
                          << "could not be read: it is a FIFO, not a regular file; it was renamed "
                             "MVQueue1.txt.damaged and a new queue file takes its place"
                          << 0 << "fifo";
    QTest::newRow("link to /dev/zero") << "zero"
                                       << "could not be read: it is a device, not a regular file; it was "
                                          "renamed MVQueue1.txt.damaged"
                                       << 0 << "link";
    QTest::newRow("a directory") << "folder"
                                 << "could not be read: it is a folder, not a regular file; it was renamed "
                                    "MVQueue1.txt.damaged"
                                 << 0 << "folder";
}

void TestQueueJournalDamage::startGoesOnAndSaysWhatWasFound()
{
    QFETCH(QString, damage);
    QFETCH(QString, said);
    QFETCH(int, restored);
    QFETCH(QString, kind);
    test::PtyPair pty;
    REQUIRE_PTY(pty);
    test::TestRoot root;
    root.write(QStringLiteral("MV/MVSettings1.txt"),
               "AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 1*\r\n");
    root.write(QStringLiteral("VantrelInstructions.rtf"), "{\\rtf1 x}");
    const QString path = root.file(QStringLiteral("MV/MVQueue1.txt"));
    const QByteArray name = QFile::encodeName(path);
    if (damage == QLatin1String("truncate") || damage == QLatin1String("flip")) {
        const qint64 region = writeTwoCopies(path);
        QVERIFY(region > 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (damage == QLatin1String("truncate")) {
            // Cut inside the newest copy's records, as a torn write leaves it.
            QVERIFY(file.resize(region + 120));
        } else {
            QVERIFY(file.seek(region + 150));
            char c = 0;
            QVERIFY(file.getChar(&c));
            QVERIFY(file.seek(region + 150));
            QVERIFY(file.putChar(static_cast<char>(c ^ 0x20)));
        }
    } else if (damage == QLatin1String("empty")) {
        root.write(QStringLiteral("MV/MVQueue1.txt"), QByteArray());
    } else if (damage == QLatin1String("fifo")) {
        QVERIFY(QDir().mkpath(root.file(QStringLiteral("MV"))));
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (damage == QLatin1String("zero")) {
        QVERIFY(QDir().mkpath(root.file(QStringLiteral("MV"))));
        QCOMPARE(::symlink("/dev/zero", name.constData()), 0);
    } else {
        root.write(QStringLiteral("MV/MVQueue1.txt/inside.txt"), "x");
    }

    HeadlessProcess program;
    program.start(root.path(), pty.portPath());
    // A start that hangs on the file never gets here; 5 s is ample for one that does not.
    QVERIFY2(!program.waitFor(QStringLiteral("Vantrel ready: "), 5000).isEmpty(),
             qPrintable(program.console()));
    QCOMPARE(program.process.state(), QProcess::Running);
    const QString console = program.console();
    QVERIFY2(console.contains(said), qPrintable(console));
    QVERIFY2(console.contains(InstallFolder::display(path)), qPrintable(console));
    QVERIFY(!console.contains(QStringLiteral("Unknown error")));
    if (restored > 0)
        QVERIFY2(console.contains(QString::number(restored) + QStringLiteral(" queued item(s) restored")),
                 qPrintable(console));
    else
        QVERIFY2(!console.contains(QStringLiteral("restored from the last run")), qPrintable(console));

    // The journal is a regular file again, and whole.
    QCOMPARE(TextFile::specialKind(path), QString());
    QCOMPARE(QueueJournal(path).read(), restored > 0 ? QStringList { Older } : QStringList());
    if (!kind.isEmpty()) {
        struct stat info { };
        QCOMPARE(::lstat(QFile::encodeName(path + QStringLiteral(".damaged")).constData(), &info), 0);
        const bool kept = kind == QLatin1String("fifo") ? S_ISFIFO(info.st_mode)
            : kind == QLatin1String("link")             ? S_ISLNK(info.st_mode)
                                                        : S_ISDIR(info.st_mode);
        QVERIFY2(kept, qPrintable(kind));
    }
    program.process.terminate();
    QVERIFY(program.process.waitForFinished(10000));
}

void TestQueueJournalDamage::notRegularFilesAreRefusedUnread_data()
{
    QTest::addColumn<QString>("target"); // where the link points; empty: a FIFO itself
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << QString() << "a FIFO";
    QTest::newRow("link to /dev/zero") << "/dev/zero"
                                       << "a device";
    QTest::newRow("link to a folder") << "/"
                                      << "a folder";
}

// The file readers of start-up meet the same names: none of them reads one.
void TestQueueJournalDamage::notRegularFilesAreRefusedUnread()
{
    QFETCH(QString, target);
    QFETCH(QString, kind);
    test::TestRoot root;
    const QByteArray name = QFile::encodeName(root.file(QStringLiteral("f.txt")));
    if (target.isEmpty())
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else
        QCOMPARE(::symlink(QFile::encodeName(target).constData(), name.constData()), 0);
    const TextFile::ReadResult result = TextFile::readRegular(root.file(QStringLiteral("f.txt")));
    QVERIFY(!result.bytes.has_value());
    QVERIFY(result.notRegular);
    QCOMPARE(result.reason, QStringLiteral("it is ") + kind + QStringLiteral(", not a regular file"));
    QVERIFY(!TextFile::readWhole(root.file(QStringLiteral("f.txt"))).has_value());
    // A file that is not there says so in the system's words.
    const TextFile::ReadResult absent = TextFile::readRegular(root.file(QStringLiteral("absent.txt")));
    QVERIFY(!absent.notRegular);
    QCOMPARE(absent.reason, QStringLiteral("No such file or directory"));
}

QTEST_GUILESS_MAIN(TestQueueJournalDamage)
#include "tst_queue_journal_damage.moc"
