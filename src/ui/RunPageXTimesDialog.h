#pragma once

#include <QDialog>

namespace vantrel {

class Composer;

// "Run Page 1 X Times Then Run Page 2": shown while the composer asks for it,
// without blocking the main window.
class RunPageXTimesDialog final : public QDialog {
    Q_OBJECT
public:
    explicit RunPageXTimesDialog(Composer &composer, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(RunPageXTimesDialog)
};

} // namespace vantrel
