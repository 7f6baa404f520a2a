/*
 * Qt Test cases for Logs and its StatusLog and StatusLogCopy texts, run against a scratch
 * installation folder. Each case builds a Fixture that joins a fixed manual clock, scripted
 * dialogs and the folder to one Logs, then adds lines, triggers saves or buttons, and compares
 * screen text, file bytes, signals and the dialogs shown. Lines go in front of a text, newest
 * first, each ending in CR LF, and each session line also adds an empty line at the end. Helpers
 * build files of exact size near Logs::FileSizeLimit and streams of about 1 kB lines. These check
 * dated-copy rotation, the ScreenTextLimit bound on saved screen text, and retries after failed
 * writes.
 */
#include "ScriptedDialogs.h"
#include "TestRoot.h"
#include "app/DataFiles.h"
#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "base/TimeText.h"
#include "logs/Logs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace vantrel;

namespace {

// Logs on an installation folder as start-up leaves it: each log file holds one empty line.
struct Fixture {
    test::TestRoot root;
    test::ScriptedDialogs dialogs;
    // Starts on 2026-03-07, the date that the dated copy names below carry, such as
    // MVAutoLog103072026.txt.
    ManualClock clock { QDateTime(QDate(2026, 3, 7), QTime(9, 30, 0)) };
    InstallFolder folder { root.path() };
    // Declared last because members are built in declaration order, and Logs is given the clock,
    // folder and dialogs, which must already exist.
    Logs logs { clock, folder, dialogs };

    // Runs once every member is built, so each log file exists before a case writes to or saves
    // it; savesAppendOnlyWhatIsNew relies on that starting CR LF.
    Fixture() { DataFiles::check(folder); }
    QByteArray bytes(const QString &relative) const { return root.bytes(relative); }
    bool exists(const QString &relative) const { return QFile::exists(root.file(relative)); }
};

// A line that fills `bytes` bytes of a file once its CR LF is counted.
QString lineOf(int bytes, char fill = 'x')
{
    // So addStateLine(lineOf(20)) leaves exactly 20 characters on screen, the count
    // fullAutoLogMovesOntoDatedCopy checks.
    return QString(bytes - 2, QLatin1Char(fill));
}

// Exactly `size` bytes of 'f', with CR LF at bytes 98 and 99 of each full 100-byte block. A
// partial block at the end stays all 'f': filler(3999990) has 39999 full blocks and ends with 90
// 'f'. Exact sizes let the cases land just over, at or under a limit.
QByteArray filler(qint64 size)
{
    QByteArray b(size, 'f');
    for (qint64 i = 99; i < size; i += 100) {
        b[i - 1] = '\r';
        b[i] = '\n';
    }
    return b;
}

// Paths relative to the fixture root, as Fixture::bytes and exists take them.
const QString autoLog = QStringLiteral("MV/MVAutoLog1.txt");
const QString manLog = QStringLiteral("MV/MVManLog1.txt");
const QString errLog = QStringLiteral("MV/MVErrorLog1.txt");

// The screen text of each bounded log, its twin status log (the reply lines'
// copy that goes to a file) and the file that must keep everything.
struct BoundedLog {
    StatusLog &screen;
    // Null for the error text, which has no twin and takes its lines through Logs::addErrorLine.
    StatusLog *twin;
    QString file;
};

// Here 0 is the error text, 1 the automatic replies and 2 the manual replies, which is not the
// order savesAppendOnlyWhatIsNew uses.
BoundedLog boundedLog(Fixture &f, int which)
{
    if (which == 0)
        return { f.logs.errorText, nullptr, errLog };
    if (which == 1)
        return { f.logs.autoReplies, &f.logs.autoStatus, autoLog };
    return { f.logs.manualReplies, &f.logs.manualStatus, manLog };
}

void addBoundedLine(Fixture &f, const BoundedLog &log, const QString &line)
{
    // Error lines go through addErrorLine so that the error text and the error window both get
    // them.
    if (!log.twin) {
        f.logs.addErrorLine(line);
        return;
    }
    // The twin takes the line first; the twin is the log that is saved to the file, while the
    // screen is what gets bounded.
    log.twin->addSessionLine(line);
    log.screen.addSessionLine(line);
}

// `count` lines of about 1 kB, each named by its number; returns them oldest first.
QStringList addBoundedLines(Fixture &f, const BoundedLog &log, int from, int count)
{
    QStringList added;
    for (int n = from; n < from + count; ++n) {
        // A 250 ms step gives each line its own time stamp, and the number keeps lines unique
        // across deliveries, so fileLines can find each line.
        f.clock.advance(250);
        const QString line
            = f.logs.timeStamp() + QStringLiteral(" line %1 ").arg(n) + QString(1000, QLatin1Char('r'));
        addBoundedLine(f, log, line);
        added << line;
    }
    return added;
}

// What the screen would hold with no bound: newest first, then the empty
// lines that session lines leave at the end.
QString unboundedText(const QStringList &oldestFirst, bool sessionLines)
{
    // Worked example: {A, B} with session lines gives "B\r\nA\r\n\r\n\r\n", the same as the "two
    // session lines" row of linesGoInFront.
    QString text;
    for (auto it = oldestFirst.crbegin(); it != oldestFirst.crend(); ++it)
        text += *it + QStringLiteral("\r\n");
    if (sessionLines)
        text += QStringLiteral("\r\n").repeated(oldestFirst.size());
    return text;
}

// Only membership matters here: the set loses order and duplicates, and the piece after the last
// LF adds an empty entry.
QSet<QByteArray> fileLines(const QByteArray &bytes)
{
    // Filler blocks and log lines end in CR LF, so splitting on LF and dropping a trailing CR
    // gives back the line text.
    const QList<QByteArray> lines = bytes.split('\n');
    QSet<QByteArray> out;
    for (const QByteArray &line : lines)
        out.insert(line.endsWith('\r') ? line.chopped(1) : line);
    return out;
}

// Checks that `kept` is the longest prefix of `whole` that ends at a line end and stays within
// Logs::ScreenTextLimit. For example, with a limit of 8, "cccc\r\nbbbb\r\n" keeps "cccc\r\n",
// because keeping the next line would need 12.
void checkKeptNewest(const QString &kept, const QString &whole)
{
    QVERIFY(kept.size() <= Logs::ScreenTextLimit);
    // Something must have been dropped, or the check would pass for a text that was never bounded.
    QVERIFY(kept.size() < whole.size());
    // A front part of the whole text, cut between two lines...
    QVERIFY(whole.startsWith(kept));
    QVERIFY(kept.endsWith(QStringLiteral("\r\n")));
    // ...and no shorter than it had to be: the next line would not fit.
    const qsizetype nextEnd = whole.indexOf(QStringLiteral("\r\n"), kept.size());
    QVERIFY(nextEnd >= 0);
    // nextEnd + 2 is the length the text would have with one more line kept, so that length must
    // be over the limit.
    QVERIFY(nextEnd + 2 > Logs::ScreenTextLimit);
}

} // namespace

