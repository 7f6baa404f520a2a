/*
 * Implements the dialog interface for runs with no operator. Every message and question is printed
 * as one line on stderr. Questions always answer Cancel, and file pickers return an empty path.
 * Also converts "name|pattern|…" filter strings into Qt's ";;" form.
 */
#include "shell/UserDialogs.h"

#include <QStringList>

#include <cstdio>

namespace vantrel {

UserDialogs::~UserDialogs() = default;

namespace {
void printLine(const QString &title, const QString &text)
{
    // One line per box: the text's own line breaks are shown as " | ".
    QString flat = text;
    // CRLF is replaced first, so it becomes one separator rather than two.
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
    flat.replace(QLatin1Char('\n'), QStringLiteral(" | "));
    flat.replace(QLatin1Char('\r'), QStringLiteral(" | "));
    // Trailing line breaks would otherwise leave dangling " | " at the end of the printed line.
    while (flat.endsWith(QStringLiteral(" | ")))
        flat.chop(3);
    const QByteArray line = (title + QStringLiteral(": ") + flat + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    // Flushed at once, so each line appears even if the process ends right after.
    std::fflush(stderr);
}
} // namespace

void HeadlessDialogs::message(MessageIcon, const QString &title, const QString &text)
{
    printLine(title, text);
}

bool HeadlessDialogs::confirm(const QString &title, const QString &text)
{
    printLine(title, text + QStringLiteral(" (no operator: Cancel)"));
    // Callers get the same result as an operator pressing Cancel.
    return false;
}

std::optional<QString> HeadlessDialogs::input(const QString &title, const QString &prompt,
                                              const QString &)
{
    printLine(title, prompt + QStringLiteral(" (no operator: Cancel)"));
    return std::nullopt;
}

QString HeadlessDialogs::openFileName(const QString &, const QString &, const QString &)
{
    return {};
}

QString HeadlessDialogs::saveFileName(const QString &, const QString &, const QString &)
{
    return {};
}

QString toQtFileFilter(const QString &classicFilter)
{
    const QStringList parts = classicFilter.split(QLatin1Char('|'));
    QStringList out;
    // Only the even parts (the display names) are kept. For example, "Text files
    // (*.txt)|*.txt|All(*.*)|*.*" becomes "Text files (*.txt);;All(*.*)", and trimming drops the
    // leading space of " All(*.*)".
    for (int i = 0; i < parts.size(); i += 2)
        out << parts.at(i).trimmed();
    return out.join(QStringLiteral(";;"));
}

} // namespace vantrel
