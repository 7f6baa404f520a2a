#pragma once

#include <QWidget>

namespace vantrel {

class ReceiveLoop;
class SerialLink;

// The comm-port controls of the Send Automatic page: receive port choice,
// open, close, the port's status and the byte count of the current alert.
class SerialReceivePanel final : public QWidget {
    Q_OBJECT
public:
    SerialReceivePanel(SerialLink &link, ReceiveLoop &receiveLoop, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(SerialReceivePanel)
};

} // namespace vantrel
