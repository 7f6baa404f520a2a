/*
 * Tests the sign-message composer owned by Core by driving its controls the way an operator would,
 * with no window shown. A Fixture builds a fresh Core over a temporary root, a manual clock and
 * scripted file dialogs, and turns "verb:argument" steps into button triggers, list choices and
 * text edits. Each test runs its steps through run or runAll, then reads the composed outgoing
 * command, the shown text, the requested-action label and the Continue button state. The file
 * tests queue the answer for the dialog in dialogs.fileAnswers before triggering open or save;
 * with nothing queued, the dialog behaves as cancelled.
 */
#include "ScriptedDialogs.h"
#include "TestRoot.h"
#include "app/Core.h"
#include "base/Clock.h"
#include "sign/Composer.h"
#include "sign/SignProtocol.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace vantrel;

namespace {

// Each byte of the literal becomes one character of the same code, so a test can spell a
// single-byte character such as "\xe9" the way the files on disk hold it.
QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// Members are built in the order they are declared, so root, clock and dialogs already exist when
// core is built with them, and composer can only be bound after core.
struct Fixture {
    test::TestRoot root;
    ManualClock clock;
    test::ScriptedDialogs dialogs;
    // Core gets the manual clock, so the Set Sign Clock command and clockUpdateCommand read the
    // time a "clock" step sets rather than the wall clock.
    Core core { clock, dialogs, root.path() };
    Composer &composer = core.composer;

    // The file dialogs are expected to start in DataFiles, and the save tests write into it, so
    // the folder is created before any step runs.
    Fixture() { QDir().mkpath(root.file(QStringLiteral("DataFiles"))); }

    // Finds an entry by its exact text and returns -1 with a warning when it is missing. The "tag"
    // and "action" steps check for -1, while "page", "first" and "next" pass the index on to
    // choose unchecked.
    int entryIndex(const ChoiceState &list, const QString &entry)
    {
        const int index = static_cast<int>(list.entries().indexOf(entry));
        if (index < 0)
            qWarning("no entry %s", qPrintable(entry));
        return index;
    }

    // Finds a tag list by comparing each table heading with the given heading, so a step names a
    // list by its heading and not by its position. Returns -1 if no heading matches.
    int tagList(const QString &heading)
    {
        for (int list = 0; list < Composer::TagListCount; ++list) {
            if (QLatin1String(Composer::tagTable(list).heading) == heading)
                return list;
        }
        qWarning("no list %s", qPrintable(heading));
        return -1;
    }

