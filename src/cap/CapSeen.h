#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace vantrel {

// The keys of the alerts already taken, newest last, kept in a small file so
// an alert sent again after a restart is still known. Bounded: the oldest go.
class CapSeen final {
public:
    static constexpr int Kept = 2000;

    explicit CapSeen(const QString &path);

    // Reads the file; a missing one is an empty list.
    void load();
    bool contains(const QString &key) const { return m_keys.contains(key); }
    // False when the file could not be written (the key is remembered for this run).
    bool add(const QString &key);
    int count() const { return static_cast<int>(m_order.size()); }
    QString path() const { return m_path; }

private:
    static QString line(const QString &key);

    QString m_path;
    int m_linesInFile = 0;
    bool m_rewrite = false;
    QStringList m_order;
    QSet<QString> m_keys;
};

} // namespace vantrel
