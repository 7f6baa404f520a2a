// Cost of reading a settings file whose text runs long: a run of "*" (empty
// tokens, each looked at for every key) and a run of unknown tokens, at
// growing sizes. Reading must grow with the text, not with its square.
// Usage: bench_settings_text [largest-kilobytes]   (default 256)
#include "base/SettingsText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

namespace {

const QStringList &keys()
{
    static const QStringList k { QStringLiteral("AutoOpenCommPort1"), QStringLiteral("DefaultCommPort"),
                                 QStringLiteral("Master"), QStringLiteral("FtpPW"),
                                 QStringLiteral("FtpUser") };
    return k;
}

double milliseconds(const QString &text)
{
    QElapsedTimer timer;
    timer.start();
    const QStringList tokens = vantrel::tokenizeSettings(text, keys());
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (tokens.size() != keys().size())
        std::fprintf(stderr, "%lld tokens for %lld keys\n", static_cast<long long>(tokens.size()),
                     static_cast<long long>(keys().size()));
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int largest = argc > 1 ? std::atoi(argv[1]) : 256;
    std::printf("%8s %14s %16s\n", "KB", "stars ms", "unknown ms");
    for (int kb = 16; kb <= largest; kb *= 2) {
        const int size = kb * 1024;
        const QString stars = QString(size, QLatin1Char('*')) + QStringLiteral("Master= True*");
        QString unknown;
        unknown.reserve(size + 16);
        while (unknown.size() < size)
            unknown += QStringLiteral("x;1*\r\n");
        unknown += QStringLiteral("Master= True*");
        std::printf("%8d %14.2f %16.2f\n", kb, milliseconds(stars), milliseconds(unknown));
    }
    std::printf("target: time grows about linearly (doubling the text about doubles the time)\n");
    return 0;
}