    // One operator step, written "verb:argument" (tag lists "tag:Heading:Entry").
    void run(const QString &step)
    {
        // Only the first colon splits the step, so an argument that holds colons stays whole:
        // "tag:Fonts:Bold" gives verb "tag" and argument "Fonts:Bold", and
        // "clock:2009-01-01T07:05:09" keeps its whole ISO time.
        const QString verb = step.section(QLatin1Char(':'), 0, 0);
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (verb == QLatin1String("text")) {
            composer.pageText.setText(arg);
        } else if (verb == QLatin1String("tag")) {
            // The tag argument is split a second time, so "Fonts:Bold" becomes heading "Fonts" and
            // entry "Bold".
            const int list = tagList(arg.section(QLatin1Char(':'), 0, 0));
            // A failed QVERIFY returns from run only and not from the test, which is why runAll
            // and the tests check currentTestFailed after each step.
            QVERIFY(list >= 0);
            ChoiceState &choice = composer.tagLists[list];
            const int entry = entryIndex(choice, arg.section(QLatin1Char(':'), 1));
            QVERIFY(entry >= 0);
            choice.choose(entry);
        } else if (verb == QLatin1String("clear")) {
            composer.clearButton.trigger();
        } else if (verb == QLatin1String("continue")) {
            composer.createContinueButton.trigger();
        } else if (verb == QLatin1String("page")) {
            composer.pageChoice.choose(entryIndex(composer.pageChoice, arg));
        } else if (verb == QLatin1String("action")) {
            const int index = entryIndex(composer.actionChoice, arg);
            QVERIFY(index >= 0);
            composer.actionChoice.choose(index);
        } else if (verb == QLatin1String("first")) {
            composer.runFirstPage.choose(entryIndex(composer.runFirstPage, arg));
        } else if (verb == QLatin1String("next")) {
            composer.runNextPage.choose(entryIndex(composer.runNextPage, arg));
        } else if (verb == QLatin1String("count")) {
            composer.runCount.setText(arg);
        } else if (verb == QLatin1String("ok")) {
            composer.runOkButton.trigger();
        } else if (verb == QLatin1String("clearOutgoing")) {
            composer.clearOutgoingButton.trigger();
        } else if (verb == QLatin1String("send")) {
            composer.controlContinueButton.trigger();
        } else if (verb == QLatin1String("clock")) {
            // Moves the manual clock to the given ISO time and leaves it there until another clock
            // step.
            clock.setNow(QDateTime::fromString(arg, Qt::ISODate));
        } else {
            // An unknown verb fails the test instead of being skipped, so a misspelt step cannot
            // pass without doing anything.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

    // The one file dialog shown: its kind, filter and start folder.
    void verifyFileDialog(const char *kind, const char *filter, int preselectedEntry = 1)
    {
        // Counts every dialog shown since the fixture was built, so exactly one open or save may
        // have happened in the test.
        QCOMPARE(dialogs.shown.size(), 1);
        const auto &shown = dialogs.shown.first();
        QCOMPARE(shown.kind, s(kind));
        QCOMPARE(shown.filter, s(filter));
        QCOMPARE(shown.preselectedEntry, preselectedEntry);
        // Compared as QDir objects so that two spellings of the same folder path still match.
        QCOMPARE(QDir(shown.startFolder), QDir(root.file(QStringLiteral("DataFiles"))));
    }

    // Stops at the first step that fails, so later steps do not run on a composer left in an
    // unexpected state.
    void runAll(const QStringList &steps)
    {
        for (const QString &step : steps) {
            run(step);
            // run can only return on a failure, so the loop itself has to ask whether the test has
            // failed.
            if (QTest::currentTestFailed())
                return;
        }
    }
};

} // namespace

class TestComposer final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startState();
    void listsInOrder();
    void tagInsertion_data();
    void tagInsertion();
    void commands_data();
    void commands();
    void continueToSendPages_data();
    void continueToSendPages();
    void actionEmptiesReplyLog();
    void runDialogShowsAndHides();
    void openFile_data();
    void openFile();
    void openCancelled();
    void saveFile();
    void saveCancelled();
    void saveAndOpenCycles_data();
    void saveAndOpenCycles();
    void clockUpdate();
    void serialClearEmptiesCommand();
    void lockableButtons();
};

// A fresh composer has empty text and command, the "FileName" and "FileSize" placeholders, the
// yellow prompt, Continue disabled, and no page or action chosen, so index -1 and an empty page
// letter.
void TestComposer::startState()
{
    Fixture f;
    const Composer &c = f.composer;
    QCOMPARE(c.pageText.text(), QString());
    QCOMPARE(c.outgoingCommand(), QString());
    QCOMPARE(c.fileName.text(), s("FileName"));
    QCOMPARE(c.fileSize.text(), s("FileSize"));
    QCOMPARE(c.actionRequested.text(), s("CLICK ON a Page and an Action."));
    QCOMPARE(c.actionRequested.color(), StatusColor::Yellow);
    QVERIFY(!c.controlContinueButton.isEnabled());
    QVERIFY(c.pageChoice.isEnabled());
    QVERIFY(c.actionChoice.isEnabled());
    QCOMPARE(c.pageChoice.index(), -1);
    QCOMPARE(c.actionChoice.index(), -1);
    QCOMPARE(c.pageLetter(), QString());
    QCOMPARE(c.nextPage(), QString());
}

// Steps name entries by their text, but the lists are checked in full and in order so that an
// added, dropped or moved entry shows up.
void TestComposer::listsInOrder()
{
    Fixture f;
    const QStringList actions {
        s("Insert New Page"), s("Run Existing Page"), s("Run Page X Times"),
        s("Delete Page"),     s("Display Sign Info"), s("Reset Sign"),
        s("Set Sign Clock"),  s("Run Blank Page X"),  s("Run Date and Time on Page T"),
        s("Turn OFF Trivia")
    };
    QCOMPARE(f.composer.actionChoice.entries(), actions);

    const QStringList letters = f.composer.pageChoice.entries();
    // The page list holds the 26 letters A to Z, and both lists of the Run Page X Times dialog
    // hold the same letters.
    QCOMPARE(letters.size(), 26);
    QCOMPARE(letters.first(), s("A"));
    QCOMPARE(letters.last(), s("Z"));
    QCOMPARE(f.composer.runFirstPage.entries(), letters);
    QCOMPARE(f.composer.runNextPage.entries(), letters);

    const QStringList headings { s("Initial Appearance"),
                                 s("End of Message"),
                                 s("Special Functions"),
                                 s("Fonts"),
                                 s("Colors"),
                                 s("Graphics") };
    // Each tag list's heading is checked against its position, and its entries must match its
    // table row for row, with nothing extra.
    for (int list = 0; list < Composer::TagListCount; ++list) {
        QCOMPARE(QLatin1String(Composer::tagTable(list).heading), headings.at(list));
        // Every entry of the table, in table order, and nothing else.
        const auto &rows = Composer::tagTable(list).rows;
        const QStringList &entries = f.composer.tagLists[list].entries();
        QCOMPARE(entries.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(entries.at(i), QLatin1String(rows.at(i).entry));
    }
}

// The rows show that a tag code is appended to the end of the text with a blank before it and
// usually one after. "Link Page" gets no trailing blank, empty text still starts with a blank ("
// <SA> "), and text ending in a line end gets the tag after it rather than at a cursor.
void TestComposer::tagInsertion_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("after");

    const QString text = s("FIRE DRILL");
    QTest::newRow("appearance first")
        << text << s("Initial Appearance") << s("Appear") << s("FIRE DRILL <FQ> ");
    QTest::newRow("appearance last") << text << s("Initial Appearance") << s("Welcome")
                                     << s("FIRE DRILL <FW> ");
    QTest::newRow("end of message") << text << s("End of Message") << s("Close End to Ctr")
                                    << s("FIRE DRILL <FH> ");
    QTest::newRow("end last") << text << s("End of Message") << s("ThankYou") << s("FIRE DRILL <FV> ");
    QTest::newRow("time") << text << s("Special Functions") << s("Time") << s("FIRE DRILL <FT> ");
    QTest::newRow("link page has no trailing blank")
        << text << s("Special Functions") << s("Link Page") << s("FIRE DRILL <FZ>");
    QTest::newRow("bold") << text << s("Fonts") << s("Bold") << s("FIRE DRILL <SB> ");
    // Two entries can share one code: Flash Bold Italic gives <SG>, the code named here as Flash
    // Italic's.
    QTest::newRow("flash bold italic same as flash italic")
        << text << s("Fonts") << s("Flash Bold Italic") << s("FIRE DRILL <SG> ");
    QTest::newRow("dim red") << text << s("Colors") << s("Dim Red") << s("FIRE DRILL <CA> ");
    QTest::newRow("lime") << text << s("Colors") << s("LIME") << s("FIRE DRILL <CI> ");
    QTest::newRow("dim lime") << text << s("Colors") << s("Dim Lime") << s("FIRE DRILL <CJ> ");
    QTest::newRow("bright green") << text << s("Colors") << s("Bright Green") << s("FIRE DRILL <CL> ");
    QTest::newRow("dim green") << text << s("Colors") << s("Dim Green") << s("FIRE DRILL <CN> ");
    QTest::newRow("colors last") << text << s("Colors") << s("RED on GRN 3D") << s("FIRE DRILL <CZ> ");
    QTest::newRow("faucet") << text << s("Graphics") << s("Faucet") << s("FIRE DRILL <BC> ");
    QTest::newRow("graphics last") << text << s("Graphics") << s("WineGlass") << s("FIRE DRILL <BZ> ");
    QTest::newRow("empty text starts with a blank") << QString() << s("Fonts") << s("Normal") << s(" <SA> ");
    QTest::newRow("appended after a line end, not at a cursor")
        << s("ONE\r\nTWO\r\n") << s("Graphics") << s("Duck") << s("ONE\r\nTWO\r\n <BN> ");
}

void TestComposer::tagInsertion()
{
    QFETCH(QString, before);
    QFETCH(QString, list);
    QFETCH(QString, entry);
    QFETCH(QString, after);

    Fixture f;
    f.composer.pageText.setText(before);
    f.run(QStringLiteral("tag:") + list + QLatin1Char(':') + entry);
    QCOMPARE(f.composer.pageText.text(), after);
}

// ready stands for two checks at once: Continue is enabled and the requested-action label is green
// rather than yellow.
void TestComposer::commands_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<bool>("ready"); // Continue enabled, requested action on green

