/*
 * Holds the delivery queue in memory and mirrors each change to a QueueJournal before announcing
 * it. Items are tracked by id, not by row, so the selection and the item in process both survive
 * removals of other items. writeJournal() switches a failing state on and off, and it signals only
 * when that state changes. takeHead() copies the head into process without removing it, and
 * finishItemInProcess() later removes that copy's id.
 */
#include "queue/IncomingBuffer.h"

#include "base/InstallFolder.h"
#include "queue/QueueJournal.h"

#include <algorithm>

namespace vantrel {

IncomingBuffer::IncomingBuffer(QObject *parent)
    : QObject(parent)
{
    connect(&deleteAction, &ActionState::triggered, this, &IncomingBuffer::deleteSelected);
    connect(&clearProcessAction, &ActionState::triggered, this, &IncomingBuffer::clearItemInProcess);
    journalNotice.setVisible(false);
}

QString IncomingBuffer::journalFailedText(const QString &reason)
{
    return QStringLiteral("The queue cannot be kept on disk: ") + reason
        + QStringLiteral(". Queued alerts are lost if the program ends now.");
}

void IncomingBuffer::setJournal(QueueJournal *journal)
{
    m_journal = journal;
}

int IncomingBuffer::restore(QString *readError)
{
    // Without a journal nothing is restored, and readError is left untouched.
    if (!m_journal)
        return 0;
    const QList<QueueItem> found = m_journal->readItems();
    if (readError)
        *readError = m_journal->errorString();
    for (QueueItem item : found) {
        // Still told apart as restored; what it was stays beside it.
        item.restoredFrom = item.firstOrigin();
        item.origin = QueueItem::Origin::Restored;
        // Each restored item gets a fresh identity from this run's counter.
        item.id = QueueItem::nextId();
        m_items.append(std::move(item));
    }
    // The room is made now, while the disk has it, and a file of the earlier
    // form takes this one.
    writeJournal();
    if (!found.isEmpty())
        Q_EMIT itemsChanged();
    return static_cast<int>(found.size());
}

void IncomingBuffer::writeJournal()
{
    if (!m_journal)
        return;
    if (m_journal->writeItems(m_items)) {
        // A success matters only when it ends a failure: the notice is then hidden and
        // journalKeptAgain() is raised once.
        if (!m_journalFailing)
            return;
        m_journalFailing = false;
        journalNotice.clear();
        journalNotice.setVisible(false);
        Q_EMIT journalKeptAgain();
        return;
    }
    // Only the first of a series of failed writes is reported; later failures stay silent until a
    // write succeeds.
    if (m_journalFailing)
        return;
    m_journalFailing = true;
    const QString reason
        = InstallFolder::display(m_journal->path()) + QStringLiteral(": ") + m_journal->errorString();
    journalNotice.set(journalFailedText(reason), StatusColor::Red);
    journalNotice.setVisible(true);
    Q_EMIT journalFailed(reason);
}

QStringList IncomingBuffer::items() const
{
    QStringList texts;
    texts.reserve(m_items.size());
    for (const QueueItem &item : m_items)
        texts.append(item.command);
    return texts;
}

bool IncomingBuffer::contains(quint64 id) const
{
    return std::any_of(m_items.cbegin(), m_items.cend(),
                       [id](const QueueItem &item) { return item.id == id; });
}

void IncomingBuffer::append(QueueItem item)
{
    if (item.id == 0)
        item.id = QueueItem::nextId();
    m_items.append(std::move(item));
    writeJournal();
    // This signal follows journalFailed() when this very append was the first to fail.
    if (m_journalFailing)
        Q_EMIT keptInMemoryOnly(m_items.constLast());
    Q_EMIT itemsChanged();
}

const QueueItem &IncomingBuffer::takeHead()
{
    showCount();
    // The head stays queued; the caller gets a copy that lasts until the next take or finish.
    m_inProcess = headItem();
    itemInProcess.setText(m_inProcess.command);
    return m_inProcess;
}

void IncomingBuffer::clearItemInProcess()
{
    // Only the text goes; the id stays, so finishItemInProcess() still removes the item.
    m_inProcess.command.clear();
    itemInProcess.setText(QString());
    Q_EMIT itemInProcessCleared();
}

void IncomingBuffer::finishItemInProcess()
{
    const quint64 id = m_inProcess.id;
    m_inProcess = QueueItem();
    itemInProcess.setText(QString());
    // If the operator has already deleted the item, or the queue was empty when the item was taken
    // (id 0), removeId() finds nothing.
    removeId(id);
    showCount();
}

void IncomingBuffer::removeItem(int position)
{
    // The position must be valid; removeAt() and removeId() check it before calling.
    const quint64 id = m_items.at(position).id;
    m_items.removeAt(position);
    writeJournal();
    // The removed id is pruned from the selection so that selectedRows() never names a vanished
    // item.
    if (m_selected.removeAll(id) > 0)
        Q_EMIT selectionChanged();
    Q_EMIT itemsChanged();
}

void IncomingBuffer::removeAt(int position)
{
    if (position < 0 || position >= m_items.size())
        return;
    removeItem(position);
}

bool IncomingBuffer::removeId(quint64 id)
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == id) {
            removeItem(i);
            return true;
        }
    }
    return false;
}

void IncomingBuffer::clear()
{
    m_items.clear();
    m_selected.clear();
    writeJournal();
    Q_EMIT itemsChanged();
}

QList<int> IncomingBuffer::selectedRows() const
{
    QList<int> rows;
    for (int i = 0; i < m_items.size(); ++i) {
        // Rows come out in queue order. With the item selected at row 3, removing row 0 makes this
        // report row 2.
        if (m_selected.contains(m_items.at(i).id))
            rows.append(i);
    }
    return rows;
}

void IncomingBuffer::setSelectedRows(const QList<int> &rows)
{
    QList<quint64> selected;
    for (const int row : rows) {
        if (row >= 0 && row < m_items.size())
            selected.append(m_items.at(row).id);
    }
    // An unchanged selection emits nothing; out-of-range rows were dropped above.
    if (selected == m_selected)
        return;
    m_selected = selected;
    Q_EMIT selectionChanged();
}

void IncomingBuffer::deleteSelected()
{
    const QList<int> rows = selectedRows();
    // Only the first selected item goes, even when several rows are selected.
    if (!rows.isEmpty())
        removeItem(rows.first());
}

} // namespace vantrel
