#include "ui/SplashWindow.h"

#include "app/Core.h"
#include "ui/Controls.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

SplashWindow::SplashWindow(Core &core, QWidget *parent)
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
    auto *exit = Controls::button("cmdFlashExit1", QStringLiteral("&Exit"));
    layout->addWidget(exit, 0, Qt::AlignRight);
    connect(exit, &QPushButton::clicked, &core, &Core::exitProcedure);
    resize(460, 220);

    const auto sync = [this, &core] { setVisible(core.splashVisible.isChecked()); };
    connect(&core.splashVisible, &FlagState::changed, this, sync);
}

} // namespace vantrel