    const QString waiting = s("CLICK ON a Page and an Action.");
    const QStringList typed { s("text:HELLO"), s("continue") };

    // Traced: "FIRE DRILL" plus Bold gives "FIRE DRILL <SB> ", continue appends "\r\n", and Insert
    // New Page on B wraps it as "<ID01><PB>" + text + "<ID01><RPB>\r\n".
    QTest::newRow("FIRE DRILL in Bold on page B")
        << QStringList { s("text:FIRE DRILL"), s("tag:Fonts:Bold"), s("continue"), s("page:B"),
                         s("action:Insert New Page") }
        << s("<ID01><PB>FIRE DRILL <SB> \r\n<ID01><RPB>\r\n")
        << s("<ID01><PB>FIRE DRILL <SB> \r\n<ID01><RPB>\r\n") << s("Send above message to Page B") << true;
    // The count goes between angle brackets exactly as typed, and the label reads "First Run Page
    // C  " + count + "Times and then Run Page A", with two blanks before the count and none after
    // it.
    QTest::newRow("page C 03 times then page A")
        << QStringList { s("action:Run Page X Times"), s("first:C"), s("count:03"), s("next:A"), s("ok") }
        << s("<ID01><RPC><03><RPA>\r\n") << s("<ID01><RPC><03><RPA>\r\n")
        << s("First Run Page C  03Times and then Run Page A") << true;

