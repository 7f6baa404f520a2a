/*
 * Qt Test cases for the sorted and unsorted recipient lists, the line format they hold, and the
 * Recipients controller that loads, saves and edits six lists. Most tests build a Fixture, queue
 * the paths a file dialog should answer, call one controller action, then compare the lines,
 * selected rows and current row of the affected lists. Each data-driven test pairs a _data slot
 * that adds rows with a slot of the same name that QFETCHes them. Two tests build a whole Core
 * over a scratch folder to check the state left by start-up.
 */
#include "ScriptedDialogs.h"
#include "TestRoot.h"
#include "app/Core.h"
#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "base/TextFile.h"
#include "recipients/RecipientList.h"
#include "recipients/Recipients.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace vantrel;

namespace {

// The six lists and their controller on a fresh installation folder.
struct Fixture {
    // Members are built in declaration order, so root exists before folder reads root.path() and
    // all six lists exist before recipients is built from them; moving these fields below
    // recipients would hand it unbuilt objects.
    test::TestRoot root;
    // Each load or save takes the next path from dialogs.fileAnswers; with the queue empty the
    // tests see the action change nothing, as in cancelledDialogsChangeNothing.
    test::ScriptedDialogs dialogs;
    InstallFolder folder { root.path() };
    // Lists built with true keep their lines sorted without regard to case (see
    // sortedListsIgnoreCase); the default-constructed lists below keep lines in the order they
    // arrive.
    RecipientList recipientEdit { true };
    RecipientList groupEdit { true };
    // The pick lists keep file order, so a load appends after what is already there, as the group
    // load test shows with "$Old" staying first.
    RecipientList recipientPick;
    RecipientList groupPick;
    RecipientList outgoing;
    RecipientList automatic;
    // The position in this brace list gives each list its role in the controller: recipient edit,
    // group edit, recipient pick, group pick, outgoing, automatic.
    Recipients recipients { { recipientEdit, groupEdit, recipientPick, groupPick, outgoing, automatic },
                            folder,
                            dialogs };

    // A disabled button's trigger does nothing (startUpDisablesEditingButtonsButClear), so every
    // editing button is enabled here and tests begin from buttons that can act.
    Fixture()
    {
        for (ActionState *button : recipients.createRecipientEditingButtons())
            button->setEnabled(true);
    }

    // Returns the full path of the written file so it can be queued straight into
    // dialogs.fileAnswers.
    QString write(const QString &name, const QByteArray &bytes)
    {
        root.write(name, bytes);
        return root.file(name);
    }
};

// Selection and current row are separate states; the controller's actions read the selection, and
// a current row alone does not count (see addRecipientToGroupWithoutSelectionShowsBoxes), so tests
// set both.
void select(RecipientList &list, const QList<int> &rows, int current)
{
    list.setSelectedRows(rows);
    list.setCurrentRow(current);
}

// A sorted list holding `existing` with the selection given, grown by
// `added`, one entry at a time or all at once.
void growSortedList(RecipientList &list, const QStringList &existing, const QList<int> &selected, int current,
                    const QStringList &added, bool oneByOne)
{
    // Without extended selection a list keeps only the first selected row (the end of
    // selectionFollowsEntriesWhenListGrows), which would lose the multi-row selections these cases
    // start from.
    list.setExtendedSelection(true);
    for (const QString &line : existing)
        list.append(line);
    select(list, selected, current);
    // The two branches take different append overloads; the callers expect identical lines,
    // selection and current row from both.
    if (oneByOne) {
        for (const QString &line : added)
            list.append(line);
    } else {
        list.append(added);
    }
}

} // namespace

// Each private slot is a test that Qt Test runs in declaration order, and a slot ending in _data
// supplies the rows for the slot of the same name without that suffix.
class TestRecipients : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splitsEntriesByCharacterRules_data();
    void splitsEntriesByCharacterRules();
    void fileWithoutFinalLineBreakYieldsLastLine();
    void saveAndLoadCycleKeepsTheFile_data();
    void saveAndLoadCycleKeepsTheFile();
    void recipientLoadReplacesPickListButAddsToEditList_data();
    void recipientLoadReplacesPickListButAddsToEditList();
    void groupLoadAddsToBothGroupListsAndLeavesAutomatic_data();
    void groupLoadAddsToBothGroupListsAndLeavesAutomatic();
    void automaticLoadAddsWithoutEmptying();
    void onlySendAutomaticEmptiesTheAutomaticGroup_data();
    void onlySendAutomaticEmptiesTheAutomaticGroup();
    void loaderShowsCountThenContent();
    void addsRecipientFromBoxes();
    void sortedListsIgnoreCase();
    void addRecipientToGroupBuildsMemberAfterHeader();
    void addRecipientToGroupWithoutSelectionShowsBoxes_data();
    void addRecipientToGroupWithoutSelectionShowsBoxes();
    void memberOfMemberNestsWholeEntry();
    void deletingHeaderLeavesMembers();
    void deleteRemovesFirstSelectedInListOrder_data();
    void deleteRemovesFirstSelectedInListOrder();
    void selectionFollowsEntriesWhenListGrows();
    void loadingSortedListKeepsOrderOfSingleAdds_data();
    void loadingSortedListKeepsOrderOfSingleAdds();
    void loadingSortedListMatchesSingleAddsOnRandomLists();
    void addOutgoingGroup_data();
    void addOutgoingGroup();
    void addOutgoingRecipientTakesCurrentEntry();
    void dialogsUseTheirFiltersAndFolders_data();
    void dialogsUseTheirFiltersAndFolders();
    void cancelledDialogsChangeNothing();
    void unreadableFileLeavesListsAsTheyWere();
    void unwritableFileLeavesListAndIsReported();
    void startUpLoadsTheThreeFiles();
    void startUpDisablesEditingButtonsButClear();
    void lockedButtonsChangeNothing();
    void linesAsTypedValues_data();
    void linesAsTypedValues();
    void groupsOfAGroupList();
    void listValuesFollowItsLines();
};

