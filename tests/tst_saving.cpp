/*
 * Runs every Save action of Core against three kinds of write failure and checks that the operator
 * gets exactly one exclamation box naming the file and a reason, while the file keeps its old
 * bytes and no temporary file is left beside it. Started builds a started installation; saveKinds
 * pairs each save with the file it writes, and the _data function crosses each kind with each
 * failure. FolderInPlace puts a directory where the file goes, ReadOnlyFolder removes write
 * permission from the containing folder, and FileSizeLimit lowers the process file size limit so
 * the write stops part way. A second test checks that the settings saves confirm success with one
 * box.
 */
#include "ScriptedDialogs.h"
#include "TestRoot.h"
#include "app/Core.h"
#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "base/SettingsText.h"
#include "base/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

using namespace vantrel;

// Every Save the operator has, against writes that fail: the failure is said
// in a box naming the file and the reason, and the file keeps its old text.
class TestSaving : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedSaveIsReportedAndKeepsTheFile_data();
    void failedSaveIsReportedAndKeepsTheFile();
    void successfulSettingsSaveIsConfirmed();
};

namespace {

// An installation as start-up leaves it, with the instructions file in place.
struct Started {
    test::TestRoot root;
    ManualClock clock;
    test::ScriptedDialogs dialogs;
    // Core takes the clock, the dialogs and the root path, so it must be declared after all three
    // for them to be built first.
    Core core { clock, dialogs, root.path() };
    bool start()
    {
        // The instructions file is written before core.start() because start-up expects it to be
        // present.
        root.write(QStringLiteral("VantrelInstructions.rtf"), "{\\rtf1 x}");
        return core.start();
    }
};

enum class Failure { FolderInPlace, ReadOnlyFolder, FileSizeLimit };

// The file a save writes, below the installation folder; file dialogs answer it.
struct SaveKind {
    const char *name;
    const char *file;
    // Only these kinds are looped over in successfulSettingsSaveIsConfirmed.
    bool settings; // confirmed by "Settings Have Been Saved." when it works
    void (*run)(Core &);
};

// Seven save kinds; with three failures each, the data table has 21 rows, and a row's "kind"
// column is an index into this array.
const SaveKind saveKinds[] = {
    { "comm settings", "MV/MVSettings1.txt", true, [](Core &c) { c.saveCommSettings(); } },
    { "duration settings", "MV/MVDurationSettings1.txt", true, [](Core &c) { c.saveDurationSettings(); } },
    { "e-mail settings", "MV/MVEmailSettings1.txt", true, [](Core &c) { c.saveEmailSettings(); } },
    { "composer Save File", "DataFiles/Message1.txt", false, [](Core &c) { c.composer.saveFile(); } },
    { "Save Recipients", "MyRecipients.txt", false, [](Core &c) { c.recipients.saveRecipients(); } },
    { "Save Groups", "MyGroups.txt", false, [](Core &c) { c.recipients.saveGroups(); } },
    { "Save Status Log", "DataFiles/Status.txt", false, [](Core &c) { c.logs.saveAutoStatusAs(); } },
};

// True when a folder without write permission still takes new files, as it
// does for root: that failure cannot be made here.
bool readOnlyFoldersAreWritable(const QString &folder)
{
    // mkpath first so the permission change and probe have a folder to act on even before any save
    // has made it.
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(folder + QStringLiteral("/probe"));
    const bool writable = probe.open(QIODevice::WriteOnly);
    if (writable)
        probe.remove();
    // Write permission is restored before returning so the test can still write the old text and
    // later clean up.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return writable;
}

// Writes beyond `bytes` fail for the life of this object, for any user.
class FileSizeLimit final {
public:
    // Only the soft limit is lowered, to `bytes`; the hard limit is kept from the saved value, so
    // the destructor can raise the soft limit back.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // SIGXFSZ is ignored first, so a write past the limit fails with an error instead of
        // ending the test process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the signal handler, so no write can exceed it while SIGXFSZ
        // is back to its old action.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    Q_DISABLE_COPY_MOVE(FileSizeLimit)

private:
    rlimit m_saved {};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

void TestSaving::failedSaveIsReportedAndKeepsTheFile_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("failure");
    const std::pair<Failure, const char *> failures[] = {
        { Failure::FolderInPlace, "folder in place of the file" },
        { Failure::ReadOnlyFolder, "read-only folder" },
        { Failure::FileSizeLimit, "write refused part way" },
    };
    // Row names read "kind: failure", e.g. "Save Groups: read-only folder".
    for (int k = 0; k < int(std::size(saveKinds)); ++k)
        for (const auto &[failure, name] : failures)
            QTest::newRow(qPrintable(
                QStringLiteral("%1: %2").arg(QLatin1String(saveKinds[k].name), QLatin1String(name))))
                << k << int(failure);
}

void TestSaving::failedSaveIsReportedAndKeepsTheFile()
{
    QFETCH(int, kind);
    QFETCH(int, failure);
    const SaveKind &save = saveKinds[kind];

    Started started;
    QVERIFY(started.start());
    auto &[root, clock, dialogs, core] = started;

    // Something worth saving in every record and list.
    core.commSettings.autoOpen.setChecked(true);
    core.emailSettings.to.setText(QStringLiteral("Pager group"));
    core.composer.pageText.setText(QStringLiteral("A message for the signs"));
    core.recipientEditList.append(QStringLiteral("#Lobby;127.0.0.2*"));
    core.groupEditList.append(QStringLiteral("$Night shift"));
    core.logs.autoStatus.addStateLine(QStringLiteral("A line of the status log"));

    const QString path = root.file(QLatin1String(save.file));
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray oldText = "the old text\r\n";
    // The old file is removed and a directory made at its path, so opening it as a file for
    // writing fails.
    if (Failure(failure) == Failure::FolderInPlace) {
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
    } else {
        // Known bytes in the file let the end of the test prove they were not replaced.
        root.write(QLatin1String(save.file), oldText);
    }
    // The probe is made only after the old text is written, since it toggles the folder's
    // permissions.
    if (Failure(failure) == Failure::ReadOnlyFolder && readOnlyFoldersAreWritable(folder))
        QSKIP("Folders without write permission are writable for this user (root); "
              "the other rows fail the write in ways root cannot bypass.");

    // The queued answer serves any save that asks for a file name, such as Save Status Log;
    // clear() empties the recorded messages so only this save's box is counted.
    dialogs.fileAnswers.enqueue(path);
    dialogs.clear();
    {
        // The limit lives only in this block, so it is lifted again before the checks below read
        // files.
        std::optional<FileSizeLimit> limit;
        if (Failure(failure) == Failure::FileSizeLimit)
            limit.emplace(4);
        if (Failure(failure) == Failure::ReadOnlyFolder)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        save.run(core);
        // Permissions are restored unconditionally after the save, so checks and cleanup can touch
        // the folder whatever the row.
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    const auto messages = dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().title, saveFailedTitle());
    QCOMPARE(messages.first().icon, MessageIcon::Exclamation);
    const QStringList lines = messages.first().text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(1), InstallFolder::display(path));
    QVERIFY2(!lines.at(2).isEmpty(), "the reason is named");

    if (Failure(failure) == Failure::FolderInPlace)
        QVERIFY(QFileInfo(path).isDir());
    else
        QCOMPARE(root.bytes(QLatin1String(save.file)), oldText);
    // No half-written file is left beside it either.
    QCOMPARE(QDir(folder).entryList({ QStringLiteral("*.txt.*") }, QDir::Files), QStringList());
}

void TestSaving::successfulSettingsSaveIsConfirmed()
{
    Started started;
    QVERIFY(started.start());
    auto &[root, clock, dialogs, core] = started;
    // One Started installation serves every settings kind in turn, with the recorded messages
    // cleared before each so each save must show exactly one confirmation.
    for (const SaveKind &save : saveKinds) {
        if (!save.settings)
            continue;
        dialogs.clear();
        save.run(core);
        QCOMPARE(dialogs.messages().size(), 1);
        QCOMPARE(dialogs.messages().first().title, settingsSavedTitle());
    }
}

QTEST_GUILESS_MAIN(TestSaving)
#include "tst_saving.moc"