    QTest::newRow("create continue only") << typed << s("HELLO\r\n") << s("HELLO\r\n") << waiting << false;
    QTest::newRow("continue adds a line end to text already ending in one")
        << QStringList { s("text:LINE\r\n"), s("continue") } << s("LINE\r\n\r\n") << s("LINE\r\n\r\n")
        << waiting << false;
    QTest::newRow("tag on empty text") << QStringList { s("tag:Colors:LIME"), s("continue") }
                                       << s(" <CI> \r\n") << s(" <CI> \r\n") << waiting << false;
    QTest::newRow("clear empties the text")
        << QStringList { s("text:OLD"), s("clear"), s("tag:Special Functions:Link Page"), s("continue") }
        << s(" <FZ>\r\n") << s(" <FZ>\r\n") << waiting << false;
    QTest::newRow("continue after an action waits again")
        << QStringList { s("page:A"), s("action:Reset Sign"), s("text:X"), s("continue") } << s("X\r\n")
        << s("X\r\n") << waiting << false;

    // Each Insert New Page wraps whatever the command already is, so a second one nests the first
    // wrap inside a new one.
    QTest::newRow("insert new page twice wraps the first")
        << (typed + QStringList { s("page:A"), s("action:Insert New Page"), s("action:Insert New Page") })
        << s("<ID01><PA><ID01><PA>HELLO\r\n<ID01><RPA>\r\n<ID01><RPA>\r\n")
        << s("<ID01><PA><ID01><PA>HELLO\r\n<ID01><RPA>\r\n<ID01><RPA>\r\n")
        << s("Send above message to Page A") << true;
    // Insert New Page wraps the command built by the last continue, so text typed after it
    // ("CHANGED") does not reach the command.
    QTest::newRow("insert new page uses the command, not the text box")
        << (typed + QStringList { s("text:CHANGED"), s("page:D"), s("action:Insert New Page") })
        << s("<ID01><PD>HELLO\r\n<ID01><RPD>\r\n") << s("<ID01><PD>HELLO\r\n<ID01><RPD>\r\n")
        << s("Send above message to Page D") << true;
    QTest::newRow("run existing page")
        << (typed + QStringList { s("page:B"), s("action:Run Existing Page") }) << s("<ID01><RPB>\r\n")
        << s("<ID01><RPB>\r\n") << s("Run Page B") << true;
    QTest::newRow("delete page") << (typed + QStringList { s("page:Q"), s("action:Delete Page") })
                                 << s("<ID01><DPQ>\r\n") << s("<ID01><DPQ>\r\n") << s("Delete Page Q")
                                 << true;
    QTest::newRow("display sign info shows the page, sends none")
        << (typed + QStringList { s("page:B"), s("action:Display Sign Info") }) << s("<ID01><?>\r\n")
        << s("<ID01><?>\r\n") << s("Display Sign Settings B") << true;
    QTest::newRow("reset sign") << (typed + QStringList { s("page:B"), s("action:Reset Sign") })
                                << s("<ID01><RST>\r\n") << s("<ID01><RST>\r\n") << s("Reset the sign B")
                                << true;
    // The command comes from the manual clock set in the step before, and the label asks for
    // Continue instead of naming a page.
    QTest::newRow("set sign clock")
        << (typed + QStringList { s("clock:2009-01-01T07:05:09"), s("action:Set Sign Clock") })
        << s("<T2009010140705091>\r\n") << s("<T2009010140705091>\r\n") << s("Click Continue Button.")
        << true;
    QTest::newRow("blank page X holds two blanks")
        << (typed + QStringList { s("page:B"), s("action:Run Blank Page X") })
        << s("<ID01><PX>  \r\n<ID01><RPX>\r\n") << s("<ID01><PX>  \r\n<ID01><RPX>\r\n")
        << s("Blank the LED signboard screen and Run Page X") << true;
    QTest::newRow("date and time on page T")
        << (typed + QStringList { s("page:B"), s("action:Run Date and Time on Page T") })
        << s("<ID01><PT><FT><FP><FD><FP>\r\n<ID01><RPT>\r\n")
        << s("<ID01><PT><FT><FP><FD><FP>\r\n<ID01><RPT>\r\n") << s("Run Date and Time on page T") << true;
    QTest::newRow("trivia second line has no address")
        << (typed + QStringList { s("action:Turn OFF Trivia") }) << s("<ID01><Q+>\r\n<Q->\r\n")
        << s("<ID01><Q+>\r\n<Q->\r\n") << s("Turn OFF Trivia") << true;
    // With no page chosen the letter is empty, so the command and the label simply lose it
    // ("<ID01><RP>", "Run Page ").
    QTest::newRow("no page chosen goes in as nothing")
        << (typed + QStringList { s("action:Run Existing Page") }) << s("<ID01><RP>\r\n")
        << s("<ID01><RP>\r\n") << s("Run Page ") << true;
    QTest::newRow("insert with nothing typed or chosen")
        << QStringList { s("action:Insert New Page") } << s("<ID01><P><ID01><RP>\r\n")
        << s("<ID01><P><ID01><RP>\r\n") << s("Send above message to Page ") << true;

