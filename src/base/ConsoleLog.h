#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace vantrel {

// How much a console line matters, in sd-daemon's (syslog's) numbers.
enum class LogPriority : int { Error = 3, Info = 6, Debug = 7 };

// The console of an unattended run: standard error, one line per notice.
// Under systemd (JOURNAL_STREAM set) each line carries its priority as an
// sd-daemon "<N>" prefix, so the journal files errors as errors and
// `journalctl -p err` finds them; elsewhere each line starts with its time.
class ConsoleLog final {
public:
    // Journal form when the environment says stderr is the journal.
    ConsoleLog();
    explicit ConsoleLog(bool journal)
        : m_journal(journal)
    {
    }

    // The bytes of one line, its end included.
    QByteArray format(const QString &line, LogPriority priority, const QDateTime &now) const;
    void write(const QString &line, LogPriority priority, const QDateTime &now) const;

    // The first `length` characters of a text from outside (an alert, a sign's
    // reply) in double quotes, control characters as \r, \n or \xNN, "..."
    // after the quote when it was cut: one line whatever the text held.
    static QString quoted(const QString &text, int length = 60);

private:
    bool m_journal;
};

} // namespace vantrel

Q_DECLARE_METATYPE(vantrel::LogPriority)
