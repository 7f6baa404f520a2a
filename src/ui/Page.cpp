/*
 * Holds the Exit-button and kept-in-sight support every page shares. bindExit only reaches a
 * button that addExitButton stored first, and does nothing on a page that never made one.
 */
#include "ui/Page.h"

#include "ui/Binding.h"
#include "ui/Controls.h"

#include <QBoxLayout>
#include <QPushButton>

namespace vantrel {

void Page::addExitButton(QBoxLayout *layout, int page)
{
    auto *button = Controls::button("cmdExitArray1", QStringLiteral("E&xit"));
    button->setAccessibleName(QStringLiteral("Exit"));
    // The "index" property carries the page number the button belongs to.
    button->setProperty("index", page);
    m_exitButton = button;
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    layout->addLayout(row);
}

QList<QWidget *> Page::keptInSight() const
{
    QList<QWidget *> parts;
    for (const QPointer<QWidget> &part : m_keptInSight) {
        // A QPointer turns null once its widget is deleted, so destroyed parts are skipped rather
        // than returned dangling.
        if (part)
            parts << part.data();
    }
    return parts;
}

void Page::bindExit(ActionState &exit)
{
    if (m_exitButton)
        Binding::bind(m_exitButton, &exit);
}

} // namespace vantrel