    // Choosing Run Page X Times only opens the dialog: the command stays the typed "HELLO\r\n" and
    // the label keeps its waiting text until ok.
    QTest::newRow("run page x times waits for the dialog")
        << (typed + QStringList { s("page:B"), s("action:Run Page X Times") }) << s("HELLO\r\n")
        << s("HELLO\r\n") << waiting << true;
    QTest::newRow("count 7 goes in as typed")
        << QStringList { s("page:C"), s("action:Run Page X Times"), s("count:7"), s("next:A"), s("ok") }
        << s("<ID01><RPC><7><RPA>\r\n") << s("<ID01><RPC><7><RPA>\r\n")
        << s("First Run Page C  7Times and then Run Page A") << true;
    QTest::newRow("count 150 goes in as typed")
        << QStringList { s("page:C"), s("action:Run Page X Times"), s("count:150"), s("next:A"), s("ok") }
        << s("<ID01><RPC><150><RPA>\r\n") << s("<ID01><RPC><150><RPA>\r\n")
        << s("First Run Page C  150Times and then Run Page A") << true;
    QTest::newRow("count kept untrimmed")
        << QStringList { s("page:C"), s("action:Run Page X Times"), s("count: 3 "), s("next:A"), s("ok") }
        << s("<ID01><RPC>< 3 ><RPA>\r\n") << s("<ID01><RPC>< 3 ><RPA>\r\n")
        << s("First Run Page C   3 Times and then Run Page A") << true;
    // An empty count gives empty brackets "<>", and a next page never chosen gives "<RP>" with no
    // letter.
    QTest::newRow("empty count and next page never chosen")
        << QStringList { s("page:C"), s("action:Run Page X Times"), s("ok") } << s("<ID01><RPC><><RP>\r\n")
        << s("<ID01><RPC><><RP>\r\n") << s("First Run Page C  Times and then Run Page ") << true;
    QTest::newRow("first page defaults to the control tab's page")
        << QStringList { s("page:D"), s("action:Run Page X Times"), s("count:2"), s("next:E"), s("ok") }
        << s("<ID01><RPD><2><RPE>\r\n") << s("<ID01><RPD><2><RPE>\r\n")
        << s("First Run Page D  2Times and then Run Page E") << true;
    // A first page chosen in the dialog also becomes the control tab's page, so the later Delete
    // Page acts on F rather than D.
    QTest::newRow("first page of the dialog is the control tab's page")
        << QStringList { s("page:D"), s("action:Run Page X Times"), s("first:F"), s("count:1"), s("next:A"),
                         s("ok"),     s("action:Delete Page") }
        << s("<ID01><DPF>\r\n") << s("<ID01><DPF>\r\n") << s("Delete Page F") << true;
    // Reopening the dialog keeps the first and next pages from the last time; only the count
    // changes, here to 5.
    QTest::newRow("reopened dialog reuses the next page")
        << QStringList { s("action:Run Page X Times"), s("first:C"), s("count:03"), s("next:A"), s("ok"),
                         s("action:Run Page X Times"), s("count:5"), s("ok") }
        << s("<ID01><RPC><5><RPA>\r\n") << s("<ID01><RPC><5><RPA>\r\n")
        << s("First Run Page C  5Times and then Run Page A") << true;
    // clearOutgoing empties the display box only; outgoingCommand keeps the command, which is what
    // a later send uses.
    QTest::newRow("clear outgoing empties the display only")
        << (typed + QStringList { s("page:B"), s("action:Run Existing Page"), s("clearOutgoing") })
        << s("<ID01><RPB>\r\n") << QString() << s("Run Page B") << true;
}