// Rows pin how RecipientLines::split cuts text: only CR ends an entry, so "A\r\nB" gives just "A"
// because B has no closing CR, while "\r\nA\r\n\r\n" gives an empty entry, "A" and another empty
// entry.
void TestRecipients::splitsEntriesByCharacterRules_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("crlf lines") << QStringLiteral("#A;1.1.1.1*\r\n$G\r\n")
                                << QStringList { QStringLiteral("#A;1.1.1.1*"), QStringLiteral("$G") };
    QTest::newRow("empty lines kept")
        << QStringLiteral("\r\nA\r\n\r\n") << QStringList { QString(), QStringLiteral("A"), QString() };
    QTest::newRow("text after last CR dropped")
        << QStringLiteral("A\r\nB") << QStringList { QStringLiteral("A") };
    QTest::newRow("bare CR ends entry")
        << QStringLiteral("A\rB\r") << QStringList { QStringLiteral("A"), QStringLiteral("B") };
    // Codes 20 to 31 survive even though they sit below the space character, whereas the next row
    // drops codes 0, 9, 19 and also the LF (code 10), leaving "ab".
    QTest::newRow("codes 20 to 31 kept")
        << (QStringLiteral("a") + QChar(20) + QChar(25) + QChar(31) + QStringLiteral("b\r\n"))
        << QStringList { QStringLiteral("a") + QChar(20) + QChar(25) + QChar(31) + QStringLiteral("b") };
    QTest::newRow("codes below 20 dropped")
        << (QStringLiteral("a") + QChar(0) + QChar(9) + QChar(19) + QStringLiteral("b\n\r\n"))
        << QStringList { QStringLiteral("ab") };
    QTest::newRow("high Latin-1 kept") << (QStringLiteral("Caf") + QChar(0xE9) + QStringLiteral("\r\n"))
                                       << QStringList { QStringLiteral("Caf") + QChar(0xE9) };
    QTest::newRow("empty content") << QString() << QStringList {};
}

void TestRecipients::splitsEntriesByCharacterRules()
{
    QFETCH(QString, content);
    QFETCH(QStringList, entries);
    QCOMPARE(RecipientLines::split(content), entries);
}

void TestRecipients::fileWithoutFinalLineBreakYieldsLastLine()
{
    Fixture f;
    const QString path
        = f.write(QStringLiteral("DataFiles/signs.txt"), "#Lobby;10.0.0.7*\r\n#Yard;10.0.0.9*");
    f.dialogs.fileAnswers.enqueue(path);
    f.recipients.loadRecipientsForSend();
    QCOMPARE(f.recipientPick.lines(),
             (QStringList { QStringLiteral("#Lobby;10.0.0.7*"), QStringLiteral("#Yard;10.0.0.9*") }));
}

void TestRecipients::saveAndLoadCycleKeepsTheFile_data()
{
    QTest::addColumn<bool>("groups");
    QTest::newRow("recipients") << false;
    QTest::newRow("groups") << true;
}

void TestRecipients::saveAndLoadCycleKeepsTheFile()
{
    QFETCH(bool, groups);
    Fixture f;
    const QStringList entries { QStringLiteral("#b;10.0.0.2*"), QStringLiteral("#A;10.0.0.1*") };
    // One row works on the recipient pair of lists, the other on the group pair; the rest of the
    // test is shared.
    RecipientList &edit = groups ? f.groupEdit : f.recipientEdit;
    RecipientList &pick = groups ? f.groupPick : f.recipientPick;
    edit.append(entries);
    const QStringList sorted = edit.lines();
    // The edit list is sorted, so the entry appended second comes first, and the save writes lines
    // in this sorted order.
    QCOMPARE(sorted, (QStringList { entries.at(1), entries.at(0) }));

    const QString path = f.root.file(QStringLiteral("saved.txt"));
    // Each line is written with CR LF and the list ends with one extra empty line, so two entries
    // give three CR LF pairs.
    const QByteArray saved("#A;10.0.0.1*\r\n#b;10.0.0.2*\r\n\r\n");
    // Three cycles show the trailing empty line neither becomes an entry on load nor piles up on
    // the next save; the lists are cleared before each load because loading adds to the edit list
    // rather than replacing it.
    for (int cycle = 1; cycle <= 3; ++cycle) {
        f.dialogs.fileAnswers.enqueue(path);
        groups ? f.recipients.saveGroups() : f.recipients.saveRecipients();
        QCOMPARE(f.root.bytes(QStringLiteral("saved.txt")), saved);
        edit.clear();
        pick.clear();
        f.dialogs.fileAnswers.enqueue(path);
        groups ? f.recipients.loadGroupFile() : f.recipients.loadRecipientFile();
        // The empty line that ends a saved list is no entry.
        QCOMPARE(edit.lines(), sorted);
        QCOMPARE(pick.lines(), sorted);
    }
}

void TestRecipients::recipientLoadReplacesPickListButAddsToEditList_data()
{
    QTest::addColumn<bool>("fromSendPage");
    QTest::newRow("recipient page") << false;
    QTest::newRow("send page") << true;
}

void TestRecipients::recipientLoadReplacesPickListButAddsToEditList()
{
    QFETCH(bool, fromSendPage);
    Fixture f;
    const QString path = f.write(QStringLiteral("r.txt"), "#A;1.2.3.4*\r\n");
    f.automatic.append(QStringLiteral("#Auto;9.9.9.9*"));
    // Loading the same file twice tells replacing from adding: the edit list ends with two copies,
    // the pick list with one.
    for (int i = 0; i < 2; ++i) {
        f.dialogs.fileAnswers.enqueue(path);
        fromSendPage ? f.recipients.loadRecipientsForSend() : f.recipients.loadRecipientFile();
    }
    QCOMPARE(f.recipientEdit.lines(),
             (QStringList { QStringLiteral("#A;1.2.3.4*"), QStringLiteral("#A;1.2.3.4*") }));
    QCOMPARE(f.recipientPick.lines(), QStringList { QStringLiteral("#A;1.2.3.4*") });
    QCOMPARE(f.automatic.count(), 1);
    QVERIFY(f.groupEdit.lines().isEmpty());
}

void TestRecipients::groupLoadAddsToBothGroupListsAndLeavesAutomatic_data()
{
    QTest::addColumn<bool>("fromSendPage");
    QTest::newRow("recipient page") << false;
    QTest::newRow("send page") << true;
}

