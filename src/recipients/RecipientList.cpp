/*
 * Keeps a list's lines together with a selection set and a current row. Both stay on the same
 * entries as rows are inserted, merged or removed. A sorted list places each line by a
 * case-insensitive comparison that keeps equal entries in arrival order, and a whole batch is
 * merged in one pass. Each public change to the lines emits linesChanged, whose first slot drops
 * the cached parse that recipients() rebuilds on its next call.
 */
#include "recipients/RecipientList.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace vantrel {

namespace {

bool sortsBefore(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

} // namespace

RecipientList::RecipientList(bool sorted, QObject *parent)
    : QObject(parent)
    , m_sorted(sorted)
{
    // First of the slots on the signal, so every other one reads the new lines.
    connect(this, &RecipientList::linesChanged, this, [this] { m_recipientsRead = false; });
}

const QVector<RecipientEntry> &RecipientList::recipients() const
{
    // The cache is mutable so that a const reader can fill it, and it stays valid until the next
    // linesChanged.
    if (!m_recipientsRead) {
        m_recipients = RecipientLines::parse(m_lines);
        m_recipientsRead = true;
    }
    return m_recipients;
}

bool RecipientList::hasSign() const
{
    const QVector<RecipientEntry> &entries = recipients();
    return std::any_of(entries.cbegin(), entries.cend(),
                       [](const RecipientEntry &e) { return e.has_value(); });
}

void RecipientList::setExtendedSelection(bool extended)
{
    m_extended = extended;
    // Leaving extended mode keeps only the lowest selected row.
    if (!extended && m_selected.size() > 1)
        setSelectedRows({ selectedRows().constFirst() });
}

int RecipientList::insertionRow(const QString &line) const
{
    if (!m_sorted)
        return count();
    // After equal entries, so entries that compare equal keep the order they came in.
    const auto it = std::upper_bound(m_lines.begin(), m_lines.end(), line, sortsBefore);
    return static_cast<int>(it - m_lines.begin());
}

void RecipientList::insertRow(int row, const QString &line)
{
    // Emits nothing; callers do. Selected rows and the current row at or after the insertion point
    // move down by one.
    m_lines.insert(row, line);
    QSet<int> shifted;
    for (int selected : std::as_const(m_selected))
        shifted.insert(selected >= row ? selected + 1 : selected);
    m_selected = shifted;
    if (m_current >= row)
        ++m_current;
}

void RecipientList::append(const QString &line)
{
    insertRow(insertionRow(line), line);
    Q_EMIT linesChanged();
}

void RecipientList::append(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    if (m_sorted)
        mergeIn(lines);
    else
        m_lines += lines; // the selection is all before the new rows
    Q_EMIT linesChanged();
}

void RecipientList::mergeIn(const QStringList &lines)
{
    // A whole file at once: the newcomers are sorted among themselves and then
    // merged in, both stable, with the entries already there first among equals.
    // That is the order one insertion after another leaves, without shifting
    // the list once per entry.
    const qsizetype old = m_lines.size();
    const auto lineAt
        = [&](qsizetype i) -> const QString & { return i < old ? m_lines.at(i) : lines.at(i - old); };
    const auto before = [&](qsizetype a, qsizetype b) { return sortsBefore(lineAt(a), lineAt(b)); };
    std::vector<qsizetype> order(static_cast<size_t>(old + lines.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Only the new part needs sorting, since the old part is already in order, as inplace_merge
    // requires. Old "b","d" and new "C","a" give order 3,0,2,1 (a, b, C, d), so rowOfOld is 1,3
    // and a selected row 0 becomes row 1.
    std::stable_sort(order.begin() + old, order.end(), before);
    std::inplace_merge(order.begin(), order.begin() + old, order.end(), before);

    QStringList merged;
    merged.reserve(static_cast<qsizetype>(order.size()));
    std::vector<int> rowOfOld(static_cast<size_t>(old));
    for (size_t row = 0; row < order.size(); ++row) {
        const qsizetype from = order[row];
        merged.append(lineAt(from));
        // Only old rows need a mapping, because the selection and current row can refer only to
        // them.
        if (from < old)
            rowOfOld[static_cast<size_t>(from)] = static_cast<int>(row);
    }
    QSet<int> selected;
    for (int row : std::as_const(m_selected))
        selected.insert(rowOfOld[static_cast<size_t>(row)]);
    m_selected = selected;
    if (m_current >= 0)
        m_current = rowOfOld[static_cast<size_t>(m_current)];
    m_lines = std::move(merged);
}

void RecipientList::removeAt(int row)
{
    // An out-of-range row is ignored and no signal is emitted.
    if (row < 0 || row >= m_lines.size())
        return;
    m_lines.removeAt(row);
    QSet<int> shifted;
    for (int selected : std::as_const(m_selected)) {
        if (selected != row)
            shifted.insert(selected > row ? selected - 1 : selected);
    }
    m_selected = shifted;
    // A removed current row is forgotten rather than moved to a neighbour.
    if (m_current == row)
        m_current = -1;
    else if (m_current > row)
        --m_current;
    Q_EMIT linesChanged();
}

void RecipientList::clear()
{
    m_lines.clear();
    // The selection is emptied without selectionChanged; only linesChanged is emitted.
    m_selected.clear();
    m_current = -1;
    Q_EMIT linesChanged();
}

QList<int> RecipientList::selectedRows() const
{
    QList<int> rows(m_selected.begin(), m_selected.end());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void RecipientList::setSelectedRows(const QList<int> &rows)
{
    QSet<int> selected;
    for (int row : rows) {
        if (row >= 0 && row < m_lines.size())
            selected.insert(row);
        // Outside extended mode the first in-range row wins and the rest are ignored; out-of-range
        // rows never count.
        if (!m_extended && !selected.isEmpty())
            break;
    }
    // Setting the same selection again emits nothing.
    if (selected == m_selected)
        return;
    m_selected = selected;
    Q_EMIT selectionChanged();
}

void RecipientList::setCurrentRow(int row)
{
    // An out-of-range row clears the current row, and no signal is emitted.
    m_current = (row >= 0 && row < m_lines.size()) ? row : -1;
}

std::optional<int> RecipientList::usedRow() const
{
    if (m_selected.isEmpty())
        return std::nullopt;
    // The current row is returned even when it is not itself among the selected rows.
    if (m_current >= 0)
        return m_current;
    return selectedRows().constFirst();
}

bool RecipientList::removeFirstSelected()
{
    if (m_selected.isEmpty())
        return false;
    removeAt(selectedRows().constFirst());
    return true;
}

} // namespace vantrel