// Runs every step, then checks the command, its display, the label text, the Continue state and
// the label colour.
void TestComposer::commands()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, command);
    QFETCH(QString, display);
    QFETCH(QString, requested);
    QFETCH(bool, ready);

    Fixture f;
    f.runAll(steps);
    // Stops here so that the comparisons do not add their own failures on top of the step that
    // failed.
    if (QTest::currentTestFailed())
        return;
    const Composer &c = f.composer;
    QCOMPARE(c.outgoingCommand(), command);
    QCOMPARE(c.outgoingDisplay.text(), display);
    QCOMPARE(c.actionRequested.text(), requested);
    QCOMPARE(c.controlContinueButton.isEnabled(), ready);
    QCOMPARE(c.actionRequested.color(), ready ? StatusColor::Green : StatusColor::Yellow);
}

// page is the shell's page index after the steps: 2 when send went through, and 1 in the rows
// where Send stayed disabled after the create tab's continue.
void TestComposer::continueToSendPages_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("outgoing");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<int>("page");

    QTest::newRow("insert new page")
        << QStringList { s("text:FIRE DRILL"), s("tag:Fonts:Bold"),         s("continue"),
                         s("page:B"),          s("action:Insert New Page"), s("send") }
        << s("<ID01><PB>FIRE DRILL <SB> \r\n<ID01><RPB>\r\n") << s("Send above message to Page B") << 2;
    // Send still carries the command after clearOutgoing, because only the display was emptied.
    QTest::newRow("after clear outgoing message")
        << QStringList { s("page:B"), s("action:Delete Page"), s("clearOutgoing"), s("send") }
        << s("<ID01><DPB>\r\n") << s("Delete Page B") << 2;
    QTest::newRow("run page x times")
        << QStringList { s("action:Run Page X Times"),
                         s("first:C"),
                         s("count:03"),
                         s("next:A"),
                         s("ok"),
                         s("send") }
        << s("<ID01><RPC><03><RPA>\r\n") << s("First Run Page C  03Times and then Run Page A") << 2;
    // With no action chosen Send is disabled, so nothing is copied to the send pages and both stay
    // empty.
    QTest::newRow("disabled until an action is chosen")
        << QStringList { s("text:HELLO"), s("continue"), s("send") } << QString() << QString() << 1;
    // The create tab's continue disables Send again even after an action was chosen.
    QTest::newRow("disabled again by the create tab's continue")
        << QStringList { s("page:A"), s("action:Reset Sign"), s("text:HELLO"), s("continue"), s("send") }
        << QString() << QString() << 1;
}

// Send copies the command into both outgoingText and serialMessage and copies the label into
// requestedAction.
void TestComposer::continueToSendPages()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, outgoing);
    QFETCH(QString, requested);
    QFETCH(int, page);

    Fixture f;
    f.runAll(steps);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(f.composer.outgoingText.text(), outgoing);
    QCOMPARE(f.composer.serialMessage.text(), outgoing);
    QCOMPARE(f.composer.requestedAction.text(), requested);
    QCOMPARE(f.core.shell.currentPage.index(), page);
}

// A session line is stored with two line ends ("OK\r\n\r\n"); choosing a page keeps the reply log,
// while choosing an action empties it.
void TestComposer::actionEmptiesReplyLog()
{
    Fixture f;
    f.core.logs.manualReplies.addSessionLine(QStringLiteral("OK"));
    f.run(QStringLiteral("page:A"));
    QCOMPARE(f.core.logs.manualReplies.text(), s("OK\r\n\r\n"));
    f.run(QStringLiteral("action:Run Existing Page"));
    QCOMPARE(f.core.logs.manualReplies.text(), QString());
}

