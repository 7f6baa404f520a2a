#pragma once

#include <QMainWindow>

class QTabWidget;

namespace vantrel {

class Core;

// The main window: twelve pages in a tab widget, following the core's page.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Core &core, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(MainWindow)

    QTabWidget *tabs() const { return m_tabs; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Core &m_core;
    QTabWidget *m_tabs;
};

} // namespace vantrel
