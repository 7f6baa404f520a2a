/*
 * Turns libFuzzer's raw bytes into Qt strings one byte per character, aborts when a promise
 * breaks, tells whether a character is showable, and creates an application object once per run if
 * none exists yet.
 */
#include "FuzzSupport.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace vantrel::fuzz {

QString latin1(const uint8_t *data, size_t size)
{
    return QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

void expect(bool holds, const char *promise, const QString &detail)
{
    if (holds)
        return;
    std::fprintf(stderr, "broken: %s\n", promise);
    // The detail is cut to its first 2000 characters so a large input does not flood the report.
    if (!detail.isEmpty())
        std::fprintf(stderr, "seen: %s\n", qPrintable(detail.left(2000)));
    std::abort();
}

bool showable(QChar c)
{
    const char16_t code = c.unicode();
    // Code 127 counts as showable here, while a tab (9) does not.
    return code == '\r' || code == '\n' || (code >= 32 && code <= 127);
}

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "vantrel-fuzz";
    static char *argv[] = { name, nullptr };
    // Lives for the whole run: libFuzzer ends the process without unwinding.
    new QCoreApplication(argc, argv);
}

} // namespace vantrel::fuzz
