#pragma once

#include "ui/Page.h"

namespace vantrel {

class SerialLink;
class TextState;

class SendSerialPage final : public Page {
    Q_OBJECT
public:
    // `message` is the box the composer's Continue fills and Send Text reads.
    SendSerialPage(SerialLink &link, TextState &message, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(SendSerialPage)
};

} // namespace vantrel
