#pragma once

// For GUI tests only: they link the windows.
#include "ScriptedDialogs.h"
#include "TestRoot.h"
#include "app/Core.h"
#include "base/Clock.h"
#include "ui/MainWindow.h"

#include <functional>
#include <memory>

namespace vantrel::test {

// The program with its main window on a fresh installation folder, started,
// with start-up's own boxes forgotten.
struct StartedWindow {
    TestRoot root;
    ScriptedDialogs dialogs;
    ManualClock clock;
    Core core { clock, dialogs, root.path() };
    std::unique_ptr<MainWindow> window;

    // `prepare` writes the files start-up should find.
    explicit StartedWindow(const std::function<void(const TestRoot &)> &prepare = {})
    {
        if (prepare)
            prepare(root);
        window = std::make_unique<MainWindow>(core);
        core.start();
        dialogs.clear();
    }

    // The one widget of that name below `in`, else nullptr.
    template<typename W> static W *find(const QWidget *in, const QString &name)
    {
        const auto found = in->findChildren<W *>(name);
        return found.size() == 1 ? found.constFirst() : nullptr;
    }
    template<typename W> W *find(const char *name) const
    {
        return find<W>(window.get(), QLatin1String(name));
    }
};

} // namespace vantrel::test
