#pragma once

#include <QString>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace vantrel {

class Core;

namespace PageSupport {

// The Exit button every page carries (cmdExitArray1, one per page).
QPushButton *addExitButton(QBoxLayout *layout, Core &core, int page);

} // namespace PageSupport
} // namespace vantrel