void TestRecipients::groupLoadAddsToBothGroupListsAndLeavesAutomatic()
{
    QFETCH(bool, fromSendPage);
    Fixture f;
    const QString path = f.write(QStringLiteral("DataFiles/g.txt"), "$North\r\n$North@#A;1.1.1.1**\r\n");
    f.groupEdit.append(QStringLiteral("$Old"));
    f.groupPick.append(QStringLiteral("$Old"));
    f.automatic.append(QStringLiteral("#Auto;9.9.9.9*"));
    f.dialogs.fileAnswers.enqueue(path);
    fromSendPage ? f.recipients.loadGroupsForSend() : f.recipients.loadGroupFile();
    // The edit list sorts the new lines among "$Old", while the pick list appends them after
    // "$Old" in file order.
    QCOMPARE(f.groupEdit.lines(),
             (QStringList { QStringLiteral("$North"), QStringLiteral("$North@#A;1.1.1.1**"),
                            QStringLiteral("$Old") }));
    QCOMPARE(f.groupPick.lines(),
             (QStringList { QStringLiteral("$Old"), QStringLiteral("$North"),
                            QStringLiteral("$North@#A;1.1.1.1**") }));
    // The automatic group belongs to Send Automatic: the alerts still reach their signs.
    QCOMPARE(f.automatic.lines(), QStringList { QStringLiteral("#Auto;9.9.9.9*") });
}

void TestRecipients::automaticLoadAddsWithoutEmptying()
{
    Fixture f;
    const QString path = f.write(QStringLiteral("DataFiles/a.txt"), "#Z;1.1.1.1*\r\n#A;2.2.2.2*\r\n");
    f.automatic.append(QStringLiteral("#Old;3.3.3.3*"));
    f.dialogs.fileAnswers.enqueue(path);
    f.recipients.loadAutomaticGroup();
    // The automatic list is unsorted, so the file's lines follow the existing entry in file order,
    // "#Z" before "#A".
    QCOMPARE(f.automatic.lines(),
             (QStringList { QStringLiteral("#Old;3.3.3.3*"), QStringLiteral("#Z;1.1.1.1*"),
                            QStringLiteral("#A;2.2.2.2*") }));
    // After an automatic load the diagnostic text holds the raw file content, line breaks
    // included.
    QCOMPARE(f.recipients.diagnostic.text(), QStringLiteral("#Z;1.1.1.1*\r\n#A;2.2.2.2*\r\n"));
    QVERIFY(f.recipientEdit.lines().isEmpty());
    QVERIFY(f.groupEdit.lines().isEmpty());
}

void TestRecipients::onlySendAutomaticEmptiesTheAutomaticGroup_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("automatic"); // afterwards
    QTest::addColumn<int>("emptied");
    const QStringList before { QStringLiteral("#Auto;9.9.9.9*") };
    // Each row names the action, the file it loads, the automatic list expected afterwards and how
    // often automaticGroupEmptied should have fired; only clearing from Send Automatic empties the
    // list and fires the signal.
    QTest::newRow("Send Ethernet Load Group") << "sendGroups" << QByteArray("$N\r\n") << before << 0;
    QTest::newRow("CreateRecipient Load Group File") << "editGroups" << QByteArray("$N\r\n") << before << 0;
    QTest::newRow("Send Automatic Clear Group") << "clearAutomatic" << QByteArray() << QStringList {} << 1;
    QTest::newRow("Send Automatic Load Group adding a sign")
        << "loadAutomatic" << QByteArray("#B;1.1.1.1*\r\n")
        << (before + QStringList { QStringLiteral("#B;1.1.1.1*") }) << 0;
}

void TestRecipients::onlySendAutomaticEmptiesTheAutomaticGroup()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, automatic);
    QFETCH(int, emptied);
    Fixture f;
    f.automatic.append(QStringLiteral("#Auto;9.9.9.9*"));
    QSignalSpy said(&f.recipients, &Recipients::automaticGroupEmptied);
    // Clearing opens no dialog, so no path is queued for it.
    if (action != QLatin1String("clearAutomatic"))
        f.dialogs.fileAnswers.enqueue(f.write(QStringLiteral("DataFiles/g.txt"), file));
    if (action == QLatin1String("sendGroups"))
        f.recipients.loadGroupsForSend();
    else if (action == QLatin1String("editGroups"))
        f.recipients.loadGroupFile();
    else if (action == QLatin1String("clearAutomatic"))
        f.recipients.clearAutomaticList();
    else
        f.recipients.loadAutomaticGroup();
    QCOMPARE(f.automatic.lines(), automatic);
    QCOMPARE(said.size(), emptied);

    // A group file without a sign leaves the group without one too: said again.
    f.automatic.clear();
    // The file holds a header and an empty line; the empty line is dropped, leaving only "$Night",
    // a line that names no sign, and the signal fires although the list is not empty.
    f.dialogs.fileAnswers.enqueue(f.write(QStringLiteral("DataFiles/none.txt"), "$Night\r\n\r\n"));
    f.recipients.loadAutomaticGroup();
    QCOMPARE(f.automatic.lines(), QStringList { QStringLiteral("$Night") });
    QCOMPARE(said.size(), emptied + 1);
}

void TestRecipients::loaderShowsCountThenContent()
{
    Fixture f;
    QStringList shown;
    // Every change of the diagnostic text is recorded in order, so the test sees both texts the
    // loader sets, not just the last.
    connect(&f.recipients.diagnostic, &TextState::changed, &f.recipients,
            [&] { shown << f.recipients.diagnostic.text(); });
    const QString content = QStringLiteral("$G\r\n");
    f.recipients.fillGroupLists(content);
    // "$G\r\n" is four characters ($, G, CR, LF), so the first text shown is the count "Number of
    // Chr=4", then the content itself.
    QCOMPARE(shown, (QStringList { QStringLiteral("Number of Chr=4"), content }));
}

void TestRecipients::addsRecipientFromBoxes()
{
    Fixture f;
    // With both boxes empty the controller builds the line from prompt texts instead of adding an
    // empty entry.
    f.recipients.addRecipient();
    QCOMPARE(f.recipientEdit.lines(),
             QStringList { QStringLiteral("#Type Description Here;Type IP Address Here*") });
    f.recipients.description.setText(QStringLiteral("Lobby"));
    f.recipients.address.setText(QStringLiteral("10.0.0.7"));
    f.recipients.addRecipient();
    QVERIFY(f.recipientEdit.lines().contains(QStringLiteral("#Lobby;10.0.0.7*")));
    // Adding a recipient leaves the description box filled.
    QCOMPARE(f.recipients.description.text(), QStringLiteral("Lobby"));
    f.recipients.groupName.setText(QString());
    f.recipients.createGroup();
    // An empty group name still adds a header made of "$" alone.
    QCOMPARE(f.groupEdit.lines(), QStringList { QStringLiteral("$") });
}

