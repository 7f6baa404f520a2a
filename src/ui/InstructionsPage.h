#pragma once

#include "ui/Page.h"

namespace vantrel {

class TextState;

class InstructionsPage final : public Page {
    Q_OBJECT
public:
    // `instructions` holds the instructions file as HTML.
    explicit InstructionsPage(TextState &instructions, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(InstructionsPage)
};

} // namespace vantrel
