/*
 * Builds the non-modal "run page X times" dialog, whose visibility follows the composer's
 * runDialogShown flag both ways. A change of the flag shows or hides the dialog. Closing the
 * dialog clears the flag. The two page combos, the count field and the OK button are each handed a
 * composer state by the Controls helpers.
 */
#include "ui/RunPageXTimesDialog.h"

#include "sign/Composer.h"
#include "ui/Controls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

RunPageXTimesDialog::RunPageXTimesDialog(Composer &composer, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRunPageXTimes"));
    setWindowTitle(Composer::dialogTitle());
    setAccessibleName(Composer::dialogTitle());
    // Non-modal, so the main window stays usable while the dialog is open.
    setModal(false);
    auto *layout = new QVBoxLayout(this);

    auto *instruction = new QLabel(
        QStringLiteral("1) Select the Page to Run. 2) Select the number of times (01-99) for that page "
                       "to run. 3) Select the next page to Run."));
    instruction->setWordWrap(true);
    layout->addWidget(instruction);

    auto *form = new QFormLayout;
    const QString firstCaption = QStringLiteral("Run This Page First");
    auto *first = Controls::combo("cboRunPageFirst1", firstCaption, &composer.runFirstPage);
    // Up to 26 entries show before the popup scrolls.
    first->setMaxVisibleItems(26);
    form->addRow(Controls::caption(firstCaption, first), first);

    const QString countCaption = QStringLiteral("Run Above Page This Number Of Times (01-99):");
    auto *count = Controls::lineEdit("txtRunNumber1", countCaption, &composer.runCount);
    form->addRow(Controls::caption(countCaption, count), count);

    const QString nextCaption = QStringLiteral("Run This Page Next:");
    auto *next = Controls::combo("cboRunAfter1", nextCaption, &composer.runNextPage);
    next->setMaxVisibleItems(26);
    form->addRow(Controls::caption(nextCaption, next), next);
    layout->addLayout(form);

    auto *ok = Controls::button("cmdRunX1", QStringLiteral("&OK"), &composer.runOkButton);
    // With auto-default off, pressing Enter in the count field does not trigger OK.
    ok->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    layout->addLayout(row);

    // Raising and activating on show brings a dialog that was behind other windows to the front.
    const auto sync = [this, &composer] {
        const bool shown = composer.runDialogShown.isChecked();
        setVisible(shown);
        if (shown) {
            raise();
            activateWindow();
        }
    };
    // The dialog follows only changes of the flag; nothing here reads the flag at construction.
    connect(&composer.runDialogShown, &FlagState::changed, this, sync);
    // Closed by the operator: the composer learns the dialog is gone.
    connect(this, &QDialog::finished, &composer.runDialogShown,
            [&composer] { composer.runDialogShown.setChecked(false); });
}

} // namespace vantrel
