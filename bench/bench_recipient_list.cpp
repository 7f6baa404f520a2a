// Cost of loading a large recipient file into a sorted list: the whole file
// at once, against the same entries added one at a time.
// Usage: bench_recipient_list [entries]   (default 50000)
#include "recipients/RecipientList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>
#include <cstdlib>

namespace {

QStringList entries(int count)
{
    QRandomGenerator random(7);
    QStringList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const quint32 n = random.bounded(1000000u);
        out << QStringLiteral("#Sign %1;10.%2.%3.%4*").arg(n).arg(n % 256).arg((n / 256) % 256).arg(i % 256);
    }
    return out;
}

double milliseconds(const QStringList &lines, bool oneByOne)
{
    vantrel::RecipientList list(true);
    QElapsedTimer timer;
    timer.start();
    if (oneByOne) {
        for (const QString &line : lines)
            list.append(line);
    } else {
        list.append(lines);
    }
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (list.count() != lines.size())
        std::fprintf(stderr, "list holds %d of %lld entries\n", list.count(),
                     static_cast<long long>(lines.size()));
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 50000;
    const QStringList lines = entries(count);
    std::printf("entries: %d\n", count);
    std::printf("whole file at once: %.1f ms\n", milliseconds(lines, false));
    std::printf("one entry at a time: %.1f ms\n", milliseconds(lines, true));
    return 0;
}