// QTest runs each private slot as a case, and a slot with a _data twin runs once for each row that
// twin adds.
class TestLogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linesGoInFront_data();
    void linesGoInFront();
    void savesAppendOnlyWhatIsNew_data();
    void savesAppendOnlyWhatIsNew();
    void fullAutoLogMovesOntoDatedCopy();
    void secondRotationSameDayAddsToDatedCopy();
    void rotationOnAnotherDayStartsAnotherCopy();
    void fullErrorLogEmptiesOnlyTheWindow();
    void fullManualLogNoticeOncePerCrossing_data();
    void fullManualLogNoticeOncePerCrossing();
    void manualLogNoticeComesAfterTheOtherSaves();
    void screenTextKeepsNewestPartOnceSaved_data();
    void screenTextKeepsNewestPartOnceSaved();
    void unsavedScreenTextIsNeverDropped_data();
    void unsavedScreenTextIsNeverDropped();
    void keepNewestCutsBetweenLines_data();
    void keepNewestCutsBetweenLines();
    void errorWindowEmptiedByCutStaysEmpty();
    void saveErrorLogFromWindow_data();
    void saveErrorLogFromWindow();
    void clearErrorLogThenOneLine();
    void errorWindowFollowsEveryErrorLine();
    void secondViewCopiesSessionAndNoConnectLinesOnly();
    void copyKeepsItsTextWhenLogIsReset();
    void clearActionsEmptyOnlyTheirLog_data();
    void clearActionsEmptyOnlyTheirLog();
    void lockedButtonsChangeNothing();
    void saveStatusLogAs();
    void unwritableLogFileKeepsLinesForNextSave();
    void unwritableDatedCopyKeepsFileAndScreen();
    void unwritableErrorLogIsNotReportedSaved();
    void failedSaveIsReportedOnceAndTriedAgain_data();
    void failedSaveIsReportedOnceAndTriedAgain();
    void errorLogWindowVisibility();
    void timeStampHasNoZone_data();
    void timeStampHasNoZone();
};

void TestLogs::linesGoInFront_data()
{
    QTest::addColumn<QStringList>("operations"); // "s:line" session line, "t:line" state line, "c" clear
    QTest::addColumn<QString>("text");
    // A session line gives its line in front plus one empty line at the end.
    QTest::newRow("session line on empty log")
        << QStringList { QStringLiteral("s:A") } << QStringLiteral("A\r\n\r\n");
    QTest::newRow("state line on empty log")
        << QStringList { QStringLiteral("t:A") } << QStringLiteral("A\r\n");
    QTest::newRow("two session lines") << QStringList { QStringLiteral("s:A"), QStringLiteral("s:B") }
                                       << QStringLiteral("B\r\nA\r\n\r\n\r\n");
    // Traced: t:A gives "A\r\n", s:B gives "B\r\nA\r\n\r\n", and t:C puts "C\r\n" in front.
    QTest::newRow("mixed") << QStringList { QStringLiteral("t:A"), QStringLiteral("s:B"),
                                            QStringLiteral("t:C") }
                           << QStringLiteral("C\r\nB\r\nA\r\n\r\n");
    // The clear drops the session line together with the empty line it left at the end.
    QTest::newRow("after clear") << QStringList { QStringLiteral("s:A"), QStringLiteral("c"),
                                                  QStringLiteral("t:B") }
                                 << QStringLiteral("B\r\n");
    // An empty session line still gives two CR LF: its own line end and the empty line at the end.
    QTest::newRow("empty line") << QStringList { QStringLiteral("s:") } << QStringLiteral("\r\n\r\n");
}

void TestLogs::linesGoInFront()
{
    QFETCH(QStringList, operations);
    QFETCH(QString, text);
    StatusLog log;
    for (const QString &op : operations) {
        if (op.startsWith(QLatin1String("s:")))
            log.addSessionLine(op.mid(2));
        else if (op.startsWith(QLatin1String("t:")))
            log.addStateLine(op.mid(2));
        else
            log.clear();
    }
    QCOMPARE(log.text(), text);
    // size() is kept alongside the text and must always equal its length.
    QCOMPARE(log.size(), text.size());
}

void TestLogs::savesAppendOnlyWhatIsNew_data()
{
    // Here the order is 0 manual, 1 automatic, 2 error, unlike boundedLog.
    QTest::addColumn<int>("which"); // 0 manual, 1 automatic, 2 error
    QTest::newRow("manual") << 0;
    QTest::newRow("automatic") << 1;
    QTest::newRow("error") << 2;
}

