#include "ui/CreateMsgPage.h"

#include "app/Core.h"
#include "sign/SignProtocol.h"
#include "ui/Binding.h"
#include "ui/PageSupport.h"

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

QPushButton *button(const QString &caption, const char *objectName, ActionState *state)
{
    auto *b = Binding::named(new QPushButton(caption), objectName, QString(caption).remove(QLatin1Char('&')));
    Binding::bind(b, state);
    return b;
}

} // namespace

CreateMsgPage::CreateMsgPage(Core &core, QWidget *parent)
    : QWidget(parent)
{
    Composer &composer = core.composer;
    auto *layout = new QVBoxLayout(this);

    auto *lists = new QGridLayout;
    for (int list = 0; list < Composer::TagListCount; ++list) {
        const QString heading = QLatin1String(Composer::tagTable(list).heading);
        auto *combo = Binding::named(new QComboBox, TagListNames[list], heading);
        combo->setMaxVisibleItems(30);
        Binding::bind(combo, &composer.tagLists[list]);
        lists->addWidget(PageSupport::captionFor(combo, heading), 0, list);
        lists->addWidget(combo, 1, list);
    }
    layout->addLayout(lists);

    auto *text = Binding::named(new QPlainTextEdit, "txtCreate1", QStringLiteral("Message Text"));
    Binding::bind(text, &composer.pageText);
    layout->addWidget(PageSupport::captionFor(text, QStringLiteral("Message Text")));
    layout->addWidget(text, 1);

    auto *fileRow = new QHBoxLayout;
    auto *fileName = Binding::named(new QLabel, "lblTab0FileName1", QStringLiteral("File Name"));
    Binding::bind(fileName, &composer.fileName);
    auto *fileSize = Binding::named(new QLabel, "lblTab0FileSize1", QStringLiteral("File Size"));
    Binding::bind(fileSize, &composer.fileSize);
    fileRow->addWidget(fileName, 1);
    fileRow->addWidget(fileSize);
    layout->addLayout(fileRow);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(button(QStringLiteral("C&lear"), "cmdTab0Clear1", &composer.clearButton));
    buttons->addWidget(button(QStringLiteral("&Open File"), "cmdTab0Open1", &composer.openButton));
    buttons->addWidget(button(QStringLiteral("&Save File"), "cmdTab0Save1", &composer.saveButton));
    buttons->addStretch();
    buttons->addWidget(
        button(QStringLiteral("&Continue"), "cmdTab0Continue1", &composer.createContinueButton));
    layout->addLayout(buttons);

    PageSupport::addExitButton(layout, core, 0);
}

} // namespace vantrel
