#pragma once

#include <QList>
#include <QPointer>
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
    Q_DISABLE_COPY_MOVE(Page)

    // Binds the Exit button the page made to the state of this page's Exit.
    void bindExit(ActionState &exit);
    // What a window that comes up over the page must leave in sight: the
    // page's message and result.
    QList<QWidget *> keptInSight() const;

protected:
    // The Exit button every page carries (one per page).
    void addExitButton(QBoxLayout *layout, int page);
    void keepInSight(QWidget *part) { m_keptInSight.append(part); }

private:
    QPushButton *m_exitButton = nullptr;
    QList<QPointer<QWidget>> m_keptInSight;
};

} // namespace vantrel
