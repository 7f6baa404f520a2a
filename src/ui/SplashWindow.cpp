/*
 * Builds a splash-screen window with the program name in large bold type, the product sentence and
 * an Exit button bound to the exit action, and ties the window's visibility to a flag.
 */
#include "ui/SplashWindow.h"

#include "base/ControlState.h"
#include "ui/Controls.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

SplashWindow::SplashWindow(FlagState &visible, ActionState &exit, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Vantrel"));
    auto *layout = new QVBoxLayout(this);
    auto *name = new QLabel(QStringLiteral("Vantrel"));
    QFont font = name->font();
    font.setPointSize(28);
    font.setBold(true);
    name->setFont(font);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    auto *sentence = new QLabel(QLatin1String(productSentence()));
    sentence->setWordWrap(true);
    layout->addWidget(sentence);
    layout->addWidget(Controls::button("cmdFlashExit1", QStringLiteral("&Exit"), &exit), 0, Qt::AlignRight);
    resize(460, 220);

    // The window is shown or hidden only when the flag emits changed; the constructor does not
    // apply the flag's current value.
    const auto sync = [this, &visible] { setVisible(visible.isChecked()); };
    connect(&visible, &FlagState::changed, this, sync);
}

} // namespace vantrel
