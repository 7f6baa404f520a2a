/*
 * Tests the recipient and group lists on a window that is already started. The Fixture seeds a
 * recipient file and a group file through the StartedWindow callback before start-up. Tests find
 * widgets by object name, click list rows at their on-screen centres, and compare the widget items
 * with the core's matching lists (recipientEditList, groupEditList, outgoingList, automaticList).
 * Recipient editing buttons are held at start-up, so tests that edit call unlock() first.
 */
#include "StartedWindow.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace vantrel;

namespace {

struct Fixture : test::StartedWindow {
    Fixture()
        : StartedWindow([](const test::TestRoot &folder) {
            // Recipients are "#description;ip*" lines; groups are "$name" header lines, with
            // members written "$group@#recipient**" under their header.
            folder.write(QStringLiteral("MVRecipients1.txt"), "#Lobby;10.0.0.7*\r\n#Yard;10.0.0.9*\r\n");
            folder.write(QStringLiteral("MVGroups1.txt"),
                         "$North\r\n$North@#Lobby;10.0.0.7**\r\n$Northwest\r\n");
        })
    {
    }

    QPushButton *button(const char *name) const { return find<QPushButton>(name); }
    QListWidget *list(const char *name) const { return find<QListWidget>(name); }

    // Gives the item texts in row order, for comparing whole lists at once.
    static QStringList items(const QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    // Until this runs, Add and the other editing buttons stay disabled, as
    // editingButtonsStartDisabled shows.
    void unlock()
    {
        // As the admin unlock does: the lock held them since start-up.
        for (ActionState *b : core.recipients.createRecipientEditingButtons())
            b->setHeld(false);
    }
};

// Clicks the centre of the row's visual rectangle on the viewport, which receives a view's mouse
// events, so the list's own selection rules apply to the modifiers. The row must be laid out,
// which is why the tests that click show the window first.
void clickRow(QListWidget *list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

} // namespace

class TestGuiRecipients : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsShowStartUpFilesWithTheirSelectionModes();
    void editingButtonsStartDisabled();
    void addRecipientFromTypedBoxes();
    void addRecipientToGroupFromClickedEntries();
    void addOutgoingGroupFromSendPage();
    void loadGroupOnAutomaticPage();
};

void TestGuiRecipients::listsShowStartUpFilesWithTheirSelectionModes()
{
    Fixture f;
    // Each list's object name with whether it allows extended (multi-row) selection; the others
    // must be single-selection.
    const struct {
        const char *name;
        bool extended;
    } lists[] = { { "lstRecipient1", true },  { "lstGroup1", true },        { "lstTab2Recipient1", false },
                  { "lstTab2Group1", false }, { "lstTab2Outgoing1", true }, { "lstTab5Group1", false } };
    for (const auto &l : lists) {
        QListWidget *w = f.list(l.name);
        QVERIFY2(w, l.name);
        // Every listed view must carry a non-empty accessible name.
        QVERIFY(!w->accessibleName().isEmpty());
        QCOMPARE(w->selectionMode(),
                 l.extended ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    }
    QCOMPARE(Fixture::items(f.list("lstRecipient1")),
             (QStringList { QStringLiteral("#Lobby;10.0.0.7*"), QStringLiteral("#Yard;10.0.0.9*") }));
    QCOMPARE(Fixture::items(f.list("lstTab2Group1")),
             (QStringList { QStringLiteral("$North"), QStringLiteral("$North@#Lobby;10.0.0.7**"),
                            QStringLiteral("$Northwest") }));
    // The fresh automatic file's one empty line is no entry.
    QVERIFY(Fixture::items(f.list("lstTab5Group1")).isEmpty());
    for (const char *box : { "txtTab4Description1", "txtTab4IP1", "txtTab4NewGroupName1" })
        QVERIFY2(f.find<QLineEdit>(box), box);
    QVERIFY(f.find<QPlainTextEdit>("txtGroupSelected1"));
}

void TestGuiRecipients::editingButtonsStartDisabled()
{
    Fixture f;
    // All eleven editing buttons start disabled under the lock, while Clear Recipient and the send
    // page's Add Group are enabled from the start.
    for (const char *name :
         { "cmdTab4Add1", "cmdTab4Delete1", "cmdTab4ClearGroup1", "cmdOpenRecipientFile1", "cmdCreateGroup1",
           "cmdDeleteGroup1", "cmdAddRecipToGroup1", "cmdDeleteRecipFromGroup1", "cmdTab4SaveRecipient1",
           "cmdSaveGroups1", "cmdLoadGroupFile1" })
        QVERIFY2(!f.button(name)->isEnabled(), name);
    QVERIFY(f.button("cmdTab4ClearRecipient1")->isEnabled());
    QVERIFY(f.button("cmdTab2AddGroup1")->isEnabled());
    f.unlock();
    QVERIFY(f.button("cmdTab4Add1")->isEnabled());
}

void TestGuiRecipients::addRecipientFromTypedBoxes()
{
    Fixture f;
    f.unlock();
    auto *description = f.find<QLineEdit>("txtTab4Description1");
    auto *ip = f.find<QLineEdit>("txtTab4IP1");
    // The hints are real text in the boxes, not placeholders, so each box is cleared before
    // typing.
    QCOMPARE(description->text(), QStringLiteral("Type Description Here"));
    QCOMPARE(ip->text(), QStringLiteral("Type IP Address Here"));
    description->clear();
    QTest::keyClicks(description, QStringLiteral("apron"));
    ip->clear();
    QTest::keyClicks(ip, QStringLiteral("10.0.0.8"));
    QTest::mouseClick(f.button("cmdTab4Add1"), Qt::LeftButton);
    QCOMPARE(Fixture::items(f.list("lstRecipient1")),
             (QStringList { QStringLiteral("#apron;10.0.0.8*"), QStringLiteral("#Lobby;10.0.0.7*"),
                            QStringLiteral("#Yard;10.0.0.9*") }));
    // The core's list and the widget must agree row for row after the add.
    QCOMPARE(f.core.recipientEditList.lines(), Fixture::items(f.list("lstRecipient1")));
}

void TestGuiRecipients::addRecipientToGroupFromClickedEntries()
{
    Fixture f;
    f.unlock();
    // Shown and switched to page 4 so the rows have real rectangles to click.
    f.window->show();
    f.core.shell.currentPage.setIndex(4);
    QListWidget *groups = f.list("lstGroup1");
    QListWidget *recipients = f.list("lstRecipient1");
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // $Northwest sits after $North and its member.
    QCOMPARE(groups->item(2)->text(), QStringLiteral("$Northwest"));
    clickRow(groups, 2);
    clickRow(recipients, 0);
    // The control-click adds row 1 to row 0, giving the two selected recipients checked just
    // below.
    clickRow(recipients, 1, Qt::ControlModifier);
    QCOMPARE(f.core.recipientEditList.selectedRows(), (QList<int> { 0, 1 }));
    QCOMPARE(f.core.groupEditList.selectedRows(), QList<int> { 2 });
    QTest::mouseClick(f.button("cmdAddRecipToGroup1"), Qt::LeftButton);
    QVERIFY(f.dialogs.messages().isEmpty());
    QCOMPARE(groups->item(3)->text(), QStringLiteral("$Northwest@#Yard;10.0.0.9**"));
    // The header stays selected in the widget too.
    QCOMPARE(groups->selectedItems().size(), 1);
    QCOMPARE(groups->selectedItems().constFirst()->text(), QStringLiteral("$Northwest"));
    QCOMPARE(f.find<QPlainTextEdit>("txtGroupSelected1")->toPlainText(),
             QStringLiteral("Group Selected= 2\n$Northwest\n#Yard;10.0.0.9*"));

    // Deselecting the header by a control-click: the next press asks for a group.
    clickRow(groups, 2, Qt::ControlModifier);
    // With no header selected, Add raises a single "No Group Selected!" message instead of adding.
    QTest::mouseClick(f.button("cmdAddRecipToGroup1"), Qt::LeftButton);
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages().constFirst().title, QStringLiteral("No Group Selected!"));
}

void TestGuiRecipients::addOutgoingGroupFromSendPage()
{
    Fixture f;
    f.window->show();
    // Page 2 is the send page that holds the outgoing list.
    f.core.shell.currentPage.setIndex(2);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QListWidget *groups = f.list("lstTab2Group1");
    // With row 0 ($North) clicked, Add Group copies all three lines of the group list to the
    // outgoing list.
    clickRow(groups, 0);
    QTest::mouseClick(f.button("cmdTab2AddGroup1"), Qt::LeftButton);
    QCOMPARE(Fixture::items(f.list("lstTab2Outgoing1")),
             (QStringList { QStringLiteral("$North"), QStringLiteral("$North@#Lobby;10.0.0.7**"),
                            QStringLiteral("$Northwest") }));
    QListWidget *outgoing = f.list("lstTab2Outgoing1");
    // Rows 2 and 1 are clicked, and the delete leaves $North and $Northwest, removing only the
    // member line.
    clickRow(outgoing, 2);
    clickRow(outgoing, 1, Qt::ControlModifier);
    QTest::mouseClick(f.button("cmdDeleteOutgoing1"), Qt::LeftButton);
    QCOMPARE(Fixture::items(outgoing),
             (QStringList { QStringLiteral("$North"), QStringLiteral("$Northwest") }));
    // The core's outgoing list must match the widget after the delete.
    QCOMPARE(f.core.outgoingList.lines(), Fixture::items(outgoing));
}

void TestGuiRecipients::loadGroupOnAutomaticPage()
{
    Fixture f;
    // The file answer is queued before the click, so the load button's file dialog returns it at
    // once.
    f.root.write(QStringLiteral("DataFiles/auto.txt"), "#Gate;10.0.0.3*\r\n");
    f.dialogs.fileAnswers.enqueue(f.root.file(QStringLiteral("DataFiles/auto.txt")));
    QTest::mouseClick(f.button("cmdtab5LoadGroup1"), Qt::LeftButton);
    QCOMPARE(Fixture::items(f.list("lstTab5Group1")), QStringList { QStringLiteral("#Gate;10.0.0.3*") });
    QTest::mouseClick(f.button("cmdtab5ClearGroup1"), Qt::LeftButton);
    QCOMPARE(f.list("lstTab5Group1")->count(), 0);
    // Clearing empties the core's automatic list as well as the widget.
    QVERIFY(f.core.automaticList.lines().isEmpty());
    // Emptied there, the notice says so at once.
    QVERIFY(f.core.automaticDelivery.noGroupNotice.isVisible());
}

QTEST_MAIN(TestGuiRecipients)
#include "tst_gui_recipients.moc"