void TestLogs::savesAppendOnlyWhatIsNew()
{
    QFETCH(int, which);
    Fixture f;
    const QString file = QList<QString> { manLog, autoLog, errLog }.at(which);
    StatusLog &log = which == 0 ? f.logs.manualStatus : which == 1 ? f.logs.autoStatus : f.logs.errorText;
    const auto save = [&] {
        if (which == 0)
            f.logs.saveManualLog();
        else if (which == 1)
            f.logs.saveAutoLog();
        else
            f.logs.saveErrorLog();
    };
    const QByteArray start = f.bytes(file);
    QCOMPARE(start, QByteArray("\r\n"));

    log.addSessionLine(QStringLiteral("one"));
    log.addStateLine(QStringLiteral("two"));
    save();
    // The first save writes the whole screen, printed.
    QByteArray expected = start + "two\r\none\r\n\r\n" + "\r\n";
    QCOMPARE(f.bytes(file), expected);

    // Nothing new: the file stays as it is.
    save();
    QCOMPARE(f.bytes(file), expected);

    log.addSessionLine(QStringLiteral("three"));
    save();
    // Only what came since the last save is new: "three\r\n" in front and the one empty line it
    // added at the end, then the extra CR LF.
    expected += QByteArray("three\r\n\r\n") + "\r\n";
    QCOMPARE(f.bytes(file), expected);
    // The screen keeps everything.
    QCOMPARE(log.text(), QStringLiteral("three\r\ntwo\r\none\r\n\r\n\r\n"));

    // Emptied on screen: what comes next is new, what went before is not written again.
    log.clear();
    log.addStateLine(QStringLiteral("four"));
    // saveAll reaches this log as well, and after the clear only "four\r\n" is unsaved.
    f.logs.saveAll();
    expected += QByteArray("four\r\n") + "\r\n";
    QCOMPARE(f.bytes(file), expected);
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestLogs::fullAutoLogMovesOntoDatedCopy()
{
    Fixture f;
    // 3999990 held plus 20 shown plus the 2-byte line end makes 4000012, which this case expects
    // to reach the limit and so cause rotation.
    const QByteArray held = filler(3999990);
    f.root.write(autoLog, held);
    f.logs.autoStatus.addStateLine(lineOf(20)); // 20 bytes on screen
    // Copied before the save, so the second view still shows the line after rotation empties
    // autoStatus.
    f.logs.copyAutoStatusToSecondView();
    const QString shown = f.logs.autoStatus.text();
    QCOMPARE(shown.size(), 20);

    f.logs.saveAutoLog();

    const QString dated = QStringLiteral("MV/MVAutoLog103072026.txt");
    QVERIFY(f.exists(dated));
    // What the file held, then what the screen added, printed: nothing lost.
    QCOMPARE(f.bytes(dated), held + shown.toLatin1() + "\r\n");
    QCOMPARE(f.bytes(dated).size(), 3999990 + 20 + 2);
    // The main file goes back to one empty line, as at start-up.
    QCOMPARE(f.bytes(autoLog), QByteArray("\r\n"));
    QVERIFY(f.logs.autoStatus.isEmpty());
    QCOMPARE(f.logs.autoStatusSecondView.text(), shown);
    QVERIFY(f.dialogs.shown.isEmpty());

    // Below the limit again: a new line goes to the main file only.
    f.logs.autoStatus.addStateLine(QStringLiteral("next"));
    f.logs.saveAutoLog();
    QCOMPARE(f.bytes(autoLog), QByteArray("\r\nnext\r\n\r\n"));
    // The dated copy is untouched by a save that stays under the limit.
    QCOMPARE(f.bytes(dated).size(), 3999990 + 22);
}

void TestLogs::secondRotationSameDayAddsToDatedCopy()
{
    Fixture f;
    const QString dated = QStringLiteral("MV/MVAutoLog103072026.txt");
    f.root.write(autoLog, filler(3999990));
    f.logs.autoStatus.addStateLine(lineOf(20, 'a'));
    f.logs.saveAutoLog();
    const QByteArray first = f.bytes(dated);

    // One hour later is still the same day, so the second rotation goes to the same dated name.
    f.clock.advance(3600 * 1000);
    const QByteArray second = filler(3999995);
    f.root.write(autoLog, second);
    f.logs.autoStatus.addSessionLine(lineOf(10, 'b'));
    f.logs.saveAutoLog();

    // The dated copy grows by the second file as it was, then the session line, its empty line and
    // the extra CR LF; the text of the first rotation is not written again.
    QCOMPARE(f.bytes(dated), first + second + lineOf(10, 'b').toLatin1() + "\r\n\r\n\r\n");
    QCOMPARE(f.bytes(autoLog), QByteArray("\r\n"));
}

void TestLogs::rotationOnAnotherDayStartsAnotherCopy()
{
    Fixture f;
    f.root.write(autoLog, filler(Logs::FileSizeLimit));
    // A file that is already at the limit is moved even with nothing unsaved, so the size test is
    // "reaches the limit", not "goes over".
    f.logs.saveAutoLog(); // at the limit with nothing new: still cut
    QCOMPARE(f.bytes(QStringLiteral("MV/MVAutoLog103072026.txt")).size(), Logs::FileSizeLimit);
    // A new date gives a new dated name, and the copy from the earlier day keeps its size.
    f.clock.setNow(QDateTime(QDate(2026, 11, 23), QTime(0, 0, 1)));
    f.root.write(autoLog, filler(Logs::FileSizeLimit + 5));
    f.logs.saveAutoLog();
    QCOMPARE(f.bytes(QStringLiteral("MV/MVAutoLog111232026.txt")).size(), Logs::FileSizeLimit + 5);
    QCOMPARE(f.bytes(QStringLiteral("MV/MVAutoLog103072026.txt")).size(), Logs::FileSizeLimit);

    // Just under the limit: no cut.
    f.root.write(autoLog, filler(Logs::FileSizeLimit - 3));
    // An empty state line adds "\r\n" on screen, and the save adds one more CR LF, so 4 bytes.
    f.logs.autoStatus.addStateLine(QString());
    f.logs.saveAutoLog(); // limit - 3 + 4 bytes: over, so cut
    QCOMPARE(f.bytes(autoLog), QByteArray("\r\n"));
    f.root.write(autoLog, filler(Logs::FileSizeLimit - 5));
    f.logs.autoStatus.addStateLine(QString());
    f.logs.saveAutoLog(); // limit - 5 + 4 bytes: one under, so kept
    // The limit minus 1 stays below the limit, so the file is kept and grows in place.
    QCOMPARE(f.bytes(autoLog).size(), Logs::FileSizeLimit - 1);
}

void TestLogs::fullErrorLogEmptiesOnlyTheWindow()
{
    Fixture f;
    const QByteArray held = filler(3999990);
    f.root.write(errLog, held);
    f.logs.addErrorLine(QStringLiteral("old error"));
    // Rotation of the error log writes the held bytes, the line and the extra CR LF to the dated
    // copy.
    f.logs.saveErrorLog();
    const QString dated = QStringLiteral("MV/MVErrorLog103072026.txt");
    QCOMPARE(f.bytes(dated), held + "old error\r\n\r\n");
    QCOMPARE(f.bytes(errLog), QByteArray("\r\n"));
    // The window is emptied, while errorText keeps its line on screen.
    QVERIFY(f.logs.errorWindowText.isEmpty());
    QCOMPARE(f.logs.errorText.text(), QStringLiteral("old error\r\n"));

    // The next line shows the whole error text again, but the file gets only the new line.
    f.logs.addErrorLine(QStringLiteral("new error"));
    // The next line brings the whole error text back into the window, and the file still gets only
    // the unsaved line.
    QCOMPARE(f.logs.errorWindowText.text(), QStringLiteral("new error\r\nold error\r\n"));
    f.logs.saveErrorLog();
    QCOMPARE(f.bytes(errLog), QByteArray("\r\nnew error\r\n\r\n"));
}

void TestLogs::fullManualLogNoticeOncePerCrossing_data()
{
    // Each entry says whether the file is over the limit when a save finds it; the notices count
    // the false-to-true crossings, counting from false. Traced: {true, false, true, false, true}
    // crosses three times.
    QTest::addColumn<QList<bool>>("overBeforeEachSave"); // the file as each save finds it
    QTest::addColumn<int>("notices");
    QTest::newRow("stays small") << QList<bool> { false, false, false } << 0;
    QTest::newRow("stays over: once") << QList<bool> { true, true, true } << 1;
    QTest::newRow("grows over later") << QList<bool> { false, false, true, true } << 1;
    QTest::newRow("over, emptied, over again") << QList<bool> { true, false, true } << 2;
    QTest::newRow("emptied between every save") << QList<bool> { true, false, true, false, true } << 3;
}

void TestLogs::fullManualLogNoticeOncePerCrossing()
{
    QFETCH(QList<bool>, overBeforeEachSave);
    QFETCH(int, notices);
    Fixture f;
    for (const bool over : overBeforeEachSave) {
        // Rewriting a 100-byte file stands for the operator emptying it between saves.
        const QByteArray held = filler(over ? 3999990 : 100);
        f.root.write(manLog, held);
        f.logs.manualStatus.addStateLine(lineOf(20));
        const qsizetype shownBefore = f.dialogs.shown.size();
        f.logs.saveManualLog();
        // The notice never comes while the save runs, only after it.
        QCOMPARE(f.dialogs.shown.size(), shownBefore);
        // Never cut, never copied: the file holds what it held and the new line.
        QCOMPARE(f.bytes(manLog), held + lineOf(20).toLatin1() + "\r\n\r\n");
        // The notice is posted as an event, so it is delivered here, before the next save looks at
        // the file.
        QCoreApplication::sendPostedEvents();
    }
    // The manual log is never rotated, so no dated copy may appear.
    QCOMPARE(QDir(f.root.file(QStringLiteral("MV"))).entryList({ QStringLiteral("MVManLog1[0-9]*") }),
             QStringList {});
    // No box that waits for the operator.
    QVERIFY(f.dialogs.messages().isEmpty());
    const auto boxes = f.dialogs.notices();
    QCOMPARE(boxes.size(), notices);
    for (const auto &box : boxes) {
        QCOMPARE(box.icon, MessageIcon::Information);
        QCOMPARE(box.title, QStringLiteral("MVManLog1.txt is getting too large!"));
        QCOMPARE(
            box.text,
            QStringLiteral("The file size of '") + InstallFolder::display(f.root.file(manLog))
                + QStringLiteral("' Exceeds 4 Meg (4000 KB). Save or delete the contents of this file to "
                                 "avoid progam performance problems!"));
    }
}

void TestLogs::manualLogNoticeComesAfterTheOtherSaves()
{
    Fixture f;
    f.root.write(manLog, filler(3999990));
    f.logs.manualStatus.addStateLine(QStringLiteral("manual line"));
    f.logs.autoStatus.addStateLine(QStringLiteral("automatic line"));
    f.logs.addErrorLine(QStringLiteral("error line"));
    QByteArray autoAtNotice;
    QByteArray errorAtNotice;
    // Records the other log files at the moment the notice appears, to show their saves ran first.
    f.dialogs.onShown = [&](const test::ScriptedDialogs::Shown &) {
        autoAtNotice = f.bytes(autoLog);
        errorAtNotice = f.bytes(errLog);
    };
    // The notice is posted, not shown, while saveAll runs; it appears only at sendPostedEvents.
    f.logs.saveAll();
    QVERIFY(f.dialogs.shown.isEmpty());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(f.dialogs.notices().size(), 1);
    QVERIFY(autoAtNotice.contains("automatic line"));
    QVERIFY(errorAtNotice.contains("error line"));
}

void TestLogs::screenTextKeepsNewestPartOnceSaved_data()
{
    QTest::addColumn<int>("which"); // 0 error text, 1 automatic replies, 2 manual replies
    QTest::newRow("error text") << 0;
    QTest::newRow("automatic replies") << 1;
    QTest::newRow("manual replies") << 2;
}

void TestLogs::screenTextKeepsNewestPartOnceSaved()
{
    QFETCH(int, which);
    Fixture f;
    // `which` follows the boundedLog order: 0 error text, 1 automatic replies, 2 manual replies.
    const BoundedLog log = boundedLog(f, which);
    QStringList added;
    // Deliveries of about 70 kB each, every one ending with the saves.
    for (int delivery = 0; delivery < 40; ++delivery) {
        added += addBoundedLines(f, log, static_cast<int>(added.size()), 70);
        f.logs.saveAll();
        QVERIFY(log.screen.size() <= Logs::ScreenTextLimit);
        // After a cut, the tracked size must still match the text.
        QCOMPARE(log.screen.size(), log.screen.text().size());
    }
    const QString kept = log.screen.text();
    // Reply lines are session lines with empty lines at the end, and error lines have none, so the
    // twin decides the unbounded form.
    checkKeptNewest(kept, unboundedText(added, log.twin != nullptr));
    QVERIFY(kept.startsWith(added.last() + QStringLiteral("\r\n")));
    // For the error text, the window mirrors exactly what was kept.
    if (which == 0)
        QCOMPARE(f.logs.errorWindowText.text(), kept);

    // The file has every line, the dropped ones too.
    const QSet<QByteArray> inFile = fileLines(f.bytes(log.file));
    for (const QString &line : std::as_const(added))
        QVERIFY2(inFile.contains(line.toLatin1()), qPrintable(line.left(40)));

    // New lines go in front as before, and only they are saved next.
    const QByteArray fileBefore = f.bytes(log.file);
    const QStringList more = addBoundedLines(f, log, static_cast<int>(added.size()), 1);
    // Only the first 100 characters of the kept text are compared; the new line must sit in front
    // of what was there.
    QVERIFY(log.screen.text().startsWith(more.first() + QStringLiteral("\r\n") + kept.left(100)));
    f.logs.saveAll();
    // The file only grows by appending, and the new line reaches it once.
    QVERIFY(f.bytes(log.file).startsWith(fileBefore));
    QCOMPARE(f.bytes(log.file).count(more.first().toLatin1()), 1);
}

void TestLogs::unsavedScreenTextIsNeverDropped_data()
{
    screenTextKeepsNewestPartOnceSaved_data();
}

void TestLogs::unsavedScreenTextIsNeverDropped()
{
    QFETCH(int, which);
    Fixture f;
    const BoundedLog log = boundedLog(f, which);
    // A folder where the file should be: nothing reaches the file.
    QFile::remove(f.root.file(log.file));
    QVERIFY(QDir().mkpath(f.root.file(log.file)));
    // 1500 lines of about 1 kB give more than ScreenTextLimit, which the check below confirms.
    const QStringList added = addBoundedLines(f, log, 0, 1500);
    // Two failing saves: text that never reached the file is never dropped, however large it
    // grows.
    f.logs.saveAll();
    f.logs.saveAll();
    const QString whole = unboundedText(added, log.twin != nullptr);
    QVERIFY(whole.size() > Logs::ScreenTextLimit);
    const QString screen = log.screen.text();
    QVERIFY(screen.endsWith(whole));
    // Besides them, the error text has the one line saying its file could not be written.
    const QString extra = screen.left(screen.size() - whole.size());
    QCOMPARE(extra.count(QStringLiteral("\r\n")), log.twin ? 0 : 1);
    QCOMPARE(extra.contains(QStringLiteral(" could not be written: ")), !log.twin);

    // Once the file takes it, the screen is bounded again.
    QVERIFY(QDir().rmdir(f.root.file(log.file)));
    f.logs.saveAll();
    // The bound is measured against the screen as it was, failure line included.
    checkKeptNewest(log.screen.text(), screen);
    const QSet<QByteArray> inFile = fileLines(f.bytes(log.file));
    for (const QString &line : added)
        QVERIFY2(inFile.contains(line.toLatin1()), qPrintable(line.left(40)));
}

void TestLogs::keepNewestCutsBetweenLines_data()
{
    // "b:" replaces the whole text through setText.
    QTest::addColumn<QStringList>("operations"); // "s:" session line, "t:" state line, "b:" set the text
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("kept");

    // The three state lines give "cccc\r\nbbbb\r\naaaa\r\n", 18 characters.
    const QStringList threeLines { "t:aaaa", "t:bbbb", "t:cccc" };
    QTest::newRow("fits: nothing dropped") << threeLines << true << 18 << "cccc\r\nbbbb\r\naaaa\r\n";
    QTest::newRow("one over: oldest line goes") << threeLines << true << 17 << "cccc\r\nbbbb\r\n";
    QTest::newRow("never half a line") << threeLines << true << 11 << "cccc\r\n";
    // The newest line alone needs 6 characters, so with a limit of 5 nothing can be kept.
    QTest::newRow("newest longer than the limit") << threeLines << true << 5 << "";
    // Unsaved text is never dropped, whatever the limit.
    QTest::newRow("not saved: nothing dropped") << threeLines << false << 6 << "cccc\r\nbbbb\r\naaaa\r\n";
    // "bb\r\naa\r\n\r\n\r\n" is 12; the trailing empty lines are dropped first, so one of them
    // goes to reach 10.
    QTest::newRow("empty lines at the end go first")
        << QStringList { "s:aa", "s:bb" } << true << 10 << "bb\r\naa\r\n\r\n";
    // With both empty lines gone the text is still 8, more than 7, so "aa\r\n" goes as well.
    QTest::newRow("then the lines") << QStringList { "s:aa", "s:bb" } << true << 7 << "bb\r\n";
    // Text set as "x1\r\nx2\r\nx3" has no final CR LF, so after "n" the text is 13 and a cut stops
    // at the end of a whole line.
    QTest::newRow("set text cut at a line end")
        << QStringList { "b:x1\r\nx2\r\nx3", "t:n" } << true << 10 << "n\r\nx1\r\n";
    QTest::newRow("set text kept to its last whole line")
        << QStringList { "b:x1\r\nx2\r\nx3", "t:n" } << true << 12 << "n\r\nx1\r\nx2\r\n";
}

void TestLogs::keepNewestCutsBetweenLines()
{
    QFETCH(QStringList, operations);
    QFETCH(bool, saved);
    QFETCH(int, limit);
    QFETCH(QString, kept);
    StatusLog log;
    for (const QString &op : operations) {
        if (op.startsWith(QLatin1String("s:")))
            log.addSessionLine(op.mid(2));
        else if (op.startsWith(QLatin1String("t:")))
            log.addStateLine(op.mid(2));
        else
            log.setText(op.mid(2));
    }
    if (saved)
        log.markSaved();
    const QString before = log.text();
    QSignalSpy resets(&log, &LogText::reset);
    // keepNewestSaved returns whether it dropped anything, and emits reset exactly once when it
    // did.
    QCOMPARE(log.keepNewestSaved(limit), kept != before);
    QCOMPARE(log.text(), kept);
    QCOMPARE(log.size(), kept.size());
    QCOMPARE(resets.size(), kept != before ? 1 : 0);

    // What is left counts as saved; a new line is all there is to save next.
    log.addStateLine(QStringLiteral("z"));
    QCOMPARE(log.text(), QStringLiteral("z\r\n") + kept);
    // Without markSaved nothing counts as saved, so the whole text is still unsaved.
    QCOMPARE(log.unsavedText(), saved ? QStringLiteral("z\r\n") : log.text());
}

void TestLogs::errorWindowEmptiedByCutStaysEmpty()
{
    Fixture f;
    // 3 MB held plus about 1.2 MB of new lines makes this save rotate the error log.
    f.root.write(errLog, filler(3000000));
    const BoundedLog log = boundedLog(f, 0);
    const QStringList added = addBoundedLines(f, log, 0, 1200);
    f.logs.saveErrorLog();
    // The file was cut and the window emptied; the error text keeps its newest part.
    QCOMPARE(f.bytes(errLog), QByteArray("\r\n"));
    QVERIFY(f.logs.errorWindowText.isEmpty());
    const QString kept = f.logs.errorText.text();
    checkKeptNewest(kept, unboundedText(added, false));
    // A save with nothing new must not fill the window again.
    f.logs.saveErrorLog();
    QVERIFY(f.logs.errorWindowText.isEmpty());
    f.logs.addErrorLine(QStringLiteral("next"));
    // Only a new error line brings the kept error text back into the window, behind the new line.
    QCOMPARE(f.logs.errorWindowText.text(), QStringLiteral("next\r\n") + kept);
}

void TestLogs::saveErrorLogFromWindow_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestLogs::saveErrorLogFromWindow()
{
    QFETCH(bool, answer);
    Fixture f;
    f.root.write(errLog, "earlier\r\n");
    f.logs.addErrorLine(QStringLiteral("E1"));
    f.logs.addErrorLine(QStringLiteral("E2"));
    // The answer is queued before the trigger, because the scripted confirm dialog takes it during
    // the call.
    f.dialogs.confirmAnswers.enqueue(answer);
    f.logs.saveErrorLogButton.trigger();

    QCOMPARE(f.dialogs.shown.constFirst().kind, QStringLiteral("confirm"));
    QCOMPARE(f.dialogs.shown.constFirst().title,
             QStringLiteral("Caution - About to overwrite the error log."));
    QCOMPARE(f.dialogs.shown.constFirst().text,
             QStringLiteral("You are about to overwrite the Error Log. Do you want to continue?"));
    if (!answer) {
        QCOMPARE(f.bytes(errLog), QByteArray("earlier\r\n"));
        QCOMPARE(f.dialogs.shown.size(), 1);
        return;
    }
    // OK overwrites the file with the screen text and the extra CR LF, and the earlier contents
    // are gone.
    QCOMPARE(f.bytes(errLog), QByteArray("E2\r\nE1\r\n\r\n"));
    const auto boxes = f.dialogs.messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.constFirst().title, QStringLiteral("Error Log Has Been Saved."));
    QCOMPARE(boxes.constFirst().text,
             QStringLiteral("The Error Log has been saved to ")
                 + InstallFolder::display(f.root.file(errLog)));
    // What the file now holds is not appended again by the next save.
    f.logs.saveErrorLog();
    QCOMPARE(f.bytes(errLog), QByteArray("E2\r\nE1\r\n\r\n"));
}

