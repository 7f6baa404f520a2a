#pragma once

#include "base/ControlState.h"
#include "queue/QueueItem.h"

#include <QList>
#include <QObject>
#include <QStringList>

namespace vantrel {

// The first-in first-out queue of items waiting for automatic delivery, and
// the item in process. Position 0 is the oldest item. Each item keeps its
// identity, so the end of a delivery removes the item that was delivered even
// when the operator deleted items meanwhile.
class QueueJournal;

class IncomingBuffer final : public QObject {
    Q_OBJECT
public:
    explicit IncomingBuffer(QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(IncomingBuffer)

    // From now on every change of the items is written there before it is
    // announced. The journal's items are not taken in: see restore().
    void setJournal(QueueJournal *journal);
    // Appends the items the journal holds from an earlier run, as Restored ones
    // with what the journal kept of them (restoredFrom says what each was), and
    // makes the journal keep its room from now on; their count. Why the journal could
    // not be read goes to `readError` (empty when it could).
    int restore(QString *readError = nullptr);
    static QString journalFailedText(const QString &reason);

    // The sign commands, oldest first.
    QStringList items() const;
    int count() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    // The oldest command; empty for an empty queue.
    QString head() const { return m_items.isEmpty() ? QString() : m_items.first().command; }
    // An item without identity for an empty queue.
    QueueItem headItem() const { return m_items.isEmpty() ? QueueItem() : m_items.first(); }
    bool contains(quint64 id) const;
    // The items themselves, oldest first.
    const QList<QueueItem> &queuedItems() const { return m_items; }
    // False from a failed journal write until one succeeds again.
    bool isJournalKept() const { return !m_journalFailing; }

    // An item without an identity is given one.
    void append(QueueItem item);
    // A command put in by hand.
    void append(const QString &command) { append(QueueItem::make(QueueItem::Origin::Operator, command)); }
    void removeAt(int position);
    // False when no item has this identity (any more).
    bool removeId(quint64 id);
    void clear();

    // The operator's selection in the list; rows in ascending order.
    QList<int> selectedRows() const;
    void setSelectedRows(const QList<int> &rows);

    // "Delete Msg From Cue": the first selected item goes; the item in process stays.
    void deleteSelected();
    // The head goes into process (an empty item for an empty queue) and the
    // count is shown; the item as taken.
    const QueueItem &takeHead();
    // What a delivery under way sends: the item taken, or its emptied text.
    const QueueItem &inProcess() const { return m_inProcess; }
    // "Clear Msg Being Processed": the text goes, the item stays in the queue.
    void clearItemInProcess();
    // The delivery of the item in process ended: it leaves the queue (if the
    // operator has not deleted it) and the count is shown.
    void finishItemInProcess();
    // The count label shows the queue length only when asked to.
    void showCount() { countLabel.setText(QString::number(count())); }

    TextState itemInProcess;
    TextState countLabel;
    ActionState deleteAction;
    ActionState clearProcessAction;
    // Red, with what is at risk, while the queue is not kept on disk; hidden otherwise.
    TextState journalNotice;

Q_SIGNALS:
    void itemsChanged();
    void selectionChanged();
    // "Clear Msg Being Processed": the item in process has no text any more.
    void itemInProcessCleared();
    // The journal could not be written (once, until a write succeeds again);
    // every later change of the queue tries again.
    void journalFailed(const QString &reason);
    // A write worked again after journalFailed.
    void journalKeptAgain();
    // An item was queued while the journal fails: it is in memory only.
    void keptInMemoryOnly(const QueueItem &item);

private:
    void removeItem(int position);
    void writeJournal();

    QList<QueueItem> m_items;
    QList<quint64> m_selected;
    QueueItem m_inProcess;
    QueueJournal *m_journal = nullptr;
    bool m_journalFailing = false;
};

} // namespace vantrel
