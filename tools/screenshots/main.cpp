// Saves pictures of the main window's pages for the README. Run by
// scripts/screenshots.sh under Xvfb on a throw-away installation folder.

#include "app/Core.h"
#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "ui/MainWindow.h"
#include "ui/WidgetDialogs.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

namespace {

// The pictures show an alert that reached all but the second and the fifth
// sign of the group: told through the automatic path's own signal, so the
// sign board and the status bar show it as after a real delivery.
void showDeliveryWithTwoSilentSigns(vantrel::Core &core)
{
    vantrel::DeliveryResult ended;
    const auto &tiles = core.relayStatus().signBoard().tiles();
    for (int i = 0; i < tiles.size(); ++i) {
        const bool took = i != 1 && i != 4;
        ended.outcomes.append({ tiles.at(i).address, tiles.at(i).description, took });
        if (!took)
            ended.failed.append(
                vantrel::DeliveryResult::signName(tiles.at(i).address, tiles.at(i).description));
    }
    ended.signs = static_cast<int>(tiles.size());
    vantrel::DeliveryPath &path = core.automaticDelivery.path;
    path.result.set(ended.text(), ended.color());
    Q_EMIT path.resultPublished(ended);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs(
            "Usage: vantrel-screenshots <output folder>   (VANTREL_ROOT names the installation folder)\n",
            stderr);
        return 2;
    }
    const QDir out(arguments.at(1));
    vantrel::ManualClock clock;
    vantrel::WidgetDialogs dialogs;
    vantrel::Core core(clock, dialogs, vantrel::InstallFolder::defaultRoot());
    vantrel::MainWindow window(core);
    if (!core.start())
        return 1;
    // Past the splash second: the main window shows.
    clock.advance(1000);
    showDeliveryWithTwoSilentSigns(core);
    clock.advance(12000);

    const struct {
        int page;
        const char *file;
    } shots[] = { { vantrel::Core::MainPage, "main.png" },
                  { 5, "send-automatic.png" },
                  { 2, "send-ethernet.png" } };
    int status = 0;
    // Once the window is on screen, every page in turn.
    QTimer::singleShot(500, &app, [&] {
        for (const auto &shot : shots) {
            window.tabs()->setCurrentIndex(shot.page);
            // The page lays itself out on its first show; the picture waits for that.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QString path = out.filePath(QLatin1String(shot.file));
            if (!window.grab().save(path)) {
                std::fprintf(stderr, "vantrel-screenshots: cannot write %s\n", qPrintable(path));
                status = 1;
            }
        }
        // exit(), not quit(): quit() closes the windows, and closing asks the operator.
        QCoreApplication::exit(status);
    });
    app.exec();
    return status;
}
