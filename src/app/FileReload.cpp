/*
 * Rereads the automatic group, the recipient and group lists and three settings files while the
 * relay runs, without restarting it. A request made during a delivery only sets a pending flag. A
 * status change then queues a call that reloads once no delivery is under way. Each list is
 * emptied and refilled through Core's recipient loaders. A change is judged by comparing the
 * list's lines before and after the refill, and the settings texts against the copies held in
 * m_settingsRead. The result is one status line, an error line for unreadable files, and the
 * reloaded signal.
 */
#include "app/FileReload.h"

#include "app/Core.h"
#include "app/DataFiles.h"
#include "base/TextFile.h"

#include <QHostAddress>
#include <QSet>
#include <QSignalBlocker>

namespace vantrel {

namespace {

QString fileName(int number)
{
    return QString::fromLatin1(DataFiles::file(number).relativePath);
}

// "added a, b; removed c" between two lists of signs, in their order.
QString difference(const QStringList &before, const QStringList &after)
{
    // Both tests use sets, so order and repeats are ignored. Before "a, b, c" and after "b, d"
    // give "added d; removed a, c".
    const QSet<QString> was(before.cbegin(), before.cend());
    const QSet<QString> is(after.cbegin(), after.cend());
    QStringList added;
    QStringList removed;
    for (const QString &sign : after) {
        if (!was.contains(sign))
            added.append(sign);
    }
    for (const QString &sign : before) {
        if (!is.contains(sign))
            removed.append(sign);
    }
    QStringList parts;
    if (!added.isEmpty())
        parts.append(QStringLiteral("added ") + added.join(QStringLiteral(", ")));
    if (!removed.isEmpty())
        parts.append(QStringLiteral("removed ") + removed.join(QStringLiteral(", ")));
    // Reached when the two lists hold the same signs and the caller still saw different lines, for
    // example when the order changed.
    if (parts.isEmpty())
        parts.append(QStringLiteral("the same signs in another order or form"));
    return parts.join(QStringLiteral("; "));
}

// The lists a loader fills are emptied first (a loader adds to them), without
// a word to their watchers: an empty group for a moment is no news, while
// queued alerts would take it as "no sign to send to".
void emptyQuietly(const QList<RecipientList *> &lists, const QString &text)
{
    QStringList entries = RecipientLines::split(text);
    entries.removeAll(QString());
    for (RecipientList *list : lists) {
        // Signals are blocked only when the new text has at least one entry. A file that empties
        // the list clears it loudly, because that empty list is real news.
        const QSignalBlocker quiet(entries.isEmpty() ? nullptr : list);
        list->clear();
    }
}

} // namespace

FileReload::FileReload(Core &core, QObject *parent)
    : QObject(parent)
    , m_core(core)
{
    connect(&core.relayStatus(), &RelayStatus::changed, this, &FileReload::handleStatusChanged);
    connect(&core.automaticList, &RecipientList::linesChanged, this, &FileReload::reportAddressProblems);
    // What the start read is what a reload compares with.
    connect(&core, &Core::relayReady, this, [this] {
        // A settings file that cannot be read is kept as an empty text, so a later readable file
        // with content counts as changed.
        for (const int number :
             { static_cast<int>(DataFiles::Settings), static_cast<int>(DataFiles::DurationSettings),
               static_cast<int>(DataFiles::EmailSettings) })
            m_settingsRead.insert(
                number, TextFile::readWhole(DataFiles::path(m_core.folder(), number)).value_or(QString()));
    });
}

void FileReload::request()
{
    // Only the first request during a delivery writes the status line. Later ones find m_pending
    // already set and add nothing.
    if (m_core.relayStatus().isDelivering()) {
        if (!m_pending)
            m_core.reportStatusLine(
                QStringLiteral("Reload asked for (SIGHUP): the files are read again once the "
                               "delivery under way has ended."));
        m_pending = true;
        return;
    }
    reload();
}

void FileReload::handleStatusChanged()
{
    // Not from inside the end of the delivery that ended: once it has run its course.
    if (m_pending && !m_core.relayStatus().isDelivering())
        QMetaObject::invokeMethod(this, &FileReload::reloadIfIdle, Qt::QueuedConnection);
}

void FileReload::reloadIfIdle()
{
    // Checked again because the state may have changed between queuing this call and running it:
    // another delivery may have started, or a reload may already have cleared the flag.
    if (m_pending && !m_core.relayStatus().isDelivering())
        reload();
}

QStringList FileReload::groupSigns() const
{
    QStringList signs;
    for (const SignTile &tile : m_core.relayStatus().signBoard().tiles())
        signs.append(tile.description.isEmpty()
                         ? tile.address
                         : tile.address + QStringLiteral(" (") + tile.description + QLatin1Char(')'));
    return signs;
}

void FileReload::reload()
{
    // Cleared first, so a request that arrives while this reload runs is handled as a new one.
    m_pending = false;
    const InstallFolder &folder = m_core.folder();
    QStringList changes;
    QStringList unreadable;
    // A file that cannot be read leaves what it feeds as it was.
    const auto read = [&](int number) -> std::optional<QString> {
        std::optional<QString> text = TextFile::readWhole(DataFiles::path(folder, number));
        if (!text)
            unreadable.append(fileName(number));
        return text;
    };

    if (const auto text = read(DataFiles::Automatic)) {
        // Both snapshots are taken before the list is emptied: the lines decide whether anything
        // changed, and the signs feed difference().
        const QStringList lines = m_core.automaticList.lines();
        const QStringList before = groupSigns();
        emptyQuietly({ &m_core.automaticList }, *text);
        m_core.recipients.fillAutomaticList(*text);
        // The sign board's tiles are read again after the refill, so the line gives the new group
        // size and the signs added or removed.
        if (m_core.automaticList.lines() != lines)
            changes.append(
                fileName(DataFiles::Automatic)
                + QStringLiteral(": automatic group of %1 sign(s), ").arg(m_core.relayStatus().groupSize())
                + difference(before, groupSigns()) + QLatin1Char('.'));
    }
    for (const int number :
         { static_cast<int>(DataFiles::Recipients), static_cast<int>(DataFiles::Groups) }) {
        const auto text = read(number);
        if (!text)
            continue;
        RecipientList &list
            = number == DataFiles::Recipients ? m_core.recipientEditList : m_core.groupEditList;
        const QStringList lines = list.lines();
        if (number == DataFiles::Recipients) {
            emptyQuietly({ &m_core.recipientEditList }, *text);
            m_core.recipients.fillRecipientLists(*text);
        } else {
            // Groups fill two lists, the edit list and the pick list, and both are emptied. Only
            // the edit list's lines decide whether a change is reported.
            emptyQuietly({ &m_core.groupEditList, &m_core.groupPickList }, *text);
            m_core.recipients.fillGroupLists(*text);
        }
        if (list.lines() != lines)
            changes.append(fileName(number) + QStringLiteral(": %1 line(s) now.").arg(list.count()));
    }
    // A settings file counts as changed when it differs from what the start
    // (or the last reload) read.
    const auto changed = [&](int number) -> std::optional<QString> {
        std::optional<QString> text = read(number);
        // No stored copy counts as changed. A changed text is stored at once, so the next reload
        // compares with this one and does not report it again.
        if (!text || (m_settingsRead.contains(number) && m_settingsRead.value(number) == *text))
            return std::nullopt;
        m_settingsRead.insert(number, *text);
        return text;
    };
    if (const auto text = changed(DataFiles::DurationSettings)) {
        m_core.durationSettings.fileText.setText(*text);
        m_core.durationSettings.read(*text);
        m_core.signClockUpdate.takeStartSettings();
        changes.append(fileName(DataFiles::DurationSettings)
                       + QStringLiteral(": the Scheduler settings apply now."));
    }
    if (const auto text = changed(DataFiles::EmailSettings)) {
        m_core.emailSettings.read(*text);
        changes.append(fileName(DataFiles::EmailSettings)
                       + QStringLiteral(": the e-mail, WAV and FTP settings apply now."));
    }
    // Reopening the receive port could cut an alert in half: the port waits for a restart.
    if (changed(DataFiles::Settings))
        changes.append(
            fileName(DataFiles::Settings)
            + QStringLiteral(": changed; the receive port settings take effect at the next start."));

    QString line = QStringLiteral("Files read again (SIGHUP): ");
    // The line is written even when nothing changed, so every reload leaves a trace.
    line += changes.isEmpty() ? QStringLiteral("nothing changed.") : changes.join(QLatin1Char(' '));
    m_core.reportStatusLine(line);
    if (!unreadable.isEmpty())
        m_core.reportFailure(
            QStringLiteral("**ERROR-Files that could not be read again were left as they were: ")
            + unreadable.join(QStringLiteral(", ")) + QLatin1Char('.'));
    // Emitted after the status and error lines, with one entry for each changed file.
    Q_EMIT reloaded(changes);
}

void FileReload::reportAddressProblems()
{
    // Said once per load of the group, not at every line a load adds.
    QSet<QString> refused;
    for (const SignTile &tile : m_core.relayStatus().signBoard().tiles()) {
        QHostAddress address;
        // The address must parse as a literal IPv4 address. Names and IPv6 literals both fail and
        // the sign is named in an error line.
        if (address.setAddress(tile.address) && address.protocol() == QAbstractSocket::IPv4Protocol)
            continue;
        refused.insert(tile.address);
        if (m_refused.contains(tile.address))
            continue;
        m_core.reportFailure(
            QStringLiteral("**ERROR-%1: sign \"%2\" has \"%3\", which is no IPv4 address: use an "
                           "IPv4 address; host names are not looked up, so this sign gets no alert.")
                .arg(fileName(DataFiles::Automatic), tile.description, tile.address));
    }
}

} // namespace vantrel
