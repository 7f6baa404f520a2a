/*
 * Declares the final page that composes a message from a Composer; it cannot be copied or moved.
 */
#pragma once

#include "ui/Page.h"

namespace vantrel {

class Composer;

class CreateMsgPage final : public Page {
    Q_OBJECT
public:
    explicit CreateMsgPage(Composer &composer, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(CreateMsgPage)
};

} // namespace vantrel
