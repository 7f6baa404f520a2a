#include "recipients/RecipientList.h"

#include <algorithm>

namespace vantrel {

RecipientList::RecipientList(bool sorted, QObject *parent)
    : QObject(parent)
    , m_sorted(sorted)
{
}

void RecipientList::append(const QString &line)
{
    if (m_sorted) {
        const auto it = std::upper_bound(m_lines.begin(), m_lines.end(), line,
                                         [](const QString &a, const QString &b) {
                                             return a.compare(b, Qt::CaseInsensitive) < 0;
                                         });
        m_lines.insert(it, line);
    } else {
        m_lines.append(line);
    }
    m_selected.clear();
    m_current = -1;
    Q_EMIT linesChanged();
}

void RecipientList::removeAt(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    m_lines.removeAt(row);
    m_selected.clear();
    m_current = -1;
    Q_EMIT linesChanged();
}

void RecipientList::clear()
{
    m_lines.clear();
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
    }
    if (selected == m_selected)
        return;
    m_selected = selected;
    Q_EMIT selectionChanged();
}

void RecipientList::setCurrentRow(int row)
{
    m_current = (row >= 0 && row < m_lines.size()) ? row : -1;
}

} // namespace vantrel