void TestRecipients::sortedListsIgnoreCase()
{
    Fixture f;
    for (const char *line : { "#delta;4*", "#Bravo;2*", "#alpha;1*", "#Charlie;3*" })
        f.recipientEdit.append(QLatin1String(line));
    // An ordinal sort would put "#Bravo" and "#Charlie" before "#alpha"; the expected order shows
    // case is ignored.
    QCOMPARE(f.recipientEdit.lines(),
             (QStringList { QStringLiteral("#alpha;1*"), QStringLiteral("#Bravo;2*"),
                            QStringLiteral("#Charlie;3*"), QStringLiteral("#delta;4*") }));
    for (const char *line : { "#delta;4*", "#Bravo;2*" })
        f.outgoing.append(QLatin1String(line));
    // The outgoing list, built without sorting, keeps "#delta" ahead of "#Bravo".
    QCOMPARE(f.outgoing.lines(), (QStringList { QStringLiteral("#delta;4*"), QStringLiteral("#Bravo;2*") }));
}

void TestRecipients::addRecipientToGroupBuildsMemberAfterHeader()
{
    Fixture f;
    f.groupEdit.append(QStringList { QStringLiteral("$North"), QStringLiteral("$South") });
    f.recipientEdit.append(
        QStringList { QStringLiteral("#Lobby;10.0.0.7*"), QStringLiteral("#Yard;10.0.0.9*") });
    select(f.groupEdit, { 0 }, 0);
    select(f.recipientEdit, { 0, 1 }, 1);
    f.recipients.addRecipientToGroup();
    QCOMPARE(f.groupEdit.lines(),
             (QStringList { QStringLiteral("$North"), QStringLiteral("$North@#Yard;10.0.0.9**"),
                            QStringLiteral("$South") }));
    // The diagnostic lists the selected group row, the header and the recipient line, joined by CR
    // LF.
    QCOMPARE(f.recipients.diagnostic.text(),
             QStringLiteral("Group Selected= 0\r\n$North\r\n#Yard;10.0.0.9*"));
    QVERIFY(f.dialogs.messages().isEmpty());
    // The selection stays on the same header, so the next member joins it too.
    select(f.recipientEdit, { 0 }, 0);
    f.recipients.addRecipientToGroup();
    QCOMPARE(f.groupEdit.lines(),
             (QStringList { QStringLiteral("$North"), QStringLiteral("$North@#Lobby;10.0.0.7**"),
                            QStringLiteral("$North@#Yard;10.0.0.9**"), QStringLiteral("$South") }));
}

void TestRecipients::addRecipientToGroupWithoutSelectionShowsBoxes_data()
{
    QTest::addColumn<bool>("groupSelected");
    QTest::addColumn<bool>("recipientSelected");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("no group") << false << true << QStringList { QStringLiteral("No Group Selected!") };
    QTest::newRow("no recipient") << true << false
                                  << QStringList { QStringLiteral("No Recipient Selected!") };
    QTest::newRow("neither") << false << false
                             << QStringList { QStringLiteral("No Group Selected!"),
                                              QStringLiteral("No Recipient Selected!") };
}

void TestRecipients::addRecipientToGroupWithoutSelectionShowsBoxes()
{
    QFETCH(bool, groupSelected);
    QFETCH(bool, recipientSelected);
    QFETCH(QStringList, titles);
    Fixture f;
    f.groupEdit.append(QStringLiteral("$North"));
    f.recipientEdit.append(QStringLiteral("#Lobby;10.0.0.7*"));
    // Clicked once, then deselected: the current entry alone does not count.
    f.groupEdit.setCurrentRow(0);
    f.recipientEdit.setCurrentRow(0);
    // Selections are set only after setCurrentRow, so a row left out here counts as not selected
    // even though it is current.
    if (groupSelected)
        f.groupEdit.setSelectedRows({ 0 });
    if (recipientSelected)
        f.recipientEdit.setSelectedRows({ 0 });
    f.recipients.addRecipientToGroup();
    QCOMPARE(f.groupEdit.count(), 1);
    const auto boxes = f.dialogs.messages();
    // A box is shown for each missing selection, group first, all with the same text and the
    // information icon.
    QCOMPARE(boxes.size(), titles.size());
    for (int i = 0; i < boxes.size(); ++i) {
        QCOMPARE(boxes.at(i).title, titles.at(i));
        QCOMPARE(boxes.at(i).icon, MessageIcon::Information);
        QCOMPARE(boxes.at(i).text,
                 QStringLiteral("You must select a recipient and a group BEFORE pressing the Add Recipient "
                                "to Group button!"));
    }
}

void TestRecipients::memberOfMemberNestsWholeEntry()
{
    Fixture f;
    f.groupEdit.append(QStringLiteral("$N@#A;1.1.1.1**"));
    f.recipientEdit.append(QStringLiteral("#B;2.2.2.2*"));
    select(f.groupEdit, { 0 }, 0);
    select(f.recipientEdit, { 0 }, 0);
    f.recipients.addRecipientToGroup();
    QVERIFY(f.groupEdit.lines().contains(QStringLiteral("$N@#A;1.1.1.1**@#B;2.2.2.2**")));
}

void TestRecipients::deletingHeaderLeavesMembers()
{
    Fixture f;
    f.groupEdit.append(QStringList { QStringLiteral("$North"), QStringLiteral("$North@#A;1.1.1.1**"),
                                     QStringLiteral("$North@#B;2.2.2.2**") });
    select(f.groupEdit, { 0 }, 0);
    f.recipients.deleteGroupEntry();
    // Only the header goes; its member lines stay in the list, because each member line carries
    // its own copy of the header text.
    QCOMPARE(f.groupEdit.lines(),
             (QStringList { QStringLiteral("$North@#A;1.1.1.1**"), QStringLiteral("$North@#B;2.2.2.2**") }));
    // Nothing selected any more: a second press removes nothing.
    f.recipients.deleteGroupEntry();
    QCOMPARE(f.groupEdit.count(), 2);
}

void TestRecipients::deleteRemovesFirstSelectedInListOrder_data()
{
    QTest::addColumn<int>("which"); // 0 recipient edit, 1 group edit, 2 outgoing
    QTest::newRow("recipient") << 0;
    QTest::newRow("group") << 1;
    QTest::newRow("outgoing") << 2;
}

