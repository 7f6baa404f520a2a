#pragma once

#include "recipients/RecipientFormat.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <optional>

namespace vantrel {

// One of the visible lists of recipients and groups: lines in order, optionally
// kept sorted without regard to case, with the operator's selection.
class RecipientList final : public QObject {
    Q_OBJECT
public:
    explicit RecipientList(bool sorted = false, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(RecipientList)

    bool isSorted() const { return m_sorted; }
    // Several entries may be selected at once; otherwise at most one.
    bool isExtendedSelection() const { return m_extended; }
    void setExtendedSelection(bool extended);

    const QStringList &lines() const { return m_lines; }
    int count() const { return static_cast<int>(m_lines.size()); }
    QString at(int row) const { return m_lines.value(row); }
    // Each line as the sign it names (or none), read once per change of the lines.
    const QVector<RecipientEntry> &recipients() const;
    // Some line names a sign.
    bool hasSign() const;

    // Adds in sorted place or at the end; the selection stays on the same entries.
    // Entries that compare equal keep the order they came in.
    void append(const QString &line);
    void append(const QStringList &lines);
    void removeAt(int row);
    void clear();

    // Selection as the operator left it; rows in ascending order.
    QList<int> selectedRows() const;
    bool isSelected(int row) const { return m_selected.contains(row); }
    bool hasSelection() const { return !m_selected.isEmpty(); }
    void setSelectedRows(const QList<int> &rows);
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);

    // The entry an action uses: the current one (last clicked), provided any
    // entry is selected. With no current entry the first selected one serves.
    std::optional<int> usedRow() const;
    // Removing actions take the first selected entry in list order.
    bool removeFirstSelected();

Q_SIGNALS:
    void linesChanged();
    void selectionChanged();

private:
    int insertionRow(const QString &line) const;
    void insertRow(int row, const QString &line);
    void mergeIn(const QStringList &lines);

    bool m_sorted;
    mutable QVector<RecipientEntry> m_recipients;
    mutable bool m_recipientsRead = false;
    bool m_extended = false;
    QStringList m_lines;
    QSet<int> m_selected;
    int m_current = -1;
};

} // namespace vantrel