// runDialogShown stands in for the dialog being visible. The dialog opens with the control tab's
// page preselected, and it confirms once, only on ok.
void TestComposer::runDialogShowsAndHides()
{
    Fixture f;
    QSignalSpy confirmed(&f.composer, &Composer::runPageXTimesConfirmed);
    QVERIFY(!f.composer.runDialogShown.isChecked());
    f.runAll({ s("page:C"), s("action:Run Page X Times") });
    QVERIFY(f.composer.runDialogShown.isChecked());
    QCOMPARE(f.composer.runFirstPage.text(), s("C"));
    QCOMPARE(confirmed.count(), 0);

    // The dialog's first-page list and the control tab's list show one letter.
    f.run(s("first:G"));
    QCOMPARE(f.composer.pageChoice.text(), s("G"));
    f.run(s("ok"));
    QVERIFY(!f.composer.runDialogShown.isChecked());
    QCOMPARE(confirmed.count(), 1);
}

// Opened text always ends with CRLF line ends: a missing final line end is added, a bare "\n"
// becomes "\r\n", each byte is read as one character, and an empty file gives empty text with no
// line end added.
void TestComposer::openFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("text");

    QTest::newRow("last line without end") << QByteArray("ONE\r\nTWO") << s("ONE\r\nTWO\r\n");
    QTest::newRow("last line with end") << QByteArray("ONE\r\nTWO\r\n") << s("ONE\r\nTWO\r\n");
    QTest::newRow("bare line feeds") << QByteArray("A <SB> \nB\n") << s("A <SB> \r\nB\r\n");
    QTest::newRow("single byte characters") << QByteArray("caf\xe9") << QString::fromLatin1("caf\xe9\r\n");
    QTest::newRow("empty file") << QByteArray() << QString();
}

// The old text is replaced, not appended to. The size label shows the file's byte count, not the
// length of the converted text, and the open dialog preselects entry 2 of its filter.
void TestComposer::openFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, text);

    Fixture f;
    f.root.write(QStringLiteral("DataFiles/msg.txt"), content);
    const QString path = f.root.file(QStringLiteral("DataFiles/msg.txt"));
    f.composer.pageText.setText(QStringLiteral("OLD"));
    f.dialogs.fileAnswers.enqueue(path);
    f.composer.openButton.trigger();

    QCOMPARE(f.composer.pageText.text(), text);
    QCOMPARE(f.composer.fileName.text(), path);
    QCOMPARE(f.composer.fileSize.text(), s("File Length in bytes:  ") + QString::number(content.size()));
    f.verifyFileDialog("open", "Text files (*.txt)|*.txt|All(*.*)|*.*", 2);
}

// With no answer queued the dialog returns no file: the text is still emptied, but the name and
// size labels keep their placeholders.
void TestComposer::openCancelled()
{
    Fixture f;
    f.composer.pageText.setText(QStringLiteral("OLD"));
    f.composer.openButton.trigger();
    f.verifyFileDialog("open", "Text files (*.txt)|*.txt|All(*.*)|*.*", 2);
    QCOMPARE(f.composer.pageText.text(), QString());
    QCOMPARE(f.composer.fileName.text(), s("FileName"));
    QCOMPARE(f.composer.fileSize.text(), s("FileSize"));
}

// The older, longer content must be gone completely, so the file is overwritten, not patched. The
// text is written one byte per character with "\r\n" added after its last line.
void TestComposer::saveFile()
{
    Fixture f;
    const QString path = f.root.file(QStringLiteral("DataFiles/saved.txt"));
    f.root.write(QStringLiteral("DataFiles/saved.txt"), "an older and much longer content\r\n");
    f.composer.pageText.setText(QString::fromLatin1("ONE\r\nFIRE \xe9 <SB> "));
    f.dialogs.fileAnswers.enqueue(path);
    f.composer.saveButton.trigger();

    QCOMPARE(f.root.bytes(QStringLiteral("DataFiles/saved.txt")), QByteArray("ONE\r\nFIRE \xe9 <SB> \r\n"));
    f.verifyFileDialog("save", "Text (*.txt)|*.txt| All(*.*)|*.*");
}

// Cancelling the save writes no file into DataFiles and leaves the text as it was.
void TestComposer::saveCancelled()
{
    Fixture f;
    f.composer.pageText.setText(QStringLiteral("TEXT"));
    f.composer.saveButton.trigger();
    f.verifyFileDialog("save", "Text (*.txt)|*.txt| All(*.*)|*.*");
    QVERIFY(QDir(f.root.file(QStringLiteral("DataFiles"))).isEmpty());
    QCOMPARE(f.composer.pageText.text(), s("TEXT"));
}

