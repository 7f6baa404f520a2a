#include "ui/PageSupport.h"

#include "shell/Core.h"
#include "ui/Binding.h"

#include <QBoxLayout>
#include <QPushButton>

namespace vantrel::PageSupport {

QPushButton *addExitButton(QBoxLayout *layout, Core &core, int page)
{
    auto *button = Binding::named(new QPushButton(QStringLiteral("E&xit")), "cmdExitArray1",
                                  QStringLiteral("Exit"));
    button->setProperty("index", page);
    QObject::connect(button, &QPushButton::clicked, &core, [&core, page] { core.exitButton(page); });
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    layout->addLayout(row);
    return button;
}

} // namespace vantrel::PageSupport
