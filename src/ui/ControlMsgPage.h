/*
 * Declares the final page built from a Composer; it cannot be copied or moved.
 */
#pragma once

#include "ui/Page.h"

namespace vantrel {

class Composer;

class ControlMsgPage final : public Page {
    Q_OBJECT
public:
    explicit ControlMsgPage(Composer &composer, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(ControlMsgPage)
};

} // namespace vantrel
