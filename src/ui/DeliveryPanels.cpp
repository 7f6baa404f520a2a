/*
 * Builds the panels that show delivery state. ManualSendPanel holds the send buttons and the
 * manual path's state. AutomaticQueuePanel shows the incoming queue, the item in process and the
 * automatic path's state. AutomaticStatusPanel repeats part of the automatic state. Each result
 * label is an elided label sized for widestSuccessText, so a full success shows whole and a longer
 * result is cut on screen. The queue list follows IncomingBuffer both ways: the buffer's items and
 * selection are copied into the list, and the operator's selection is written back through
 * setSelectedRows.
 */
#include "ui/DeliveryPanels.h"

#include "delivery/AutomaticDelivery.h"
#include "delivery/DeliveryResult.h"
#include "delivery/ManualDelivery.h"
#include "delivery/SlotPool.h"
#include "queue/IncomingBuffer.h"
#include "ui/Binding.h"
#include "ui/Controls.h"

#include <QFormLayout>
#include <QGridLayout>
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

// The queue, one item per line, an alert from the network with its origin;
// long items need not show whole.
void bindQueue(QListWidget *list, IncomingBuffer *buffer)
{
    // Extended selection lets the operator select several items with Shift and Ctrl.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Copies the buffer's selected rows onto the list. The blocker stops itemSelectionChanged, so
    // this copy is not sent back to the buffer. Row numbers beyond the list's count are ignored
    // because only existing rows are visited.
    const auto syncSelection = [list, buffer] {
        const QSignalBlocker blocker(list);
        const QList<int> rows = buffer->selectedRows();
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setSelected(rows.contains(row));
    };
    // Rebuilds the whole list, then restores the selection.
    const auto syncItems = [list, buffer, syncSelection] {
        {
            // clear() would otherwise emit a selection change, and the empty selection would be
            // pushed back to the buffer.
            const QSignalBlocker blocker(list);
            list->clear();
            for (const QueueItem &queued : buffer->queuedItems()) {
                auto *entry = new QListWidgetItem(queued.listText(), list);
                // The tooltip holds the whole item text, because a long item may not fit the
                // list's width.
                entry->setToolTip(entry->text());
            }
        }
        // Runs after the inner blocker has ended; new items start unselected, so the buffer's
        // selection must be applied again.
        syncSelection();
    };
    // Fills the list once at construction, before any signal arrives.
    syncItems();
    QObject::connect(buffer, &IncomingBuffer::itemsChanged, list, syncItems);
    QObject::connect(buffer, &IncomingBuffer::selectionChanged, list, syncSelection);
    // The buffer is the context, so this connection ends when the buffer is destroyed.
    QObject::connect(list, &QListWidget::itemSelectionChanged, buffer, [list, buffer] {
        // Selected rows are collected in ascending order, so selecting items 2 and 0 gives [0, 2].
        QList<int> rows;
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->isSelected())
                rows.append(row);
        }
        buffer->setSelectedRows(rows);
    });
}

// How the path's last delivery ended, beside its socket-state bar: a whole
// success always has room; a long list of failed signs must not widen the window.
QLabel *resultLabel(const char *objectName, const QString &role, TextState *state)
{
    // Every result label reserves the width of widestSuccessText.
    return Controls::elidedStatusLabel(objectName, role, state, widestSuccessText());
}

} // namespace

QString widestSuccessText()
{
    // A result whose signs count is SlotCount; its text() is the longest success the labels must
    // show whole.
    DeliveryResult all;
    all.signs = SlotPool::SlotCount;
    return all.text();
}

ManualSendPanel::ManualSendPanel(ManualDelivery &manual, QWidget *parent)
    : QWidget(parent)
{
    using Controls::statusLabel;
    auto *layout = new QVBoxLayout(this);
    // Zero margins let the panel line up with the page layout it is placed in.
    layout->setContentsMargins(0, 0, 0, 0);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Controls::button("cmdTab2Send1", QStringLiteral("&Send Data"), &manual.sendAction));
    buttons->addWidget(Controls::button("cmdTab2ClearOutMsg1", QStringLiteral("Clear Outging Message"),
                                        &manual.clearOutgoingAction));
    // The stretch keeps both buttons at the left.
    buttons->addStretch();
    layout->addLayout(buttons);

    auto *state = new QHBoxLayout;
    state->addWidget(Controls::statusBox("txtTab2Status1", QStringLiteral("IP Connection Status"),
                                         &manual.path.indicator));
    state->addWidget(
        resultLabel("lblTab2Result1", QStringLiteral("Manual Delivery Result"), &manual.path.result));
    state->addWidget(statusLabel("lblTab2NumInstances1", QStringLiteral("Manual Delivery Progress"),
                                 &manual.progressLabel));
    state->addWidget(statusLabel("lblTab2Error1", QStringLiteral("Retry notice"), &manual.retryNotice));
    state->addWidget(statusLabel("lblTab2Timeout1", QStringLiteral("Time-out count"), &manual.timeoutLabel));
    layout->addLayout(state);
}