void TestLogs::clearErrorLogThenOneLine()
{
    Fixture f;
    f.logs.addErrorLine(QStringLiteral("first"));
    f.logs.addErrorLine(QStringLiteral("second"));
    // Clearing empties the error text and the window, and resets the file to one empty line.
    f.logs.clearErrorLogButton.trigger();
    QVERIFY(f.logs.errorText.isEmpty());
    QVERIFY(f.logs.errorWindowText.isEmpty());
    QCOMPARE(f.bytes(errLog), QByteArray("\r\n"));
    f.logs.addErrorLine(QStringLiteral("third"));
    QCOMPARE(f.logs.errorWindowText.text(), QStringLiteral("third\r\n"));
    QCOMPARE(f.logs.errorText.text(), QStringLiteral("third\r\n"));
}

void TestLogs::errorWindowFollowsEveryErrorLine()
{
    Fixture f;
    // Counts requests to show the error window, which must stay at zero while lines come in.
    QSignalSpy shown(&f.logs, &Logs::errorLogShowRequested);
    for (int i = 0; i < 3; ++i) {
        f.logs.addErrorLine(QStringLiteral("line %1").arg(i));
        QCOMPARE(f.logs.errorWindowText.text(), f.logs.errorText.text());
    }
    QCOMPARE(f.logs.errorWindowText.text(), QStringLiteral("line 2\r\nline 1\r\nline 0\r\n"));
    // Adding a line does not bring the window up.
    QCOMPARE(shown.count(), 0);
    QVERIFY(!f.logs.errorLogVisible.isChecked());
}