void TestRecipients::deleteRemovesFirstSelectedInListOrder()
{
    QFETCH(int, which);
    Fixture f;
    // The lines a to d sort the same way as they are given, so the sorted edit lists and the
    // unsorted outgoing list start identical.
    RecipientList *lists[] = { &f.recipientEdit, &f.groupEdit, &f.outgoing };
    RecipientList &list = *lists[which];
    list.append(
        QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d") });
    // Rows 3 and 1 are selected with row 3 current; the delete takes row 1 ("b"), the first
    // selected row in list order, not the current row and not the first row given.
    select(list, { 3, 1 }, 3);
    switch (which) {
    case 0:
        f.recipients.deleteRecipient();
        break;
    case 1:
        f.recipients.deleteGroupEntry();
        break;
    default:
        f.recipients.deleteOutgoing();
        break;
    }
    QCOMPARE(list.lines(), (QStringList { QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d") }));
    // The remaining selection follows "d", which moves from row 3 to row 2 once "b" is gone.
    QCOMPARE(list.selectedRows(), QList<int> { 2 });
}

void TestRecipients::loadingSortedListKeepsOrderOfSingleAdds_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QList<int>>("expectedSelected");
    QTest::addColumn<int>("expectedCurrent");

    // Entries that differ only in case compare equal and keep the order they came in.
    QTest::newRow("into empty list") << QStringList {} << QList<int> {} << -1
                                     << QStringList { "#c;3*", "#a;1*", "#b;2*" }
                                     << QStringList { "#a;1*", "#b;2*", "#c;3*" } << QList<int> {} << -1;
    QTest::newRow("duplicates keep their arrival order")
        << QStringList {} << QList<int> {} << -1 << QStringList { "#B;2*", "#a;1*", "#b;2*", "#B;2*" }
        << QStringList { "#a;1*", "#B;2*", "#b;2*", "#B;2*" } << QList<int> {} << -1;
    QTest::newRow("case differences compare equal")
        << QStringList {} << QList<int> {} << -1 << QStringList { "#ALPHA;1*", "#alpha;1*", "#Alpha;1*" }
        << QStringList { "#ALPHA;1*", "#alpha;1*", "#Alpha;1*" } << QList<int> {} << -1;
    // Existing "#b" and "#d" with "#b" selected and current; adding "#B" and "#a" gives a, b, B,
    // d, the new "#B" placed after the old "#b", and the selection and current row follow "#b"
    // from row 0 to row 1.
    QTest::newRow("new equals go after the old ones")
        << QStringList { "#b;2*", "#d;4*" } << QList<int> { 0 } << 0 << QStringList { "#B;2*", "#a;1*" }
        << QStringList { "#a;1*", "#b;2*", "#B;2*", "#d;4*" } << QList<int> { 1 } << 1;
    // $b and $f selected, $d current; after adding e, a, c and g the list reads a to g, so $b
    // moves to row 1, $f to row 5 and $d to row 3.
    QTest::newRow("selection stays on its entries")
        << QStringList { "$b", "$d", "$f" } << QList<int> { 0, 2 } << 1
        << QStringList { "$e", "$a", "$c", "$g" } << QStringList { "$a", "$b", "$c", "$d", "$e", "$f", "$g" }
        << QList<int> { 1, 5 } << 3;
    // Empty lines sort first and "#" lines before "$" lines; the new "#m;5*" goes after the
    // existing one, so the selected old entry moves from row 0 to row 2.
    QTest::newRow("empty lines and symbols")
        << QStringList { "#m;5*" } << QList<int> { 0 } << 0 << QStringList { "", "$z", "#m;5*", "" }
        << QStringList { "", "", "#m;5*", "#m;5*", "$z" } << QList<int> { 2 } << 2;
}

void TestRecipients::loadingSortedListKeepsOrderOfSingleAdds()
{
    QFETCH(QStringList, existing);
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);
    QFETCH(QList<int>, expectedSelected);
    QFETCH(int, expectedCurrent);

    // The same data is grown once with a single bulk append and once line by line; both must reach
    // the expected lines, selection and current row.
    RecipientList whole(true);
    growSortedList(whole, existing, selected, current, added, false);
    QCOMPARE(whole.lines(), expected);
    QCOMPARE(whole.selectedRows(), expectedSelected);
    QCOMPARE(whole.currentRow(), expectedCurrent);

    RecipientList single(true);
    growSortedList(single, existing, selected, current, added, true);
    QCOMPARE(single.lines(), expected);
    QCOMPARE(single.selectedRows(), expectedSelected);
    QCOMPARE(single.currentRow(), expectedCurrent);
}

void TestRecipients::loadingSortedListMatchesSingleAddsOnRandomLists()
{
    // The seed is drawn fresh each run but printed in every failure message, so a failing round
    // can be replayed by seeding with that number.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    // Few distinct texts in mixed case, so entries that compare equal, and
    // exact duplicates, are common.
    const QStringList stems { "#a;1*", "#A;1*", "#b;2*", "$g", "$G", "", "#a;10*", "$g1" };
    // Each line is a stem plus a digit 0 to 2, so with eight stems there are at most 24 distinct
    // texts and equal or case-equal entries turn up often.
    const auto randomLines = [&](int count) {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << stems.at(random.bounded(static_cast<int>(stems.size())))
                    + QString::number(random.bounded(3));
        return out;
    };
    for (int round = 0; round < 200; ++round) {
        const QByteArray context = "seed " + QByteArray::number(seed) + " round " + QByteArray::number(round);
        // bounded(12) gives 0 to 11 existing lines and bounded(1, 30) gives 1 to 29 added ones,
        // since the upper bound is exclusive.
        const QStringList existing = randomLines(random.bounded(12));
        const QStringList added = randomLines(random.bounded(1, 30));
        QList<int> selected;
        for (int row = 0; row < existing.size(); ++row) {
            if (random.bounded(3) == 0)
                selected << row;
        }
        // The current row ranges from -1 (none) to the last existing row.
        const int current = existing.isEmpty() ? -1 : random.bounded(-1, static_cast<int>(existing.size()));

        RecipientList whole(true);
        growSortedList(whole, existing, selected, current, added, false);
        RecipientList single(true);
        growSortedList(single, existing, selected, current, added, true);
        QVERIFY2(whole.lines() == single.lines(), context.constData());
        QVERIFY2(whole.selectedRows() == single.selectedRows(), context.constData());
        QVERIFY2(whole.currentRow() == single.currentRow(), context.constData());
        // The count check shows no line is merged away as a duplicate on either path.
        QVERIFY2(whole.count() == existing.size() + added.size(), context.constData());
    }
}

void TestRecipients::selectionFollowsEntriesWhenListGrows()
{
    RecipientList list(true);
    list.setExtendedSelection(true);
    list.append(QStringList { QStringLiteral("b"), QStringLiteral("d") });
    // b and d selected, d current; appending "a" sorts in front, so the selection shifts to rows 1
    // and 2 and the current row still holds "d".
    select(list, { 0, 1 }, 1);
    list.append(QStringLiteral("a"));
    QCOMPARE(list.selectedRows(), (QList<int> { 1, 2 }));
    QCOMPARE(list.at(list.currentRow()), QStringLiteral("d"));
    list.append(QStringLiteral("c"));
    // Appending "c" lands between b and d, so "d" moves to row 3 while "b" stays at row 1.
    QCOMPARE(list.selectedRows(), (QList<int> { 1, 3 }));
    QCOMPARE(list.at(*list.usedRow()), QStringLiteral("d"));

    RecipientList single;
    single.append(QStringList { QStringLiteral("x"), QStringLiteral("y") });
    single.setSelectedRows({ 0, 1 });
    // A list without extended selection keeps only the first of the rows it is given.
    QCOMPARE(single.selectedRows(), QList<int> { 0 });
}

void TestRecipients::addOutgoingGroup_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<int>("selected"); // -1: nothing selected
    QTest::addColumn<QStringList>("outgoing");
    const QStringList lines { QStringLiteral("$North"),     QStringLiteral("$North@#A;1.1.1.1**"),
                              QStringLiteral("$Northwest"), QStringLiteral("$Northwest@#B;2.2.2.2**"),
                              QStringLiteral("$South"),     QStringLiteral("$South@#C;3.3.3.3**") };
    // Headers are matched by substring, so selecting "$North" also takes Northwest's header and
    // member, rows 0 to 3, while "$Northwest" takes only its own two rows.
    QTest::newRow("North also takes Northwest") << lines << 0 << lines.mid(0, 4);
    QTest::newRow("Northwest alone") << lines << 2 << lines.mid(2, 2);
    QTest::newRow("South") << lines << 4 << lines.mid(4, 2);
    // A selected member line, or no selection at all, adds nothing to the outgoing list.
    QTest::newRow("member line selected") << lines << 1 << QStringList {};
    QTest::newRow("nothing selected") << lines << -1 << QStringList {};
    // Matching lines are taken in list order, so a member above its header is copied first.
    QTest::newRow("header after its members")
        << QStringList { QStringLiteral("$E@#A;1.1.1.1**"), QStringLiteral("$E") } << 1
        << QStringList { QStringLiteral("$E@#A;1.1.1.1**"), QStringLiteral("$E") };
}

void TestRecipients::addOutgoingGroup()
{
    QFETCH(QStringList, groups);
    QFETCH(int, selected);
    QFETCH(QStringList, outgoing);
    Fixture f;
    f.groupPick.append(groups);
    if (selected >= 0)
        select(f.groupPick, { selected }, selected);
    f.recipients.addOutgoingGroup();
    QCOMPARE(f.outgoing.lines(), outgoing);
}

void TestRecipients::addOutgoingRecipientTakesCurrentEntry()
{
    Fixture f;
    f.recipientPick.append(QStringList { QStringLiteral("#A;1*"), QStringLiteral("#B;2*") });
    // Without a selection nothing is added; once row 1 is selected, each press adds its line
    // again, so duplicates are allowed.
    f.recipients.addOutgoingRecipient();
    QVERIFY(f.outgoing.lines().isEmpty());
    select(f.recipientPick, { 1 }, 1);
    f.recipients.addOutgoingRecipient();
    f.recipients.addOutgoingRecipient();
    QCOMPARE(f.outgoing.lines(), (QStringList { QStringLiteral("#B;2*"), QStringLiteral("#B;2*") }));
    f.recipients.clearOutgoing();
    QVERIFY(f.outgoing.lines().isEmpty());
}

void TestRecipients::dialogsUseTheirFiltersAndFolders_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("folder"); // below the root
    const QString dataFiles = QStringLiteral("DataFiles");
    QTest::newRow("Load Recipient File") << 0 << QStringLiteral("open") << QString();
    QTest::newRow("Load Group File") << 1 << QStringLiteral("open") << dataFiles;
    QTest::newRow("send Load Recipient") << 2 << QStringLiteral("open") << dataFiles;
    QTest::newRow("send Load Group") << 3 << QStringLiteral("open") << dataFiles;
    QTest::newRow("automatic Load Group") << 4 << QStringLiteral("open") << dataFiles;
    QTest::newRow("Save Recipients") << 5 << QStringLiteral("save") << QString();
    QTest::newRow("Save Groups") << 6 << QStringLiteral("save") << QString();
}