AutomaticQueuePanel::AutomaticQueuePanel(AutomaticDelivery &delivery, IncomingBuffer &buffer, QWidget *parent)
    : QWidget(parent)
{
    using Controls::statusLabel;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Named and captioned by hand because the list is bound through bindQueue to the buffer, not
    // through Controls::list.
    auto *list = new QListWidget;
    list->setObjectName(QStringLiteral("lstTab5IncomingBuffer1"));
    list->setAccessibleName(QStringLiteral("Incoming Data Buffer"));
    bindQueue(list, &buffer);
    // The list already has an accessible name, so this caption becomes its buddy without renaming
    // it.
    auto *caption = Controls::caption(
        QStringLiteral(
            "Incoming Data Buffer - These messages are cued for forwarding to IP addresses. The entire "
            "message may not display. There is a 4 second delay to capture all of the incoming data."),
        list);
    // The caption is long, so it wraps instead of widening the panel.
    caption->setWordWrap(true);
    layout->addWidget(caption);
    layout->addWidget(list, 1);

    auto *form = new QFormLayout;
    const QString countCaption = QStringLiteral("Number of items in the buffer:");
    // The caption text also serves as the label's accessible name, and the same text is shown as
    // its form caption.
    auto *count = statusLabel("lblBufferItems1", countCaption, &buffer.countLabel);
    form->addRow(Controls::caption(countCaption, count), count);
    const QString inProcessCaption = QStringLiteral("Message Being Processed");
    auto *inProcess = Controls::readOnlyBox("txtTab5recover1", inProcessCaption, &buffer.itemInProcess);
    // Capped at 80 px, so the queue list above keeps most of the height.
    inProcess->setMaximumHeight(80);
    form->addRow(Controls::caption(inProcessCaption, inProcess), inProcess);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(
        Controls::button("cmdDeleteFromCue1", QStringLiteral("Delete Msg From Cue"), &buffer.deleteAction));
    buttons->addWidget(Controls::button("cmdClearProcess1", QStringLiteral("Clear Msg Being Processed"),
                                        &buffer.clearProcessAction));
    buttons->addStretch();
    layout->addLayout(buttons);

    // In a column of its own on the page: the state in two columns, the long
    // notices across both.
    auto *state = new QGridLayout;
    // Row 0 holds the connection status and result, and row 1 the progress and hold-off count.
    // Rows 2 and 3 span both columns for the retry and no-group notices.
    state->addWidget(Controls::statusBox("txtTab5Status2", QStringLiteral("Automatic Connection Status"),
                                         &delivery.path.indicator),
                     0, 0);
    state->addWidget(
        resultLabel("lblTab5Result1", QStringLiteral("Automatic Delivery Result"), &delivery.path.result), 0,
        1);
    state->addWidget(statusLabel("lblTab5NumInstances1", QStringLiteral("Automatic Delivery Progress"),
                                 &delivery.progressLabel),
                     1, 0);
    state->addWidget(
        statusLabel("lblTab5ASCounter1", QStringLiteral("Hold-off count"), &delivery.holdOffCounter), 1, 1);
    state->addWidget(statusLabel("lbltab5Error1", QStringLiteral("Retry notice"), &delivery.retryNotice), 2,
                     0, 1, 2);
    QLabel *noGroup
        = statusLabel("lblTab5NoGroup1", QStringLiteral("No automatic group"), &delivery.noGroupNotice);
    // Wrapping keeps a long no-group notice within the two columns instead of widening them.
    noGroup->setWordWrap(true);
    state->addWidget(noGroup, 3, 0, 1, 2);
    // Equal stretch splits the width evenly between the two state columns.
    state->setColumnStretch(0, 1);
    state->setColumnStretch(1, 1);
    layout->addLayout(state);
}

AutomaticStatusPanel::AutomaticStatusPanel(AutomaticDelivery &delivery, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // This status box binds to indicatorCopy, a separate state from the path.indicator shown on
    // the queue panel.
    layout->addWidget(Controls::statusBox("txtTab7Status2", QStringLiteral("Automatic Connection Status"),
                                          &delivery.indicatorCopy));
    // The queue panel's result label binds to the same path.result, so both labels show the same
    // text.
    layout->addWidget(
        resultLabel("lblTab7Result1", QStringLiteral("Automatic Delivery Result"), &delivery.path.result));
    layout->addWidget(
        Controls::statusLabel("lblTab7Error1", QStringLiteral("Retry notice"), &delivery.retryNotice));
    layout->addWidget(Controls::statusLabel("lblTab7NoGroup1", QStringLiteral("No automatic group"),
                                            &delivery.noGroupNotice));
}

} // namespace vantrel
