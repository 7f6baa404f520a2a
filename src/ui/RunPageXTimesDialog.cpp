#include "ui/RunPageXTimesDialog.h"

#include "sign/Composer.h"
#include "ui/Binding.h"
#include "ui/PageSupport.h"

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
    setModal(false);
    auto *layout = new QVBoxLayout(this);

    auto *instruction = new QLabel(
        QStringLiteral("1) Select the Page to Run. 2) Select the number of times (01-99) for that page "
                       "to run. 3) Select the next page to Run."));
    instruction->setWordWrap(true);
    layout->addWidget(instruction);

    auto *form = new QFormLayout;
    const QString firstCaption = QStringLiteral("Run This Page First");
    auto *first = Binding::named(new QComboBox, "cboRunPageFirst1", firstCaption);
    first->setMaxVisibleItems(26);
    Binding::bind(first, &composer.runFirstPage);
    form->addRow(PageSupport::captionFor(first, firstCaption), first);

    const QString countCaption = QStringLiteral("Run Above Page This Number Of Times (01-99):");
    auto *count = Binding::named(new QLineEdit, "txtRunNumber1", countCaption);
    Binding::bind(count, &composer.runCount);
    form->addRow(PageSupport::captionFor(count, countCaption), count);

    const QString nextCaption = QStringLiteral("Run This Page Next:");
    auto *next = Binding::named(new QComboBox, "cboRunAfter1", nextCaption);
    next->setMaxVisibleItems(26);
    Binding::bind(next, &composer.runNextPage);
    form->addRow(PageSupport::captionFor(next, nextCaption), next);
    layout->addLayout(form);

    auto *ok = Binding::named(new QPushButton(QStringLiteral("&OK")), "cmdRunX1", QStringLiteral("OK"));
    ok->setAutoDefault(false);
    Binding::bind(ok, &composer.runOkButton);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    layout->addLayout(row);

    const auto sync = [this, &composer] {
        const bool shown = composer.runDialogShown.isChecked();
        setVisible(shown);
        if (shown) {
            raise();
            activateWindow();
        }
    };
    connect(&composer.runDialogShown, &FlagState::changed, this, sync);
    // Closed by the operator: the composer learns the dialog is gone.
    connect(this, &QDialog::finished, &composer.runDialogShown,
            [&composer] { composer.runDialogShown.setChecked(false); });
}

} // namespace vantrel