void TestLogs::secondViewCopiesSessionAndNoConnectLinesOnly()
{
    Fixture f;
    StatusLog &log = f.logs.autoStatus;
    const StatusLogCopy &view = f.logs.autoStatusSecondView;
    // A state line of this form does not reach the second view.
    log.addStateLine(QStringLiteral("d t 10.0.0.1 Connected"));
    QVERIFY(view.isEmpty());
    // A session line brings the view up to date with the whole log, the earlier state line
    // included.
    log.addSessionLine(QStringLiteral("d t - 10.0.0.1 - payload"));
    QCOMPARE(view.text(), log.text());
    log.addStateLine(QStringLiteral("d t 10.0.0.1 Closed"));
    QVERIFY(view.text() != log.text());
    // This state line, unlike the two before it, brings the view up to date.
    log.addStateLine(QStringLiteral("d t 10.0.0.2\r\n **ERROR-**ERROR-UNable to make connection."));
    QCOMPARE(view.text(), log.text());
    // "Clear Status" empties the log, not its second view.
    const QString before = view.text();
    f.logs.clearAutoStatusButton.trigger();
    QVERIFY(log.isEmpty());
    QCOMPARE(view.text(), before);
    log.addSessionLine(QStringLiteral("after"));
    // After the log is cleared, the view holds only what came after the clear.
    QCOMPARE(view.text(), QStringLiteral("after\r\n\r\n"));
}

