#pragma once

#include <QWidget>

namespace vantrel {

class Core;

// The comm-port controls of the Send Automatic page: receive port choice,
// open, close, the port's status and the byte count of the current alert.
class SerialReceivePanel final : public QWidget {
    Q_OBJECT
public:
    explicit SerialReceivePanel(Core &core, QWidget *parent = nullptr);
};

// The comm port's status as the Settings page shows it.
class SerialSettingsPanel final : public QWidget {
    Q_OBJECT
public:
    explicit SerialSettingsPanel(Core &core, QWidget *parent = nullptr);
};

} // namespace vantrel
