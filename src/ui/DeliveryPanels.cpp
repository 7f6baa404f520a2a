#include "ui/DeliveryPanels.h"

#include "app/Core.h"
#include "ui/Binding.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QLabel *stateLabel(TextState *state, const char *objectName, const QString &accessibleName)
{
    auto *label = Binding::named(new QLabel, objectName, accessibleName);
    Binding::bind(label, state);
    return label;
}

QLineEdit *indicator(TextState *state, const char *objectName, const QString &accessibleName)
{
    auto *edit = Binding::named(new QLineEdit, objectName, accessibleName);
    edit->setReadOnly(true);
    Binding::bind(edit, state);
    return edit;
}

QPushButton *button(ActionState *state, const QString &caption, const char *objectName)
{
    auto *b = Binding::named(new QPushButton(caption), objectName, QString(caption).remove(QLatin1Char('&')));
    Binding::bind(b, state);
    return b;
}

// The queue, one item per line; long items need not show whole.
void bindQueue(QListWidget *list, IncomingBuffer *buffer)
{
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const auto syncSelection = [list, buffer] {
        const QSignalBlocker blocker(list);
        const QList<int> rows = buffer->selectedRows();
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setSelected(rows.contains(row));
    };
    const auto syncItems = [list, buffer, syncSelection] {
        {
            const QSignalBlocker blocker(list);
            list->clear();
            for (QString item : buffer->items())
                list->addItem(item.replace(QLatin1String("\r\n"), QLatin1String(" ")));
        }
        syncSelection();
    };
    syncItems();
    QObject::connect(buffer, &IncomingBuffer::itemsChanged, list, syncItems);
    QObject::connect(buffer, &IncomingBuffer::selectionChanged, list, syncSelection);
    QObject::connect(list, &QListWidget::itemSelectionChanged, buffer, [list, buffer] {
        QList<int> rows;
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->isSelected())
                rows.append(row);
        }
        buffer->setSelectedRows(rows);
    });
}

} // namespace

ManualSendPanel::ManualSendPanel(Core &core, QWidget *parent)
    : QWidget(parent)
{
    ManualDelivery &manual = core.manualDelivery;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(button(&manual.sendAction, QStringLiteral("&Send Data"), "cmdTab2Send1"));
    buttons->addWidget(
        button(&manual.clearOutgoingAction, QStringLiteral("Clear Outging Message"), "cmdTab2ClearOutMsg1"));
    buttons->addStretch();
    layout->addLayout(buttons);

    auto *state = new QHBoxLayout;
    state->addWidget(
        indicator(&manual.path.indicator, "txtTab2Status1", QStringLiteral("IP Connection Status")));
    state->addWidget(stateLabel(&manual.progressLabel, "lblTab2NumInstances1", QStringLiteral("Recipients")));
    state->addWidget(stateLabel(&manual.retryNotice, "lblTab2Error1", QStringLiteral("Retry notice")));
    state->addWidget(stateLabel(&manual.timeoutLabel, "lblTab2Timeout1", QStringLiteral("Time-out count")));
    layout->addLayout(state);
}

AutomaticQueuePanel::AutomaticQueuePanel(Core &core, QWidget *parent)
    : QWidget(parent)
{
    AutomaticDelivery &delivery = core.automaticDelivery;
    IncomingBuffer &buffer = core.incomingBuffer;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    const QString caption = QStringLiteral(
        "Incoming Data Buffer - These messages are cued for forwarding to IP addresses. The entire "
        "message may not display. There is a 4 second delay to capture all of the incoming data.");
    auto *captionLabel = new QLabel(caption);
    captionLabel->setWordWrap(true);
    layout->addWidget(captionLabel);
    auto *list
        = Binding::named(new QListWidget, "lstTab5IncomingBuffer1", QStringLiteral("Incoming Data Buffer"));
    bindQueue(list, &buffer);
    layout->addWidget(list);

    auto *form = new QFormLayout;
    form->addRow(
        QStringLiteral("Number of items in the buffer:"),
        stateLabel(&buffer.countLabel, "lblBufferItems1", QStringLiteral("Number of items in the buffer:")));
    auto *inProcess
        = Binding::named(new QPlainTextEdit, "txtTab5recover1", QStringLiteral("Message Being Processed"));
    inProcess->setMaximumHeight(80);
    Binding::bind(inProcess, &buffer.itemInProcess);
    form->addRow(QStringLiteral("Message Being Processed"), inProcess);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(
        button(&buffer.deleteAction, QStringLiteral("Delete Msg From Cue"), "cmdDeleteFromCue1"));
    buttons->addWidget(
        button(&buffer.clearProcessAction, QStringLiteral("Clear Msg Being Processed"), "cmdClearProcess1"));
    buttons->addStretch();
    layout->addLayout(buttons);

    auto *state = new QHBoxLayout;
    state->addWidget(
        indicator(&delivery.path.indicator, "txtTab5Status2", QStringLiteral("Connection Status")));
    state->addWidget(
        stateLabel(&delivery.progressLabel, "lblTab5NumInstances1", QStringLiteral("Recipients")));
    state->addWidget(stateLabel(&delivery.retryNotice, "lbltab5Error1", QStringLiteral("Retry notice")));
    state->addWidget(
        stateLabel(&delivery.holdOffCounter, "lblTab5ASCounter1", QStringLiteral("Hold-off count")));
    layout->addLayout(state);
}

AutomaticStatusPanel::AutomaticStatusPanel(Core &core, QWidget *parent)
    : QWidget(parent)
{
    AutomaticDelivery &delivery = core.automaticDelivery;
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        indicator(&delivery.path.indicatorCopy, "txtTab7Status2", QStringLiteral("Connection Status")));
    layout->addWidget(stateLabel(&delivery.retryNotice, "lblTab7Error1", QStringLiteral("Retry notice")));
}

} // namespace vantrel
