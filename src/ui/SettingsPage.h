#pragma once

#include "ui/Page.h"

namespace vantrel {

class ActionState;
class CommSettings;
class FunctionMenu;
class TextState;

class SettingsPage final : public Page {
    Q_OBJECT
public:
    // `portStatus` is the comm port's status as this page shows it.
    SettingsPage(CommSettings &settings, TextState &portStatus, FunctionMenu &menu, ActionState &saveButton,
                 QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(SettingsPage)
};

} // namespace vantrel
