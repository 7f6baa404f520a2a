#pragma once

#include <QString>

class QBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace vantrel {

class ActionState;
class Core;
class FunctionMenu;
class TextState;

namespace PageSupport {

// The Exit button every page carries (cmdExitArray1, one per page).
QPushButton *addExitButton(QBoxLayout *layout, Core &core, int page);
// The same for a page that is given its Exit button's state rather than the core.
QPushButton *addExitButton(QBoxLayout *layout, ActionState &state, int page);

// A general function button (cmdCmdArray1 instance `index`), pressed through the menu's dispatch.
QPushButton *functionButton(FunctionMenu &menu, int index, const QString &caption);

// The date and time labels the main clock refreshes on a page.
void addDateTime(QBoxLayout *layout, TextState *date, const char *dateName, TextState *time,
                 const char *timeName);

// A caption label that names the control after it, for screen readers too.
QLabel *captionFor(QWidget *control, const QString &caption);

} // namespace PageSupport
} // namespace vantrel
