#pragma once

#include "base/ControlState.h"

#include <QList>
#include <QObject>
#include <QStringList>

namespace vantrel {

// The first-in first-out queue of sign command texts waiting for automatic
// delivery. Position 0 is the oldest item. Each item keeps an identity of its
// own, so the end of a delivery removes the item that was delivered even when
// the operator deleted items meanwhile.
class QueueJournal;

class IncomingBuffer final : public QObject {
    Q_OBJECT
public:
    explicit IncomingBuffer(QObject *parent = nullptr);

    // From now on every change of the items is written there before it is
    // announced. The journal's items are not taken in: see restore().
    void setJournal(QueueJournal *journal);
    // Appends the items the journal holds from an earlier run and makes the
    // journal keep its room from now on; their count. Why the journal could
    // not be read goes to `readError` (empty when it could).
    int restore(QString *readError = nullptr);
    // True while the journal could not be written: what waits is only in memory.
    bool isJournalFailing() const { return m_journalFailing; }
    static QString journalFailedText(const QString &reason);

    QStringList items() const;
    int count() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    QString head() const { return m_items.isEmpty() ? QString() : m_items.first().text; }
    // 0 for an empty queue.
    quint64 headId() const { return m_items.isEmpty() ? 0 : m_items.first().id; }
    bool contains(quint64 id) const;

    void append(const QString &item);
    void removeAt(int position);
    // False when no item has this identity (any more).
    bool removeId(quint64 id);
    void clear();

    // The operator's selection in the list; rows in ascending order.
    QList<int> selectedRows() const;
    void setSelectedRows(const QList<int> &rows);

    // "Delete Msg From Cue": the first selected item goes; the item in process stays.
    void deleteSelected();
    // "Clear Msg Being Processed".
    void clearItemInProcess() { itemInProcess.setText(QString()); }
    // The count label shows the queue length only when asked to.
    void showCount() { countLabel.setText(QString::number(count())); }

    TextState itemInProcess; // txtTab5recover1
    TextState countLabel; // lblBufferItems1
    ActionState deleteAction; // cmdDeleteFromCue1
    ActionState clearProcessAction; // cmdClearProcess1
    // Red, with what is at risk, while the queue is not kept on disk; hidden otherwise.
    TextState journalNotice;

Q_SIGNALS:
    void itemsChanged();
    void selectionChanged();
    // The journal could not be written (once, until a write succeeds again);
    // every later change of the queue tries again.
    void journalFailed(const QString &reason);
    // A write worked again after journalFailed.
    void journalKeptAgain();

private:
    struct Item {
        quint64 id;
        QString text;
    };
    void removeItem(int position);
    void writeJournal();

    QList<Item> m_items;
    QList<quint64> m_selected;
    quint64 m_nextId = 1;
    QueueJournal *m_journal = nullptr;
    bool m_journalFailing = false;
};

} // namespace vantrel