void TestLogs::copyKeepsItsTextWhenLogIsReset()
{
    StatusLog log;
    StatusLogCopy copy;
    QStringList prepended;
    int appended = 0;
    int resets = 0;
    // The copy's signals are counted to see which of them each copy() call sends.
    connect(&copy, &LogText::prepended, &copy, [&](const QString &piece) { prepended << piece; });
    connect(&copy, &LogText::emptyLinesAppended, &copy, [&](int n) { appended += n; });
    connect(&copy, &LogText::reset, &copy, [&] { ++resets; });

    log.addSessionLine(QStringLiteral("a"));
    // The first copy sends the whole text as one reset.
    copy.copy(log);
    QCOMPARE(resets, 1);
    log.addStateLine(QStringLiteral("b"));
    log.addSessionLine(QStringLiteral("c"));
    copy.copy(log);
    // Only the news travels, in the order it came.
    QCOMPARE(prepended, (QStringList { QStringLiteral("b\r\n"), QStringLiteral("c\r\n") }));
    QCOMPARE(appended, 1);
    QCOMPARE(resets, 1);
    QCOMPARE(copy.text(), log.text());
    QCOMPARE(copy.size(), log.size());
    // Nothing new since the last copy: no signal is sent.
    copy.copy(log);
    QCOMPARE(prepended.size(), 2);

    const QString kept = copy.text();
    // Resetting the log leaves the copy as it was until copy() is called.
    log.setText(QStringLiteral("new start"));
    QCOMPARE(copy.text(), kept);
    log.addStateLine(QStringLiteral("z"));
    QCOMPARE(copy.text(), kept);
    // copy() finds that the log was reset and takes the whole new text through a second reset.
    copy.copy(log);
    QCOMPARE(resets, 2);
    QCOMPARE(copy.text(), QStringLiteral("z\r\nnew start"));
    // Clearing the copy leaves the source log untouched.
    copy.clear();
    QVERIFY(copy.text().isEmpty());
    QCOMPARE(log.text(), QStringLiteral("z\r\nnew start"));
}

