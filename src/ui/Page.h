#pragma once

#include <QWidget>

class QBoxLayout;
class QPushButton;

namespace vantrel {

class ActionState;

// A page of the main window. What its Exit button means (and whether the lock
// allows it) is the main window's to say, so a page needs only the objects it shows.
class Page : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Binds the Exit button the page made to the state of this page's Exit.
    void bindExit(ActionState &exit);

protected:
    // The Exit button every page carries (cmdExitArray1, one per page).
    void addExitButton(QBoxLayout *layout, int page);

private:
    QPushButton *m_exitButton = nullptr;
};

} // namespace vantrel