void TestRecipients::dialogsUseTheirFiltersAndFolders()
{
    QFETCH(int, action);
    QFETCH(QString, kind);
    QFETCH(QString, folder);
    Fixture f;
    // A file is placed under DataFiles; no answer is queued, so each dialog is cancelled and only
    // what it was shown is checked.
    f.root.write(QStringLiteral("DataFiles/x.txt"), "");
    Recipients &r = f.recipients;
    const std::function<void()> actions[] = {
        [&] { r.loadRecipientFile(); }, [&] { r.loadGroupFile(); },      [&] { r.loadRecipientsForSend(); },
        [&] { r.loadGroupsForSend(); }, [&] { r.loadAutomaticGroup(); }, [&] { r.saveRecipients(); },
        [&] { r.saveGroups(); },
    };
    // Guards the array index before the call, so a bad data row fails cleanly instead of reading
    // past the array.
    QVERIFY(action >= 0 && action < int(std::size(actions)));
    actions[action]();
    QCOMPARE(f.dialogs.shown.size(), 1);
    const auto shown = f.dialogs.shown.constFirst();
    QCOMPARE(shown.kind, kind);
    // The recipient file load and both saves start in the root folder; the other loads start in
    // DataFiles.
    QCOMPARE(shown.startFolder, folder.isEmpty() ? f.folder.root() : f.folder.path(folder));
    // The two filters differ in their first label and in a space before "All", so each kind is
    // compared to its own string.
    QCOMPARE(shown.filter,
             kind == QLatin1String("open") ? QStringLiteral("Text files (*.txt)|*.txt|All(*.*)|*.*")
                                           : QStringLiteral("Text (*.txt)|*.txt| All(*.*)|*.*"));
}