void TestLogs::clearActionsEmptyOnlyTheirLog_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("Clear Status") << 0;
    QTest::newRow("Clear Incoming") << 1;
    QTest::newRow("Clear Status Log") << 2;
    QTest::newRow("Clear Incoming (manual)") << 3;
}

void TestLogs::clearActionsEmptyOnlyTheirLog()
{
    QFETCH(int, button);
    Fixture f;
    // Same order as `buttons`, so the index in each row names both the log and its button.
    StatusLog *logs[]
        = { &f.logs.autoStatus, &f.logs.autoReplies, &f.logs.manualStatus, &f.logs.manualReplies };
    ActionState *buttons[] = { &f.logs.clearAutoStatusButton, &f.logs.clearAutoRepliesButton,
                               &f.logs.clearManualStatusButton, &f.logs.clearManualRepliesButton };
    for (StatusLog *log : logs)
        log->addSessionLine(QStringLiteral("x"));
    f.logs.addErrorLine(QStringLiteral("e"));
    // Saved first so the files hold the lines; clearing a screen must leave them unchanged.
    f.logs.saveAll();
    const QByteArray files = f.bytes(autoLog) + f.bytes(manLog) + f.bytes(errLog);
    buttons[button]->trigger();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(logs[i]->isEmpty(), i == button);
    QCOMPARE(f.logs.errorText.text(), QStringLiteral("e\r\n"));
    QCOMPARE(f.bytes(autoLog) + f.bytes(manLog) + f.bytes(errLog), files);
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestLogs::lockedButtonsChangeNothing()
{
    Fixture f;
    StatusLog *logs[]
        = { &f.logs.autoStatus, &f.logs.autoReplies, &f.logs.manualStatus, &f.logs.manualReplies };
    for (StatusLog *log : logs)
        log->addStateLine(QStringLiteral("x"));
    // Each lockable button is disabled before its trigger, and a disabled trigger must neither
    // change a log nor open a dialog.
    for (ActionState *button : f.logs.lockableButtons()) {
        button->setEnabled(false);
        button->trigger();
    }
    for (StatusLog *log : logs)
        QCOMPARE(log->text(), QStringLiteral("x\r\n"));
    QVERIFY(f.dialogs.shown.isEmpty());
    // The error log window is never locked.
    QVERIFY(!f.logs.lockableButtons().contains(&f.logs.hideErrorLogButton));
}

void TestLogs::saveStatusLogAs()
{
    Fixture f;
    const QStringList before = QDir(f.root.path()).entryList(QDir::Files);
    f.logs.autoStatus.addSessionLine(QStringLiteral("s"));
    // No file answer is queued, so the save dialog acts as cancelled and nothing is written.
    f.logs.saveAutoStatusButton.trigger(); // cancelled
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.constFirst().kind, QStringLiteral("save"));
    QCOMPARE(f.dialogs.shown.constFirst().startFolder, f.folder.path(QStringLiteral("DataFiles")));
    QCOMPARE(f.dialogs.shown.constFirst().filter, QStringLiteral("Text (*.txt)|*.txt| All(*.*)|*.*"));
    QCOMPARE(QDir(f.root.path()).entryList(QDir::Files), before);

    const QString target = f.root.file(QStringLiteral("status.txt"));
    // The longer old contents are replaced in full, not appended to or partly overwritten.
    f.root.write(QStringLiteral("status.txt"), "old contents that are longer\r\n");
    f.dialogs.fileAnswers.enqueue(target);
    f.logs.saveAutoStatusButton.trigger();
    QCOMPARE(f.root.bytes(QStringLiteral("status.txt")), QByteArray("s\r\n\r\n\r\n"));
    // A copy for the operator is not a save of the log file.
    f.logs.saveAutoLog();
    QCOMPARE(f.bytes(autoLog), QByteArray("\r\ns\r\n\r\n\r\n"));
}

void TestLogs::unwritableLogFileKeepsLinesForNextSave()
{
    Fixture f;
    // A folder where the file should be: it cannot be opened for writing.
    QFile::remove(f.root.file(autoLog));
    QVERIFY(QDir().mkpath(f.root.file(autoLog)));
    f.logs.autoStatus.addStateLine(QStringLiteral("kept"));
    // A failed automatic save shows no dialog, and the screen keeps its line.
    f.logs.saveAll();
    QCOMPARE(f.logs.autoStatus.text(), QStringLiteral("kept\r\n"));
    QVERIFY(f.dialogs.shown.isEmpty());

    QVERIFY(QDir().rmdir(f.root.file(autoLog)));
    f.logs.autoStatus.addStateLine(QStringLiteral("later"));
    f.logs.saveAutoLog();
    // The earlier remove means the file starts empty, so it holds both lines with no starting CR
    // LF.
    QCOMPARE(f.bytes(autoLog), QByteArray("later\r\nkept\r\n\r\n"));
}