// Each save adds a line end and each open keeps a final one, so every cycle adds one "\r\n": one
// cycle gives "…<SB> \r\n", two give "…<SB> \r\n\r\n".
void TestComposer::saveAndOpenCycles_data()
{
    QTest::addColumn<int>("cycles");
    QTest::addColumn<QString>("text");

    QTest::newRow("one") << 1 << s("FIRE DRILL <SB> \r\n");
    QTest::newRow("two") << 2 << s("FIRE DRILL <SB> \r\n\r\n");
    QTest::newRow("three") << 3 << s("FIRE DRILL <SB> \r\n\r\n\r\n");
}

void TestComposer::saveAndOpenCycles()
{
    QFETCH(int, cycles);
    QFETCH(QString, text);

    Fixture f;
    const QString path = f.root.file(QStringLiteral("DataFiles/cycle.txt"));
    f.composer.pageText.setText(QStringLiteral("FIRE DRILL <SB> "));
    for (int i = 0; i < cycles; ++i) {
        f.dialogs.fileAnswers.enqueue(path);
        f.composer.saveButton.trigger();
        f.dialogs.fileAnswers.enqueue(path);
        f.composer.openButton.trigger();
    }
    QCOMPARE(f.composer.pageText.text(), text);
}

// The page is set to 0 first so that the test can show clockUpdateCommand leaves the shell's page
// alone, along with the composed command, its label and the send pages.
void TestComposer::clockUpdate()
{
    Fixture f;
    f.runAll({ s("text:HELLO"), s("continue"), s("page:A"), s("action:Insert New Page"), s("send"),
               s("clock:2009-01-01T07:05:09") });
    const QString composed = f.composer.outgoingCommand();
    const QString requested = f.composer.actionRequested.text();
    f.core.shell.currentPage.setIndex(0);

    QCOMPARE(f.composer.clockUpdateCommand(), s("<T2009010140705091>\r\n"));
    // What the operator composed and put on the send pages stays there.
    QCOMPARE(f.composer.outgoingCommand(), composed);
    QCOMPARE(f.composer.outgoingDisplay.text(), composed);
    QCOMPARE(f.composer.actionRequested.text(), requested);
    QCOMPARE(f.composer.outgoingText.text(), composed);
    QCOMPARE(f.composer.serialMessage.text(), composed);
    QCOMPARE(f.core.shell.currentPage.index(), 0);
}

// clearSerialMessage empties both the serial box and the command, so the next Insert New Page
// wraps empty text on page A, which is still chosen: "<ID01><PA><ID01><RPA>\r\n".
void TestComposer::serialClearEmptiesCommand()
{
    Fixture f;
    f.runAll({ s("text:HELLO"), s("continue"), s("page:A"), s("action:Reset Sign"), s("send") });
    QCOMPARE(f.composer.serialMessage.text(), s("<ID01><RST>\r\n"));
    f.composer.clearSerialMessage();
    QCOMPARE(f.composer.serialMessage.text(), QString());
    QCOMPARE(f.composer.outgoingCommand(), QString());
    // The send page's box is not the serial page's: it keeps its text.
    QCOMPARE(f.composer.outgoingText.text(), s("<ID01><RST>\r\n"));
    f.run(s("action:Insert New Page"));
    QCOMPARE(f.composer.outgoingCommand(), s("<ID01><PA><ID01><RPA>\r\n"));
}

// The lockable buttons are exactly these six, in this order. Once disabled, triggering them
// changes nothing: typed text stays, the Reset Sign command stays, nothing reaches the send page,
// and the shell's page stays at -1.
void TestComposer::lockableButtons()
{
    Fixture f;
    Composer &c = f.composer;
    const QList<ActionState *> expected { &c.clearButton,         &c.openButton,
                                          &c.saveButton,          &c.createContinueButton,
                                          &c.clearOutgoingButton, &c.controlContinueButton };
    QCOMPARE(c.lockableButtons(), expected);

    // Locked, the buttons change nothing.
    f.runAll({ s("page:A"), s("action:Reset Sign") });
    for (ActionState *button : c.lockableButtons())
        button->setEnabled(false);
    f.runAll({ s("text:HELLO"), s("clear"), s("continue"), s("clearOutgoing"), s("send") });
    QCOMPARE(c.pageText.text(), s("HELLO"));
    QCOMPARE(c.outgoingCommand(), s("<ID01><RST>\r\n"));
    QCOMPARE(c.outgoingDisplay.text(), s("<ID01><RST>\r\n"));
    QCOMPARE(c.outgoingText.text(), QString());
    QCOMPARE(f.core.shell.currentPage.index(), -1);
}

QTEST_GUILESS_MAIN(TestComposer)
#include "tst_composer.moc"
