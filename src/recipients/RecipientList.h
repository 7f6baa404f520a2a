#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

namespace vantrel {

// One of the visible lists of recipients and groups: lines in order, optionally
// kept sorted without regard to case, with the operator's selection.
class RecipientList final : public QObject
{
    Q_OBJECT
public:
    explicit RecipientList(bool sorted = false, QObject *parent = nullptr);

    bool isSorted() const { return m_sorted; }
    const QStringList &lines() const { return m_lines; }
    int count() const { return static_cast<int>(m_lines.size()); }
    QString at(int row) const { return m_lines.value(row); }

    void append(const QString &line);
    void removeAt(int row);
    void clear();

    // Selection as the operator left it; rows in ascending order.
    QList<int> selectedRows() const;
    bool isSelected(int row) const { return m_selected.contains(row); }
    void setSelectedRows(const QList<int> &rows);
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);

Q_SIGNALS:
    void linesChanged();
    void selectionChanged();

private:
    bool m_sorted;
    QStringList m_lines;
    QSet<int> m_selected;
    int m_current = -1;
};

} // namespace vantrel