void TestLogs::unwritableDatedCopyKeepsFileAndScreen()
{
    Fixture f;
    const QByteArray held = filler(Logs::FileSizeLimit);
    f.root.write(autoLog, held);
    // A directory at the dated name makes the copy fail during rotation.
    QVERIFY(QDir().mkpath(f.root.file(QStringLiteral("MV/MVAutoLog103072026.txt"))));
    f.logs.autoStatus.addStateLine(QStringLiteral("line"));
    f.logs.saveAutoLog();
    // When the copy fails, the main file is not emptied, and the new text is appended to it
    // instead.
    QCOMPARE(f.bytes(autoLog), held + "line\r\n\r\n");
    QCOMPARE(f.logs.autoStatus.text(), QStringLiteral("line\r\n"));
}

void TestLogs::unwritableErrorLogIsNotReportedSaved()
{
    Fixture f;
    QFile::remove(f.root.file(errLog));
    QVERIFY(QDir().mkpath(f.root.file(errLog)));
    f.logs.addErrorLine(QStringLiteral("E1"));
    f.dialogs.confirmAnswers.enqueue(true);
    // Called directly, as the Save button would, with the confirm answered OK.
    f.logs.saveErrorLogFromWindow();
    // The question, then the failure named, never a "saved" box.
    QCOMPARE(f.dialogs.shown.size(), 2);
    QCOMPARE(f.dialogs.shown.constFirst().kind, QStringLiteral("confirm"));
    // The second box is the failure, titled by saveFailedTitle() and naming the file's path.
    QCOMPARE(f.dialogs.shown.at(1).title, saveFailedTitle());
    QVERIFY(f.dialogs.shown.at(1).text.contains(InstallFolder::display(f.root.file(errLog))));
    // The window is not emptied when its save fails.
    QCOMPARE(f.logs.errorWindowText.text(), QStringLiteral("E1\r\n"));
    // Still unsaved: once the file can be written, the line reaches it.
    QVERIFY(QDir().rmdir(f.root.file(errLog)));
    f.logs.saveErrorLog();
    QCOMPARE(f.bytes(errLog), QByteArray("E1\r\n\r\n"));
}

void TestLogs::failedSaveIsReportedOnceAndTriedAgain_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("automatic log") << autoLog;
    QTest::newRow("manual log") << manLog;
    QTest::newRow("error log") << errLog;
}

void TestLogs::failedSaveIsReportedOnceAndTriedAgain()
{
    QFETCH(QString, file);
    Fixture f;
    QSignalSpy failed(&f.logs, &Logs::saveFailed);
    QSignalSpy savedAgain(&f.logs, &Logs::savedAgain);
    QFile::remove(f.root.file(file));
    QVERIFY(QDir().mkpath(f.root.file(file)));
    // Chooses the status log that is saved to the chosen file.
    StatusLog &log = file == autoLog ? f.logs.autoStatus
        : file == manLog             ? f.logs.manualStatus
                                     : f.logs.errorText;
    log.addStateLine(QStringLiteral("KEPT ONE"));
    // Two failing saves in a row make up one failing spell.
    f.logs.saveAll();
    log.addStateLine(QStringLiteral("KEPT TWO"));
    f.logs.saveAll();
    // One line for the whole failing spell, naming the file and why.
    QCOMPARE(failed.count(), 1);
    const QString line = failed.at(0).at(0).toString();
    QVERIFY2(line.startsWith(QStringLiteral("**ERROR-The log file ")
                             + InstallFolder::display(f.root.file(file))
                             + QStringLiteral(" could not be written: ")),
             qPrintable(line));
    // The failure line is also added to the error text, and only once.
    QVERIFY(f.logs.errorText.text().contains(line));
    QCOMPARE(f.logs.errorText.text().count(QStringLiteral("**ERROR-The log file ")), 1);
    QVERIFY(log.text().contains(QStringLiteral("KEPT ONE")));

    // The next save after the file can be written again takes all the kept text, once.
    QVERIFY(QDir().rmdir(f.root.file(file)));
    f.logs.saveAll();
    // savedAgain is emitted once, when writing works again after the failures.
    QCOMPARE(savedAgain.count(), 1);
    const QByteArray written = f.bytes(file);
    QCOMPARE(written.count("KEPT ONE"), 1);
    QCOMPARE(written.count("KEPT TWO"), 1);
    // A further save neither writes the kept lines again nor reports the failure again.
    f.logs.saveAll();
    QCOMPARE(f.bytes(file).count("KEPT ONE"), 1);
    QCOMPARE(failed.count(), 1);
}

void TestLogs::errorLogWindowVisibility()
{
    Fixture f;
    QSignalSpy shown(&f.logs, &Logs::errorLogShowRequested);
    QVERIFY(!f.logs.errorLogVisible.isChecked());
    // showErrorLog checks the visibility action and emits one show request.
    f.logs.showErrorLog();
    QVERIFY(f.logs.errorLogVisible.isChecked());
    QCOMPARE(shown.count(), 1);
    f.logs.addErrorLine(QStringLiteral("e"));
    f.logs.hideErrorLogButton.trigger();
    QVERIFY(!f.logs.errorLogVisible.isChecked());
    // Hidden, not emptied.
    QCOMPARE(f.logs.errorWindowText.text(), QStringLiteral("e\r\n"));
}

void TestLogs::timeStampHasNoZone_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("stamp");
    QTest::newRow("en_US") << "en_US"
                           << "3/7/26 12:30:46 AM";
    QTest::newRow("de_DE") << "de_DE"
                           << "07.03.26 00:30:46";
}

void TestLogs::timeStampHasNoZone()
{
    QFETCH(QString, locale);
    // Fixed in UTC, so the expected stamps hold whatever zone the machine is in.
    const QDateTime when(QDate(2026, 3, 7), QTime(0, 30, 46), Qt::UTC);
    // The locale's own long format carries a zone; the stamp must not.
    QVERIFY(QLocale(locale).toString(when.time(), QLocale::LongFormat).size()
            > longTimeText(when.time(), QLocale(locale)).size());
    // QTEST compares the stamp with the "stamp" column of the current row.
    QTEST(logTimeStamp(when, QLocale(locale)), "stamp");
}

// A main with QCoreApplication only and no GUI, which is enough for sendPostedEvents and the
// notice events.
QTEST_GUILESS_MAIN(TestLogs)
#include "tst_logs.moc"