void TestRecipients::cancelledDialogsChangeNothing()
{
    Fixture f;
    f.recipientEdit.append(QStringLiteral("#A;1*"));
    f.automatic.append(QStringLiteral("#B;2*"));
    f.recipients.diagnostic.setText(QStringLiteral("before"));
    // No answers are queued, so all three dialogs return nothing; the lists, the diagnostic text
    // and the root folder, which gains no file, stay as they were.
    f.recipients.loadGroupFile();
    f.recipients.loadRecipientFile();
    f.recipients.saveRecipients();
    QCOMPARE(f.recipientEdit.lines(), QStringList { QStringLiteral("#A;1*") });
    QCOMPARE(f.automatic.lines(), QStringList { QStringLiteral("#B;2*") });
    QCOMPARE(f.recipients.diagnostic.text(), QStringLiteral("before"));
    QCOMPARE(QDir(f.root.path()).entryList(QDir::Files), QStringList {});
}

void TestRecipients::unreadableFileLeavesListsAsTheyWere()
{
    Fixture f;
    f.groupEdit.append(QStringLiteral("$Keep"));
    f.automatic.append(QStringLiteral("#B;2*"));
    f.recipients.diagnostic.setText(QStringLiteral("before"));
    // The path points to a file that does not exist, so the read fails.
    f.dialogs.fileAnswers.enqueue(f.root.file(QStringLiteral("DataFiles/missing.txt")));
    f.recipients.loadGroupFile();
    // A folder chosen as a file cannot be read either.
    f.dialogs.fileAnswers.enqueue(f.root.path());
    f.recipients.loadGroupsForSend();
    // Both failed reads leave lists and diagnostic untouched and, unlike a failed save, show no
    // message box.
    QCOMPARE(f.groupEdit.lines(), QStringList { QStringLiteral("$Keep") });
    QCOMPARE(f.automatic.lines(), QStringList { QStringLiteral("#B;2*") });
    QCOMPARE(f.recipients.diagnostic.text(), QStringLiteral("before"));
    QVERIFY(f.dialogs.messages().isEmpty());
}

void TestRecipients::unwritableFileLeavesListAndIsReported()
{
    Fixture f;
    f.recipientEdit.append(QStringLiteral("#A;1*"));
    // The parent folder does not exist, so the save cannot create the file.
    const QString target = f.root.file(QStringLiteral("no-such-folder/saved.txt"));
    f.dialogs.fileAnswers.enqueue(target);
    f.recipients.saveRecipients();
    QVERIFY(!QFile::exists(target));
    QCOMPARE(f.recipientEdit.lines(), QStringList { QStringLiteral("#A;1*") });
    // A save that failed is never silent.
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages().constFirst().title, saveFailedTitle());
    // The message names the path in the form InstallFolder::display gives it.
    QVERIFY(f.dialogs.messages().constFirst().text.contains(InstallFolder::display(target)));
}

void TestRecipients::startUpLoadsTheThreeFiles()
{
    test::TestRoot root;
    test::ScriptedDialogs dialogs;
    ManualClock clock;
    // The recipient file lacks a final line break, yet both lines load.
    root.write(QStringLiteral("MVRecipients1.txt"), "#Yard;10.0.0.9*\r\n#Lobby;10.0.0.7*");
    root.write(QStringLiteral("MVGroups1.txt"), "$North\r\n$North@#Lobby;10.0.0.7**\r\n");
    root.write(QStringLiteral("MVAutomatic1.txt"), "#Lobby;10.0.0.7*\r\n\r\n");
    Core core(clock, dialogs, root.path());
    QVERIFY(core.start());
    // The edit list is sorted, so Lobby comes before Yard, while the pick list keeps file order.
    QCOMPARE(core.recipientEditList.lines(),
             (QStringList { QStringLiteral("#Lobby;10.0.0.7*"), QStringLiteral("#Yard;10.0.0.9*") }));
    QCOMPARE(core.recipientPickList.lines(),
             (QStringList { QStringLiteral("#Yard;10.0.0.9*"), QStringLiteral("#Lobby;10.0.0.7*") }));
    QCOMPARE(core.groupPickList.lines(),
             (QStringList { QStringLiteral("$North"), QStringLiteral("$North@#Lobby;10.0.0.7**") }));
    // The group file is already in sorted order, so the sorted edit list and the unsorted pick
    // list agree.
    QCOMPARE(core.groupEditList.lines(), core.groupPickList.lines());
    // The trailing empty line of the automatic file is not loaded as an entry.
    QCOMPARE(core.automaticList.lines(), QStringList { QStringLiteral("#Lobby;10.0.0.7*") });
    QVERIFY(core.outgoingList.lines().isEmpty());
    QVERIFY(core.recipientEditList.isExtendedSelection());
    QVERIFY(core.groupEditList.isExtendedSelection());
    QVERIFY(core.outgoingList.isExtendedSelection());
    QVERIFY(!core.automaticList.isExtendedSelection());
    QVERIFY(!core.recipientPickList.isExtendedSelection());
}

void TestRecipients::startUpDisablesEditingButtonsButClear()
{
    test::TestRoot root;
    test::ScriptedDialogs dialogs;
    ManualClock clock;
    Core core(clock, dialogs, root.path());
    QVERIFY(core.start());
    // A fresh folder: each file holds one empty line, which is no entry.
    QVERIFY(core.recipientEditList.lines().isEmpty());
    QVERIFY(core.automaticList.lines().isEmpty());
    core.recipientEditList.append(QStringLiteral("#Gate;10.0.0.3*"));
    Recipients &r = core.recipients;
    // After start-up every editing button is both disabled and held.
    for (ActionState *button : r.createRecipientEditingButtons())
        QVERIFY(!button->isEnabled() && button->isHeld());
    // The count of editing buttons is fixed at 11, so adding or removing one must update this
    // check.
    QCOMPARE(r.createRecipientEditingButtons().size(), 11);
    QVERIFY(r.clearRecipientEditButton.isEnabled());
    QVERIFY(r.addOutgoingGroupButton.isEnabled());
    // A disabled button does nothing; the enabled clear does.
    r.addRecipientButton.trigger();
    QCOMPARE(core.recipientEditList.count(), 1);
    r.clearRecipientEditButton.trigger();
    QCOMPARE(core.recipientEditList.count(), 0);
}

