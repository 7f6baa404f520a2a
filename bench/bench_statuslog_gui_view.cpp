// Cost of adding lines to a status log shown in its widget (and in a second
// view), from empty up to about 4 MB, and of one save of a 4 MB log.
#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "base/UserDialogs.h"
#include "logs/Logs.h"
#include "ui/LogTextView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <cstdio>

using namespace vantrel;

namespace {

constexpr int LineCount = 20000;
constexpr int Batch = 500;

QString lineFor(int i)
{
    // About 200 bytes: 20,000 of them make a 4 MB log.
    return QStringLiteral("03/07/2026 09:30:%1 - 10.0.0.%2 - ")
               .arg(i % 60, 2, 10, QLatin1Char('0'))
               .arg(i % 250)
        + QString(160, QLatin1Char('A' + i % 26));
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/MV"));
    ManualClock clock;
    HeadlessDialogs dialogs;
    InstallFolder folder(dir.path());
    Logs logs(clock, folder, dialogs);

    QPlainTextEdit view;
    QPlainTextEdit secondView;
    LogTextView::bind(&view, &logs.autoStatus);
    LogTextView::bind(&secondView, &logs.autoStatusSecondView);
    view.resize(800, 400);
    secondView.resize(800, 400);
    view.show();
    secondView.show();
    QApplication::processEvents();

    QList<double> perLineUs;
    QElapsedTimer timer;
    for (int start = 0; start < LineCount; start += Batch) {
        timer.start();
        for (int i = start; i < start + Batch; ++i) {
            // A delivery adds session lines (copied to the second view) and state lines.
            if (i % 3 == 2)
                logs.autoStatus.addStateLine(lineFor(i));
            else
                logs.autoStatus.addSessionLine(lineFor(i));
        }
        // Let the views paint, as they would between deliveries.
        QApplication::processEvents();
        perLineUs << timer.nsecsElapsed() / 1000.0 / Batch;
    }
    const double first = perLineUs.constFirst();
    const double last = perLineUs.constLast();
    std::printf("log size after %d lines: %lld bytes\n", LineCount,
                static_cast<long long>(logs.autoStatus.size()));
    std::printf("cost per line, first %d lines: %.1f us\n", Batch, first);
    std::printf("cost per line, last %d lines:  %.1f us\n", Batch, last);
    std::printf("end / start: %.2f (target: within 2)\n", last / first);

    // The log alone, with no widget: the model's own share of the cost.
    StatusLog bare;
    QList<double> bareUs;
    for (int start = 0; start < LineCount; start += Batch) {
        timer.start();
        for (int i = start; i < start + Batch; ++i)
            bare.addSessionLine(lineFor(i));
        bareUs << timer.nsecsElapsed() / 1000.0 / Batch;
    }
    std::printf("log alone, cost per line first / last %d lines: %.2f / %.2f us\n", Batch,
                bareUs.constFirst(), bareUs.constLast());

    const bool viewsMatch
        = view.toPlainText() == logs.autoStatus.text().replace(QLatin1String("\r\n"), QLatin1String("\n"))
        && secondView.toPlainText()
            == logs.autoStatusSecondView.text().replace(QLatin1String("\r\n"), QLatin1String("\n"));
    std::printf("widgets hold the whole log: %s\n", viewsMatch ? "yes" : "NO");

    timer.start();
    logs.saveAutoLog();
    std::printf("one save of the %lld-byte log: %.1f ms\n", static_cast<long long>(logs.autoStatus.size()),
                timer.nsecsElapsed() / 1e6);
    return viewsMatch ? 0 : 1;
}
