/*
 * Builds the page where a message is composed. Each of the Composer's tag lists becomes a combo
 * box with its heading above it, all in one grid row. Below come the message text box, the file
 * name and size labels, and the Clear, Open, Save and Continue buttons. Every control is bound to
 * a Composer member through Controls, so the page itself holds no state.
 */
#include "ui/CreateMsgPage.h"

#include "sign/Composer.h"
#include "sign/SignProtocol.h"
#include "ui/Controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The six tag lists, in the order of Composer::tagTable().
constexpr const char *TagListNames[Composer::TagListCount]
    = { "cboTab0Appearance1", "cboTab0MessageEnd1", "cboTab0Special1",
        "cboTab0Fonts1",      "cboTab0Colors1",     "cboTab0Graphics1" };

} // namespace

CreateMsgPage::CreateMsgPage(Composer &composer, QWidget *parent)
    : Page(parent)
{
    auto *layout = new QVBoxLayout(this);

    auto *lists = new QGridLayout;
    // The same index picks the objectName, the Composer's tag table and its tag list, so all three
    // must keep the same order. TagListNames is sized TagListCount, so it cannot hold more names
    // than there are lists.
    for (int list = 0; list < Composer::TagListCount; ++list) {
        // The table's heading is a char string, read as Latin-1; it serves as both the caption and
        // the accessible name.
        const QString heading = QLatin1String(Composer::tagTable(list).heading);
        auto *combo = Controls::combo(TagListNames[list], heading, &composer.tagLists[list]);
        // Up to 30 entries show before the drop-down scrolls.
        combo->setMaxVisibleItems(30);
        // Captions fill grid row 0 and combos row 1, one column per list.
        lists->addWidget(Controls::caption(heading, combo), 0, list);
        lists->addWidget(combo, 1, list);
    }
    layout->addLayout(lists);

    // Stretch 1 gives the message text box all the vertical room the other rows leave.
    Controls::addCaptioned(
        layout, QStringLiteral("Message Text"),
        Controls::textBox("txtCreate1", QStringLiteral("Message Text"), &composer.pageText), 1);

    auto *fileRow = new QHBoxLayout;
    // The file name takes the spare width and the size keeps its natural width.
    fileRow->addWidget(
        Controls::statusLabel("lblTab0FileName1", QStringLiteral("File Name"), &composer.fileName), 1);
    fileRow->addWidget(
        Controls::statusLabel("lblTab0FileSize1", QStringLiteral("File Size"), &composer.fileSize));
    layout->addLayout(fileRow);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Controls::button("cmdTab0Clear1", QStringLiteral("C&lear"), &composer.clearButton));
    buttons->addWidget(Controls::button("cmdTab0Open1", QStringLiteral("&Open File"), &composer.openButton));
    buttons->addWidget(Controls::button("cmdTab0Save1", QStringLiteral("&Save File"), &composer.saveButton));
    // The stretch sets Continue apart at the right end, away from the file buttons.
    buttons->addStretch();
    buttons->addWidget(
        Controls::button("cmdTab0Continue1", QStringLiteral("&Continue"), &composer.createContinueButton));
    layout->addLayout(buttons);

    addExitButton(layout, 0);
}

} // namespace vantrel
