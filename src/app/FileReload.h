#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vantrel {

class Core;

// What SIGHUP asks of a running relay: the automatic group, the recipient and
// group lists and the settings files read again, between deliveries (a
// delivery under way keeps the group it started with), and a line that says
// what changed. It also says, whenever the group is loaded, which of its
// signs name no IPv4 address: those are never looked up as host names.
class FileReload final : public QObject {
    Q_OBJECT
public:
    explicit FileReload(Core &core, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(FileReload)

    // Reads the files now, or once the delivery under way has ended.
    void request();
    bool isPending() const { return m_pending; }

Q_SIGNALS:
    // The files were read again; one line per file that changed.
    void reloaded(const QStringList &changes);

private:
    void handleStatusChanged();
    void reloadIfIdle();
    void reload();
    void reportAddressProblems();
    // The sign lines of the automatic group, as "address (description)".
    QStringList groupSigns() const;

    Core &m_core;
    bool m_pending = false;
    // The settings files as last read, by file number.
    QHash<int, QString> m_settingsRead;
    // Group addresses already said to be no IPv4 address.
    QSet<QString> m_refused;
};

} // namespace vantrel
