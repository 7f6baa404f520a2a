/*
 * Provides the failed-save box, a dialog set for running with no window, and the conversion of
 * classic "description|patterns" file filters into Qt's form. HeadlessDialogs sends every box
 * through printLine, which writes it as one line to the line sink if one is set and to stderr
 * otherwise. With no operator, every question is answered with Cancel or no file.
 */
#include "base/UserDialogs.h"

#include "base/InstallFolder.h"

#include <QStringList>
#include <cstdio>

namespace vantrel {

UserDialogs::~UserDialogs() = default;

QString saveFailedText(const QString &path, const QString &reason)
{
    // Four lines joined by CR LF: the heading, the file, the reason and the note that the old
    // contents remain. Headless, printLine shows them as " | ".
    return QStringLiteral("The file could not be saved:") + QStringLiteral("\r\n")
        + InstallFolder::display(path) + QStringLiteral("\r\n") + reason + QStringLiteral("\r\n")
        + QStringLiteral("The file keeps its previous contents.");
}

void showSaveFailed(UserDialogs &dialogs, const QString &path, const QString &reason)
{
    dialogs.message(MessageIcon::Exclamation, saveFailedTitle(), saveFailedText(path, reason));
}

void HeadlessDialogs::printLine(const QString &title, const QString &text, LogPriority priority) const
{
    // One line per box: the text's own line breaks are shown as " | ".
    QString flat = text;
    // CR LF is replaced first so that it becomes one separator, not two.
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
    flat.replace(QLatin1Char('\n'), QStringLiteral(" | "));
    flat.replace(QLatin1Char('\r'), QStringLiteral(" | "));
    // A text ending in a line break would leave trailing separators; "a\r\n" ends as just "a".
    while (flat.endsWith(QStringLiteral(" | ")))
        flat.chop(3);
    const QString line = title + QStringLiteral(": ") + flat;
    if (m_sink) {
        m_sink(line, priority);
        return;
    }
    // With no sink, the line goes to stderr in the local 8-bit encoding and is flushed at once.
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

namespace {
LogPriority priorityOf(MessageIcon icon)
{
    // Only Information is logged as Info; Exclamation and Critical are logged as Error.
    return icon == MessageIcon::Information ? LogPriority::Info : LogPriority::Error;
}
} // namespace

void HeadlessDialogs::message(MessageIcon icon, const QString &title, const QString &text)
{
    printLine(title, text, priorityOf(icon));
}

void HeadlessDialogs::notice(MessageIcon icon, const QString &title, const QString &text)
{
    printLine(title, text, priorityOf(icon));
}

bool HeadlessDialogs::confirm(const QString &title, const QString &text)
{
    // Nobody can press OK, so the answer is always false, and the line says so.
    printLine(title, text + QStringLiteral(" (no operator: Cancel)"), LogPriority::Info);
    return false;
}

std::optional<QString> HeadlessDialogs::input(const QString &title, const QString &prompt, const QString &)
{
    printLine(title, prompt + QStringLiteral(" (no operator: Cancel)"), LogPriority::Info);
    return std::nullopt;
}

std::optional<QString> HeadlessDialogs::passwordInput(const QString &title, const QString &prompt,
                                                      const QString &defaultAnswer)
{
    // Nothing is typed headless, so a password prompt behaves as input(): the prompt is printed
    // and nullopt returned. The default answer is never printed.
    return input(title, prompt, defaultAnswer);
}

QString HeadlessDialogs::openFileName(const QString &, const QString &, const QString &, int)
{
    return {};
}

QString HeadlessDialogs::saveFileName(const QString &, const QString &, const QString &, int)
{
    return {};
}

namespace {
// Qt takes the patterns from the last brackets of each entry, so an entry whose
// description does not end with its own patterns gets them appended.
QStringList qtFilterEntries(const QString &classicFilter)
{
    // Entries alternate description and patterns, so even indices are descriptions. value() gives
    // "" for a missing last pattern. "Pictures|*.png;*.jpg" becomes "Pictures (*.png *.jpg)",
    // while "All(*.*)|*.*" stays "All(*.*)".
    const QStringList parts = classicFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i < parts.size(); i += 2) {
        QString entry = parts.at(i).trimmed();
        const QString patterns = parts.value(i + 1).trimmed().replace(QLatin1Char(';'), QLatin1Char(' '));
        if (!patterns.isEmpty() && !entry.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
            entry += QStringLiteral(" (") + patterns + QLatin1Char(')');
        out << entry;
    }
    return out;
}
} // namespace

QString toQtFileFilter(const QString &classicFilter)
{
    return qtFilterEntries(classicFilter).join(QStringLiteral(";;"));
}

QString qtFilterEntry(const QString &classicFilter, int entry)
{
    // The entry is 1-based; value() gives "" for 0, a negative number or an entry past the end.
    return qtFilterEntries(classicFilter).value(entry - 1);
}

} // namespace vantrel