void TestRecipients::lockedButtonsChangeNothing()
{
    Fixture f;
    const QList<ActionState *> lockable = f.recipients.lockableButtons();
    QCOMPARE(lockable.size(), 22);
    // Building a set shows the 22 lockable buttons are all different objects.
    QCOMPARE(QSet<ActionState *>(lockable.begin(), lockable.end()).size(), 22);
    RecipientList *lists[]
        = { &f.recipientEdit, &f.groupEdit, &f.recipientPick, &f.groupPick, &f.outgoing, &f.automatic };
    for (RecipientList *list : lists) {
        // Every list gets a header and a member with row 0 selected and current, so any unlocked
        // action would find something to act on.
        list->append(QStringList { QStringLiteral("$G"), QStringLiteral("$G@#A;1*") });
        list->setSelectedRows({ 0 });
        list->setCurrentRow(0);
    }
    const QString file = f.write(QStringLiteral("DataFiles/l.txt"), "#L;9*\r\n");
    for (ActionState *button : lockable)
        button->setHeld(true);
    for (ActionState *button : lockable) {
        // A path is queued before every press, so a load that ignored the lock would have a file
        // to read.
        f.dialogs.fileAnswers.enqueue(file);
        button->trigger();
    }
    for (RecipientList *list : lists)
        QCOMPARE(list->lines(), (QStringList { QStringLiteral("$G"), QStringLiteral("$G@#A;1*") }));
    // No dialog is shown at all while the buttons are held.
    QVERIFY(f.dialogs.shown.isEmpty());

    // Unlocked, the same presses act.
    for (ActionState *button : lockable)
        button->setHeld(false);
    f.recipients.clearOutgoingButton.trigger();
    QVERIFY(f.outgoing.lines().isEmpty());
}

void TestRecipients::linesAsTypedValues_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("namesSign");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("address");
    // Each row gives a line, whether it names a sign, and the description and address parse should
    // return; in these rows a line names a sign exactly when it holds a semicolon.
    QTest::newRow("recipient") << QStringLiteral("#Lobby;10.0.0.7*") << true << QStringLiteral("Lobby")
                               << QStringLiteral("10.0.0.7");
    QTest::newRow("group member") << QStringLiteral("$North@#Gate;10.1.2.3**") << true
                                  << QStringLiteral("Gate") << QStringLiteral("10.1.2.3");
    QTest::newRow("nested member") << QStringLiteral("$North@$North@#Gate;10.1.2.3***") << true
                                   << QStringLiteral("Gate") << QStringLiteral("10.1.2.3");
    QTest::newRow("group header") << QStringLiteral("$North") << false << QString() << QString();
    QTest::newRow("empty line") << QString() << false << QString() << QString();
    QTest::newRow("no semicolon") << QStringLiteral("#Lobby 10.0.0.7*") << false << QString() << QString();
    // The address runs from the first ";" to a following "*"; with no "*" after the ";" the
    // address is empty but the line still names a sign.
    QTest::newRow("no asterisk: no address")
        << QStringLiteral("#Lobby;10.0.0.7") << true << QStringLiteral("Lobby") << QString();
    QTest::newRow("asterisk before the semicolon")
        << QStringLiteral("*#Lobby;10.0.0.7") << true << QStringLiteral("Lobby") << QString();
    QTest::newRow("second semicolon left out")
        << QStringLiteral("#A;10.0.;0.9*x*") << true << QStringLiteral("A") << QStringLiteral("10.0.0.9");
    // A leading "#" is not required; the description is the text before the ";", less the "#" and
    // anything before it.
    QTest::newRow("no hash") << QStringLiteral("Lobby;10.0.0.7*") << true << QStringLiteral("Lobby")
                             << QStringLiteral("10.0.0.7");
    QTest::newRow("control characters kept") << QStringLiteral("#L\x15;10.0.0.7\x16*") << true
                                             << QStringLiteral("L\x15") << QStringLiteral("10.0.0.7\x16");
}

void TestRecipients::linesAsTypedValues()
{
    QFETCH(QString, line);
    QFETCH(bool, namesSign);
    QFETCH(QString, description);
    QFETCH(QString, address);
    const RecipientEntry entry = RecipientLines::parse(line);
    QCOMPARE(entry.has_value(), namesSign);
    QCOMPARE(RecipientLines::namesSign(line), namesSign);
    if (!entry)
        return;
    QCOMPARE(entry->description, description);
    QCOMPARE(entry->address, address);
    // A line built from the values reads back as the same values.
    if (!address.contains(QLatin1Char('*')))
        QCOMPARE(RecipientLines::parse(RecipientLines::recipient(description, address)), entry);
}

void TestRecipients::groupsOfAGroupList()
{
    // A loose recipient line belongs to no group, and member builds each member line from a header
    // and a recipient line.
    const QStringList lines {
        QStringLiteral("$North"),
        RecipientLines::member(QStringLiteral("$North"), QStringLiteral("#Lobby;10.0.0.7*")),
        QStringLiteral("$Northwest"),
        RecipientLines::member(QStringLiteral("$Northwest"), QStringLiteral("#Gate;10.0.0.8*")),
        QStringLiteral("$South"),
        QStringLiteral("#Loose;10.0.0.9*")
    };
    const Recipient lobby { QStringLiteral("Lobby"), QStringLiteral("10.0.0.7") };
    const Recipient gate { QStringLiteral("Gate"), QStringLiteral("10.0.0.8") };
    // The header text is a plain substring test: North also holds Northwest's members.
    const QVector<Group> expected { { QStringLiteral("North"), { lobby, gate } },
                                    { QStringLiteral("Northwest"), { gate } },
                                    { QStringLiteral("South"), {} } };
    // Group names are the headers without "$", and a header with no member lines still yields a
    // group with no recipients.
    QCOMPARE(RecipientLines::groups(lines), expected);
}

void TestRecipients::listValuesFollowItsLines()
{
    RecipientList list(true);
    QVERIFY(!list.hasSign());
    list.append(QStringLiteral("$North"));
    // recipients() holds one value per line; for a header line that value is empty.
    QCOMPARE(list.recipients().size(), 1);
    QVERIFY(!list.hasSign());
    // Sorted in before the header: the values follow the lines' order.
    list.append(QStringLiteral("#Alpha;10.0.0.1*"));
    QCOMPARE(list.recipients().size(), 2);
    QCOMPARE(list.recipients().at(0),
             (RecipientEntry { Recipient { QStringLiteral("Alpha"), QStringLiteral("10.0.0.1") } }));
    QVERIFY(!list.recipients().at(1));
    QVERIFY(list.hasSign());
    // Removing Alpha leaves only the header, so the list no longer has a sign.
    list.removeAt(0);
    QVERIFY(!list.hasSign());
    list.append(QStringList { QStringLiteral("#B;10.0.0.2*"), QStringLiteral("#C;10.0.0.3*") });
    QCOMPARE(list.recipients().size(), 3);
    list.clear();
    QVERIFY(list.recipients().isEmpty());
}

// Expands to a main that runs every slot of TestRecipients without creating a GUI application; the
// moc include is needed because the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestRecipients)
#include "tst_recipients.moc"
